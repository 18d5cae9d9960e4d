/*
 * Turns five host parameters into a small picture of the unison voices. Parameter changes are
 * cached as plain values by updateFromParameter, which also marks the view dirty; draw works from
 * these cached values and does not read the parameters itself. The oscillator's own helper
 * functions supply the voice levels and detuned pitches, so the marks follow the same formulas.
 * Leaving the view tree ends the registrations made in the constructor.
 */
#include "source/editor/osc/CUnisonVoiceAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/oscillator/OscillatorApplyTables.h"

namespace Merra {

namespace {

// Used when a skin is loaded but has no frame colour; without a skin the white from the member
// initialiser stays.
const CColor kDefaultFrameColour(220, 220, 220, 255);

float plainValueOf(Ostra::IPluginParameter* parameter)
{
    return parameter ? float(parameter->fromNormalized(parameter->getNormalized())) : 0.0f;
}

}  // namespace

// Octaves above the voice's pitch, by octave setting: the log2 of the oscillator's multipliers.
const int32_t CUnisonVoiceAnimation::kOctaveLift[kOctaveRows][kVoices] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 1, 0, 0, 1},
    {0, 2, 1, 0, 1, 0, 2},
    {0, 3, 2, 1, 0, 1, 2},
};

// The square root lifts faint levels: 0.325 / 1.3 is 0.25, its root 0.5, which gives a stroke of
// 127 and a fill of 89. Both are capped at 255 because converting a larger double to uint8_t is
// undefined.
CUnisonVoiceAnimation::mark_alpha_t CUnisonVoiceAnimation::alphaOfLevel(float level)
{
    const double a = std::sqrt(std::max(0.0, double(level)) / 1.3) * 255.0;
    return {uint8_t(std::min(255.0, a)), uint8_t(std::min(255.0, a * 0.7))};
}

CUnisonVoiceAnimation::CUnisonVoiceAnimation(const CRect& rect, CFrame* frame, Ostra::IPluginParameter* mix,
                                             Ostra::IPluginParameter* detune, Ostra::IPluginParameter* voices,
                                             Ostra::IPluginParameter* octaves, Ostra::IPluginParameter* spread)
    : CView(rect, frame),
      mixParameter_(mix),
      detuneParameter_(detune),
      voicesParameter_(voices),
      octavesParameter_(octaves),
      spreadParameter_(spread)
{
    // The first values go through the same path as later changes. A null parameter is skipped and
    // its member keeps its default.
    for (Ostra::IPluginParameter* parameter : {mix, detune, voices, octaves, spread})
        if (parameter) {
            registerForParameter(parameter);
            updateFromParameter(parameter);
        }
    if (CSkinFile* skin = getSkinFile()) {
        baseColour_ = skin->hasKey("osc.bsaw.unisondisplay.color_base") ? skin->getColor("osc.bsaw.unisondisplay.color_base")
                                                                         : CColor(255, 255, 255, 255);
        otherColour_ = skin->hasKey("osc.bsaw.unisondisplay.color_other")
                           ? skin->getColor("osc.bsaw.unisondisplay.color_other")
                           : CColor(255, 255, 255, 255);
        frameColour_ = skin->hasKey("osc.bsaw.unisondisplay.color_frame")
                           ? skin->getColor("osc.bsaw.unisondisplay.color_frame")
                           : kDefaultFrameColour;
    }
}

bool CUnisonVoiceAnimation::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CUnisonVoiceAnimation") == 0 || CView::isTypeOf(className));
}

