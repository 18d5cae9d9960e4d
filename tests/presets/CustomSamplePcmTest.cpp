// User samples inside the preset: the 16-bit conversion both ways, where the record lives, the
// loop settings, and damaged records.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/files/CMultiSample.h"
#include "source/presets/CustomSamplePcm.h"
#include "support/engine/SampleZones.h"

namespace {

// The folder the preset code stands in when it saves or loads. The record goes into a sibling
// named after this folder plus "_custom_sample_" and the slot number, so slot 2 gives the second
// path.
constexpr const char* kFolder = "osc/OSC3/wavetable";
constexpr const char* kRecord = "osc/OSC3/wavetable_custom_sample_2";

// A zone as the loader fills it, freeing the buffers it was given.
struct LoadedZone {
    sample_zone_t zone{};
    std::string path;
    LoadedZone() { zone.numFrames = 0; }
    // Releases both channels with the element size they were allocated for. It runs for rows that
    // load no samples too, where both pointers are still null.
    ~LoadedZone()
    {
        freePaddedBuffer(zone.left, sizeof(float));
        freePaddedBuffer(zone.right, sizeof(float));
    }
    // A copy would hold the same two channel pointers, and the second destructor would free them
    // again.
    LoadedZone(const LoadedZone&) = delete;
    LoadedZone& operator=(const LoadedZone&) = delete;
};

// Builds a sample with one stereo zone at 48000 Hz and root key 48. The path and these two values
// are what the round-trip test expects back from the record.
std::unique_ptr<CMultiSample> stereoSample(std::vector<float> left, std::vector<float> right)
{
    enginetest::ZoneSpec spec(std::move(left));
    spec.right = std::move(right);
    spec.rate(48000.0f).root(48);
    auto sample = enginetest::makeSampleZone(spec);
    sample->path = "/home/me/Samples/kick.wav";
    return sample;
}

// Reads one channel as the raw 16-bit words in the record, without the load's scaling. It leaves
// the store in kFolder whatever folder was current before, so callers can go straight on with a
// save or load.
std::vector<int16_t> storedChannel(Core::CDataStore& store, const char* key)
{
    store.set_folder("%s", kRecord);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    // Bytes to samples: 12 bytes give 6 entries, and an odd last byte would be dropped.
    std::vector<int16_t> samples(size / 2);
    if (data)
        std::memcpy(samples.data(), data, samples.size() * 2);
    store.set_folder("%s", kFolder);
    return samples;
}

// Reads a four-byte entry as an int32_t or a float by copying its bits. Like storedChannel it ends
// in kFolder. T must be four bytes wide, as the copy length is fixed.
template <typename T>
T storedWord(Core::CDataStore& store, const char* key)
{
    store.set_folder("%s", kRecord);
    T value{};
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. A missing entry therefore reports a failure and returns zero.
    EXPECT_EQ(size, 4u) << key;
    if (data && size >= 4)
        std::memcpy(&value, data, 4);
    store.set_folder("%s", kFolder);
    return value;
}

// Writes into whatever folder is current, so the caller has to select the record first.
void putInt(Core::CDataStore& store, const char* key, int32_t value) { store.set_data(key, &value, 4); }

// The two directions use different factors. Saving multiplies by 32768, drops the fraction and
// limits the result to 32767 either way; loading divides by 32767. So 0.5 is stored as 16384 and
// returns as about 0.500015, while 1.0 is limited to 32767 and returns as exactly 1.0.
TEST(CustomSamplePcm, SamplesAreStoredAs16BitTimes32768TruncatedAndReadBackTimesOneOver32767)
{
    // Values at the edges of the conversion: -0.00002 becomes -0.655 and truncates to 0, -0.99999
    // becomes -32767.67 and truncates to -32767, and 2.0 is cut to 32767.
    const std::vector<float> left = {1.0f, -1.0f, 0.5f, -0.00002f, 2.0f, -0.99999f};
    const std::vector<float> right = {0.0f, 0.25f, -0.5f, 0.00002f, -2.0f, 0.75f};
    auto sample = stereoSample(left, right);
    Core::CDataStore store;
    store.set_folder("%s", kFolder);
    saveCustomSamplePcm(2, &store, sample.get());
    EXPECT_STREQ(store.get_folder(), kFolder) << "the save comes back to its folder";

    EXPECT_EQ(storedChannel(store, "custom_sample_pcm/data_left"),
              (std::vector<int16_t>{32767, -32767, 16384, 0, 32767, -32767}));
    EXPECT_EQ(storedChannel(store, "custom_sample_pcm/data_right"),
              (std::vector<int16_t>{0, 8192, -16384, 0, -32767, 24576}));
    EXPECT_EQ(storedWord<int32_t>(store, "custom_sample_pcm/version"), 1);
    EXPECT_EQ(storedWord<int32_t>(store, "custom_sample_pcm/length"), 6);
    EXPECT_EQ(storedWord<int32_t>(store, "custom_sample_pcm/samplerate"), 48000);
    EXPECT_EQ(storedWord<int32_t>(store, "root_note"), 48);

    LoadedZone loaded;
    loadCustomSamplePcm(2, &store, &loaded.zone, &loaded.path);
    EXPECT_STREQ(store.get_folder(), kFolder) << "the load comes back to its folder";
    // Fatal checks, since the lines below index into both channels.
    ASSERT_EQ(loaded.zone.numFrames, 6u);
    ASSERT_NE(loaded.zone.left, nullptr);
    ASSERT_NE(loaded.zone.right, nullptr);
    EXPECT_EQ(loaded.zone.left[0], 1.0f) << "full scale comes back exactly";
    EXPECT_EQ(loaded.zone.left[1], -1.0f);
    EXPECT_FLOAT_EQ(loaded.zone.left[2], 16384.0f / 32767.0f) << "a little above 0.5";
    EXPECT_EQ(loaded.zone.left[3], 0.0f);
    EXPECT_FLOAT_EQ(loaded.zone.right[1], 8192.0f / 32767.0f);
    EXPECT_FLOAT_EQ(loaded.zone.right[5], 24576.0f / 32767.0f);
    EXPECT_EQ(loaded.zone.left[-1], 0.0f) << "a padded buffer: zero guard before";
    // Indexes 6 to 47: ten spare frames and 32 guard frames after the six samples.
    for (uint32_t i = 6; i < 6 + 10 + 32; ++i)
        EXPECT_EQ(loaded.zone.left[i], 0.0f) << "zeros behind the data, spare frames and guard: " << i;
    EXPECT_EQ(loaded.zone.sampleRate, 48000.0f);
    EXPECT_EQ(loaded.zone.rootKey, 48);
    EXPECT_EQ(loaded.path, "/home/me/Samples/kick.wav");
    EXPECT_EQ(loaded.zone.index, -1);
    EXPECT_EQ(loaded.zone.fromMultisampleFile, 0);
}

// A save leaves two things behind: a mark in the current folder, which findCustomSample looks for,
// and the record in the sibling folder. Both have to survive writing the store to memory and
// reading it into another one.
TEST(CustomSamplePcm, TheRecordLivesBesideTheCurrentFolderAndSurvivesTheBinaryForm)
{
    auto sample = stereoSample({0.1f, 0.2f}, {0.3f, 0.4f});
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.set_folder("%s", kFolder);
    saveCustomSamplePcm(2, &store, sample.get());
    EXPECT_TRUE(store.has_key("custom_sample_2"));
    EXPECT_EQ(storedWord<int32_t>(store, "custom_sample_pcm/version"), 1);
    store.set_folder("%s", kFolder);
    EXPECT_TRUE(findCustomSample(2, &store));
    EXPECT_FALSE(findCustomSample(1, &store));
    EXPECT_FALSE(findCustomSample(2, nullptr));

    void* form = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&form, &length);
    // The reading store gets the same two flags as the writing one, as the bytes are compressed
    // and scrambled.
    Core::CDataStore reread(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    reread.load_from_memory(form, length);
    reread.set_folder("%s", kFolder);
    ASSERT_TRUE(findCustomSample(2, &reread));
    LoadedZone loaded;
    loadCustomSamplePcm(2, &reread, &loaded.zone, &loaded.path);
    ASSERT_EQ(loaded.zone.numFrames, 2u);
    // 0.4 times 32768 is 13107.2, stored as 13107 and read back as about 0.400006, well inside the
    // tolerance.
    EXPECT_NEAR(loaded.zone.right[1], 0.4f, 1.0f / 32767.0f) << "one 16-bit step";
    reread.set_folder("osc/OSC3/other");
    EXPECT_FALSE(findCustomSample(2, &reread)) << "the mark is the folder's own";
}

// A mono zone is not stored as half a record: neither the mark nor any other entry may appear.
TEST(CustomSamplePcm, AZoneWithoutBothChannelsWritesNothing)
{
    auto sample = stereoSample({0.5f, 0.5f}, {0.5f, 0.5f});
    sample_zone_t* zone = sample->zones.front();
    // The buffer is released before the pointer is cleared, because afterwards the zone no longer
    // refers to it.
    freePaddedBuffer(zone->right, sizeof(float));
    zone->right = nullptr;
    Core::CDataStore store;
    store.set_folder("%s", kFolder);
    saveCustomSamplePcm(2, &store, sample.get());
    EXPECT_FALSE(findCustomSample(2, &store));
    void* form = nullptr;
    uint32_t length = 0;
    Core::CDataStore empty;
    store.save_to_memory(&form, &length);
    // Both saves write into the same length variable, so the first result is kept aside for the
    // comparison.
    const uint32_t written = length;
    empty.save_to_memory(&form, &length);
    EXPECT_EQ(written, length) << "no entry at all";
    // No expectation follows: the call with a null sample only has to return.
    saveCustomSamplePcm(2, &store, nullptr);
}

// Every row builds its zone with crossfade 0.05 and curve 0.5. Type 3 stores them as they are;
// types 1 and 0 store 0.2 and 0.0 instead, so the zone's own values are gone after a load.
TEST(CustomSamplePcm, OnlyTheCrossfadeLoopTypeKeepsItsCrossfade)
{
    const struct {
        const char* name;
        int32_t loopType;
        float length;
        float curve;
    } kRows[] = {
        {"type 3 keeps its own", 3, 0.05f, 0.5f},
        {"type 1 stores the defaults", 1, 0.2f, 0.0f},
        {"type 0 stores the defaults", 0, 0.2f, 0.0f},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.name);
        enginetest::ZoneSpec spec(std::vector<float>(100, 0.25f));
        spec.looping(10, 90, r.loopType, 0.05f, 0.5f);
        auto sample = enginetest::makeSampleZone(spec);
        Core::CDataStore store;
        store.set_folder("%s", kFolder);
        saveCustomSamplePcm(2, &store, sample.get());
        EXPECT_EQ(storedWord<int32_t>(store, "custom_sample_pcm/loop"), 1);
        EXPECT_EQ(storedWord<int32_t>(store, "custom_sample_pcm/loop_type"), r.loopType);
        // The crossfade entries sit directly in the record, not under custom_sample_pcm. Exact
        // comparison works because the float's four bytes are stored unchanged.
        EXPECT_EQ(storedWord<float>(store, "xfade_len"), r.length);
        EXPECT_EQ(storedWord<float>(store, "xfade_curve"), r.curve);

        LoadedZone loaded;
        loadCustomSamplePcm(2, &store, &loaded.zone, &loaded.path);
        EXPECT_EQ(loaded.zone.loopEnabled, 1);
        EXPECT_EQ(loaded.zone.loopStart, 10u);
        EXPECT_EQ(loaded.zone.loopEnd, 90u);
        EXPECT_EQ(loaded.zone.loopMode, r.loopType);
        EXPECT_EQ(loaded.zone.loopCrossfade, r.length);
        EXPECT_EQ(loaded.zone.loopCrossfadeCurve, r.curve);
    }
}

