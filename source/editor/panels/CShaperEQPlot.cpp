/*
 * Draws the shaper pop-up from live parameters. showForShaper picks the shaper module, registers
 * for its seven parameters and sizes a buffer holding one sine period; draw then rereads the
 * parameter values each frame, so updateFromParameter only has to mark the view dirty. Hiding is
 * deferred: setVisible(false) starts the fade, and the draw calls that follow carry it to its end
 * and hide the view. unbind releases the parameters, both on rebinding and on removal from the
 * parent.
 */
#include "source/editor/panels/CShaperEQPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/shaper/CShaperModule.h"

namespace Merra {

namespace {

// Where each bound parameter sits in the shaper's parameter table.
constexpr int32_t kBoundIndexes[CShaperEQPlot::kNumBound] = {1, 2, 3, 4, 5, 6, 0};
// Slot in parameters_, not a table index: kBoundIndexes maps it to index 0. Slots 0 to 5 hold two
// groups of three, which setPlotValues relies on when it reads 3 * b.
constexpr int32_t kDriveSlot = 6;
constexpr float kGridFrequencies[] = {32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr float kGridLevels[] = {-30, -24, -18, -12, -6, 0, 6, 12, 18, 24, 30};
const CColor kGridColour(161, 163, 193, 120);
const CColor kTransferColour(120, 245, 255, 60);

// A filter quality from a 0..1 control value.
float normalizedToQ(float x) { return x * 4.0f + 0.1f; }

double plainOf(Ostra::IPluginParameter* parameter, double normalized)
{
    return parameter ? parameter->fromNormalized(normalized) : 0.0;
}

// Labels are percentages of the 24 dB that setPlotValues gives a plain gain of 1, so 12 dB reads
// +50. Exact float comparison works because kGridLevels holds the same whole numbers; the other
// levels get a line without text.
const char* gridLabel(float level)
{
    if (level == -24.0f)
        return "-100";
    if (level == -12.0f)
        return "-50";
    if (level == 12.0f)
        return "+50";
    if (level == 24.0f)
        return "+100";
    return nullptr;
}

// A buffer of n zeroed floats from the C allocator; bad_alloc when it cannot be had.
float* allocateSamples(int64_t n)
{
    // Zero is refused too, since calloc may answer it with null or with a pointer. The division
    // keeps n * sizeof(float) from overflowing size_t.
    if (n <= 0 || uint64_t(n) > std::numeric_limits<size_t>::max() / sizeof(float))
        throw std::bad_alloc();
    void* block = std::calloc(size_t(n), sizeof(float));
    if (!block)
        throw std::bad_alloc();
    return static_cast<float*>(block);
}

}  // namespace

// Counterpart of allocateSamples: the block comes from calloc, so it must go back through free,
// not delete[]. Clearing the pointer makes a second call harmless.
void freeMallocBuffer(float** buffer)
{
    if (!buffer || !*buffer)
        return;
    std::free(*buffer);
    *buffer = nullptr;
}

// The 100 by 100 rectangle is a placeholder until showForShaper reads the real one from the skin.
CShaperEQPlot::CShaperEQPlot(CFrame* frame, CQuorvel* core) : CView(CRect(0, 0, 100, 100), frame), core_(core)
{
    for (Merra_EQPlot* plot : {&main_, &ghost_}) {
        plot->setBandCount(2);
        plot->setRange(kPlotRange);
    }
    setBackground(getSkinFile()->getBitmap("popup.shaper.bitmap_path"));
}

CShaperEQPlot::~CShaperEQPlot()
{
    freeMallocBuffer(&testSignal_);
    freeMallocBuffer(&shaped_);
}

// Logarithmic axis with 22 Hz at 0 and 18000 Hz at the full width; higher frequencies are held at
// the right edge. The result sits on a pixel centre: 1000 Hz at width 300 gives 170.7, hence
// 170.5.
float CShaperEQPlot::gridX(float frequency, float width)
{
    const float position = (std::log(0.1f * std::min(frequency, 18000.0f)) / 0.01980261f - 39.815834f) * width / 338.69702f;
    return std::floor(position) + 0.5f;
}

void CShaperEQPlot::unbind()
{
    for (Ostra::IPluginParameter*& parameter : parameters_) {
        if (parameter)
            unregisterForParameter(parameter);
        parameter = nullptr;
    }
}

void CShaperEQPlot::showForShaper(Ostra::IPluginParameter* edited)
{
    CSkinFile* skin = getSkinFile();
    setViewSize(skin->getRect("popup.shaper.pos"), true);
    setMouseableArea(getViewSize());
    auto* own = dynamic_cast<CQuorvelParam*>(edited);
    // A parameter of another class falls back to instance 0.
    const int32_t instance = own ? own->getInstance() : 0;
    shaper_ = core_ ? core_->getShaperModule(instance) : nullptr;
    display_ = skin->getRect("popup.shaper.display.pos");
    display_.offset(CPoint(viewSize_.left, viewSize_.top));
    const CSkinFile::font_item_t font = skin->getFont("popup.shaper.display.grid_font");
    gridFontColour_ = font.color;
    gridFontSize_ = font.size;
    gridFontStyle_ = font.face;
    plotLine_ = skin->getColor("popup.shaper.display.plot.line_color");
    plotFill_ = skin->getColor("popup.shaper.display.plot.fill_color");
    ghostLine_ = skin->getColor("popup.shaper.display.ghost_plot.line_color");
    ghostFill_ = skin->getColor("popup.shaper.display.ghost_plot.fill_color");

    // Must run before the slots are refilled, or the registrations with the previous shaper's
    // parameters could no longer be undone.
    unbind();
    edited_ = edited;
    for (int32_t j = 0; j < kNumBound; ++j) {
        parameters_[j] = core_ ? core_->getModuleParameter(kParamKindShaper, instance, kBoundIndexes[j]) : nullptr;
        if (parameters_[j])
            registerForParameter(parameters_[j]);
    }
    fade_.show();

    const int64_t width = int64_t(viewSize_.getWidth());
    // The buffers depend only on the width, so switching shapers at the same size keeps them.
    if (testLength_ == width)
        return;
    freeMallocBuffer(&testSignal_);
    freeMallocBuffer(&shaped_);
    // The lengths stay 0 until both allocations succeed. If one throws, the next call does not
    // take the early return above and tries again.
    testLength_ = shapedLength_ = 0;
    const int64_t n = int64_t(std::floor(double(width) + 0.02));
    testSignal_ = allocateSamples(n);
    shaped_ = allocateSamples(n);
    testLength_ = shapedLength_ = n;
    const float f = float(1.0 / double(width));
    // At width 200, sample 50 is the positive peak and sample 150 the negative one; the period
    // closes at 200, one past the end.
    for (int64_t k = 0; k < width && k < n; ++k)
        testSignal_[k] = float(std::sin(2.0 * std::numbers::pi * double(k) * double(f)));
}

// Hiding a bound pop-up leaves the view visible, because only a drawn frame can advance the fade.
// Each further call with false restarts the hold time.
void CShaperEQPlot::setVisible(bool visible)
{
    if (visible) {
        fade_.show();
        CView::setVisible(true);
        return;
    }
    // Nothing bound draws nothing, so nothing would ever finish the fade.
    if (!parameters_[0]) {
        fade_.hide();
        CView::setVisible(false);
        return;
    }
    fade_.hide();
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
    setDirty(true);
}

CMessageResult CShaperEQPlot::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::KeepPopupVisible || message == Notify::HideShaperPopUp) {
        // A pop-up that is already hidden stays hidden: KeepPopupVisible can cancel a running fade
        // but not open the panel.
        if (isVisibleInHierarchy())
            setVisible(message == Notify::KeepPopupVisible);
        return kMessageNotified;
    }
    return CView::notify(sender, message);
}

