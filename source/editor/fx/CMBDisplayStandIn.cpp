/*
 * Stores the latest value of each crossover and band parameter and paints only an outline. Values
 * arrive through parameterChanged on any thread and are held in atomics, so the getters can read
 * them without a lock. The class has the same qualified name as the one in CMBDisplay.h, so a
 * program can link only one of the two.
 */
#include "source/editor/fx/CMBDisplayStandIn.h"

#include <cmath>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

namespace {

// The crossovers and the band parameters are listened to; the optional ones are not.
constexpr int32_t kListenedParameters = CMBDisplay::kNumCrossovers + CMBDisplay::kNumBands;

}  // namespace

// Reads colours and frame width from the skin but no parameter values; the stored ones keep their
// defaults until a parameter reports a change.
CMBDisplay::CMBDisplay(const char* key, Ostra::ParameterProperty* lowCrossover, Ostra::ParameterProperty* highCrossover,
                       Ostra::ParameterProperty* band1, Ostra::ParameterProperty* band2,
                       Ostra::ParameterProperty* band3, Ostra::ParameterProperty* extra1,
                       Ostra::ParameterProperty* extra2, Ostra::ParameterProperty* extra3)
    : CView(getSkinFile()->getRect(key, ".pos")),
      parameters_{lowCrossover, highCrossover, band1, band2, band3, extra1, extra2, extra3}
{
    CSkinFile* skin = getSkinFile();
    static const char* const kBandColourKeys[kNumBands] = {".band1_color", ".band2_color", ".band3_color"};
    for (int32_t band = 0; band < kNumBands; ++band)
        bandColours_[size_t(band)] = skin->getColor(key, kBandColourKeys[band]);
    frameWidth_ = skin->getInt(key, ".frame_width");
    frameColour_ = skin->getColor(key, ".frame_color");
    listen();
}

// Atomics cannot be copied as members, so their values are carried over one by one. This comes
// before listen(), or an older value could overwrite one just reported to the copy.
CMBDisplay::CMBDisplay(const CMBDisplay& other)
    : CView(other),
      Ostra::ParameterChangeListener(other),
      parameters_(other.parameters_),
      bandColours_(other.bandColours_),
      frameColour_(other.frameColour_),
      frameWidth_(other.frameWidth_)
{
    for (int32_t i = 0; i < kNumCrossovers; ++i)
        crossovers_[size_t(i)].store(other.getCrossover(i), std::memory_order_relaxed);
    for (int32_t i = 0; i < kNumBands; ++i)
        bands_[size_t(i)].store(other.getBandValue(i), std::memory_order_relaxed);
    listen();
}

// Removes the view from the same slots listen() used, so no parameter calls a destroyed listener.
CMBDisplay::~CMBDisplay()
{
    for (int32_t i = 0; i < kListenedParameters; ++i)
        if (parameters_[size_t(i)])
            parameters_[size_t(i)]->removeListener(this);
}

void CMBDisplay::listen()
{
    for (int32_t i = 0; i < kListenedParameters; ++i)
        if (parameters_[size_t(i)])
            parameters_[size_t(i)]->addListener(this, false);
}

void CMBDisplay::parameterChanged(Ostra::ParameterProperty* property)
{
    // An absent parameter is a null entry, so a null argument would match it and then be
    // dereferenced.
    if (!property)
        return;
    for (int32_t i = 0; i < kListenedParameters; ++i) {
        if (parameters_[size_t(i)] != property)
            continue;
        const float value = float(property->getValue());
        // Slots 0 and 1 are crossovers, 2 to 4 become bands 0 to 2. Relaxed order suffices because
        // each value stands alone.
        if (i < kNumCrossovers)
            crossovers_[size_t(i)].store(value, std::memory_order_relaxed);
        else
            bands_[size_t(i - kNumCrossovers)].store(value, std::memory_order_relaxed);
        setDirty(true);
        return;
    }
}

void CMBDisplay::draw(CDrawContext* context)
{
    if (context && frameWidth_ > 0) {
        const CRect& r = getViewSize();
        context->setLineWidth(double(frameWidth_));
        context->setFrameColor(frameColour_);
        // Half-pixel insets keep the outline on pixel centres: borders at 10 and 110 become 10.5
        // and 109.5.
        context->drawRect(CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                                std::floor(r.bottom) - 0.5),
                          kDrawStroked);
    }
    // Reached without a context or frame width too, so the view does not stay marked for painting.
    setDirty(false);
}

bool CMBDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMBDisplay") == 0) || CView::isTypeOf(className);
}

}  // namespace Merra
