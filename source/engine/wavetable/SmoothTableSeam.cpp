/*
 * Low-passes a copy of the table, rotated by half so that the seam sits in its middle, with 20
 * one-pole stages run forward and then backward, and blends the result into both ends of the
 * original in place.
 */
#include "source/engine/wavetable/SmoothTableSeam.h"

#include <algorithm>

namespace {

constexpr int kStages = 20;
constexpr int kFadeLength = 400;

float runCascade(float (&states)[kStages], float input, float g)
{
    for (float& y : states) {
        y += g * (input - y);
        input = y;
    }
    return input;
}

}  // namespace

void smoothTableSeam(float* values, int length, float amount)
{
    if (!values || length < 2 || length > kMaxSeamTableLength)
        return;
    float buffer[kMaxSeamTableLength];
    const int half = length / 2;
    for (int i = 0; i < length; ++i)
        buffer[i] = values[(half + i) % length];

    // amount 0 gives g = 1, which passes samples through; amount 1 gives k = 0.45 and g of about
    // 0.091.
    const float k = 1.0f - 0.55f * amount;
    const float g = k * k * k;
    float states[kStages];
    // Stages that start at the first sample's value add no ramp up from zero.
    std::fill(states, states + kStages, buffer[0]);
    for (int i = 0; i <= length - 2; ++i)
        buffer[i] = runCascade(states, buffer[i], g);
    std::fill(states, states + kStages, buffer[length - 1]);
    for (int i = length - 1; i >= 1; --i)
        buffer[i] = runCascade(states, buffer[i], g);

    // Table index j sits at buffer index (j - half) mod length.
    auto smoothedAt = [&](int j) { return buffer[(j - half + length) % length]; };
    // At most half the length, so that head and tail never overlap. The weight still divides by
    // 400: with 512 values it ends at 255/400, short of the original.
    const int fade = std::min(kFadeLength, length / 2);
    for (int j = 0; j < fade; ++j) {
        const float weight = static_cast<float>(j) / static_cast<float>(kFadeLength);
        const float head = smoothedAt(j);
        values[j] = head + (values[j] - head) * weight;
        const float tail = smoothedAt(length - 1 - j);
        values[length - 1 - j] = tail + (values[length - 1 - j] - tail) * weight;
    }
}
