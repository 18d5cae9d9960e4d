#pragma once

// Recordings and measures for the tests of the vinyl simulator and its noise players.

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "libFX/ISample.h"

namespace vinyltest {

// A stereo recording filled in memory; it never loads from a stream.
class TestRecording : public libFX::ISample {
public:
    // Left and right take f(frame, channel).
    template <typename F>
    TestRecording(int32_t frames, float rate, F f, int32_t loopStart = -1, int32_t loopEnd = -1)
    {
        float* pair[2] = {allocateChannel(frames), allocateChannel(frames)};
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < frames; ++i)
                pair[ch][i] = f(i, ch);
        setChannels(pair);
        setChannelCount(2);
        setFrameCount(frames);
        setSampleRate(rate);
        setLoop({loopStart, loopEnd, uint8_t(loopStart >= 0)});
    }

    int32_t load(libFX::IDataStream*) override { return 0; }
};

// A looped sine of whole cycles: `cycles` periods over `frames` frames.
inline TestRecording* loopedSine(int32_t frames, int32_t cycles, float amplitude, float rate = 44100.0f)
{
    return new TestRecording(
        frames, rate,
        [=](int32_t i, int) { return amplitude * float(std::sin(2.0 * M_PI * cycles * double(i) / frames)); }, 0,
        frames);
}

// Mean power of the FFT bins whose frequencies lie in [low, high), over a Hann window: the
// same measure for every band, so ratios of bands give the slope of a noise spectrum.
inline double bandPower(const std::vector<float>& signal, size_t start, size_t count, double low, double high,
                        double rate)
{
    size_t n = 1;
    while (n * 2 <= count)
        n *= 2;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i)
        a[i] = signal[start + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n)));
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    double sum = 0.0;
    int bins = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double f = double(k) * rate / double(n);
        if (f >= low && f < high) {
            sum += std::norm(a[k]);
            ++bins;
        }
    }
    return bins ? sum / bins : 0.0;
}

inline double rms(const std::vector<float>& x, size_t start, size_t count)
{
    double e = 0.0;
    for (size_t i = start; i < start + count; ++i)
        e += double(x[i]) * x[i];
    return std::sqrt(e / double(count));
}

inline float peak(const std::vector<float>& x, size_t start, size_t count)
{
    float p = 0.0f;
    for (size_t i = start; i < start + count; ++i)
        p = std::fmax(p, std::fabs(x[i]));
    return p;
}

}  // namespace vinyltest
