#include "support/ConvolutionTestSupport.h"

#include <algorithm>
#include <cmath>

#include "source/fx/CPartitionedConvolver.h"

namespace testsupport {

std::vector<float> directConvolution(const std::vector<float>& in, const std::vector<float>& h, size_t length)
{
    std::vector<double> sum(length, 0.0);
    const float* x = in.data();
    const float* k = h.data();
    double* out = sum.data();
    // Input-major, so that silent input costs nothing.
    for (size_t m = 0; m < in.size() && m < length; ++m) {
        if (x[m] == 0.0f)
            continue;
        const double v = x[m];
        const size_t taps = std::min(h.size(), length - m);
        for (size_t j = 0; j < taps; ++j)
            out[m + j] += v * double(k[j]);
    }
    return std::vector<float>(sum.begin(), sum.end());
}

StereoSignal renderConvolver(CPartitionedConvolver& engine, const StereoSignal& input, size_t frames,
                             bool zeroLatency, const std::vector<int32_t>& callSizes)
{
    StereoSignal in{input.left, input.right};
    in.left.resize(frames, 0.0f);
    in.right.resize(frames, 0.0f);
    StereoSignal out{std::vector<float>(frames), std::vector<float>(frames)};
    size_t done = 0;
    for (size_t call = 0; done < frames; ++call) {
        const size_t n = std::min(frames - done, size_t(callSizes[call % callSizes.size()]));
        engine.process(in.left.data() + done, in.right.data() + done, out.left.data() + done, out.right.data() + done,
                       int32_t(n), zeroLatency);
        done += n;
    }
    return out;
}

double relativeError(const std::vector<float>& actual, const std::vector<float>& reference)
{
    double peak = 0.0, error = 0.0;
    const size_t n = std::min(actual.size(), reference.size());
    for (size_t i = 0; i < n; ++i) {
        peak = std::max(peak, std::fabs(double(reference[i])));
        const double difference = std::fabs(double(actual[i]) - double(reference[i]));
        if (std::isnan(difference))
            return INFINITY;
        error = std::max(error, difference);
    }
    return peak > 0.0 ? error / peak : error;
}

std::vector<float> delayed(const std::vector<float>& signal, size_t frames)
{
    std::vector<float> out(signal.size(), 0.0f);
    for (size_t i = frames; i < signal.size(); ++i)
        out[i] = signal[i - frames];
    return out;
}

}  // namespace testsupport
