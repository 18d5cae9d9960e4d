#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Conventions the vintage DSP classes share.
namespace vintage {

constexpr float kPi = 3.14159265358979f;
constexpr float kCentreGain = 0.70710677f;

// The per-sample factor that brings a smoothed value 40 dB closer to its target in 300 ms.
inline float smoothingFactor(float rate) { return std::exp(std::log(0.01f) / (0.3f * rate)); }

struct Smoothed {
    float current = 0.0f;
    float target = 0.0f;
    float next(float c)
    {
        current = (current - target) * c + target;
        return current;
    }
    void snap() { current = target; }
};

// One-pole low-pass: lp = 2a in + b lp. The 3 x rate constant is the vintage line's own.
struct OnePoleCoefficients {
    float a = 0.0f;
    float b = 1.0f;
    void setCutoff(float hz, float rate)
    {
        const float w = 2.0f * kPi * hz;
        const float k = 3.0f * rate;
        b = (k - w) / (k + w);
        a = w / (k + w);
    }
};

// -24 dB .. +24 dB over 0..1.
inline float wetLevelGain(float x) { return std::pow(10.0f, (48.0f * x - 24.0f) / 20.0f); }

// Stereo width: x = 1 keeps the channels apart, x = 0 sums to mono.
struct Width {
    Smoothed keep;
    Smoothed cross;
    void set(float x)
    {
        const float e = (1.0f - x) * 0.5f;
        keep.target = 1.0f - e;
        cross.target = e;
    }
    void snap()
    {
        keep.snap();
        cross.snap();
    }
    void advance(float c)
    {
        keep.next(c);
        cross.next(c);
    }
    void apply(float& left, float& right) const
    {
        const float l = keep.current * left + cross.current * right;
        const float r = keep.current * right + cross.current * left;
        left = l;
        right = r;
    }
};

// Balance: constant power, with the silent side folded into the other side at the extremes.
struct Balance {
    Smoothed left;
    Smoothed right;
    bool rightHalf = true;
    void set(float x)
    {
        left.target = std::cos(x * kPi * 0.5f);
        right.target = std::sin(x * kPi * 0.5f);
        rightHalf = x >= 0.5f;
    }
    void snap()
    {
        left.snap();
        right.snap();
    }
    void advance(float c)
    {
        left.next(c);
        right.next(c);
    }
    void apply(float& l, float& r) const
    {
        const float inL = l;
        const float inR = r;
        l = left.current * inL;
        r = right.current * inR;
        if (rightHalf)
            r += inL * (right.current - kCentreGain);
        else
            l += inR * (left.current - kCentreGain);
    }
};

// The DSP's own short name of a parameter, or of the effect for index -1.
inline void copyParameterName(char* text, int32_t index, const char* effect, const char* const* names, int32_t count)
{
    if (!text)
        return;
    if (index == -1)
        std::strcpy(text, effect);
    else if (index >= 0 && index < count)
        std::strcpy(text, names[index]);
}

// The DSP's own display of a stored normalised value.
inline void formatStoredValue(char* text, int32_t index, const float* params, int32_t count)
{
    if (text && index >= 0 && index < count)
        std::snprintf(text, 32, "%.3f", double(params[index]));
}

}  // namespace vintage
