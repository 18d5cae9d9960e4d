// The voice's noise, added after the gain: mono (type 1), stereo (type 3) and mid/side stereo
// (type 2), each through two one-pole stages and a sample-and-hold at the noise rate. Audio
// thread; the state pair is the voice's own or the oscillator's shared one.

#include <algorithm>
#include <cmath>

#include "source/engine/oscillator/COscillator.h"

namespace {

// One noise draw from a voice's state pair (r, m): r becomes m r + 1.
float drawNoise(uint32_t* state)
{
    state[0] = state[1] * state[0] + 1u;
    return static_cast<float>((state[0] >> 16) % 16000u) * 0.000125f - 1.0f;
}

struct ColourFilter {
    float k1;  // the first stage's coefficient
    float k2;  // the second's
};

// The two one-pole stages' coefficients of a noise colour, -1..1: both rise with its square.
ColourFilter colourFilterOf(float colour)
{
    const float q = (colour + 1.0f) * 0.5f * ((colour + 1.0f) * 0.5f);
    return {std::clamp(q * 0.9f, 0.005f, 1.0f), std::clamp(q * 1.1f, 0.0f, 0.9f)};
}

}  // namespace

void COscillator::addNoise(int32_t v, float* left, float* right, int32_t frames)
{
    OscVoice& voice = voices[v];
    if (voice.noiseType == 2) {
        addStereoNoise(v, left, right, frames);
        return;
    }
    if (voice.noiseType != 1 && voice.noiseType != 3)
        return;
    const auto [k1, k2] = colourFilterOf(voice.noiseColour);
    float* s = voice.noiseFilterStates;
    uint32_t* state = voice.noiseState ? voice.noiseState : sharedNoiseState;
    for (int32_t j = 0; j < frames; ++j) {
        const float w0 = drawNoise(state);
        s[0] += (w0 - s[0]) * k1;
        s[1] += (s[0] - s[1]) * k2;
        if (voice.noiseType == 3) {
            const float w1 = drawNoise(state);
            s[2] += (w1 - s[2]) * k1;
            s[3] += (s[2] - s[3]) * k2;
        }
        if (voice.noiseHoldPhase >= 1.0f) {
            voice.noiseHoldPhase -= std::floor(voice.noiseHoldPhase);
            voice.noiseHeld[0] = s[0] - s[1];
            voice.noiseHeld[1] = voice.noiseType == 3 ? s[2] - s[3] : voice.noiseHeld[0];
        }
        voice.noiseHoldPhase += voice.noiseHoldStep;
        left[j] += voice.noiseHeld[0] * voice.noiseLevel;
        right[j] += voice.noiseHeld[1] * voice.noiseLevel;
    }
}

void COscillator::addStereoNoise(int32_t v, float* left, float* right, int32_t frames)
{
    OscVoice& voice = voices[v];
    const auto [k1, k2] = colourFilterOf(voice.noiseColour);
    float* s = voice.noiseFilterStates;
    uint32_t* state = voice.noiseState ? voice.noiseState : sharedNoiseState;
    for (int32_t j = 0; j < frames; ++j) {
        const float w0 = drawNoise(state);
        const float w1 = drawNoise(state);
        s[0] += (w0 - s[0]) * k1;
        s[1] += (s[0] - s[1]) * k2;
        s[2] += (w1 - s[2]) * k1;
        s[3] += (s[2] - s[3]) * k2;
        if (voice.noiseHoldPhase >= 1.0f) {
            voice.noiseHoldPhase -= std::floor(voice.noiseHoldPhase);
            const float dl = s[0] - s[1];
            const float dr = s[2] - s[3];
            const float mid = (dl + dr) * 0.5f;
            const float side = (mid - dr) * 0.5f;
            voice.noiseHeld[0] = mid + side;
            voice.noiseHeld[1] = mid - side;
        }
        voice.noiseHoldPhase += voice.noiseHoldStep;
        left[j] += voice.noiseHeld[0] * voice.noiseLevel;
        right[j] += voice.noiseHeld[1] * voice.noiseLevel;
    }
}
