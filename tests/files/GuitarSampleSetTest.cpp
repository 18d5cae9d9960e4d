/*
 * Checks the readers that fill a guitar_sample_set_t from a store and then narrow it with an XML
 * chord map. Tests that use both keep that order on one set: readSet supplies the samples, then
 * readMap selects and names them by file name. Both go through readWith, which feeds a reader from
 * memory and returns the result it wrote. Beat counts are checked on sets filled by hand, without
 * a reader.
 */
#include "source/files/GuitarSampleSetReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "FilesTestSupport.h"
#include "GuitarSampleSetFixtures.h"
#include "support/CutXmlTexts.h"
#include "source/files/guitar_sample_set_t.h"

namespace {

using filestest::Bytes;
using filestest::Chord;
using filestest::GuitarSample;

template <typename Reader>
Core::CResult readWith(Reader reader, guitar_sample_set_t& set, const Bytes& bytes) {
    // Starts with values that expectOk rejects, so a reader that leaves its result untouched is
    // noticed.
    Core::CResult result(9, 9, "unset");
    filestest::readExactCopy(bytes, [&](Core::CMemoryDataStream& stream) { reader(set, result, &stream); });
    return result;
}

Core::CResult readSet(guitar_sample_set_t& set, const Bytes& bytes) { return readWith(readGuitarSampleSet, set, bytes); }

Core::CResult readMap(guitar_sample_set_t& set, const std::string& text) {
    return readWith(readChordSetFile, set, Bytes(text.begin(), text.end()));
}

void expectOk(const Core::CResult& result) {
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.sub_code, 0);
    EXPECT_EQ(result.message, "");
}

// The 32 samples on either side of a channel are zero (and readable).
void expectPadded(const int16_t* channel, uint32_t frames) {
    // A null channel ends this helper before the loop reads through the pointer; the calling test
    // goes on.
    ASSERT_NE(channel, nullptr);
    for (int i = 1; i <= 32; ++i) {
        EXPECT_EQ(channel[-i], 0);
        // With 100 frames, i = 1 checks channel[100], the first value after the last frame, and i
        // = 32 checks channel[131].
        EXPECT_EQ(channel[frames + static_cast<uint32_t>(i) - 1], 0);
    }
}

// Each name ends in its chord after a space or an underscore. The expected chord name is that last
// part in lower case and without the extension, so "Strum F#min.wav" gives "f#min".
const std::vector<GuitarSample> kThreeSamples = {
    filestest::countingSample("Strum Cmaj.wav", 100, 1000),
    filestest::countingSample("Strum F#min.wav", 50, 2000),
    filestest::countingSample("guitar_c.wav", 10, 3000),
};

TEST(GuitarSampleSet, ReadsSamplesWithPaddedChannels) {
    guitar_sample_set_t set;
    set.init(1);
    expectOk(readSet(set, filestest::guitarSetBytes(kThreeSamples)));
    EXPECT_FLOAT_EQ(set.getBpm(), 120.0f);
    ASSERT_EQ(set.getItemCount(), 3);
    const guitar_sample_t* first = set.getItem(0);
    EXPECT_STREQ(first->sampleName, "Strum Cmaj.wav");
    EXPECT_STREQ(first->chordName, "cmaj");
    EXPECT_STREQ(set.getItem(1)->chordName, "f#min");
    EXPECT_STREQ(set.getItem(2)->chordName, "c");
    EXPECT_EQ(first->numSamples, 100u);
    EXPECT_FLOAT_EQ(first->sampleRate, 44100.0f);
    EXPECT_EQ(first->left[0], 1000);
    EXPECT_EQ(first->left[99], 1099);
    EXPECT_EQ(first->right[99], -1099);
    expectPadded(first->left, 100);
    expectPadded(first->right, 100);
    // Three items make 0 to 2 the valid indexes; one past the end and a negative index both give
    // null.
    EXPECT_EQ(set.getItem(3), nullptr);
    EXPECT_EQ(set.getItem(-1), nullptr);
}

