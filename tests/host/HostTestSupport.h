#pragma once

// Helpers of the host tests: where the module of this build is, file reading, and what a run of
// the host gives back.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hosttest {

// The sanitizer build's module; the test runner names the build folder.
inline std::string modulePath()
{
    const char* folder = std::getenv("QUORVEL_TEST_BUILD_DIR");
    return folder ? (std::filesystem::path(folder) / "quorvel.so").string() : std::string();
}

// The same module in the VST3 bundle the build makes beside it.
inline std::string bundlePath()
{
    const char* folder = std::getenv("QUORVEL_TEST_BUILD_DIR");
    return folder ? (std::filesystem::path(folder) / "quorvel.vst3").string() : std::string();
}

inline std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A run of the host: its exit code and what it wrote to its two streams.
struct HostRun {
    int exitCode;
    std::string out;
    std::string err;
};

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline double decibels(double x) { return 20.0 * std::log10(x); }

}  // namespace hosttest
