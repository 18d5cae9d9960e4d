#pragma once

#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"

class CKDR_StereoShifter;

// The stereo shifter's editor over the generic effect editor (headless here): its spectrum
// display shows the effect's octave-band levels, refreshed every 25 ms of audio while a frame
// shows the editor.
class CKDR_StereoShifter_Editor : public CFXGenericEditor {
public:
    static constexpr int32_t kMaxSpectrumBands = 32;
    static constexpr float kRefreshSeconds = 0.025f;

    explicit CKDR_StereoShifter_Editor(CKDR_StereoShifter* effect);

    // True while the editor sits in a frame, so someone can see the spectrum.
    bool hasOpenFrame() const { return getFrame() != nullptr; }
    // On the audio thread after every block while the frame is open: no allocation.
    void updateSpectrum(int32_t frames, float sampleRate);

    // What the spectrum display was last given.
    const float* getSpectrum() const { return spectrum_; }
    int32_t getSpectrumBandCount() const { return spectrumBands_; }
    int32_t getSpectrumUpdates() const { return spectrumUpdates_; }

private:
    CKDR_StereoShifter* shifter_;
    int32_t frameCounter_ = 0;
    float spectrum_[kMaxSpectrumBands] = {};
    int32_t spectrumBands_ = 0;
    int32_t spectrumUpdates_ = 0;
};