TEST(GuitarSampleSet, WrongFormatsAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
        int code;
        int items;
    };
    filestest::GuitarSetOptions noType;
    noType.withType = false;
    filestest::GuitarSetOptions zero;
    zero.itemCount = 0;
    filestest::GuitarSetOptions shortCount;
    shortCount.itemCountBytes = 2;
    filestest::GuitarSetOptions negative;
    // Unlike a count of 0, a negative count is not a format error: the read succeeds and leaves an
    // empty set.
    negative.itemCount = -3;
    const Case cases[] = {
        {"not a store", Bytes{'n', 'o', 'p', 'e'}, 1, 0},
        {"empty stream", Bytes{}, 1, 0},
        {"no type", filestest::guitarSetBytes(kThreeSamples, noType), 1, 0},
        {"count 0", filestest::guitarSetBytes(kThreeSamples, zero), 1, 0},
        {"2-byte count", filestest::guitarSetBytes(kThreeSamples, shortCount), 1, 0},
        {"negative count", filestest::guitarSetBytes(kThreeSamples, negative), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guitar_sample_set_t set;
        set.init(1);
        const Core::CResult result = readSet(set, c.bytes);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.sub_code, 0);
        EXPECT_EQ(result.message, c.code == 1 ? "wrong file format" : "");
        EXPECT_EQ(set.getItemCount(), c.items);
    }

    guitar_sample_set_t noTempo;
    filestest::GuitarSetOptions withoutBpm;
    withoutBpm.withBpm = false;
    expectOk(readSet(noTempo, filestest::guitarSetBytes(kThreeSamples, withoutBpm)));
    // The tempo entry is optional. Without it the read succeeds and the tempo is -1, which
    // getBeatCount treats as missing.
    EXPECT_FLOAT_EQ(noTempo.getBpm(), -1.0f);
    // This set did not go through init, unlike those in the loop above, so the flag is set
    // directly.
    noTempo.ownsSampleData = 1;
}

TEST(GuitarSampleSet, CountsAndNamesFromTheFileAreBounded) {
    GuitarSample claimsMore = filestest::countingSample("Long.wav", 8, 100);
    // Far above the 8 frames stored. The item must take its length from the stored data, here from
    // the longer channel, or later reads would run past the buffers.
    claimsMore.numSamples = 2000000000u;
    claimsMore.left.resize(4);  // the left entry holds fewer samples than the right
    // The claimed count does not fit a signed 32-bit integer and has no channel data behind it, so
    // the item must end up with 0 frames.
    GuitarSample noChannels{"Empty.wav", 3000000000u, 44100.0f, {}, {}};
    const std::string longName(300, 'x');
    GuitarSample named = filestest::countingSample(longName + " Amaj.wav", 2, 1);
    filestest::GuitarSetOptions huge;
    // A reader that trusted this count would try to make 2147483647 items out of three stored
    // ones.
    huge.itemCount = std::numeric_limits<int32_t>::max();

    guitar_sample_set_t set;
    set.init(1);
    expectOk(readSet(set, filestest::guitarSetBytes({claimsMore, noChannels, named}, huge)));
    // The count is held to the store's entries, so the empty folders beyond are few.
    EXPECT_LT(set.getItemCount(), 40);
    const guitar_sample_t* held = set.getItem(0);
    EXPECT_EQ(held->numSamples, 8u);
    // The left channel was cut to the values 100 to 103, so index 3 is its last stored sample.
    EXPECT_EQ(held->left[3], 103);
    EXPECT_EQ(held->left[4], 0);  // beyond the shorter channel: silent
    EXPECT_EQ(held->right[7], -107);
    expectPadded(held->left, 8);
    EXPECT_EQ(set.getItem(1)->numSamples, 0u);
    // The stored name has 309 characters; 127 of them are kept, which leaves room for the
    // terminating null in a 128-byte field.
    EXPECT_EQ(std::strlen(set.getItem(2)->sampleName), 127u);
    EXPECT_EQ(std::string(set.getItem(2)->sampleName), longName.substr(0, 127));
    // The chord name is taken from the whole name before it is cut.
    EXPECT_STREQ(set.getItem(2)->chordName, "amaj");
    // Items past the stored ones are empty.
    EXPECT_EQ(set.getItem(3)->numSamples, 0u);
    EXPECT_STREQ(set.getItem(3)->sampleName, "");
}

