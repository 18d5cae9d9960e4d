#pragma once

#include "source/engine/filters/CBasicFilter.h"

// A single zero-delay-feedback one-pole stage: low-pass, or high-pass in mode 4. The engine's
// output stage also runs it directly as a DC blocker.
class CVAOnePoleFilter : public CBasicFilter {
public:
    static constexpr int32_t kModeHighPass = 4;

    CVAOnePoleFilter() { mode = 0; }

    float process(float in) override { return tick(in); }
    // The same step, inlined into the block loops of the bank and the output stage.
    float tick(float in)
    {
        const float w = (in - z_) * G_;
        const float lp = z_ + w;
        z_ = lp + w + 1e-19f;
        return mode == kModeHighPass ? in - lp : lp;
    }
    // tick over a block in place, the state kept in registers.
    void processBlock(float* buffer, int32_t frames);
    // The same for a stereo pair in one loop, so that the two chains of dependent steps overlap.
    static void processPair(CVAOnePoleFilter& leftFilter, CVAOnePoleFilter& rightFilter, float* left, float* right,
                            int32_t frames);
    // processPair on a block of zeros, written without being read: nobody need clear it first.
    static void processSilentPair(CVAOnePoleFilter& leftFilter, CVAOnePoleFilter& rightFilter, float* left,
                                  float* right, int32_t frames);
    // processSilentPair's idle case without its stores: true when two steps leave both states
    // where they were and give each channel the same output twice, which every frame of the
    // block then holds (left, right); the states stand either way.
    static bool holdsSilentPair(const CVAOnePoleFilter& leftFilter, const CVAOnePoleFilter& rightFilter,
                                int32_t frames, float& left, float& right);
    void reset() override { z_ = 0.0f; }
    void updateCoefficients() override;

private:
    // Silent: the input is zeros and never read.
    template <bool Silent>
    static void runPair(CVAOnePoleFilter& leftFilter, CVAOnePoleFilter& rightFilter, float* left, float* right,
                        int32_t frames);

    float G_ = 1.0f;
    float z_ = 0.0f;
};
