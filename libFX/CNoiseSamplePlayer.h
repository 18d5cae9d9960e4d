#pragma once

#include <cstdint>

#include "framework/CNChannelBuffer.h"
#include "libFX/ISample.h"
#include "libFX/libFXToolSampleRateConverter.h"

namespace libFX {

// Plays one stereo noise recording of the vinyl simulator: the recording is converted to the
// block's rate once, off the audio thread, so that playback is a plain copy that loops between
// the converted loop points or stops at the end.
struct CNoiseSamplePlayer {
    static constexpr int32_t kConvertBlock = 2048;
    static constexpr int32_t kTailFrames = 32;

    CNoiseSamplePlayer();

    // Takes the recording (not owned) and stops; converts it when a rate is known. With start the
    // player plays from frame 0, or from the loop start with fromLoopStart and a valid loop.
    // Nothing happens without a sample.
    void setSample(ISample* recording, bool start, bool fromLoopStart);
    // Takes a new positive rate, converting the recording again and keeping the play position at
    // the same time in the recording; the playing state stays.
    void changeRate(float newRate);
    // The next frames into left and right (overwritten); silence where the player is not playing.
    void readFrames(float* left, float* right, int32_t frames);

    bool hasValidLoop() const { return loopStart >= 0 && loopEnd >= 0; }

    CSampleRateConverter converter{2};
    float rate = 0.0f;  // 0: not converted yet
    Ostra::CNChannelBuffer buffer;
    ISample* sample = nullptr;
    int32_t length = 0;
    bool playing = false;
    int32_t position = 0;
    bool loopEnabled = true;
    int32_t loopStart = -1;
    int32_t loopEnd = -1;

private:
    void convert();
    void convertLoopPoints(double ratio);
};

}  // namespace libFX
