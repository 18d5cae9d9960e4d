/*
 * Checks the multisample file format, the key map built from it and the tune file beside it.
 * Helpers write the bytes field by field, so the loader is tested against an independent
 * description of the layout and the saver against the exact bytes. A load reads the chunks into
 * zones in file order and then fills a list of zones per key, which getZone narrows by velocity
 * and shifts by position. Zones added in memory need that key map built by hand before a lookup.
 * The last test feeds short, contradictory and damaged files through the same loader.
 */
#include "source/files/CMultiSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "GermanLocale.h"
#include "source/files/CompressedSampleBlock.h"

namespace {

using namespace filestest;

// Values go to the chunk as they are, with velocities from 0 to 127, while a loaded zone holds
// them as fractions of 127. Tests fill the members by position, so their order matters.
struct ZoneSpec {
    int32_t root;
    std::vector<float> samples;  // both channels
    int32_t keyLow = 0, keyHigh = 0;
    int32_t velLow = 0, velHigh = 127;
    uint32_t loopOn = 0, loopStart = 0, loopEnd = 0;
};

// A sample chunk ("smpl" without the ranges, "smp2" with them) and its block.
Bytes sampleChunk(int version, const ZoneSpec& z, uint32_t frames = UINT32_MAX) {
    // The block is encoded first because its size belongs to the fields written ahead of it.
    const Bytes block = encodeBlock(z.samples, z.samples);
    Bytes out;
    appendText(out, version == 1 ? "smpl" : "smp2");
    // The length covers the fields only: eight of 4 bytes make 32, and the two key bounds bring it
    // to 40. The block follows outside this length and has its own size field.
    le32(out, version == 1 ? 32 : 40);
    le32(out, uint32_t(z.root));
    // A caller can state a frame count that differs from what the block holds, to test the
    // decoder's refusal.
    le32(out, frames != UINT32_MAX ? frames : uint32_t(z.samples.size()));
    le32(out, z.loopOn);
    le32(out, z.loopStart);
    le32(out, z.loopEnd);
    le32(out, uint32_t(z.velLow));
    le32(out, uint32_t(z.velHigh));
    le32(out, uint32_t(block.size()));
    if (version == 2) {
        le32(out, uint32_t(z.keyLow));
        le32(out, uint32_t(z.keyHigh));
    }
    appendBytes(out, block);
    return out;
}

// A count of -1 writes the true number of zones; another value lets the header promise more chunks
// than follow. The header takes 24 bytes, with the version at offset 16 and the count at 20.
Bytes multisampleFile(int version, const std::vector<ZoneSpec>& zones, int64_t count = -1) {
    Bytes chunks;
    for (const ZoneSpec& z : zones)
        appendBytes(chunks, sampleChunk(version, z));
    Bytes out;
    appendText(out, "QVMS");
    le32(out, uint32_t(8 + chunks.size()));
    appendText(out, "info");
    le32(out, 8);
    le32(out, uint32_t(version));
    le32(out, uint32_t(count >= 0 ? count : int64_t(zones.size())));
    appendBytes(out, chunks);
    return out;
}

// Rises from peak / n to exactly peak at the last frame, so the loudest sample is always the final
// one. ramp(8, 0.5) runs from 0.0625 to 0.5.
std::vector<float> ramp(size_t n, float peak) {
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = peak * float(i + 1) / float(n);
    return out;
}

// The indexes of a key's zones, in list order.
std::vector<int> keyList(const CMultiSample& multi, int key) {
    std::vector<int> out;
    for (const sample_zone_t* zone : multi.keyZones[key])
        out.push_back(zone->index);
    return out;
}

// A zone for the in-memory tests: root, frames of a ramp up to peak, ranges.
sample_zone_t* addZone(CMultiSample& multi, int root, uint32_t frames, float peak, int keyLow = 0, int keyHigh = 127) {
    // The zone enters multi.zones but not the key map, so tests that look up zones call
    // mapKeyRanges or buildKeyMap after the last addition.
    auto* zone = new sample_zone_t{};
    zone->owner = &multi;
    zone->rootKey = root;
    zone->numFrames = frames;
    zone->left = allocPaddedFloatBuffer(frames);
    zone->right = allocPaddedFloatBuffer(frames);
    // The ramp is negative so that whatever looks for the loudest sample has to compare
    // magnitudes.
    for (uint32_t i = 0; i < frames; ++i)
        zone->left[i] = zone->right[i] = -peak * float(i + 1) / float(frames);
    zone->velocityHigh = 1.0f;
    zone->keyLow = keyLow;
    zone->keyHigh = keyHigh;
    // Taken before the push, the size equals the position the zone is about to get.
    zone->index = int32_t(multi.zones.size());
    multi.zones.push_back(zone);
    return zone;
}

// Version 1 stores no key ranges, so they are derived from the roots. The first zone reaches down
// to key 0 and the last one up to key 127.
TEST(CMultiSample, VersionOneMapsKeysFromRootKeys) {
    struct Case {
        std::vector<int> roots;
        std::vector<std::pair<std::pair<int, int>, std::vector<int>>> expected;  // key range -> zone list
    };
    // With roots 48 and 60 the middle is key 54. Keys 49 to 54 list the upper zone first and the
    // lower one second; from 55 on only the upper remains. Roots -5 and 200 are placed at 0 and
    // 127, whose middle is 63.
    const Case cases[] = {
        {{48, 60}, {{{0, 48}, {0}}, {{49, 54}, {1, 0}}, {{55, 127}, {1}}}},
        {{60}, {{{0, 127}, {0}}}},
        // Roots off the keyboard are mapped at its ends; they keep their pitch.
        {{-5, 200}, {{{0, 0}, {0}}, {{1, 63}, {1, 0}}, {{64, 127}, {1}}}},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        std::vector<ZoneSpec> zones;
        for (int root : c.roots)
            zones.push_back({root, ramp(16, 0.5f)});
        const std::string path = folder.write("v1.qvms", multisampleFile(1, zones));
        CMultiSample multi;
        ASSERT_EQ(multi.load(path.c_str(), true), 1);
        ASSERT_EQ(multi.zones.size(), c.roots.size());
        EXPECT_EQ(multi.zones.back()->rootKey, c.roots.back());
        for (const auto& [range, list] : c.expected)
            for (int key = range.first; key <= range.second; ++key)
                EXPECT_EQ(keyList(multi, key), list) << "key " << key << " root " << c.roots[0];
    }
}

TEST(CMultiSample, VersionTwoMapsKeyRangesAndVelocities) {
    TemporaryFolder folder;
    const std::string gapPath = folder.write(
        "gap.qvms", multisampleFile(2, {{40, ramp(8, 0.5f), 36, 47}, {66, ramp(8, 0.5f), 60, 71}}));
    CMultiSample gap;
    ASSERT_EQ(gap.load(gapPath.c_str(), false), 2);
    // The lowest zone is stretched down to key 0 and the highest up to 127, although the file says
    // 36 to 47 and 60 to 71. The gap between them, keys 48 to 59, stays empty.
    for (int key = 0; key < 128; ++key) {
        const std::vector<int> expected = key <= 47 ? std::vector<int>{0} : key >= 60 ? std::vector<int>{1} : std::vector<int>{};
        EXPECT_EQ(keyList(gap, key), expected) << key;
    }
    // In the gap getZone returns null, and a position shift does not help, because there is no
    // zone to shift from.
    EXPECT_EQ(gap.getZone(50, 0.5f, 0.0f), nullptr);
    EXPECT_EQ(gap.getZone(50, 0.5f, 0.7f), nullptr);

    // Velocity layers on one key range; ranges off the keyboard are cut to it.
    const std::string layersPath = folder.write(
        "layers.qvms", multisampleFile(2, {{60, ramp(8, 0.5f), -10, 64, 0, 63}, {60, ramp(8, 0.5f), 60, 300, 64, 127}}));
    // Key 62 lies in both ranges, so velocity decides: 0.2 falls under 63 / 127, about 0.496, and
    // 0.9 lies above 64 / 127, about 0.504.
    CMultiSample layers;
    ASSERT_EQ(layers.load(layersPath.c_str(), true), 2);
    EXPECT_EQ(keyList(layers, 0), std::vector<int>{0});
    EXPECT_EQ(keyList(layers, 62), (std::vector<int>{0, 1}));
    EXPECT_EQ(keyList(layers, 127), std::vector<int>{1});
    EXPECT_EQ(layers.getZone(62, 0.2f, 0.0f)->index, 0);
    EXPECT_EQ(layers.getZone(62, 0.9f, 0.0f)->index, 1);
    EXPECT_EQ(layers.getZone(0, 0.9f, 0.0f)->index, 0);  // no velocity match: the list's first
    EXPECT_NEAR(layers.zones[1]->velocityLow, 64.0f / 127, 1e-6);
}

TEST(CMultiSample, PositionShiftsTheZone) {
    CMultiSample multi;
    for (int i = 0; i < 5; ++i)
        addZone(multi, 40 + 5 * i, 4, 0.5f, 40 + 5 * i, 44 + 5 * i);
    // Five zones of five keys each, with roots 40 to 60, make the effect of a shift readable from
    // the index.
    multi.mapKeyRanges();
    struct Case {
        float position;
        int shift;
        int zone;
    };
    // Each row gives position, shift and resulting zone. The shift is not rounded to the nearest
    // step: 0.32 gives 0 and 0.33 gives 1. From zone 2 a shift of -3 would reach -1 and one of 3
    // would reach 5, so the index is held to 0 and 4.
    const Case cases[] = {{0.5f, 1, 3}, {-1.0f, -3, 0}, {1.0f, 3, 4}, {0.0f, 0, 2}, {0.32f, 0, 2}, {0.33f, 1, 3}, {-0.34f, -1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(multi.positionToIndex(c.position), c.shift) << c.position;
        EXPECT_EQ(multi.getZone(50, 1.0f, c.position)->index, c.zone) << c.position;  // key 50 selects zone 2
    }
    // A NaN position acts as no shift, and a huge one ends at the last zone instead of overflowing
    // the index.
    EXPECT_EQ(multi.getZone(50, 1.0f, std::nanf(""))->index, 2);
    EXPECT_EQ(multi.getZone(50, 1.0f, 1e30f)->index, 4);

    CMultiSample single;
    addZone(single, 60, 4, 0.5f);
    single.buildKeyMap();
    // Both the key and the shift lie outside what exists, and the only zone is still returned.
    EXPECT_EQ(single.getZone(-20, 1.0f, 1.0f), single.zones[0]);
    CMultiSample empty;
    EXPECT_EQ(empty.getZone(60, 1.0f, 0.0f), nullptr);
}

TEST(CMultiSample, SavesTheLayoutByteForByte) {
    TemporaryFolder folder;
    CMultiSample multi;
    sample_zone_t* looped = addZone(multi, 60, 1000, 0.5f, 55, 66);
    looped->loopEnabled = 1;
    looped->loopStart = 100;
    // The loop end is the last frame played, so an enabled loop keeps 800 of the 1000 frames. The
    // 200 behind it are what makes hasUntrimmedZones true, and saving leaves them out.
    looped->loopEnd = 799;
    looped->velocityLow = 0.5f;
    looped->velocityHigh = 1.0f;
    addZone(multi, 72, 0, 0.5f, 67, 80);  // no frames: the encoder refuses it, no chunk is written
    sample_zone_t* plain = addZone(multi, 84, 300, 0.25f, 81, 127);
    EXPECT_TRUE(multi.hasUntrimmedZones());
    const std::string path = folder.path("saved.qvms");
    multi.save(path.c_str());

    // The expected bytes, built field by field.
    std::vector<float> loopedLeft(looped->left, looped->left + 800);
    // Only the frames that reach the file are encoded: up to the loop end for the looped zone, all
    // 300 for the plain one.
    std::vector<float> plainLeft(plain->left, plain->left + 300);
    const Bytes block1 = encodeBlock(loopedLeft, loopedLeft);
    const Bytes block2 = encodeBlock(plainLeft, plainLeft);
    Bytes expected;
    appendText(expected, "QVMS");
    // This size counts contents only: 8 bytes of info, then 40 bytes of fields and the block for
    // each zone. The 8 bytes of tag and length ahead of each chunk are left out.
    le32(expected, uint32_t(8 + 40 + block1.size() + 40 + block2.size()));
    appendText(expected, "info");
    le32(expected, 8);
    le32(expected, 2);
    le32(expected, 2);  // the zones actually written
    for (const auto& [zone, block, frames] :
         {std::tuple{looped, &block1, 800u}, std::tuple{plain, &block2, 300u}}) {
        appendText(expected, "smp2");
        le32(expected, 40);
        le32(expected, uint32_t(zone->rootKey));
        le32(expected, frames);
        le32(expected, uint32_t(zone->loopEnabled));
        le32(expected, zone->loopStart);
        le32(expected, zone->loopEnd);
        // Velocities are truncated, not rounded: 0.5 * 127 is 63.5 and is written as 63. It
        // therefore reads back as 63 / 127, about 0.496.
        le32(expected, uint32_t(int32_t(zone->velocityLow * 127)));
        le32(expected, uint32_t(int32_t(zone->velocityHigh * 127)));
        le32(expected, uint32_t(block->size()));
        le32(expected, uint32_t(zone->keyLow));
        le32(expected, uint32_t(zone->keyHigh));
        appendBytes(expected, *block);
    }
    EXPECT_EQ(readFile(path), expected);

    CMultiSample read;
    ASSERT_EQ(read.load(path.c_str(), true), 2);
    ASSERT_EQ(read.zones.size(), 2u);
    EXPECT_FALSE(read.hasUntrimmedZones());
    EXPECT_EQ(read.zones[0]->numFrames, 800u);
    EXPECT_EQ(read.zones[0]->velocityLow, 63.0f / 127);
    EXPECT_TRUE(keyList(read, 70).empty());  // the zone of 67..80 had no chunk written
    // Zones are numbered anew on loading: the plain zone was index 2 in memory and is 1 here,
    // since the empty one before it was not written.
    EXPECT_EQ(keyList(read, 90), std::vector<int>{1});
    // Normalised: the loudest sample (0.5) comes back at full scale.
    EXPECT_NEAR(read.zones[0]->left[799], -1.0f, 1e-3);  // 0.4 was the loudest written
    // The chunk has no field for a sample rate, so a loaded zone gets 44100.
    EXPECT_EQ(read.zones[1]->sampleRate, 44100.0f);
    // The buffer has cleared frames on both sides, so index -1 and index numFrames can be read.
    EXPECT_EQ(read.zones[0]->left[-1], 0.0f);
    EXPECT_EQ(read.zones[0]->left[800], 0.0f);
}

// A peak of 0.01 is not raised to full scale even though the same load flag normalises louder
// files. Both versions must also keep 33 zones in file order.
TEST(CMultiSample, QuietFilesStayAsStoredAndManyZonesKeepTheirOrder) {
    TemporaryFolder folder;
    std::vector<ZoneSpec> zones;
    for (int i = 0; i < 33; ++i)
        zones.push_back({i * 3, ramp(8, 0.01f), i * 3, i * 3 + 2});
    for (int version : {1, 2}) {
        const std::string path = folder.write("many.qvms", multisampleFile(version, zones));
        CMultiSample multi;
        ASSERT_EQ(multi.load(path.c_str(), true), version);
        ASSERT_EQ(multi.zones.size(), 33u);
        for (int i = 0; i < 33; ++i)
            EXPECT_EQ(multi.zones[i]->index, i);
        EXPECT_NEAR(multi.zones[0]->left[7], 0.01f, 1.0f / 32767);
    }
}

TEST(CMultiSample, TuneFileRoundTripsUnderAGermanLocale) {
    TemporaryFolder folder;
    GermanLocale german;
    // Without a locale that really uses the decimal comma, the test would pass without proving
    // anything.
    ASSERT_TRUE(german.isActive());
    const std::string path = folder.write("piano.qvms", multisampleFile(2, {{60, ramp(8, 0.5f), 0, 127}}));
    CMultiSample multi;
    ASSERT_EQ(multi.load(path.c_str(), false), 2);
    EXPECT_EQ(multi.gain, 1.0f);
    // The gain comes first in the call, but the transpose comes first in the file. Writing does
    // not touch the object: gain stays 1 until reloadTuneFile, which turns 6 dB into 10^0.3, about
    // 1.995.
    multi.writeTuneFile(6.0f, -12.0f);
    const Bytes text = readFile(path + ".tune");
    EXPECT_EQ(std::string(text.begin(), text.end()), "TRANSPOSE=-12.00\r\nGAIN=6.00\r\n");
    EXPECT_EQ(multi.gain, 1.0f);
    multi.reloadTuneFile();
    EXPECT_EQ(multi.transpose, -12.0f);
    EXPECT_NEAR(multi.gain, std::pow(10.0f, 0.3f), 1e-5);
    EXPECT_EQ(multi.sense, -1.0f);
}

TEST(CMultiSample, TuneKeysAreSubstringsWithoutCase) {
    struct Case {
        std::string text;
        float transpose, gainDb, sense, lockTime;
    };
    // The key may stand inside a longer word, so again=3 sets a gain of 3 dB. A key without an
    // equals sign changes nothing. For sense and lockTime, -1 means that the file did not set
    // them.
    const Case cases[] = {
        {"TRANSPOSE=-12.00\r\nGAIN=6.00\r\n", -12, 6, -1, -1},
        {"again=3\n", 0, 3, -1, -1},
        {"Gain = 2\nSense=0.5\nLockTime=20", 0, 2, 0.5f, 20},
        {"transpose\n", 0, 0, -1, -1},
        {"gain=1,5\n", 0, 1, -1, -1},  // a decimal comma is not a decimal point in any locale
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        folder.writeText("t.qvms.tune", c.text);
        CMultiSample multi;
        // The path of the sample file is passed in, and .tune is added to it by the reader.
        multi.readTuneFile(folder.path("t.qvms").c_str());
        EXPECT_EQ(multi.transpose, c.transpose) << c.text;
        EXPECT_NEAR(multi.gain, std::pow(10.0, c.gainDb * 0.05), 1e-5) << c.text;
        EXPECT_EQ(multi.sense, c.sense) << c.text;
        EXPECT_EQ(multi.lockTime, c.lockTime) << c.text;
    }
}

// The return value alone does not show whether zones exist: a missing file and a wrong tag both
// give 0, while an unknown version is returned as 3 with no zones. Only the missing file leaves
// path empty.
TEST(CMultiSample, BadHeadersAndCutFilesLoadSafely) {
    TemporaryFolder folder;
    CMultiSample missing;
    EXPECT_EQ(missing.load(folder.path("none.qvms").c_str(), true), 0);
    EXPECT_TRUE(missing.path.empty());

    Bytes wrongMagic = multisampleFile(2, {{60, ramp(8, 0.5f), 0, 127}});
    wrongMagic[0] = 'X';
    CMultiSample magic;
    EXPECT_EQ(magic.load(folder.write("m.qvms", wrongMagic).c_str(), true), 0);
    EXPECT_FALSE(magic.path.empty());
    EXPECT_TRUE(magic.zones.empty());

    CMultiSample unknownVersion;
    EXPECT_EQ(unknownVersion.load(folder.write("v.qvms", multisampleFile(3, {{60, ramp(8, 0.5f), 0, 127}})).c_str(), true), 3);
    EXPECT_TRUE(unknownVersion.zones.empty());
    EXPECT_EQ(unknownVersion.getZone(60, 1.0f, 0.0f), nullptr);

    // Fewer chunks than counted: version 1 maps what it read, version 2 maps nothing.
    CMultiSample shortV1;
    EXPECT_EQ(shortV1.load(folder.write("s1.qvms", multisampleFile(1, {{60, ramp(8, 0.5f)}}, 4)).c_str(), true), 1);
    ASSERT_EQ(shortV1.zones.size(), 1u);
    EXPECT_NE(shortV1.getZone(10, 1.0f, 0.0f), nullptr);
    CMultiSample shortV2;
    EXPECT_EQ(shortV2.load(folder.write("s2.qvms", multisampleFile(2, {{60, ramp(8, 0.5f), 0, 127}}, 4)).c_str(), true), 2);
    ASSERT_EQ(shortV2.zones.size(), 1u);
    EXPECT_EQ(shortV2.getZone(60, 1.0f, 0.0f), nullptr);

    // A block refused by the decoder (more frames than the chunk says) plays silence.
    Bytes refused = multisampleFile(2, {});
    appendBytes(refused, sampleChunk(2, {60, ramp(8, 0.5f), 0, 127}, 4));
    // The header was written for no zones, so the low byte of its count is set to 1; otherwise the
    // appended chunk would not be announced.
    refused[20] = 1;
    CMultiSample silent;
    EXPECT_EQ(silent.load(folder.write("r.qvms", refused).c_str(), true), 2);
    ASSERT_EQ(silent.zones.size(), 1u);
    EXPECT_EQ(silent.zones[0]->numFrames, 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(silent.zones[0]->left[i], 0.0f);

    // Hostile sizes: frames and block sizes far beyond the file.
    Bytes hostile = multisampleFile(2, {{60, ramp(8, 0.5f), 0, 127}}, 1);
    // The chunk's fields begin after the 24-byte header and the chunk's own 8 bytes of tag and
    // length. Offset 4 from there is the frame count and offset 28 the block size.
    const size_t payload = 24 + 8;
    for (size_t offset : {payload + 4, payload + 28}) {
        Bytes copy = hostile;
        // All four bytes become 0xFF, so the field claims 4294967295. Whatever the loader keeps,
        // no zone may have more than the 8 frames that were encoded.
        copy[offset] = copy[offset + 1] = copy[offset + 2] = copy[offset + 3] = 0xFF;
        CMultiSample multi;
        multi.load(folder.write("h.qvms", copy).c_str(), true);
        for (const sample_zone_t* zone : multi.zones)
            EXPECT_LE(zone->numFrames, 8u);
    }

    const Bytes fixture = multisampleFile(2, {{48, ramp(20, 0.5f), 0, 59}, {72, ramp(30, 0.7f), 60, 127}});
    forEachDamagedCopy(fixture, 2, 100, 1904, [&](const Bytes& damaged) {
        CMultiSample multi;
        multi.load(folder.write("d.qvms", damaged).c_str(), true);
        // Summing reads each frame of both channels, so the buffers must really hold numFrames,
        // and one NaN anywhere would carry through to the check.
        float sum = 0;
        for (const sample_zone_t* zone : multi.zones)
            for (uint32_t i = 0; i < zone->numFrames; ++i)
                sum += zone->left[i] + zone->right[i];
        EXPECT_FALSE(std::isnan(sum));
        // The lookups have no expected result; they only have to get through whatever key map the
        // damaged file produced.
        for (int key = 0; key < 128; key += 7)
            multi.getZone(key, 0.5f, 0.5f);
    });
}

}  // namespace
