#pragma once

// Reference convolution and a chunked render for the tests of the convolution engine.

#include <cstddef>
#include <cstdint>
#include <vector>

class CPartitionedConvolver;

namespace testsupport {

struct StereoSignal {
    std::vector<float> left, right;
};

// out[n] = sum over m of in[m] * h[n - m], for n in 0 .. length - 1, summed in double.
std::vector<float> directConvolution(const std::vector<float>& in, const std::vector<float>& h, size_t length);

// Runs `frames` frames of the input (silence past its end) through the engine in calls whose
// sizes cycle through callSizes.
StereoSignal renderConvolver(CPartitionedConvolver& engine, const StereoSignal& input, size_t frames,
                             bool zeroLatency, const std::vector<int32_t>& callSizes);

// The largest difference between two signals over their common length, divided by the
// reference's peak.
double relativeError(const std::vector<float>& actual, const std::vector<float>& reference);

// The signal moved later by `frames`, silence in front, same length.
std::vector<float> delayed(const std::vector<float>& signal, size_t frames);

}  // namespace testsupport
