#pragma once

// The factory package the build makes, imported into a scratch content location.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "source/content/ContentImport.h"
#include "support/ContentLocation.h"
#include "support/BuildPaths.h"

namespace factorytest {

inline double dbfs(double level) { return 20.0 * std::log10(std::max(level, 1e-12)); }

// A shipped sample's figures in dBFS: peak, DC, and the peak of its last 2 ms at 44.1 kHz.
struct SampleFigures {
    double peak, dc, tail;
};

inline SampleFigures measureSample(const float* samples, size_t frames)
{
    float peak = 0.0f, tail = 0.0f;
    double sum = 0.0;
    for (size_t n = 0; n < frames; ++n) {
        peak = std::max(peak, std::fabs(samples[n]));
        sum += samples[n];
        if (n + 88 >= frames)
            tail = std::max(tail, std::fabs(samples[n]));
    }
    return {dbfs(peak), dbfs(std::fabs(sum / double(std::max<size_t>(frames, 1)))), dbfs(tail)};
}

// A preset folder's name as a test name: its letters and digits.
inline std::string folderTestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (char c : info.param)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

class ImportedFactoryLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        std::string message;
        ASSERT_TRUE(Merra::importContentFile(buildpaths::kFactoryPackage, nullptr, nullptr, Merra::CRect(), nullptr, message))
            << message;
        location.scan();
        root = location.expansions() / "Factory.qvxp";
    }

    // The files below a folder, sorted.
    static std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder, const std::string& extension)
    {
        std::vector<std::filesystem::path> files;
        std::error_code failed;
        for (std::filesystem::recursive_directory_iterator it(folder, failed), end; !failed && it != end;
             it.increment(failed))
            if (it->is_regular_file() && it->path().extension() == extension)
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        return files;
    }

    testsupport::ContentLocation location;
    std::filesystem::path root;
};

}  // namespace factorytest
