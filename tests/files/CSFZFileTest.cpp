/*
 * Feeds SFZ text to CSFZFile and checks what each region ends up with, read back as text through
 * getRegionValue. SfzFixture writes the text to a file and loads it, and a test then looks up
 * opcodes by group and region index. Note names come back as key numbers and sample paths as
 * absolute ones; parseNoteName and resolvePath are also tested on their own. The last test feeds
 * random fragments and checks only the form of the values.
 */
#include "source/files/CSFZFile.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FilesTestSupport.h"

namespace {

using Core::CSFZFile;

// Writes the text as kit/kit.sfz in a fresh folder and loads it.
class SfzFixture {
public:
    explicit SfzFixture(const std::string& text) : path(folder.writeText("set/kit.sfz", text)), sfz(path.c_str())
    {
        result = sfz.load();
    }
    std::string folderPath(const std::string& relative) const { return folder.path(relative); }
    const std::string& value(int opcode, int group = 0, int region = 0) const
    {
        return sfz.getRegionValue(opcode, group, region);
    }

    // The order of these members matters: C++ initialises them as declared, path needs folder, and
    // sfz needs path.
    filestest::TemporaryFolder folder;
    std::string path;
    CSFZFile sfz;
    Core::CResult result;
};

}  // namespace

TEST(CSFZFile, RegionsGroupsAndTheirOpcodes)
{
    SfzFixture kit("<region> sample=a.wav lokey=c4 hikey=c4\r\n"
                   "<group> group_label=Pads\n"
                   "<region> sample=My Piano C4.wav volume=-6 dB loop_mode=loop_continuous pitch_keycenter=A4\n"
                   "<region> key=G9 loop_mode=one_shot tune=-12 pan==20\n"
                   "  <region> offset=100\n"
                   "<region> sample=kick.wav // main kick\n"
                   "<region> sample=snare.wav//main lokey=x\n"
                   "<region> lokey=x hikey=H4 lovel=1 hivel=90 end=999\n"
                   "<region> lokey=60 hikey=G#9 key=C-2 loopstart=10 loopend=20 group_volume=3 pan= a=b=c\n"
                   "#include \"more.sfz\" lovel=5\n"
                   "<group>");
    ASSERT_EQ(kit.result.code, 0);
    EXPECT_EQ(kit.result.message, "");
    ASSERT_EQ(kit.sfz.getNumGroups(), 2) << "a <group> on the last line opens none";
    // The first region comes ahead of any group header but still needs a group, so one is opened
    // for it with this label.
    EXPECT_EQ(kit.sfz.getGlobal().groups[0]->label, "Global Group 1");
    EXPECT_EQ(kit.sfz.getGlobal().groups[1]->label, "Pads");
    ASSERT_EQ(kit.sfz.getNumRegions(0), 1);
    ASSERT_EQ(kit.sfz.getNumRegions(1), 6) << "an indented <region> is no header";

    const std::string folder = kit.folderPath("set/");
    EXPECT_EQ(kit.value(CSFZFile::kSample, 0, 0), folder + "a.wav");
    // Note names become numbers by (octave + 1) * 12 + semitone: c4 is 5 * 12 + 0 = 60, and A4
    // below is 5 * 12 + 9 = 69.
    EXPECT_EQ(kit.value(CSFZFile::kLoKey, 0, 0), "60");
    EXPECT_EQ(kit.value(CSFZFile::kHiKey, 0, 0), "60");

    EXPECT_EQ(kit.value(CSFZFile::kSample, 1, 0), folder + "My Piano C4.wav") << "values may hold spaces";
    EXPECT_EQ(kit.value(CSFZFile::kVolume, 1, 0), "-6 dB");
    EXPECT_EQ(kit.value(CSFZFile::kLoopMode, 1, 0), "1");
    EXPECT_EQ(kit.value(CSFZFile::kPitchKeyCenter, 1, 0), "69");

    // The indented header's opcodes went to the region before it.
    EXPECT_EQ(kit.value(CSFZFile::kKey, 1, 1), "127");
    EXPECT_EQ(kit.value(CSFZFile::kLoopMode, 1, 1), "0");
    EXPECT_EQ(kit.value(CSFZFile::kTune, 1, 1), "-12");
    EXPECT_EQ(kit.value(CSFZFile::kPan, 1, 1), "20");
    EXPECT_EQ(kit.value(CSFZFile::kOffset, 1, 1), "100");

    EXPECT_EQ(kit.value(CSFZFile::kSample, 1, 2), folder + "kick.wav");
    EXPECT_EQ(kit.value(CSFZFile::kSample, 1, 3), folder + "snare.wav");
    EXPECT_EQ(kit.value(CSFZFile::kLoKey, 1, 3), "") << "the comment took the rest of the line";
    // Neither x nor H4 is a note or a number, and both become key 0 rather than an empty value.
    EXPECT_EQ(kit.value(CSFZFile::kLoKey, 1, 4), "0");
    EXPECT_EQ(kit.value(CSFZFile::kHiKey, 1, 4), "0");
    EXPECT_EQ(kit.value(CSFZFile::kLoVel, 1, 4), "1");
    EXPECT_EQ(kit.value(CSFZFile::kHiVel, 1, 4), "90");
    EXPECT_EQ(kit.value(CSFZFile::kEnd, 1, 4), "999");

    EXPECT_EQ(kit.value(CSFZFile::kLoKey, 1, 5), "60");
    EXPECT_EQ(kit.value(CSFZFile::kHiKey, 1, 5), "-1") << "no key 128";
    EXPECT_EQ(kit.value(CSFZFile::kKey, 1, 5), "-1");
    EXPECT_EQ(kit.value(CSFZFile::kLoopStart, 1, 5), "10");
    EXPECT_EQ(kit.value(CSFZFile::kLoopEnd, 1, 5), "20");
    EXPECT_EQ(kit.value(CSFZFile::kGroupVolume, 1, 5), "3");
    EXPECT_EQ(kit.value(CSFZFile::kPan, 1, 5), "") << "'pan=' has no value";
    EXPECT_EQ(kit.value(CSFZFile::kLoVel, 1, 5), "") << "#include lines are skipped whole";

    // Names are case-sensitive and only sharps are note names.
    SfzFixture last("<region> lokey=C-1 hikey=Db3 unknown=1 Sample=x.wav\n");
    // This 0 is the real key of C-1, while the next one comes from an unreadable name; the value
    // alone can't tell them apart.
    EXPECT_EQ(last.value(CSFZFile::kLoKey), "0");
    EXPECT_EQ(last.value(CSFZFile::kHiKey), "0");
    EXPECT_EQ(last.value(CSFZFile::kSample), "");
}

