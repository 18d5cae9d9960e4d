/*
 * Checks the sample pool's sharing and lifetime rules against real files: the fixture writes a
 * short WAV into a new folder, and each test loads it through a pool that starts empty. A plain
 * load of a held path hands back the same entry with one more reference, while forceNew adds a
 * separate entry. Releases answer 1 when the entry leaves the pool and 0 otherwise, so the tests
 * follow that answer together with the reference count, the owner tags and the number of entries.
 * Later tests cover refused paths, entries made from sample data in memory, and the tune file that
 * is read again on a repeated load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavWriter.h"
#include "support/TestSupport.h"

namespace {

// A folder with one short stereo WAV; each test gets its own.
class CSamplePoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testsupport::makeTemporaryFolder("sample-pool");
        wavPath_ = (folder_ / "tone.wav").string();
        // 441 Hz at 44100 frames per second is 100 frames a cycle, so the file holds ten cycles,
        // the same in both channels.
        std::vector<float> left = testsupport::sine(441.0, 44100.0, kFrames, 0.5f);
        std::vector<float> right = left;
        float* channels[2] = {left.data(), right.data()};
        Core::writeWavStereo16(wavPath_.c_str(), channels, kFrames, 44100.0f, nullptr, 0);
        // The write's outcome shows only here. A fatal failure in SetUp keeps the test body from
        // running, so no test goes on without its file.
        ASSERT_TRUE(std::filesystem::exists(wavPath_));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Replaces the tune file beside the WAV, whose name is the full WAV name plus the suffix:
    // tone.wav.tune. The stream closes on return, so a load that follows sees the whole text.
    void writeTune(const std::string& text)
    {
        std::ofstream out(wavPath_ + ".tune", std::ios::binary | std::ios::trunc);
        out << text;
    }

    static constexpr int32_t kFrames = 1000;
    std::filesystem::path folder_;
    std::string wavPath_;
    CSamplePool pool_;
};

TEST_F(CSamplePoolTest, LoadsOfOnePathShareAnEntryUntilTheLastRelease)
{
    // The arguments are path, owner tag, forceNew and a frame range; -1, -1 takes the whole file,
    // as the 1000 frames below show.
    SamplePoolEntry* first = pool_.loadSample(wavPath_.c_str(), "CDispatcher", false, -1, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->sample, nullptr);
    ASSERT_EQ(first->sample->zones.size(), 1u);
    EXPECT_EQ(first->sample->zones[0]->numFrames, uint32_t(kFrames));
    SamplePoolEntry* second = pool_.loadSample(wavPath_.c_str(), "DRUMKIT", false, -1, -1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->owners, (std::vector<std::string>{"CDispatcher", "DRUMKIT"}));
    EXPECT_EQ(pool_.getNumEntries(), 1);

    // One of two references goes: the answer is 0, the entry stays and only the matching tag is
    // removed.
    EXPECT_EQ(pool_.releaseSample(first, "CDispatcher"), 0);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(first->owners, (std::vector<std::string>{"DRUMKIT"}));
    EXPECT_EQ(pool_.releaseSample(first, "DRUMKIT"), 1);
    EXPECT_EQ(pool_.getNumEntries(), 0);
    // The pool has let the entry go, so the pointer serves only as an address to look up and is
    // not dereferenced.
    EXPECT_FALSE(pool_.contains(first));
}

TEST_F(CSamplePoolTest, ReleaseFindsAnEntryByItsSampleAndIgnoresStrangers)
{
    SamplePoolEntry* entry = pool_.loadSample(wavPath_.c_str(), "CDispatcher", false, -1, -1);
    ASSERT_NE(entry, nullptr);
    // Neither object was ever handed to the pool. Releasing or retaining them must change neither
    // their own count nor that of the real entry.
    SamplePoolEntry stranger;
    CMultiSample foreign;
    EXPECT_EQ(pool_.releaseSample(&stranger, "CDispatcher"), 0);
    // The cast picks the overload: releaseSample also takes a sample pointer, so a bare nullptr
    // would be ambiguous.
    EXPECT_EQ(pool_.releaseSample(static_cast<SamplePoolEntry*>(nullptr), "CDispatcher"), 0);
    EXPECT_EQ(pool_.releaseSample(&foreign, "CDispatcher"), 0);
    pool_.retainSample(&stranger, "CQuorvel");
    EXPECT_EQ(stranger.refCount, 0);
    EXPECT_EQ(entry->refCount, 1);

    // A tag the entry does not carry still drops a reference.
    pool_.retainSample(entry, "OSC_DISPLAY");
    EXPECT_EQ(entry->refCount, 2);
    EXPECT_EQ(pool_.releaseSample(entry, "copy_osc"), 0);
    EXPECT_EQ(entry->refCount, 1);
    // Both tags stay although one reference is left, so the owner list can be longer than the
    // count.
    EXPECT_EQ(entry->owners.size(), 2u);
    // The count alone decides when an entry goes: this release ends it while the other tag is
    // still listed.
    EXPECT_EQ(pool_.releaseSample(entry->sample, "CDispatcher"), 1);
    EXPECT_EQ(pool_.getNumEntries(), 0);
}

TEST_F(CSamplePoolTest, ForceNewLoadsAgainAndTrimsASingleSample)
{
    SamplePoolEntry* shared = pool_.loadSample(wavPath_.c_str(), "CDispatcher", false, -1, -1);
    SamplePoolEntry* fresh = pool_.loadSample(wavPath_.c_str(), "CQuorvel", true, -1, -1);
    SamplePoolEntry* trimmed = pool_.loadSample(wavPath_.c_str(), "CLoopDisplay", true, 100, 400);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_NE(fresh, shared);
    EXPECT_NE(trimmed, fresh);
    EXPECT_EQ(pool_.getNumEntries(), 3);
    EXPECT_EQ(fresh->sample->zones[0]->numFrames, uint32_t(kFrames));
    // The end of the range is exclusive: 400 - 100 = 300 frames.
    EXPECT_EQ(trimmed->sample->zones[0]->numFrames, 300u);
    // The trimmed copy starts at frame 100 of the file.
    EXPECT_NEAR(trimmed->sample->zones[0]->left[0], shared->sample->zones[0]->left[100], 1e-6f);
    // A range without forceNew leaves the shared sample whole.
    SamplePoolEntry* again = pool_.loadSample(wavPath_.c_str(), "OSC_RENDERER", false, 100, 400);
    // Three entries now come from this path, and the plain load finds the one that was made
    // without forceNew.
    EXPECT_EQ(again, shared);
    EXPECT_EQ(shared->sample->zones[0]->numFrames, uint32_t(kFrames));
}

TEST_F(CSamplePoolTest, RefusedPathsGiveNoEntry)
{
    struct Case {
        const char* name;
        std::string path;
        // Whether the last result still reads 0 when no entry comes back. An unsupported or absent
        // extension counts as nothing to load, while a missing chord pack is an error.
        bool success;
    };
    const std::vector<Case> cases = {
        {"unknown extension", (folder_ / "song.mp3").string(), true},
        {"no extension", (folder_ / "tone").string(), true},
        {"missing chord pack", (folder_ / "missing.gtr").string(), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pool_.loadSample(row.path.c_str(), "CQuorvel", false, -1, -1), nullptr);
        EXPECT_EQ(pool_.getLastResult().code == 0, row.success);
        EXPECT_EQ(pool_.getNumEntries(), 0);
    }
    EXPECT_EQ(pool_.loadSample(nullptr, "CQuorvel", false, -1, -1), nullptr);
    // The next good load reports success again.
    EXPECT_NE(pool_.loadSample(wavPath_.c_str(), "CQuorvel", false, -1, -1), nullptr);
    EXPECT_EQ(pool_.getLastResult().code, 0);
}

TEST_F(CSamplePoolTest, RecordEntriesAreNeverFoundByPathOrName)
{
    std::vector<float> data = testsupport::sine(100.0, 44100.0, 200, 0.25f);
    // Value initialisation zeroes the fields that are not set below.
    sample_zone_t record{};
    record.left = data.data();
    record.right = data.data();
    record.numFrames = 200;
    record.sampleRate = 44100.0f;
    record.rootKey = 60;
    // The record gets the WAV's own path as its name, so a lookup that took it for the file's
    // entry would show in the checks below.
    SamplePoolEntry* user = pool_.loadSampleRecord(record, wavPath_.c_str(), "CDispatcher", false);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(user->pending);
    EXPECT_EQ(user->refCount, 1);
    ASSERT_EQ(user->sample->zones.size(), 1u);
    EXPECT_EQ(user->sample->zones[0]->numFrames, 200u);

    // The name matches, yet the record entry is passed over: the answer is 0 and its reference
    // stays.
    EXPECT_EQ(pool_.releaseSampleByName(wavPath_.c_str(), "CDispatcher"), 0);
    EXPECT_EQ(user->refCount, 1);
    SamplePoolEntry* file = pool_.loadSample(wavPath_.c_str(), "CDispatcher", false, -1, -1);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file, user);
    // The length tells the two apart: 1000 frames from the file against 200 from the record.
    EXPECT_EQ(file->sample->zones[0]->numFrames, uint32_t(kFrames));
    EXPECT_EQ(pool_.releaseSampleByName(wavPath_.c_str(), "CDispatcher"), 1);
    EXPECT_EQ(pool_.releaseSampleByName(wavPath_.c_str(), "CDispatcher"), 0);
    // A record entry is released through its pointer, since its name does not lead to it.
    EXPECT_EQ(pool_.releaseSampleEntry(user, "CDispatcher"), 1);
    EXPECT_EQ(pool_.getNumEntries(), 0);
}

TEST_F(CSamplePoolTest, ASecondLoadRereadsTheTuneFile)
{
    writeTune("transpose=2\ngain=0\n");
    SamplePoolEntry* entry = pool_.loadSample(wavPath_.c_str(), "CDispatcher", false, -1, -1);
    ASSERT_NE(entry, nullptr);
    entry->sample->reloadTuneFile();
    EXPECT_FLOAT_EQ(entry->sample->transpose, 2.0f);
    writeTune("transpose=-5\ngain=-6\n");
    // The repeated load returns the held entry and also applies the rewritten tune file, with no
    // call to reloadTuneFile here.
    ASSERT_EQ(pool_.loadSample(wavPath_.c_str(), "DRUMKIT", false, -1, -1), entry);
    EXPECT_FLOAT_EQ(entry->sample->transpose, -5.0f);
    // The file gives the gain in decibels and the sample holds it as a factor: 10^(-6/20) =
    // 0.5012.
    EXPECT_NEAR(entry->sample->gain, 0.5012f, 1e-3f);
}

// A second request for a held path reads its tune file again but keeps the rate the file gave
// the sample.
TEST_F(CSamplePoolTest, ASecondLoadKeepsTheSamplesOwnRate)
{
    const std::string path = (folder_ / "tone48.wav").string();
    std::vector<float> left = testsupport::sine(480.0, 48000.0, kFrames, 0.5f);
    float* channels[2] = {left.data(), left.data()};
    Core::writeWavStereo16(path.c_str(), channels, kFrames, 48000.0f, nullptr, 0);
    SamplePoolEntry* entry = pool_.loadSample(path.c_str(), "CDispatcher", false, -1, -1);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->sample->zones.size(), 1u);
    EXPECT_FLOAT_EQ(entry->sample->zones[0]->sampleRate, 48000.0f);
    {
        // The inner scope closes the stream before the next load reads the file. The text sets
        // only a transpose and names no rate.
        std::ofstream out(path + ".tune", std::ios::binary | std::ios::trunc);
        out << "transpose=3\n";
    }
    ASSERT_EQ(pool_.loadSample(path.c_str(), "DRUMKIT", false, -1, -1), entry);
    EXPECT_FLOAT_EQ(entry->sample->transpose, 3.0f);
    EXPECT_FLOAT_EQ(entry->sample->zones[0]->sampleRate, 48000.0f);
    EXPECT_EQ(entry->refCount, 2);
}

}  // namespace
