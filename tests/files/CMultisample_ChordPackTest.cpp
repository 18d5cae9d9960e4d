/*
 * Loads guitar chord packs, a .gtr sample set with a .gtr.map chord map beside it, and checks the
 * zones, texts and lookups that come out. Tests of a successful load write both files with
 * writePack and call loadChordPack, after which findChord and getZone pick from pack.zones,
 * ordered like the map's entries. A tune file is read by a separate call after loading. One test
 * skips the files and hands a guitar_sample_set_t to buildFromChordSet.
 */
#include "source/files/CMultisample_ChordPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "GuitarSampleSetFixtures.h"
#include "source/files/guitar_sample_set_t.h"

namespace {

using filestest::Chord;
using filestest::GuitarSample;
using filestest::TemporaryFolder;

// The third argument is the first left-channel value, and the right channel is negated: a start of
// 100 gives left16[0] = 100 and right16[1] = -101. Different starts show which sample a zone
// points at. No map entry names the third sample, so it must give no zone.
const std::vector<GuitarSample> kSamples = {
    filestest::countingSample("Strum Cmaj.wav", 88200, 100),
    filestest::countingSample("Strum C#.wav", 44100, 200),
    filestest::countingSample("Unused Emin.wav", 10, 300),
};

const char* kInfo = "<info bpm=\"119.99\" chords=\"C C# Am\" type=\"acoustic strum\" />";

// Writes Pack.gtr and, unless the map is empty, Pack.gtr.map; gives the set's path.
std::string writePack(const TemporaryFolder& folder, const std::vector<GuitarSample>& samples, const std::string& map,
                      const filestest::GuitarSetOptions& options = {}) {
    const std::string path = folder.write("Pack.gtr", filestest::guitarSetBytes(samples, options));
    if (!map.empty()) {
        folder.writeText("Pack.gtr.map", map);
    }
    return path;
}

// An entry is a chord, a sample file and a gain in decibels. The first file name differs from the
// set's in case only, and the third entry names that sample again, so loading must ignore case and
// let two chords share one sample.
std::string standardMap() {
    return filestest::chordMapText({{"cmaj", "strum cmaj.wav", "-6"}, {"c#", "Strum C#.wav", ""}, {"amin", "Strum Cmaj.wav", "3"}},
                                   kInfo);
}

TEST(CMultisample_ChordPack, BuildsOneZonePerChordOfTheMap) {
    TemporaryFolder folder;
    const std::string path = writePack(folder, kSamples, standardMap());
    CMultisample_ChordPack pack;
    // Starts with failing values, so that the checks below prove a successful load resets both
    // code and message.
    Core::CResult result(9, 9, "unset");
    pack.loadChordPack(result, path.c_str());
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.message, "");
    EXPECT_TRUE(pack.isChordPack());
    EXPECT_EQ(pack.asChordPack(), &pack);
    EXPECT_TRUE(pack.isMultisample);
    EXPECT_EQ(pack.path, path);
    EXPECT_EQ(pack.chordMapPath, path + ".map");
    EXPECT_FLOAT_EQ(pack.tempo, 119.99f);
    EXPECT_STREQ(pack.tempoText, "120");
    EXPECT_EQ(pack.beats, 3);  // 88200 frames at 119.99 BPM: 3.9996 beats
    EXPECT_STREQ(pack.beatsText, "3");
    EXPECT_STREQ(pack.chordSetType, "acoustic strum");
    EXPECT_STREQ(pack.chordSetChords, "C C# Am");
    for (const auto& list : pack.keyZones) {
        EXPECT_TRUE(list.empty());
    }

