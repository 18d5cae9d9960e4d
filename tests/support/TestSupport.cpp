#include "support/TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testsupport {

std::filesystem::path makeTemporaryFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

double toneAmplitude(const std::vector<float>& x, double hz, double sampleRate)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(x.size()));
        re += w * x[i] * std::cos(2.0 * M_PI * hz * double(i) / sampleRate);
        im -= w * x[i] * std::sin(2.0 * M_PI * hz * double(i) / sampleRate);
    }
    // The window's mean is one half, and a real tone splits its amplitude between two bins.
    return x.empty() ? 0.0 : 4.0 * std::sqrt(re * re + im * im) / double(x.size());
}

EnvironmentOverride::~EnvironmentOverride()
{
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

void EnvironmentOverride::set(const char* name, const char* value)
{
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

std::vector<float> sine(double frequency, double sampleRate, size_t frames, float amplitude)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * double(i) / sampleRate));
    return out;
}

std::vector<float> impulse(size_t frames, size_t position)
{
    std::vector<float> out(frames, 0.0f);
    if (position < frames)
        out[position] = 1.0f;
    return out;
}

std::vector<float> step(size_t frames, size_t position)
{
    std::vector<float> out(frames, 0.0f);
    for (size_t i = position; i < frames; ++i)
        out[i] = 1.0f;
    return out;
}

std::vector<float> noise(size_t frames, uint32_t seed, float amplitude)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    std::vector<float> out(frames);
    for (float& sample : out)
        sample = distribution(generator);
    return out;
}

double rms(const float* samples, size_t count)
{
    if (count == 0)
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

double rms(const std::vector<float>& samples, size_t trimStart, size_t trimEnd)
{
    if (trimStart + trimEnd >= samples.size())
        return 0.0;
    return rms(samples.data() + trimStart, samples.size() - trimStart - trimEnd);
}

float peak(const float* samples, size_t count)
{
    float largest = 0.0f;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, std::fabs(samples[i]));
    return largest;
}

float peak(const std::vector<float>& samples) { return peak(samples.data(), samples.size()); }

double dcOffset(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (float sample : samples)
        sum += sample;
    return sum / double(samples.size());
}

bool isSilent(const float* samples, size_t count, float threshold)
{
    for (size_t i = 0; i < count; ++i)
        if (!(std::fabs(samples[i]) <= threshold))
            return false;
    return true;
}

bool isSilent(const std::vector<float>& samples, float threshold)
{
    return isSilent(samples.data(), samples.size(), threshold);
}

bool allFinite(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); });
}

float largestJump(const std::vector<float>& samples)
{
    float largest = 0.0f;
    for (size_t i = 1; i < samples.size(); ++i)
        largest = std::max(largest, std::fabs(samples[i] - samples[i - 1]));
    return largest;
}

double zeroCrossingFrequency(const std::vector<float>& samples, double sampleRate)
{
    // Interpolated rising crossings; the span between the first and last gives the period.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            const double fraction = samples[i - 1] / double(samples[i - 1] - samples[i]);
            const double position = double(i - 1) + fraction;
            if (first < 0.0)
                first = position;
            last = position;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return sampleRate * double(crossings - 1) / (last - first);
}

double windowedToneAmplitude(const std::vector<float>& samples, double frequency, double sampleRate)
{
    const size_t n = samples.size();
    if (n < 2)
        return 0.0;
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        sum += w * double(samples[i]) * std::polar(1.0, -2.0 * M_PI * frequency * double(i) / sampleRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

}  // namespace testsupport
