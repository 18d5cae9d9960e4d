// The tooltip text file's line rules and the shown form of its values, and our own file: each
// listed key exactly once, each naming a parameter the host knows, in CR LF lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/BuiltinArchives.h"
#include "source/editor/ToolTipText.h"
#include "source/engine/parameters/HostIdentifierTable.h"
#include "support/BuiltinResource.h"

namespace {

// One input text and the complete map it must give. The whole map is compared, so a stray extra
// entry fails a case just as a missing one does.
struct ParseCase {
    const char* name;
    std::string file;
    ToolTipTexts expected;
};

}  // namespace

TEST(ToolTipText, LinesSplitAtTheFirstEqualsWithQuotesRemoved)
{
    // Quotes vanish wherever they stand, so "O"S"C" becomes OSC, while blanks survive. In " k =
    // a=b " the first equals ends the key " k " and the rest, " a=b ", is the value with its own
    // equals intact. A line without an equals sign adds nothing, which also covers an empty line
    // between CR and LF, but "=nameless" does add an entry under the empty key. For a repeated key
    // the later line wins.
    const ParseCase cases[] = {
        {"CR LF pairs", "\"a\"=\"one\"\r\n\"b\"=\"two\"\r\n", {{"a", "one"}, {"b", "two"}}},
        {"lone CR and LF", "a=1\rb=2\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"a key given twice", "k=first\nk=second\n", {{"k", "second"}}},
        {"quotes in a key", "\"O\"S\"C\"=v\"a\"l", {{"OSC", "val"}}},
        {"a line without equals", "just words\nx=1\n", {{"x", "1"}}},
        {"a last line without a break", "x=1\ny=2", {{"x", "1"}, {"y", "2"}}},
        {"the empty key", "=nameless\n", {{"", "nameless"}}},
        {"further equals stay, nothing trimmed", " k = a=b \n", {{" k ", " a=b "}}},
        {"nothing", "", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new map for each case keeps entries of an earlier case out of the comparison.
        ToolTipTexts texts;
        parseToolTipText(c.file, texts);
        EXPECT_EQ(texts, c.expected);
    }
}

TEST(ToolTipText, FormattingDoublesBarsAndTheSixtyCharacterRule)
{
    // Six words of nine letters, each followed by a space, fill positions 0 to 59. Then "gg"
    // stands at 60 and 61, a space at 62 and seven letters at 63 to 69. The two spaces at 59 and
    // 62 lie on either side of the limit, so the text shows which of them turns into a line break.
    const std::string seventy = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff gg hhhhhhh";
    // The value is the text as stored in the file and shown is what the window gets. Doubling is
    // how a value keeps a quote or an equals sign, since single ones are dropped. In the case
    // after a bar, the break counts as one, so the space after the f's has 60 characters before it
    // and still stays, while the one after "gg" has 63 and breaks.
    struct Case {
        const char* name;
        std::string value;
        std::string shown;
    } cases[] = {
        {"doubled equals gives one", "a==b", "a=b"},
        {"a single equals is dropped", "a=b", "ab"},
        {"doubled and single quotes", "say \"\"hi\" now", "say \"hi now"},
        {"bars break lines", "osc volume|sets the volume level", "osc volume\nsets the volume level"},
        {"an equals sign at the end", "x=", "x"},
        // 62 characters stand before the space after "gg": that space breaks; the one after 59
        // stays.
        {"seventy characters", seventy, seventy.substr(0, 62) + "\n" + seventy.substr(63)},
        // After a bar the count starts at 1 (the break): the same space breaks.
        {"the count restarts after a bar", "ab|" + seventy, "ab\n" + seventy.substr(0, 62) + "\n" + seventy.substr(63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatToolTipText(c.value), c.shown);
    }
    // The expected texts are cut at the fixed positions 62 and 63, which fit only this string.
    // Changing its words means working out those cuts again.
    ASSERT_EQ(seventy.size(), 70u);
}

// The limit counts bytes, yet the result must never end in half a UTF-8 character, so it can come
// out shorter than the limit allows.
TEST(ToolTipText, CutsFallBetweenCharacters)
{
    EXPECT_EQ(cutToCharacters("abcdef", 4), "abcd");
    // A text already within the limit comes back whole, without padding.
    EXPECT_EQ(cutToCharacters("abc", 4), "abc");
    // "ä" is two bytes: a cut through it leaves it out.
    EXPECT_EQ(cutToCharacters("abc\xC3\xA4z", 4), "abc");
    // Three letters and the two bytes of the character make exactly 5, so it is kept and only the
    // z goes. The z also matters to the literal: a hex escape takes in every hex digit that
    // follows, so a letter from a to f there would be read as part of \xA4.
    EXPECT_EQ(cutToCharacters("abc\xC3\xA4z", 5), "abc\xC3\xA4");
}

namespace {

// The keys in file order, by their common beginnings.
std::vector<std::string> listedKeys()
{
    // Each group is a prefix and its suffixes, parted by blanks. The order of groups and words is
    // part of the expectation, because the result is compared with the file as a sequence. Where a
    // list runs over several literals, the blank at the end of each one keeps two names from
    // joining. Placeholders such as %2i are literal key text here and are not filled in. The group
    // with the empty prefix holds complete keys.
    const std::pair<const char*, const char*> groups[] = {
        {"OSC_%2i_",
         "Volume Gain Pan Transpose FineTune StartPhase Invert Noise NoiseType NoiseColor NoiseRate RandomPitch XCite "
         "XCiteMode Crusher CrusheRMode Formant FormantMode Sync SyncBase SyncEnvAmount SyncEnvCurve SyncEnvLength LPF "
         "HPF LP_HP_Slope SPRECTRAL SPRECTRAL_flip LFPHPFSWEEP sp.var.speed sp.var.streght FMAmnt FMMode FMShape "
         "AMAmnt AMShape FMAMRate FMAMRateMode SuperMix SuperTune SuperSpread SuperVoices SuperOctaves SuperVibFreq "
         "SuperVibLevel SuperVibFadeIn SuperVibShape SuperVibMode SuperVibCurve Chorder1Enabled Chorder2Enabled "
         "Chorder3Enabled Chorder4Enabled Chorder1Offset Chorder2Offset Chorder3Offset Chorder4Offset Chorder1Tune "
         "Chorder2Tune Chorder3Tune Chorder4Tune Chorder1Pan Chorder2Pan Chorder3Pan Chorder4Pan Chorder1Vol "
         "Chorder2Vol Chorder3Vol Chorder4Vol EndlessSubEnabled SubOscEnabled SubOscVolume SubOscShape SubOscOctave "
         "SampleStart SampleDelay SampleRandomOffset SampleKeytrack SampleRootShift SampleCrusheRMode "
         "SampleStackSlot1Vol SampleStackSlot2Vol SampleStackSlot3Vol SampleStackSlot4Vol SampleStackSlot1Transpose "
         "SampleStackSlot2Transpose SampleStackSlot3Transpose SampleStackSlot4Transpose SampleStackSlot1Pan "
         "SampleStackSlot2Pan SampleStackSlot3Pan SampleStackSlot4Pan SampleStackSlot1RootShift "
         "SampleStackSlot2RootShift SampleStackSlot3RootShift SampleStackSlot4RootShift SampleStackSlot1KeyTrack "
         "SampleStackSlot2KeyTrack SampleStackSlot3KeyTrack SampleStackSlot4KeyTrack SampleStackSlot1RandomOffset "
         "SampleStackSlot2RandomOffset SampleStackSlot3RandomOffset SampleStackSlot4RandomOffset "
         "SampleStackSlot1StartOffset SampleStackSlot2StartOffset SampleStackSlot3StartOffset "
         "SampleStackSlot4StartOffset SampleStackSlot1Delay SampleStackSlot2Delay SampleStackSlot3Delay "
         "SampleStackSlot4Delay SampleStackSlot1Fine SampleStackSlot2Fine SampleStackSlot3Fine SampleStackSlot4Fine "
         "Microfade WTEdgeFade WTEdgaMode WTEnvEnabled WTEnvStrength WTEnvStrengthVelo WTEnvMode WTEnvPhase "
         "WTEnvSmooth WTEnvFlip WTEnvSeqSpeed WTEnvSeqSpeedSync WTEnvSeqMode WTEnvSeqSteps WTOFFSET WTIndexMode "
         "WTNumWaves WTStartSample WTEndSample SmoothA SmoothB SmoothSec GrainPosition GrainSpeed GrainDensity "
         "GrainSize GrainRndPos GrainRndPitch GrainRndDir GrainSprdPitch GrainSprdPan GrainEnvShape GranularEnvEnabled "
         "GranularEnvSpeed GranularEnvSpeedSync Granular_dmy GranularEnvTrigger GranularEnvtrength "
         "GranularEnvStrengthVelo GranularEnvMode GranularEnvFlip GranularRangeStart GranularRangeEnd "
         "GranularTransient GranularLoop GranularCloud"},
        {"AMP_%2i_", "Volume Velocity Pan Spread Spike SpikeCurve KeytrackPan Velo2Spike"},
        {"FLT_%2i_",
         "Type Cutoff CutoffEnvAmount CutoffVelAmount Resonance ResonanceVel Additional VelToAdditional VelToEnvAmount "
         "Keytrack ResoMode EnvMode"},
        {"ENV_%2i_", "Attack AttackCrv Hold Decay DecayCrv Sustain Release ReleaseCrv"},
        {"MODENV_%i_", "Enabled SYNC TIMESCALE OFFSET MODE"},
        {"ARP_%i_",
         "Speed Octaves Gate PattLen PattIndex Mode StartNote EndNote VeloMode Enabled VeloAmount Humanize Shift "
         "StrumStrgth"},
        {"PITCH_%i_",
         "Range Steps Flip Keytrack PBRangeUp PBRangeDwn PBInertia PortaMode PortaTime PortaCurve ENVEnabled TIMESCALE "
         "SYNC"},
        {"LFO_%i_",
         "Shape Phase Offset Mode Sync Rate FadeSyncEn Fadein FadeinSync FadeinCurve delay_SyncEn Delay DelaySync "
         "Oneshot SYNC_MOD"},
        {"SHP_%i_", "Level EQ1Gain EQ1Freq EQ1Q EQ2Gain EQ2Freq EQ2Q Velo"},
        {"SEQ_", "Enabled (null)_Length (null)_Speed (null)_null_Velocity"},
        {"TG%i_", "Enabled Speed Mode Length Mix Contour Width Gate Decay Delay FadeIn"},
        {"", "MixMasterVolume MixOscillatorsVolume MixDrumKitVolume GlobalShuffle Macro1 Macro2 Macro3 Macro4 Macro5"},
        {"MasterFLT_", "Enable Cutoff Resonance Additional Type Gain"},
        {"MasterFLT_%2i_", "ResoMode"},
        {"DRUM_", "%s_transpose %s_volume %s_pan %s_spike %s_delay %s_lpf %s_hpf %s_start %s_end %s_gain"},
    };
    std::vector<std::string> keys;
    for (const auto& [prefix, suffixes] : groups) {
        std::istringstream words(suffixes);
        // The extraction is the loop condition, so the loop ends when the words run out and no
        // empty suffix is added.
        for (std::string suffix; words >> suffix;)
            keys.push_back(prefix + suffix);
    }
    return keys;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The identifier the host sees for the first instance of a key's parameter.
std::string firstInstance(const std::string& key)
{
    // The result is cut off at 127 characters, well above the longest listed key with its
    // placeholder filled in.
    char text[128];
    // The %s test has to come first, since such a key also contains a plain % and would otherwise
    // be formatted with an integer where a string pointer is expected. "DRUM_%s_pan" becomes
    // "DRUM_C_pan", "LFO_%i_Rate" becomes "LFO_0_Rate", and "OSC_%2i_Pan" becomes "OSC_ 0_Pan"
    // with a blank, because the width of two pads the digit. A key without a placeholder is
    // returned unchanged.
    if (key.find("%s") != std::string::npos)
        std::snprintf(text, sizeof text, key.c_str(), "C");
    else if (key.find('%') != std::string::npos)
        std::snprintf(text, sizeof text, key.c_str(), 0);
    else
        return key;
    // The return type makes a string copy of the local buffer, so nothing points into it
    // afterwards.
    return text;
}
#pragma GCC diagnostic pop

// Splits at CR LF only. Blank lines come back as empty strings so that they can be counted, and a
// final CR LF adds no empty line after it: "a\r\n\r\nb\r\n" gives "a", "" and "b". An empty file
// gives no lines.
std::vector<std::string> fileLines(const std::string& file)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < file.size()) {
        const size_t end = file.find("\r\n", start);
        // Text after the last break still counts as a line.
        if (end == std::string::npos) {
            lines.push_back(file.substr(start));
            break;
        }
        lines.push_back(file.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

TEST(ToolTipText, OurFileHoldsEachListedKeyOnceAndEveryKeyNamesAHostParameter)
{
    const std::string file = testsupport::builtinResource(Ostra::BuiltinArchive::kMain, "language/en/tooltip.txt");
    // This must stop the test, because on an empty file size() - 2 would wrap around and substr
    // would throw.
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n") << "a final line break";
        // fileLines looks for CR LF pairs, so a bare line feed would stay hidden inside a line and
        // blur two entries into one.
        for (size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1))
        ASSERT_EQ(file[at - 1], '\r') << "a bare line feed at " << at;

    // A vector keeps order and repeats, so a key given twice or out of place shows up in the
    // comparison with listedKeys; the parsed map could not show either.
    std::vector<std::string> keysInFile;
    int blankLines = 0;
    for (const std::string& line : fileLines(file)) {
        if (line.empty()) {
            ++blankLines;
            continue;
        }
        // "key"="value", the key and the value each quoted.
        ASSERT_GE(line.size(), 5u) << line;
        ASSERT_EQ(line.front(), '"') << line;
        ASSERT_EQ(line.back(), '"') << line;
        const size_t split = line.find("\"=\"");
        ASSERT_NE(split, std::string::npos) << line;
        // For "ab"="cd" the line has 9 characters and split is 3. The key is the 2 characters from
        // position 1, and the value starts at 6 with 9 - 3 - 4 = 2 characters, which leaves out
        // the closing quote.
        keysInFile.push_back(line.substr(1, split - 1));
        const std::string value = line.substr(split + 3, line.size() - split - 4);
        // The bar is looked for in the raw value, since formatToolTipText would already have
        // turned it into a line break.
        EXPECT_NE(value.find('|'), std::string::npos) << "a short name and explanation lines: " << line;
    }
    EXPECT_EQ(keysInFile, listedKeys()) << "each key exactly once, in the listed order";
    // listedKeys has fifteen groups, hence fourteen gaps. A new group there needs a blank line in
    // the file and a higher number here.
    EXPECT_EQ(blankLines, 14) << "one between each two groups";

    ToolTipTexts texts;
    parseToolTipText(file, texts);
    // The same file now goes through the real parser. 162 oscillator keys and 124 others make 286,
    // and as the map holds each key once, this total also means that no two lines share a key.
    EXPECT_EQ(texts.size(), 286u);
    // Lookups use the key with its placeholder still in it, and the parsed value keeps its bar;
    // only formatting replaces it.
    EXPECT_EQ(texts.at("OSC_%2i_Volume"), "osc volume|sets the volume level for this oscillator");
    EXPECT_EQ(formatToolTipText(texts.at("ENV_%2i_Attack")),
              "env attack\nthis sets the attack phase of the envelope\n"
              "attack 0 means the envelope will start immediately, a higher\n"
              "attack value fades smoothly to the next phase (hold)");

    // Keys of parameters the host list does not carry, each with the reason.
    const std::set<std::string> notOnTheHostList = {
        // Oscillator settings kept in the oscillator's own state, not host parameters.
        "OSC_%2i_Invert", "OSC_%2i_XCiteMode", "OSC_%2i_CrusheRMode", "OSC_%2i_FormantMode", "OSC_%2i_SyncBase",
        "OSC_%2i_LFPHPFSWEEP", "OSC_%2i_FMMode", "OSC_%2i_FMAMRateMode", "OSC_%2i_SuperVibShape",
        "OSC_%2i_SuperVibMode", "OSC_%2i_SuperVibCurve", "OSC_%2i_SubOscEnabled", "OSC_%2i_SampleCrusheRMode",
        "OSC_%2i_SampleStackSlot1KeyTrack", "OSC_%2i_SampleStackSlot2KeyTrack", "OSC_%2i_SampleStackSlot3KeyTrack",
        "OSC_%2i_SampleStackSlot4KeyTrack", "OSC_%2i_SampleStackSlot1RandomOffset",
        "OSC_%2i_SampleStackSlot2RandomOffset", "OSC_%2i_SampleStackSlot3RandomOffset",
        "OSC_%2i_SampleStackSlot4RandomOffset", "OSC_%2i_SampleStackSlot1StartOffset",
        "OSC_%2i_SampleStackSlot2StartOffset", "OSC_%2i_SampleStackSlot3StartOffset",
        "OSC_%2i_SampleStackSlot4StartOffset", "OSC_%2i_SampleStackSlot1Delay", "OSC_%2i_SampleStackSlot2Delay",
        "OSC_%2i_SampleStackSlot3Delay", "OSC_%2i_SampleStackSlot4Delay", "OSC_%2i_WTEdgeFade", "OSC_%2i_WTEdgaMode",
        "OSC_%2i_WTEnvStrengthVelo", "OSC_%2i_WTEnvMode", "OSC_%2i_WTEnvSeqMode", "OSC_%2i_WTEnvSeqSteps",
        "OSC_%2i_WTIndexMode", "OSC_%2i_WTNumWaves", "OSC_%2i_WTStartSample", "OSC_%2i_WTEndSample", "OSC_%2i_SmoothA",
        "OSC_%2i_SmoothB", "OSC_%2i_SmoothSec", "OSC_%2i_Granular_dmy", "OSC_%2i_GranularEnvTrigger",
        "OSC_%2i_GranularEnvStrengthVelo", "OSC_%2i_GranularEnvMode", "OSC_%2i_GranularLoop", "OSC_%2i_GranularCloud",
        // Switches and choices of the modules that the host list leaves out.
        "FLT_%2i_Type", "FLT_%2i_EnvMode", "MODENV_%i_SYNC", "MODENV_%i_MODE", "ARP_%i_Mode", "ARP_%i_StartNote",
        "ARP_%i_EndNote", "ARP_%i_VeloMode", "PITCH_%i_PBRangeUp", "PITCH_%i_PBRangeDwn", "PITCH_%i_SYNC",
        "LFO_%i_Mode", "LFO_%i_FadeSyncEn", "LFO_%i_FadeinSync", "LFO_%i_FadeinCurve", "LFO_%i_delay_SyncEn",
        "LFO_%i_DelaySync", "LFO_%i_Oneshot", "LFO_%i_SYNC_MOD", "TG%i_Mode", "MasterFLT_Type",
        // The master filter has one instance and no instance number on the host list.
        "MasterFLT_%2i_ResoMode",
    };
    for (const std::string& key : keysInFile) {
        SCOPED_TRACE(key);
        const bool listed = findHostIdentifier(firstInstance(key).c_str()) >= 0;
        // The comparison works both ways. A key outside the set must be found on the host list,
        // and a key inside it must not be, so a parameter that joins the host list has to leave
        // the set. For "OSC_%2i_Invert" the count is 1, the right side is false, and the lookup
        // must fail too.
        EXPECT_EQ(listed, notOnTheHostList.count(key) == 0);
    }
}