// The frame count is the smaller of the stored length and the samples really present, and zero if
// a channel is missing or the length is negative. A stored length of 0x7FFFFFFF with ten samples
// therefore gives 10 frames.
TEST(CustomSamplePcm, DamagedRecordsGetOnlyTheMemoryTheirSamplesNeed)
{
    const std::vector<int16_t> ten(10, 16384);
    // frames and loopEndRead are the expected results. The loop end is held between 0 and the
    // frame count: 0x7FFFFFFF becomes 10, 3 of 4 frames stays 3, 50 with no frames becomes 0, and
    // so does -1.
    const struct {
        const char* name;
        int32_t length;
        bool left;
        bool right;
        uint32_t frames;
        int32_t loopEnd;
        uint32_t loopEndRead;
    } kRows[] = {
        {"a length far beyond the samples", 0x7FFFFFFF, true, true, 10, 0x7FFFFFFF, 10},
        {"a length within the samples", 4, true, true, 4, 3, 3},
        {"no channel data", 100, false, false, 0, 50, 0},
        {"only the left channel", 100, true, false, 0, 50, 0},
        {"only the right channel", 100, false, true, 0, 50, 0},
        {"a negative length", -5, true, true, 0, -1, 0},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.name);
        Core::CDataStore store;
        // The record is written by hand without the mark beside it, so the load is seen to work
        // from the record alone.
        store.set_folder("%s", kRecord);
        putInt(store, "custom_sample_pcm/version", 1);
        putInt(store, "custom_sample_pcm/length", r.length);
        putInt(store, "custom_sample_pcm/samplerate", 44100);
        putInt(store, "custom_sample_pcm/loop", 1);
        // A negative start, expected back as 0 in every row.
        putInt(store, "custom_sample_pcm/loop_start", -20);
        putInt(store, "custom_sample_pcm/loop_end", r.loopEnd);
        // 0x103 is 259; its low byte is the 3 expected below.
        putInt(store, "custom_sample_pcm/loop_type", 0x103);
        // Ten 16-bit samples, hence the 20 bytes for each channel.
        if (r.left)
            store.set_data("custom_sample_pcm/data_left", ten.data(), 20);
        if (r.right)
            store.set_data("custom_sample_pcm/data_right", ten.data(), 20);
        store.set_folder("%s", kFolder);

        LoadedZone loaded;
        loadCustomSamplePcm(2, &store, &loaded.zone, &loaded.path);
        EXPECT_EQ(loaded.zone.numFrames, r.frames);
        EXPECT_EQ(loaded.zone.left != nullptr, r.frames > 0);
        EXPECT_EQ(loaded.zone.right != nullptr, r.frames > 0);
        EXPECT_EQ(loaded.zone.loopStart, 0u);
        EXPECT_EQ(loaded.zone.loopEnd, r.loopEndRead);
        EXPECT_EQ(loaded.zone.loopMode, 3) << "the low byte";
        EXPECT_EQ(loaded.zone.rootKey, 60) << "no root note stored";
        EXPECT_EQ(loaded.zone.loopCrossfade, 0.2f);
        EXPECT_TRUE(loaded.path.empty());
        // Rows without frames are left out, as their channels are null and frames - 1 would wrap
        // around.
        if (r.frames > 0) {
            EXPECT_FLOAT_EQ(loaded.zone.left[r.frames - 1], 16384.0f / 32767.0f);
            EXPECT_EQ(loaded.zone.left[r.frames], 0.0f);
        }
    }
}