void CUnisonVoiceAnimation::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // This test has to come first: after removed the stored pointers are null, and a null argument
    // would otherwise match one of them.
    if (parameter == nullptr) {
        // Nothing to read; the view is still redrawn.
    } else if (parameter == detuneParameter_) {
        detune_ = plainValueOf(parameter);
    } else if (parameter == voicesParameter_) {
        // The parameter counts from zero, so 0 means two voices and 5 means seven. The extra 0.02
        // keeps a value just under a whole number from being cut down: 4.99 + 2.02 is 7.01, which
        // gives 7.
        voiceCount_ = std::clamp(int32_t(plainValueOf(parameter) + 2.02f), int32_t(2), kVoices);
    } else if (parameter == mixParameter_) {
        mix_ = plainValueOf(parameter);
    } else if (parameter == octavesParameter_) {
        // Rounded the same way, 2.99 becoming 3, but not limited here; draw clamps it before using
        // it as a row of kOctaveLift.
        octaveIndex_ = int32_t(plainValueOf(parameter) + 0.02f);
    } else if (parameter == spreadParameter_) {
        spread_ = plainValueOf(parameter);
    }
    setDirty(true);
}

bool CUnisonVoiceAnimation::removed(CView* parent)
{
    for (Ostra::IPluginParameter** parameter :
         {&mixParameter_, &detuneParameter_, &voicesParameter_, &octavesParameter_, &spreadParameter_}) {
        // Unregistering needs the pointer, so it is cleared only afterwards; a repeated call then
        // finds nulls and does nothing.
        if (*parameter)
            unregisterForParameter(*parameter);
        *parameter = nullptr;
    }
    return CView::removed(parent);
}

// Maps the voice's pitch ratio linearly onto the width: an undetuned 1.0 lies 0.15 into a span of
// 0.3, so at the centre. The voice is clamped but the result is not, so a pitch beyond the range
// lands outside the view.
double CUnisonVoiceAnimation::markX(int32_t voice) const
{
    const CRect& r = getViewSize();
    const int32_t i = std::clamp(voice, int32_t(0), kVoices - 1);
    const double pitch = oscapply::applyVoiceSpread(1.0f, i, detune_);
    return r.left + (pitch - kLowestPitch) / kPitchSpan * r.getWidth();
}

void CUnisonVoiceAnimation::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    const int32_t octave = std::clamp(octaveIndex_, int32_t(0), kOctaveRows - 1);
    context->setLineWidth(0.5);
    context->setFrameColor(frameColour_);
    context->drawRect(r, kDrawStroked);

    float levels[oscapply::kUnisonSlots];
    oscapply::computeUnisonSpreadCoeffs(mix_, levels, voiceCount_);
    // Truncating and adding a half puts the line on a half coordinate: top 10 and height 41 give
    // 30.5.
    const double middle = std::trunc(r.getHeight() * 0.5 + r.top) + 0.5;
    context->drawLine(r.left, middle, r.right, middle);

    const double stretch = 2.0 * double(spread_);
    for (int32_t i = 0; i < voiceCount_ && i < kVoices; ++i) {
        // With no mix only voice 0 is drawn.
        if (!(mix_ > 0.0f || i == 0))
            continue;
        const mark_alpha_t alpha = alphaOfLevel(levels[i]);
        const CColor& rgb = i == 0 ? baseColour_ : otherColour_;
        context->setFrameColor(CColor(rgb.red, rgb.green, rgb.blue, alpha.stroke));
        context->setFillColor(CColor(rgb.red, rgb.green, rgb.blue, alpha.fill));
        const double x = markX(i);
        // Each octave lifts the mark by two units, so a lift of 3 puts it 6 above the middle line.
        const double y = middle - kOctaveLift[octave][i] * 2.0;
        // Without spread the mark is a circle 6 units across; a spread of 1 adds 2 at each end and
        // makes it 10 tall.
        const CRect mark(x - 3, y - 3 - stretch, x + 3, y + 3 + stretch);
        context->drawEllipse(mark, kDrawFilledAndStroked);
        // The guide line is drawn in two parts that stop half a unit short of the mark, so it does
        // not show through the translucent fill.
        context->drawLine(x, r.top, x, mark.top - 0.5);
        context->drawLine(x, mark.bottom + 0.5, x, r.bottom);
    }
    setDirty(false);
}

}  // namespace Merra
