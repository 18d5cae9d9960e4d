#pragma once

#include <cmath>
#include <cstdint>

#include "source/modmatrix/ModRelaxed.h"

// A per-voice parameter that glides toward its base value by a fixed step per block and
// snaps once it has stayed within 1e-5 after 400 steps. Its value adds the voice's relative
// (A) and offset (B) modulation and maps into the parameter's range.
struct SmoothedModParam {
    static constexpr uint16_t kSnapSteps = 400;
    static constexpr float kSnapDistance = 1e-5f;

    float current;
    const float* base;
    const float* modA;
    const float* modB;
    float minimum;
    float maximum;
    float step;
    uint16_t counter;

    // Every pointer at one shared 0, range 0..1, step 0.
    void unbind();
    void bind(const float* baseValue, const float* a, const float* b, float min, float max, float glideStep);
    // Once per block. Inline: every oscillator voice calls these several times a block.
    void advance()
    {
        // The 1e-19 keeps the glide out of denormal numbers.
        current = current + 1e-19f + (loadRelaxed(*base) - current) * step;
        if (++counter > kSnapSteps) {
            if (std::fabs(*base - current) < kSnapDistance)
                current = *base;
            counter = 0;
        }
    }
    float value() const
    {
        const float a = *modA;
        const float m = a > 0.0f ? current + (1.0f - current) * a : current + a * current;
        const float x = m + *modB;
        return minimum + (x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x)) * (maximum - minimum);
    }
    // Takes the base at once.
    void resetWithoutGlide();
};