TEST(CSFZFile, RegionsInheritFromGroupThenGlobal)
{
    SfzFixture kit("<global> lovel=10 sample=..\\shared\\base.wav group_label=ignored\n"
                   "<group> lovel=20 hikey=c5\n"
                   "<region> hikey=d5\n"
                   "<region> lovel=30 group_label=ignored too\n"
                   "<group>\n"
                   "<region>\n"
                   "<region> sample=own.wav\n");
    ASSERT_EQ(kit.sfz.getNumGroups(), 2);
    // Neither the label under the global header nor the one under a region names a group, so both
    // groups get numbered labels.
    EXPECT_EQ(kit.sfz.getGlobal().groups[0]->label, "Group 1");
    EXPECT_EQ(kit.sfz.getGlobal().groups[1]->label, "Group 2");
    EXPECT_EQ(kit.value(CSFZFile::kLoVel, 0, 0), "20");
    EXPECT_EQ(kit.value(CSFZFile::kHiKey, 0, 0), "74") << "its own value wins";
    EXPECT_EQ(kit.value(CSFZFile::kHiKey, 0, 1), "72");
    EXPECT_EQ(kit.value(CSFZFile::kLoVel, 0, 1), "30");
    // The second group sets no lovel, so the lookup finds nothing in region or group and ends at
    // the global 10.
    EXPECT_EQ(kit.value(CSFZFile::kLoVel, 1, 0), "10");
    // The global sample was resolved against the SFZ folder when it was read.
    EXPECT_EQ(kit.value(CSFZFile::kSample, 1, 0), kit.folderPath("shared/base.wav"));
    EXPECT_EQ(kit.value(CSFZFile::kSample, 1, 1), kit.folderPath("set/own.wav"));
    EXPECT_EQ(kit.value(CSFZFile::kHiKey, 1, 0), "");
    EXPECT_EQ(kit.sfz.getGlobal().opcodes.count("group_label"), 0u);
}

TEST(CSFZFile, NoteNames)
{
    // Only note names are held to 0 to 127: G#9 works out at 128 and C-2 at -12, so both give -1,
    // while the plain number -7 passes as it is. Numbers too large for 32 bits stop at the limits.
    const std::pair<const char*, int32_t> rows[] = {
        {"C-1", 0},  {"c4", 60}, {"C4", 60}, {"A4", 69},     {"G9", 127},      {"G#9", -1},
        {"C-2", -1}, {"c#3", 49}, {"F#-1", 6}, {"Db3", 0},     {"H4", 0},        {"x", 0},
        {"60", 60},  {" -7q", -7}, {"+12", 12}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, key] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CSFZFile::parseNoteName(text), key);
    }
}