    ASSERT_EQ(pack.zones.size(), 3u);
    const sample_zone_t* cmaj = pack.zones[0];
    const sample_zone_t* sharp = pack.zones[1];
    const sample_zone_t* amin = pack.zones[2];
    EXPECT_EQ(cmaj->owner, &pack);
    EXPECT_STREQ(cmaj->chordName, "cmaj");
    EXPECT_STREQ(cmaj->fileName, "Strum Cmaj.wav");
    // Decibels become a factor: 10^(-6/20) = 0.501187, and the empty gain of the second entry
    // gives 1.
    EXPECT_NEAR(cmaj->chordGain, 0.501187f, 1e-5f);  // -6 dB
    EXPECT_FLOAT_EQ(sharp->chordGain, 1.0f);
    EXPECT_EQ(cmaj->numFrames, 88200u);
    EXPECT_FLOAT_EQ(cmaj->sampleRate, 44100.0f);
    EXPECT_EQ(cmaj->left, nullptr);
    EXPECT_EQ(cmaj->rootKey, 0);
    EXPECT_EQ(cmaj->notOwned, 0);
    EXPECT_EQ(cmaj->left16[0], 100);
    EXPECT_EQ(cmaj->right16[1], -101);
    // Index -1 is a valid read here because the buffer has zeroed room before frame 0.
    EXPECT_EQ(cmaj->left16[-1], 0);
    EXPECT_EQ(sharp->left16[0], 200);
    EXPECT_EQ(sharp->notOwned, 0);
    // The second chord of one sample shares its data; only the first zone owns it.
    EXPECT_EQ(amin->left16, cmaj->left16);
    EXPECT_EQ(amin->notOwned, 1);
    EXPECT_STREQ(amin->fileName, "Strum Cmaj.wav");
    // The address sanitizer checks that the destructor frees the shared data once and leaks
    // no zone.
}

TEST(CMultisample_ChordPack, TuneFileSetsGainTransposeAndRate) {
    TemporaryFolder folder;
    const std::string path = writePack(folder, kSamples, standardMap());
    // GAIN is in decibels as well: 10^(-6.02/20) is about 0.5.
    folder.writeText("Pack.gtr.tune", "TRANSPOSE=2\r\nGAIN=-6.02\r\n");
    CMultisample_ChordPack pack;
    Core::CResult result;
    pack.loadChordPack(result, path.c_str());
    ASSERT_EQ(result.code, 0);
    // A wrong rate is planted in the first zone, so the loop below can pass only if readTuneFile
    // writes that zone's rate again.
    pack.zones[0]->sampleRate = 22050.0f;
    pack.readTuneFile(path.c_str());
    EXPECT_FLOAT_EQ(pack.transpose, 2.0f);
    EXPECT_NEAR(pack.gain, 0.5f, 1e-3f);
    for (const sample_zone_t* zone : pack.zones) {
        EXPECT_FLOAT_EQ(zone->sampleRate, 44100.0f);
    }
}

TEST(CMultisample_ChordPack, LoadFailuresReportTheirTexts) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        bool writeSet;
        bool writeMap;
        bool validSet;
        const char* message;
    };
    // The set is opened before the map: with both missing, the set's message wins. Only the
    // message tells these failures apart, as code is 1 and sub_code 0 in each.
    const Case cases[] = {
        {"no set", false, true, true, "Error while creating file stream. File not found?"},
        {"no set and no map", false, false, true, "Error while creating file stream. File not found?"},
        {"no map", true, false, true, "Error while creating file stream for chord-map. File not found?"},
        {"not a set", true, true, false, "wrong file format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a folder of its own, so a file left by an earlier row can't stand in for
        // one that should be missing.
        TemporaryFolder own;
        const std::string path = own.path("Pack.gtr");
        if (c.writeSet) {
            if (c.validSet) {
                own.write("Pack.gtr", filestest::guitarSetBytes(kSamples));
            } else {
                own.writeText("Pack.gtr", "plain text");
            }
        }
        if (c.writeMap) {
            own.writeText("Pack.gtr.map", standardMap());
        }
        CMultisample_ChordPack pack;
        Core::CResult result;
        pack.loadChordPack(result, path.c_str());
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.sub_code, 0);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(pack.zones.empty());
    }
}

