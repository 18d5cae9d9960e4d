#include "source/editor/fx/CKDR_StereoShifter_Editor.h"

#include <algorithm>

#include "source/fx/effects/CKDR_StereoShifter.h"

CKDR_StereoShifter_Editor::CKDR_StereoShifter_Editor(CKDR_StereoShifter* effect)
    : CFXGenericEditor(effect), shifter_(effect)
{
}

void CKDR_StereoShifter_Editor::updateSpectrum(int32_t frames, float sampleRate)
{
    const int32_t period = std::max(1, int32_t(sampleRate * 25.0f * 0.001f));
    frameCounter_ += std::max(0, frames);
    if (frameCounter_ < period)
        return;
    frameCounter_ %= period;
    if (shifter_)
        spectrumBands_ = shifter_->getBandLevels(spectrum_, kMaxSpectrumBands);
    ++spectrumUpdates_;
}
