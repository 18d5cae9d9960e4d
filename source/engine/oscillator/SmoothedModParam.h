#pragma once

#include <cstdint>

// A per-voice parameter that glides toward its base value by a fixed step per block and
// snaps once it has stayed within 1e-5 after 400 steps. Its value adds the voice's relative
// (A) and offset (B) modulation and maps into the parameter's range.
struct SmoothedModParam {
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
    // Once per block.
    void advance();
    float value() const;
    // Takes the base at once.
    void resetWithoutGlide();
};
