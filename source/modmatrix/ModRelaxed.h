#pragma once

#include <atomic>
#include <cstdint>

// Floats that the editing thread writes while the audio thread reads or writes them (a slot's
// strength, effective strengths and lag factor; target values): each access is one relaxed atomic
// access, so neither side sees a torn value and either may see the old one for a block.

inline float loadRelaxed(const float& value)
{
    return std::atomic_ref<float>(const_cast<float&>(value)).load(std::memory_order_relaxed);
}

inline void storeRelaxed(float& value, float v) { std::atomic_ref<float>(value).store(v, std::memory_order_relaxed); }

inline void loadRelaxed(const float* from, float* to, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        to[i] = loadRelaxed(from[i]);
}

inline void storeRelaxed(const float* from, float* to, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        storeRelaxed(to[i], from[i]);
}

inline void fillRelaxed(float* to, float v, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        storeRelaxed(to[i], v);
}