TEST(CSFZFile, PathResolution)
{
    // Backslashes become slashes, and a /../ takes away the folder before it. In
    // a/b/../../../c.wav the first one removes b; the next has only a before it, with no slash
    // ahead of that, so the rest stays.
    const std::pair<const char*, const char*> rows[] = {
        {"C:/kits/set/../Drums/kick.wav", "C:/kits/Drums/kick.wav"},
        {"C:/kits/set/..\\Drums\\kick.wav", "C:/kits/Drums/kick.wav"},
        {"/a/b/c/../../d.wav", "/a/d.wav"},
        // No folder before the "/../": resolution ends instead of going round.
        {"kits/../x.wav", "kits/../x.wav"},
        {"/../x.wav", "/../x.wav"},
        {"a/b/../../../c.wav", "a/../../c.wav"},
    };
    for (const auto& [path, resolved] : rows) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CSFZFile::resolvePath(path), resolved);
    }

    SfzFixture kit("<region> sample=..\\Drums\\kick.wav");
    EXPECT_EQ(kit.value(CSFZFile::kSample), kit.folderPath("Drums/kick.wav")) << "a last line without a line feed";
}

TEST(CSFZFile, LineOpcodesOnTheirOwn)
{
    SfzFixture kit("<region>\n");
    // A word without = belongs to the value before it, as file names with spaces need, so hivel
    // joins the 7. The header here opens no region: the value lands in the one already loaded.
    kit.sfz.parseLineOpcodes("<region> lovel=7 hivel");
    EXPECT_EQ(kit.value(CSFZFile::kLoVel), "7 hivel");
    kit.sfz.parseLineOpcodes("hivel lovel=8");
    EXPECT_EQ(kit.value(CSFZFile::kLoVel), "7 hivel") << "a line whose first token has no '=' yields none";
}

TEST(CSFZFile, NoInputAndOutOfRangeQueries)
{
    filestest::TemporaryFolder folder;
    // An empty file is treated like a missing one, with the same code and message, and queries
    // afterwards return 0 or empty text.
    for (const std::string& path : {folder.path("missing.sfz"), folder.writeText("empty.sfz", "")}) {
        SCOPED_TRACE(path);
        CSFZFile sfz(path.c_str());
        const Core::CResult result = sfz.load();
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.sub_code, 0);
        EXPECT_EQ(result.message, "no input file set");
        EXPECT_EQ(sfz.getNumGroups(), 0);
        EXPECT_EQ(sfz.getNumRegions(0), 0);
        EXPECT_EQ(sfz.getRegionValue(CSFZFile::kSample, 0, 0), "");
    }
    SfzFixture kit("<region> lovel=3\n");
    // An opcode id or region index out of range gives empty text; the last check shows that the
    // region does hold a value.
    EXPECT_EQ(kit.sfz.getRegionValue(CSFZFile::kNumOpcodes, 0, 0), "");
    EXPECT_EQ(kit.sfz.getRegionValue(CSFZFile::kLoVel, 0, 1), "");
    EXPECT_EQ(kit.sfz.getRegionValue(CSFZFile::kLoVel, 0, 0), "3");
}

TEST(CSFZFile, RandomTextParsesSafely)
{
    const std::string words[] = {"<region>", "<group>", "<global>", "sample=", "=", "lokey=", "c#4", "//", "\r\n",
                                 "\n",       " ",       "..\\",     "/../",    "a", ">",      "key=G-9", "#include"};
    // The fixed seed makes the same 50 texts on every run, so a failure can be repeated.
    std::mt19937 random(17);
    for (int file = 0; file < 50; ++file) {
        std::string text;
        for (int i = 0; i < 80; ++i)
            text += words[random() % std::size(words)];
        // Finishing at all is the first check: a "/../" above the root once looped for ever.
        SfzFixture kit(text);
        for (int g = 0; g < kit.sfz.getNumGroups(); ++g) {
            for (int r = 0; r < kit.sfz.getNumRegions(g); ++r) {
                const std::string& sample = kit.value(CSFZFile::kSample, g, r);
                EXPECT_TRUE(sample.empty() || sample[0] == '/') << "absolute against the SFZ folder: " << sample;
                for (int id : {CSFZFile::kLoKey, CSFZFile::kHiKey, CSFZFile::kKey}) {
                    const std::string& key = kit.value(id, g, r);
                    // A stored key must be a plain decimal: 60 survives the trip through stol and
                    // to_string, while 060 would not match and c4 would make stol throw, which
                    // fails the test.
                    EXPECT_TRUE(key.empty() || key == std::to_string(std::stol(key))) << key;
                }
            }
        }
    }
}
