#pragma once

#include <cstdint>

// Base of the vintage effect DSP classes. They know nothing of properties, chunks or editors:
// the wrapper hands each parameter over as its linear position (0..1) within its range.
template <typename T>
class FX {
public:
    static constexpr int32_t kMaxParameters = 36;

    FX()
    {
        for (int32_t i = 0; i < kMaxParameters; ++i) {
            params[i] = T(0);
            defaults[i] = T(0);
        }
    }
    virtual ~FX() = default;

    // Clears all signal state and derives the rate-dependent constants.
    virtual void init(T /*rate*/) {}
    // A stereo pair {left, right}, in place.
    virtual void process(T** /*pair*/, int32_t /*frames*/) {}
    // Index -1 snaps every smoothed quantity to its target.
    virtual void setParameter(int32_t index, T value)
    {
        if (index >= 0 && index < kMaxParameters)
            params[index] = value;
    }
    virtual T getDefault(int32_t index) { return inRange(index) ? defaults[index] : T(0); }
    virtual T getParameter(int32_t index) { return inRange(index) ? params[index] : T(0); }
    virtual void getParameterName(int32_t /*index*/, char* /*text*/) {}
    virtual void getParameterDisplay(int32_t /*index*/, char* /*text*/) {}
    virtual int32_t getNumParameters() { return 0; }

    T sampleRate = T(44100);
    T invSampleRate = T(1) / T(44100);
    T params[kMaxParameters];
    T defaults[kMaxParameters];

protected:
    static bool inRange(int32_t index) { return index >= 0 && index < kMaxParameters; }
};