TEST(GuitarSampleSet, ChordListMakesOneItemPerChord) {
    guitar_sample_set_t set;
    set.init(1);
    expectOk(readSet(set, filestest::guitarSetBytes(kThreeSamples)));
    // Kept to show below that the chord map reuses the loaded buffers instead of copying them.
    const int16_t* cmajData = set.getItem(0)->left;
    // The file names differ in case from those in the set, so the matches depend on a comparison
    // that ignores case.
    const std::string map = filestest::chordMapText(
        {
            {"cmaj", "STRUM CMAJ.WAV", "-6.0"},
            {"", "", ""},  // replaced below by an element without key
            {"c", "Guitar_C.wav", ""},
            {"c7", "strum cmaj.wav", "1.5"},
            {"dmin", "not in the set.wav", "0"},
        },
        "<info bpm=\"96.5\" chords=\"C F# C7\" type=\"strummed\" />");
    std::string withoutKey = map;
    // chordMapText writes a key attribute for every chord, so the element without one has to be
    // made by editing the text. The replaced part ends before " />", which keeps the element
    // closed.
    withoutKey.replace(withoutKey.find("<chord key=\"\" file=\"\""), std::strlen("<chord key=\"\" file=\"\""),
                       "<chord file=\"Strum F#min.wav\"");
    // An element of another name after the first chord is a chord as well.
    withoutKey.replace(withoutKey.find("<chord key=\"c7\""), std::strlen("<chord"), "<other");
    expectOk(readMap(set, withoutKey));

    EXPECT_FLOAT_EQ(set.getBpm(), 96.5f);
    EXPECT_EQ(set.chordsText, "C F# C7");
    EXPECT_EQ(set.typeText, "strummed");
    // Of the five elements, the one without a key and the one naming an absent file drop out. The
    // rest keep the order of the map: cmaj, c, c7.
    ASSERT_EQ(set.getItemCount(), 3);
    const guitar_sample_t* cmaj = set.getItem(0);
    const guitar_sample_t* c = set.getItem(1);
    const guitar_sample_t* c7 = set.getItem(2);
    EXPECT_STREQ(cmaj->chordName, "cmaj");
    EXPECT_FLOAT_EQ(cmaj->dbGain, -6.0f);
    EXPECT_EQ(cmaj->useCount, 1);
    EXPECT_STREQ(c->chordName, "c");
    EXPECT_FLOAT_EQ(c->dbGain, 0.0f);
    EXPECT_EQ(c->useCount, 1);
    EXPECT_STREQ(c7->chordName, "c7");
    // cmaj and c7 name the same file. The first of them has the count 1, and the later one that
    // borrows its buffers is marked with -1.
    EXPECT_EQ(c7->useCount, -1);
    EXPECT_EQ(c7->left, cmajData);  // shares the first chord's buffers
    EXPECT_EQ(cmaj->left, cmajData);
    // The unnamed F#min sample was freed; release frees the shared buffers once (the address
    // sanitizer reports a second free or a leak).
    set.release();
    EXPECT_EQ(set.getItemCount(), 0);
}

TEST(GuitarSampleSet, ChordMapsThatDoNotParseGiveNoChords) {
    std::string deep;
    // 100000 nested elements that are never closed: a parser that recursed once per level without
    // a limit could exhaust the stack.
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    std::string many = "<chords><chord key=\"cmaj\" file=\"Strum Cmaj.wav\" />";
    // This text is well formed and begins with a usable chord, yet its 5000 further elements must
    // also lead to an empty set.
    for (int i = 0; i < 5000; ++i) {
        many += "<x/>";
    }
    many += "</chords>";
    std::vector<std::string> cases = {
        "",
        "not xml at all",
        "<chords><chord key=\"cmaj\" file=\"Strum Cmaj.wav\"",
        deep,
        many,
    };
    for (const testsupport::CutXmlText& cut : testsupport::cutXmlTexts("<chords><chord key=\"cmaj\" file=\"Strum Cmaj.wav\" />")) {
        cases.push_back(cut.text);
    }
    for (const std::string& text : cases) {
        // The label is cut because the nested text alone is 300000 characters long.
        SCOPED_TRACE(text.substr(0, 40));
        guitar_sample_set_t set;
        set.init(1);
        expectOk(readSet(set, filestest::guitarSetBytes(kThreeSamples)));
        expectOk(readMap(set, text));
        // The map read reports success even here, but the three samples loaded before it are gone
        // from the set.
        EXPECT_EQ(set.getItemCount(), 0);
    }
}

