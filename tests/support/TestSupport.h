#pragma once

// Shared helpers of the tests: signal generators, measures of rendered audio, temporary folders
// and their files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A fresh, empty folder under the system's temporary folder.
std::filesystem::path makeTemporaryFolder(const std::string& prefix);

// A fresh folder as above, removed with everything in it when this ends, so that runs leave
// nothing behind.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix) : path_(makeTemporaryFolder(prefix)) {}
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
// A whole file's bytes (empty when it cannot be read), and a file made of exactly these bytes.
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Sets or unsets environment variables for one test and restores them afterwards.
class EnvironmentOverride {
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
    ~EnvironmentOverride();
    // A null value unsets the variable.
    void set(const char* name, const char* value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Generators.
std::vector<float> sine(double frequency, double sampleRate, size_t frames, float amplitude = 1.0f);
std::vector<float> impulse(size_t frames, size_t position = 0);
std::vector<float> step(size_t frames, size_t position = 0);
std::vector<float> noise(size_t frames, uint32_t seed, float amplitude = 1.0f);

// Measures.
double rms(const float* samples, size_t count);
double rms(const std::vector<float>& samples, size_t trimStart = 0, size_t trimEnd = 0);
float peak(const float* samples, size_t count);
float peak(const std::vector<float>& samples);
double dcOffset(const std::vector<float>& samples);
bool isSilent(const float* samples, size_t count, float threshold = 1e-6f);
bool isSilent(const std::vector<float>& samples, float threshold = 1e-6f);
bool allFinite(const std::vector<float>& samples);
// Largest jump between neighbouring samples: discontinuities show up here.
float largestJump(const std::vector<float>& samples);
// Amplitude of the component at hz, measured over the whole vector through a Hann window.
double toneAmplitude(const std::vector<float>& samples, double hz, double sampleRate);
// Frequency from rising zero crossings; suits sine-like signals only.
double zeroCrossingFrequency(const std::vector<float>& samples, double sampleRate);
// Amplitude of the component at `frequency` through a Hann window over all samples: for rich or
// amplitude-modulated signals whose frame does not hold whole cycles.
double windowedToneAmplitude(const std::vector<float>& samples, double frequency, double sampleRate);

}  // namespace testsupport