TEST(CMultisample_ChordPack, ChordLookupFallsBackToTheRoot) {
    TemporaryFolder folder;
    const std::string path = writePack(folder, kSamples, standardMap());
    CMultisample_ChordPack pack;
    Core::CResult result;
    pack.loadChordPack(result, path.c_str());
    ASSERT_EQ(pack.zones.size(), 3u);
    struct Case {
        const char* name;
        int zone;  // -1: null
    };
    // Case is ignored. A name without a zone of its own falls back to its root, so c#min finds the
    // c# zone. The name amaj finds nothing because the map has amin but no plain a.
    const Case cases[] = {
        {"Cmaj", 0}, {"cmaj", 0}, {"c#min", 1}, {"C#", 1}, {"amin", 2}, {"amaj", -1}, {"fm", -1}, {"f#min", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sample_zone_t* expected = c.zone < 0 ? nullptr : pack.zones[static_cast<size_t>(c.zone)];
        EXPECT_EQ(pack.findChord(c.name), expected);
    }
    EXPECT_EQ(pack.findChord(nullptr), nullptr);
    // The key plays no part: keys inside and outside 0 to 127 give the first zone.
    for (int key : {0, 60, 127, -5, 1000}) {
        EXPECT_EQ(pack.getZone(key, 0.5f, 0.0f), pack.zones[0]);
    }
}

TEST(CMultisample_ChordPack, SetWithoutChordsGivesNoZones) {
    TemporaryFolder folder;
    filestest::GuitarSetOptions noTempo;
    noTempo.withBpm = false;
    // A map without entries is still a map: loading succeeds with no zones, unlike a missing map
    // file, which gives code 1.
    const std::string path = writePack(folder, kSamples, "<chords></chords>", noTempo);
    CMultisample_ChordPack pack;
    Core::CResult result;
    pack.loadChordPack(result, path.c_str());
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(pack.zones.empty());
    EXPECT_EQ(pack.getZone(60, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(pack.findChord("cmaj"), nullptr);
    EXPECT_EQ(pack.beats, 0);
    EXPECT_STREQ(pack.beatsText, "0");
    EXPECT_FLOAT_EQ(pack.tempo, -1.0f);
    EXPECT_STREQ(pack.tempoText, "0");
}

TEST(CMultisample_ChordPack, TextsAndTempoAreBoundedInTheirFields) {
    guitar_sample_set_t set;
    set.init(0);
    set.bpm = 0.0f;
    set.typeText = std::string(300, 't');
    // 128 characters is the shortest text that no longer fits: 127 remain beside the terminating
    // null.
    set.chordsText = std::string(128, 'c');
    guitar_sample_t item{};
    item.numSamples = 88200;
    item.sampleRate = 44100.0f;
    item.left = allocPaddedInt16Buffer(88200);
    item.right = allocPaddedInt16Buffer(88200);
    // Zone chord names keep 31 characters, so this name of 40 loses its last nine.
    const std::string longKey(40, 'k');
    copyBounded(item.chordName, sizeof(item.chordName), longKey);
    set.items.push_back(item);

    CMultisample_ChordPack pack;
    Core::CResult result(1, 0, "unset");
    pack.buildFromChordSet(result, set, "/packs/Loud.gtr");
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(std::string(pack.chordSetType), std::string(127, 't'));
    EXPECT_EQ(std::string(pack.chordSetChords), std::string(127, 'c'));
    EXPECT_STREQ(pack.tempoText, "0");
    EXPECT_EQ(pack.beats, 0);  // a tempo of 0 never divides
    EXPECT_EQ(std::string(pack.zones[0]->chordName), longKey.substr(0, 31));

    struct Tempo {
        float bpm;
        const char* text;
    };
    // Tempos beyond the int range end at its limits and NaN reads 0; converting such floats to int
    // directly would be undefined behaviour in C++.
    for (const Tempo t : {Tempo{1e30f, "2147483647"}, Tempo{std::nanf(""), "0"}, Tempo{-1e30f, "-2147483648"}}) {
        guitar_sample_set_t noItems;
        noItems.bpm = t.bpm;
        CMultisample_ChordPack other;
        other.buildFromChordSet(result, noItems, "x.gtr");
        EXPECT_STREQ(other.tempoText, t.text);
    }
}

TEST(CMultisample_ChordPack, ChordNamesFromFileNames) {
    struct Case {
        const char* fileName;
        const char* chord;
    };
    // The chord is taken from the end of the file name, without folder or extension, and put in
    // lower case. Sharps are known but flats are not, so Bb gives nothing. A 7 is dropped after
    // C#, yet C7 yields nothing.
    const Case cases[] = {
        {"Strum Amaj.wav", "amaj"},
        {"Strum C#7.wav", "c#"},
        {"Strum C7.wav", ""},
        {"Strum Emin.wav", "emin"},
        {"Amaj.wav", "amaj"},
        {"gtr_F#5th.wav", "f#5th"},
        {"/folder/with space/Strum G.wav", "g"},
        {"Strum Bb.wav", ""},
        {"Strum.wav", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chordNameFromFileName(c.fileName), c.chord) << c.fileName;
    }
}

}  // namespace