TEST(GuitarSampleSet, BeatCountNeverDividesByAMissingTempo) {
    struct Case {
        const char* name;
        float bpm;
        uint32_t frames;
        float rate;
        int beats;
    };
    // 88200 frames at 44100 Hz last two seconds, and a beat at 120 BPM takes 22050 frames, so the
    // count is 4. One frame less gives just under 4, which is cut to 3. At 1e9 BPM a beat is about
    // 0.0026 frames, and the expected count is 0 instead of a huge number.
    const Case cases[] = {
        {"two seconds at 120", 120.0f, 88200, 44100.0f, 4},
        {"truncated", 120.0f, 88199, 44100.0f, 3},
        {"tempo 0", 0.0f, 88200, 44100.0f, 0},
        {"missing tempo", -1.0f, 88200, 44100.0f, 0},
        {"NaN tempo", std::nanf(""), 88200, 44100.0f, 0},
        {"infinite tempo", std::numeric_limits<float>::infinity(), 88200, 44100.0f, 0},
        {"beat below one frame", 1e9f, 88200, 44100.0f, 0},
        {"rate 0", 120.0f, 88200, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guitar_sample_set_t set;
        set.bpm = c.bpm;
        // Zero-initialised, so the channel pointers are null and the set has no sample memory to
        // free.
        guitar_sample_t item{};
        item.numSamples = c.frames;
        item.sampleRate = c.rate;
        set.items.push_back(item);
        EXPECT_EQ(set.getBeatCount(), c.beats);
    }
    // A valid tempo is not enough: with no item there is no length to count beats in.
    guitar_sample_set_t empty;
    empty.bpm = 120.0f;
    EXPECT_EQ(empty.getBeatCount(), 0);
}

TEST(GuitarSampleSet, DamagedSetsAndMapsReadSafely) {
    const Bytes set = filestest::guitarSetBytes(kThreeSamples);
    filestest::forEachDamagedCopy(set, 41, 300, 108, [](const Bytes& damaged) {
        guitar_sample_set_t read;
        read.init(1);
        const Core::CResult result = readSet(read, damaged);
        // Damage may leave a readable set, so success is allowed as well; a failure must carry the
        // known message.
        EXPECT_TRUE(result.code == 0 || result.message == "wrong file format");
        for (int i = 0; i < read.getItemCount(); ++i) {
            const guitar_sample_t* item = read.getItem(i);
            // The terminating null must lie within the array, even when the stored name was
            // damaged.
            EXPECT_LT(std::strlen(item->sampleName), sizeof(item->sampleName));
            if (item->left != nullptr && item->numSamples > 0) {
                // Index numSamples + 31 is the last of the 32 padding samples. Reading it into a
                // volatile keeps the access in the program, so the address sanitizer can report a
                // buffer that is too short.
                volatile int16_t last = item->left[item->numSamples + 31];
                (void)last;
            }
        }
    });

    const std::string map = filestest::chordMapText({{"cmaj", "Strum Cmaj.wav", "-3"}, {"f#min", "Strum F#min.wav", ""}},
                                                    "<info bpm=\"120\" chords=\"x\" type=\"y\" />");
    // The set stays undamaged here, so its read must succeed each time and just the map varies.
    filestest::forEachDamagedCopy(Bytes(map.begin(), map.end()), 5, 300, 1080, [&set](const Bytes& damaged) {
        guitar_sample_set_t read;
        read.init(1);
        expectOk(readSet(read, set));
        expectOk(readWith(readChordSetFile, read, damaged));
        // The intact map names two chords; damage may lose some but must not add any.
        EXPECT_LE(read.getItemCount(), 2);
    });
}

}  // namespace
