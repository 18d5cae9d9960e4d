/*
 * Runs a trapezoidal one-pole filter over single buffers or stereo pairs, with a shortcut for
 * constant input. updateCoefficients supplies the gain G_, and z_ carries the state from block to
 * block. The pair methods share runPair, which tries two frames and copies them over the block if
 * both states come back unchanged. holdsSilentPair makes the same trial on local copies, so a
 * caller can learn the constant output without touching buffers or states.
 */
#include "source/engine/filters/CVAOnePoleFilter.h"

#include "source/engine/filters/SteadyState.h"
#include "source/engine/filters/TrapezoidalStage.h"

void CVAOnePoleFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    // Dividing by 1 + g solves the feedback within the current sample, so no unit delay is needed
    // in the loop. A g of 1 gives G_ 0.5.
    G_ = static_cast<float>(g / (1.0 + g));
}

void CVAOnePoleFilter::processBlock(float* buffer, int32_t frames)
{
    const float G = G_;
    float z = z_;
    const bool highPass = mode == kModeHighPass;
    for (int32_t i = 0; i < frames; ++i) {
        const float in = buffer[i];
        const float w = (in - z) * G;
        const float lp = z + w;
        // The state moves by twice w. With G 0.5, z 0 and a constant input of 1, lp is 0.5 and z
        // becomes 1; the next lp is 1.
        z = lp + w + 1e-19f;
        buffer[i] = highPass ? in - lp : lp;
    }
    z_ = z;
}

template <bool Silent>
void CVAOnePoleFilter::runPair(CVAOnePoleFilter& leftFilter, CVAOnePoleFilter& rightFilter, float* left, float* right,
                               int32_t frames)
{
    const float gl = leftFilter.G_;
    const float gr = rightFilter.G_;
    float zl = leftFilter.z_;
    float zr = rightFilter.z_;
    const bool highPassLeft = leftFilter.mode == kModeHighPass;
    const bool highPassRight = rightFilter.mode == kModeHighPass;
    auto stepFrame = [&](int32_t i) {
        const float inl = Silent ? 0.0f : left[i];
        const float inr = Silent ? 0.0f : right[i];
        const float wl = (inl - zl) * gl;
        const float wr = (inr - zr) * gr;
        const float lpl = zl + wl;
        const float lpr = zr + wr;
        zl = lpl + wl + 1e-19f;
        zr = lpr + wr + 1e-19f;
        left[i] = highPassLeft ? inl - lpl : lpl;
        right[i] = highPassRight ? inr - lpr : lpr;
    };
    int32_t first = 0;
    // An idle engine's steady offset: two steps, then the rest of the block repeats them.
    if (Silent ? frames > 2 : isSteadyInput(left, right, frames)) {
        // The steadiness test has to precede these steps, because they overwrite frames 0 and 1 in
        // place. Later frames still hold their input if the shortcut fails.
        const float zlBefore = zl, zrBefore = zr;
        stepFrame(0);
        stepFrame(1);
        first = 2;
        // Equal bits are required, not nearly equal values: only then do the same input and state
        // reproduce both outputs exactly. Both channels must settle, otherwise the loop below
        // carries on from frame 2.
        if (sameBits(zl, zlBefore) && sameBits(zr, zrBefore)) {
            repeatFirstPair(left, frames);
            repeatFirstPair(right, frames);
            first = frames;
        }
    }
    for (int32_t i = first; i < frames; ++i)
        stepFrame(i);
    leftFilter.z_ = zl;
    rightFilter.z_ = zr;
}

void CVAOnePoleFilter::processPair(CVAOnePoleFilter& leftFilter, CVAOnePoleFilter& rightFilter, float* left,
                                   float* right, int32_t frames)
{
    runPair<false>(leftFilter, rightFilter, left, right, frames);
}

bool CVAOnePoleFilter::holdsSilentPair(const CVAOnePoleFilter& leftFilter, const CVAOnePoleFilter& rightFilter,
                                       int32_t frames, float& left, float& right)
{
    if (frames <= 2)
        return false;
    // runPair's steps on zeros.
    auto twoSteps = [](const CVAOnePoleFilter& filter, float& output) {
        const float G = filter.G_;
        const bool highPass = filter.mode == kModeHighPass;
        float z = filter.z_;
        float out[2];
        for (float& o : out) {
            const float w = (0.0f - z) * G;
            const float lp = z + w;
            z = lp + w + 1e-19f;
            o = highPass ? 0.0f - lp : lp;
        }
        output = out[0];
        // Stricter than runPair, which accepts two alternating outputs: here one value must stand
        // for the whole block.
        return sameBits(z, filter.z_) && sameBits(out[1], out[0]);
    };
    // The single & runs both calls, so left and right are both written even when the left channel
    // fails.
    return twoSteps(leftFilter, left) & twoSteps(rightFilter, right);
}

void CVAOnePoleFilter::processSilentPair(CVAOnePoleFilter& leftFilter, CVAOnePoleFilter& rightFilter, float* left,
                                         float* right, int32_t frames)
{
    runPair<true>(leftFilter, rightFilter, left, right, frames);
}