bool CShaperEQPlot::removed(CView* parent)
{
    unbind();
    return CView::removed(parent);
}

void CShaperEQPlot::updateFromParameter(Ostra::IPluginParameter* /*parameter*/) { setDirty(true); }

void CShaperEQPlot::drawGrid(CDrawContext* context)
{
    const double L = display_.left, T = display_.top, R = display_.right, B = display_.bottom;
    const double h = std::trunc(B - T);
    context->setLineWidth(0.5);
    context->setFrameColor(kGridColour);
    context->setFont(&kFontOswald, gridFontSize_, gridFontStyle_);
    context->setFontColor(gridFontColour_);
    bool first = true;
    CRect last;
    for (float f : kGridFrequencies) {
        const double x = gridX(f, float(R - L));
        context->drawLine(L + x, T, L + x, T + h - 10);
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(f));
        const double half = context->getStringWidth(text) / 2.0 + 1.0;
        CRect label(L + x - half, T + std::floor(h - 10) + 0.5, L + x + half, T + h);
        label.moveInside(display_);
        // A label that would run into the last one drawn is left out, though its grid line stays.
        // The stored rectangle is 4 narrower on both sides, so slight overlaps pass.
        if (!first && label.left < last.right && label.right > last.left)
            continue;
        context->drawString(text, label, true, kCenterText);
        last = CRect(label.left + 4, label.top, label.right - 4, label.bottom);
        first = false;
    }
    for (float d : kGridLevels) {
        // With a height of 108, +24 dB gives v = 54 * 24 / 36 = 36 and y = T + 54 - 36.5 = T +
        // 17.5. The extra half moves whole values onto pixel centres.
        const double v = 0.5 * (B - T) * std::clamp(d, -kGridRange, kGridRange) / kGridRange;
        const double y = T + (B - T) / 2 - (v > 0 ? v + 0.5 : v - 0.5);
        context->drawLine(L + 25, y, R, y);
        if (const char* text = gridLabel(d))
            context->drawString(text, CRect(L + 2, y - 6, L + 60, y + 6), true, kLeftText);
    }
}

