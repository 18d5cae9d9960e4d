// The factory's granular sources and resampler files as the built package holds them: read by
// their own readers and the sample pool's, levelled, free of DC, faded to silence or repeating
// at their period, loaded by the resampler's wave reader, and listed by the content lists the
// browsers show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ImportedFactoryLibrary.h"
#include "CORE/CResult.h"
#include "source/content/CExpansionManager.h"
#include "source/engine/wavetable/CWaveTableProcessor.h"
#include "source/files/CGranularFile.h"
#include "source/files/CMultiSample.h"
#include "source/files/CResamplerFile.h"

namespace factorygrainsourcetest {

namespace fs = std::filesystem;

using factorytest::dbfs;
using FactoryGrainSourceTest = factorytest::ImportedFactoryLibrary;

constexpr double kRate = 44100.0;
// The resampler files' source period: 73.5 Hz, what the resampler's default window reads.
constexpr size_t kPeriod = 600;

std::set<std::string> groupsOf(const std::vector<fs::path>& files)
{
    std::set<std::string> groups;
    for (const fs::path& file : files)
        groups.insert(file.parent_path().filename().string());
    return groups;
}

// The factory's entries of a content list, by their paths below the expansion: the groups the
// browser shows are their folders.
std::set<std::string> listedFactoryFiles(const ContentList& list)
{
    const std::string prefix = "#ID#763165/";
    std::vector<ContentListEntry> entries;
    list.copyEntries(entries);
    std::set<std::string> files;
    for (const ContentListEntry& entry : entries)
        if (std::string(entry.reference).rfind(prefix, 0) == 0)
            files.insert(std::string(entry.reference).substr(prefix.size()));
    return files;
}

TEST_F(FactoryGrainSourceTest, EveryGranularSourceIsLevelledFreeOfDcAndFadedToSilence)
{
    const std::vector<fs::path> sources = filesBelow(root / "granular", ".grnlr");
    ASSERT_GE(sources.size(), 8u);
    const std::set<std::string> groups = groupsOf(sources);
    for (const char* group : {"Textures", "Breaths", "Bowed", "Struck", "Voices"})
        EXPECT_TRUE(groups.count(group)) << group;
    for (const fs::path& path : sources) {
        SCOPED_TRACE(path.filename().string());
        CGranularFile file(1);
        ASSERT_TRUE(file.loadFile(path.string().c_str()));
        const size_t frames = file.getNumFrames();
        ASSERT_GE(frames, size_t(2.0 * kRate));
        EXPECT_EQ(file.getSampleRate(), float(kRate));
        EXPECT_FALSE(file.hasLoop());
        float** channels = file.getSampleBuffers();
        EXPECT_TRUE(std::equal(channels[0], channels[0] + frames, channels[1]));
        const factorytest::SampleFigures figures = factorytest::measureSample(channels[0], frames);
        EXPECT_GT(figures.peak, -12.0);
        EXPECT_LT(figures.peak, -0.3);
        EXPECT_LT(figures.dc, -60.0);
        EXPECT_LT(figures.tail, -70.0);
        // Sound all through, not one burst: every half second carries signal.
        for (size_t from = 0; from + size_t(0.5 * kRate) <= frames - size_t(0.5 * kRate); from += size_t(0.5 * kRate))
            EXPECT_GT(factorytest::measureSample(channels[0] + from, size_t(0.5 * kRate)).peak, -40.0) << from;

        // The sample pool reads it as one zone at middle C.
        Core::CResult result;
        std::unique_ptr<CMultiSample> pooled(CMultiSample::createFromFile(path.string().c_str(), &result));
        ASSERT_NE(pooled, nullptr);
        EXPECT_EQ(result.code, 0);
        ASSERT_EQ(pooled->zones.size(), 1u);
        EXPECT_EQ(pooled->zones.front()->rootKey, 60);
        EXPECT_EQ(pooled->zones.front()->numFrames, frames);
    }
}

TEST_F(FactoryGrainSourceTest, EveryResamplerFileRepeatsAtItsPeriodAndLoadsAsWaves)
{
    const std::vector<fs::path> files = filesBelow(root / "resampler", ".rsmpl");
    ASSERT_GE(files.size(), 8u);
    EXPECT_GE(groupsOf(files).size(), 3u);
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        CResamplerFile file(1);
        ASSERT_TRUE(file.loadFile(path.string().c_str()));
        const size_t frames = file.getNumFrames();
        EXPECT_EQ(file.waveSize, 2048);
        EXPECT_EQ(file.transpose, -12);
        // Wave position reaches every period through the default window, and no further.
        EXPECT_EQ(size_t(file.numWaves), frames / kPeriod);
        ASSERT_EQ(frames % kPeriod, 0u);
        const float* x = file.getSampleBuffers()[0];
        const factorytest::SampleFigures figures = factorytest::measureSample(x, frames);
        EXPECT_GT(figures.peak, -12.0);
        EXPECT_LT(figures.peak, -0.3);
        EXPECT_LT(figures.dc, -60.0);
        // A period read as a cycle: its last sample leads back into its first as smoothly as into
        // the next period's first, to within -40 dB of the peak.
        const double peak = std::pow(10.0, figures.peak / 20.0);
        double worst = 0.0;
        for (size_t start = 0; start + 2 * kPeriod <= frames; start += kPeriod)
            worst = std::max(worst, std::fabs(double(x[start]) - x[start + kPeriod]));
        EXPECT_LT(dbfs(worst / peak), -40.0);

        CWaveTableProcessor processor(nullptr, 0);
        ASSERT_TRUE(processor.loadResamplerFile(path.string().c_str()));
        EXPECT_EQ(processor.sampleCount, int32_t(frames));
        EXPECT_EQ(processor.wavesInTable, file.numWaves);
        EXPECT_EQ(processor.waveSize, 2048);
    }
}

TEST_F(FactoryGrainSourceTest, TheBrowsersContentListsHoldEveryGranularAndResamplerFile)
{
    CExpansionManager& manager = CExpansionManager::getInstance();
    // As the browsers ask for them when they open.
    manager.refreshContentLists();
    for (const auto& [list, folder, extension] :
         {std::tuple{&manager.granularList, "granular", ".grnlr"}, std::tuple{&manager.resamplerList, "resampler", ".rsmpl"}}) {
        SCOPED_TRACE(folder);
        std::set<std::string> shipped;
        for (const fs::path& file : filesBelow(root / folder, extension))
            shipped.insert(fs::relative(file, root).string());
        ASSERT_FALSE(shipped.empty());
        EXPECT_EQ(listedFactoryFiles(*list), shipped);
    }
}

}  // namespace factorygrainsourcetest
