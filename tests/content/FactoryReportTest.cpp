// The factory tool's report on the built package's expansion: a line of figures for every
// shipped sample that agrees with the sample as its reader gives it, and a spectrogram whose
// pixels show the sound's energy at its own frequencies.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ImportedFactoryLibrary.h"
#include "source/files/CGranularFile.h"
#include "support/PngFile.h"
#include "support/RunProgram.h"
#include "support/TestSupport.h"
#include "support/BuildPaths.h"

namespace factoryreporttest {

namespace fs = std::filesystem;

struct Figures {
    double seconds, peak, rms;
};

class FactoryReportTest : public factorytest::ImportedFactoryLibrary {
protected:
    void SetUp() override
    {
        ImportedFactoryLibrary::SetUp();
        scratch = testsupport::makeTemporaryFolder("qv-factory-report");
    }
    void TearDown() override { fs::remove_all(scratch); }

    testsupport::ProgramRun report(const fs::path& expansion, const fs::path& folder) const
    {
        return testsupport::runProgram({"env", "QUORVEL_DATA_ROOT=" + (scratch / "data").string(),
                                        "QUORVEL_REGISTRY_ROOT=" + (scratch / "registry").string(),
                                        "ASAN_OPTIONS=detect_leaks=0", buildpaths::kFactoryTool, "--report",
                                        expansion.string(), folder.string()});
    }

    // report.txt by file, relative to the expansion.
    static std::map<std::string, Figures> readTable(const fs::path& folder)
    {
        std::map<std::string, Figures> table;
        std::ifstream in(folder / "report.txt");
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string name;
            Figures figures{};
            std::getline(fields, name, '\t');
            fields >> figures.seconds >> figures.peak >> figures.rms;
            table[name] = figures;
        }
        return table;
    }

    fs::path scratch;
};

// The picture's brightness at a frequency, averaged over its middle half in time.
double brightnessAt(const testsupport::RgbaImage& image, double hz)
{
    const int row = int(std::lround((image.height - 1) * (1.0 - std::log(hz / 30.0) / std::log(20000.0 / 30.0))));
    double sum = 0.0;
    for (int x = image.width / 4; x < image.width * 3 / 4; ++x)
        sum += image.at(x, row)[0] + image.at(x, row)[1] + image.at(x, row)[2];
    return sum / (image.width / 2);
}

TEST_F(FactoryReportTest, ListsEverySampleWithItsFiguresAndDrawsItsSpectrogram)
{
    // A part of the library, of every kind, keeps the run short.
    const fs::path part = scratch / "Part.qvxp";
    for (const char* below : {"granular/Bowed", "granular/Textures", "resampler/Voices", "samples/Instruments/Organs",
                              "samples/Drums/FM Lab"}) {
        fs::create_directories(part / below);
        fs::copy(root / below, part / below, fs::copy_options::recursive);
    }
    const fs::path folder = scratch / "report";
    const testsupport::ProgramRun run = report(part, folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::map<std::string, Figures> table = readTable(folder);

    std::vector<fs::path> shipped;
    for (const auto& [below, extension] : {std::pair{"samples", ".wav"}, std::pair{"samples", ".qvms"},
                                           std::pair{"granular", ".grnlr"}, std::pair{"resampler", ".rsmpl"}})
        for (const fs::path& file : filesBelow(part / below, extension))
            shipped.push_back(file);
    EXPECT_EQ(table.size(), shipped.size());
    EXPECT_GT(shipped.size(), 15u);
    for (const fs::path& file : shipped) {
        const std::string name = fs::relative(file, part).string();
        SCOPED_TRACE(name);
        EXPECT_EQ(table.count(name), 1u);
        testsupport::RgbaImage picture;
        ASSERT_TRUE(testsupport::readPng((folder / (name + ".png")).string(), picture));
        EXPECT_GT(picture.width, 10);
    }

    // A granular source's figures as its reader gives them.
    for (const fs::path& file : filesBelow(part / "granular", ".grnlr")) {
        const std::string name = fs::relative(file, part).string();
        SCOPED_TRACE(name);
        CGranularFile source(1);
        ASSERT_TRUE(source.loadFile(file.string().c_str()));
        const float* x = source.getSampleBuffers()[0];
        const size_t frames = source.getNumFrames();
        double energy = 0.0;
        for (size_t n = 0; n < frames; ++n)
            energy += double(x[n]) * x[n];
        ASSERT_EQ(table.count(name), 1u);
        const Figures& figures = table.at(name);
        EXPECT_NEAR(figures.seconds, double(frames) / 44100.0, 0.001);
        EXPECT_NEAR(figures.peak, factorytest::measureSample(x, frames).peak, 0.06);
        EXPECT_NEAR(figures.rms, factorytest::dbfs(std::sqrt(energy / double(frames))), 0.06);
    }

    // Bowed glass: sines at C4 and its next two harmonics, nothing near 8 kHz; low notes at the
    // bottom of the picture.
    testsupport::RgbaImage glass;
    ASSERT_TRUE(testsupport::readPng((folder / "granular/Bowed/Bowed Glass.grnlr.png").string(), glass));
    EXPECT_GT(brightnessAt(glass, 261.6), brightnessAt(glass, 8000.0) + 200.0);
    EXPECT_GT(brightnessAt(glass, 261.6), brightnessAt(glass, 180.0) + 100.0);
}

TEST_F(FactoryReportTest, RefusesAFolderWithoutSamples)
{
    fs::create_directories(scratch / "empty.qvxp");
    const testsupport::ProgramRun run = report(scratch / "empty.qvxp", scratch / "report");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "quorvel-factory: no samples below " + (scratch / "empty.qvxp").string() + "\n");
}

}  // namespace factoryreporttest