void CShaperEQPlot::drawTransferCurve(CDrawContext* context)
{
    if (!shaper_ || !testSignal_ || !shaped_)
        return;
    Ostra::IPluginParameter* drive = parameters_[kDriveSlot];
    shaper_->renderCurvePreview(testSignal_, shaped_, testLength_, drive ? float(drive->getNormalized()) : 0.0f);
    const float T = float(display_.top), B = float(display_.bottom);
    // At a height of 100, a is 49: a sample of +1 lands on T and -1 on T + 98, which keeps the
    // thick line inside the display.
    const float a = 0.5f * (B - T) - 1.0f;
    const float c = T + a;
    // The buffers follow the view's width, not the display's, so the smaller of the two bounds the
    // reads from shaped_.
    const int64_t columns = std::min(int64_t(display_.getWidth()), shapedLength_);
    if (columns <= 0)
        return;
    context->setLineWidth(2.0);
    CGraphicsPath path(context, true);
    path.setLineWidth(2.0f);
    path.setColor(kTransferColour);
    for (int64_t i = 0; i < columns; ++i) {
        const float y = c - shaped_[i] * a;
        if (i == 0)
            path.moveTo(float(display_.left), y);
        else
            path.lineTo(float(display_.left) + float(i), y);
    }
    path.drawPath(0, false, false);
}

// Sets both bands from the parameters; a negative voice means unmodulated values. Gain and
// frequency take the voice's modulation, Q does not.
void CShaperEQPlot::setPlotValues(Merra_EQPlot& plot, int32_t voice)
{
    for (int32_t b = 0; b < 2; ++b) {
        Ostra::IPluginParameter* gain = parameters_[3 * b];
        Ostra::IPluginParameter* frequency = parameters_[3 * b + 1];
        Ostra::IPluginParameter* q = parameters_[3 * b + 2];
        double g = gain ? gain->getNormalized() : 0.5;
        double n = frequency ? frequency->getNormalized() : 0.0;
        if (voice >= 0 && shaper_ && voice < CShaperModule::kNumVoices) {
            // The matrix's bipolar amount scales towards the nearer end, the offset adds.
            const auto modulated = [&](double p, int32_t parameter) {
                // With p = 0.4, an amount of 0.5 gives 0.4 + 0.6 * 0.5 = 0.7 and -0.5 gives 0.2.
                // An offset of 0.1 then makes these 0.8 and 0.3.
                const double m = shaper_->getModAmounts(parameter)[voice];
                const double o = shaper_->getModOffsets(parameter)[voice];
                const double u = m > 0 ? p + (1 - p) * m : p + m * p;
                return std::clamp(u + o, 0.0, 1.0);
            };
            // The shaper is asked by table index, not by slot: gain is 1 and 4, frequency 2 and 5,
            // as in kBoundIndexes.
            g = modulated(g, 1 + 3 * b);
            n = modulated(n, 2 + 3 * b);
        }
        // The fourth power is applied after modulation, so modulation acts on the control
        // position: 0.5 becomes 0.0625 before conversion.
        plot.setBandFrequency(b, float(plainOf(frequency, n * n * n * n)));
        plot.setBandGain(b, float(24.0 * plainOf(gain, g)));
        plot.setBandQ(b, normalizedToQ(float(0.2 - 0.2 * plainOf(q, q ? q->getNormalized() : 0.5))));
    }
}

void CShaperEQPlot::draw(CDrawContext* context)
{
    float alpha = 1.0f;
    if (!fade_.beginBoundDraw(*this, parameters_[0] != nullptr, context, getBackground(), alpha))
        return;

    drawGrid(context);
    drawTransferCurve(context);

    const CRect clip = context->getClipRectRelative(display_, CPoint(0, 0));
    setPlotValues(main_, -1);
    const int32_t voice = shaper_ ? shaper_->getNewestVoice() : -1;
    ghostShown_ = voice >= 0;
    // Without a voice the ghost takes the unmodulated values, so it does not keep those of an
    // earlier voice.
    setPlotValues(ghost_, ghostShown_ ? voice : -1);
    // The ghost goes first so that the main curve lies on top of it.
    for (Merra_EQPlot* plot : {&ghost_, &main_}) {
        plot->setEnabled(true);
        if (plot == &ghost_ && !ghostShown_)
            continue;
        context->setLineWidth(1.0);
        context->setFrameColor(plot == &main_ ? plotLine_ : ghostLine_);
        context->setFillColor(plot == &main_ ? plotFill_ : ghostFill_);
        plot->setDisplayMode(0);
        plot->gradientFill = true;
        plot->computeCurve(context, display_);
    }
    context->setClipRect(clip);
    // beginBoundDraw left the faded alpha and the pop-up layer set on the context; both are put
    // back here for whatever is drawn next.
    context->setGlobalAlpha(alpha);
    context->setBlendMode(0);
    // The wait and the fade advance frame by frame.
    setDirty(!fade_.isShown());
}

}  // namespace Merra