// This record has a length and a loop flag, but neither a version nor channel data. The load then
// ignores the stored loop flag, clears the loop and applies the default root key, yet still takes
// the file path.
TEST(CustomSamplePcm, ARecordWithoutItsPcmPartSetsOnlyTheLoopAndTheDefaults)
{
    Core::CDataStore store;
    store.set_folder("%s", kRecord);
    putInt(store, "custom_sample_pcm/length", 100);
    putInt(store, "custom_sample_pcm/loop", 1);
    store.set_string("filepath", "lost.wav");
    store.set_folder("%s", kFolder);

    LoadedZone loaded;
    // Starting values that differ from the defaults, so a field the load sets can be told from one
    // it leaves alone.
    loaded.zone.numFrames = 7;
    loaded.zone.loopEnabled = 1;
    loaded.zone.loopMode = 5;
    loaded.zone.rootKey = 30;
    loadCustomSamplePcm(2, &store, &loaded.zone, &loaded.path);
    EXPECT_EQ(loaded.zone.numFrames, 7u) << "the zone keeps its length";
    EXPECT_EQ(loaded.zone.left, nullptr);
    EXPECT_EQ(loaded.zone.loopEnabled, 0) << "no stored loop value is read";
    EXPECT_EQ(loaded.zone.loopMode, 0);
    EXPECT_EQ(loaded.zone.rootKey, 60);
    EXPECT_EQ(loaded.path, "lost.wav");
}

}  // namespace
