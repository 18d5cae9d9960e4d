#pragma once

#include <cstdint>

struct ShaperVoiceState;
class CShaperModule;

// What a kernel takes besides the voice state: the module's curve, split state and drive curve
// as read once for the block.
struct ShaperKernelSettings {
    int32_t curve = 0;
    int32_t split = 0;
    float driveCurve = 0.0f;
};

// The largest block a kernel takes; the oversampled curve keeps its dry copy on the stack.
constexpr int32_t kShaperMaxKernelFrames = 64;

// Runs the curve's kernel over one voice's stereo block in place (EQ, shaping and dry/wet mix
// in one pass), at most 64 frames; a curve outside 0..17 leaves the block unchanged. Audio
// thread; allocates nothing.
void runShaperKernel(const ShaperKernelSettings& settings, ShaperVoiceState& voice, float** block, int32_t frames);

// The velocity factor V of a block: the velocity through the drive curve, scaled in by amount.
float shaperVelocityFactor(float velocity, float driveCurve, float amount);

// The curve's shaping of one sample with drive d, without EQ, oversampling or mix; curve 17
// and numbers outside the table give the sample back.
float shapeShaperSample(int32_t curve, float x, float drive);

// The plot form of the shaper's curve for the editor: each output is
// in + (f(in, amount x drive scale) x gain - in) x amount limited to 0..1; curve numbers of
// 18 and more draw as FUZZ.
void getShaperCurveFunction(CShaperModule* shaper, const float* input, float* output, int32_t count, float amount);
// The same for a curve number. A table curve reads the tables first: not for the audio thread.
void plotShaperCurve(int32_t curve, const float* input, float* output, int32_t count, float amount);
