/*
 * Writes expansions with handmade preset files into a scratch content location, scans it, and
 * compares the report CExpansion gives on them, string by string. Preset contents are described in
 * a PresetContent, turned into file bytes by presetBytes, and stored below the folders that the
 * info text from ownInfo registers. A scan has to come between writing an expansion and asking for
 * its report, since reportOf finds the expansion by id through the shared CExpansionManager.
 * Problem entries come first in a report, then the fixed tail with unused files listed under their
 * headers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "support/ContentLocation.h"

namespace verificationreporttest {

using Entries = testsupport::ContentLocation::Entries;
using Report = std::vector<std::string>;

// The number and the text below must change together: ownInfo writes the number as the UID, while
// the presets and the expected lines refer to the expansion by the text.
constexpr int64_t kOwnId = 90;
const std::string kOwn = "#ID#90";

// What a preset stores of its oscillators, their active flags and its drum kit.
struct PresetContent {
    // Indices count from 0, but the report counts from 1: index 1 is reported as OSC2. An
    // oscillator's folder is written only for an index present in this map.
    std::map<int, std::string> fileIds;             // oscillator index -> "file_id"
    // Read only for indices that also have an entry in fileIds. An entry, even an empty one,
    // stores the sample generator mode as 1.
    std::map<int, std::vector<std::string>> stackers;  // oscillator index -> "file_id2" .. "file_id4"
    // An index left out stores no flag at all, which is a different case from a stored 0.
    std::map<int, int32_t> active;                  // oscillator index -> "ModuleState_%i"
    std::string kit;
    bool arpSequences = false;
};

void putInt(Core::CDataStore& store, const char* key, int32_t value) { store.set_data(key, &value, sizeof(value)); }
void putText(Core::CDataStore& store, const char* key, const std::string& text)
{
    // The size leaves out the terminating zero, so an empty text is stored with size 0.
    store.set_data(key, text.data(), static_cast<uint32_t>(text.size()));
}

// The preset file's bytes: the preset tree, compressed and scrambled.
std::string presetBytes(const PresetContent& content)
{
    Core::CDataStore store(0);
    // The folder set here receives the values put after it, so each group of values below sets its
    // own folder first.
    store.set_folder("keeper/%s", "OscModule");
    for (const auto& [index, state] : content.active)
        putInt(store, ("ModuleState_" + std::to_string(index)).c_str(), state);
    for (const auto& [index, fileId] : content.fileIds) {
        store.set_folder("osc/OSC%i/wavetable", index);
        putText(store, "file_id", fileId);
        const auto stacked = content.stackers.find(index);
        putInt(store, "generator_mode_sample", stacked != content.stackers.end() ? 1 : 0);
        if (stacked == content.stackers.end())
            continue;
        // Element 0 goes to "file_id2", so three elements fill "file_id2" to "file_id4".
        for (size_t j = 0; j < stacked->second.size(); ++j)
            putText(store, ("file_id" + std::to_string(j + 2)).c_str(), stacked->second[j]);
    }
    if (!content.kit.empty()) {
        store.set_folder("drumkit%i", 0);
        putText(store, "preset_file_id", content.kit);
    }
    // One stored sequence is enough for the report run to print its "New Arp Version" line.
    if (content.arpSequences) {
        store.set_folder("arp/arp0/sequences");
        putInt(store, "seq0", 1);
    }
    store.set_compress(true);
    store.set_scramble(true);
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    // The length is passed explicitly because compressed bytes may contain zeros, at which a plain
    // C string would end.
    return std::string(static_cast<const char*>(data), size);
}

const std::string kFolders = "Shapes=/shapes\r\nSamples=/samples\r\nGranular=/granular\r\nWaveTables=/tables\r\n"
                             "DrumKits=/kits\r\nPresets=/presets\r\n";

std::string ownInfo(const std::string& folders = kFolders)
{
    return "Name=Own\r\nUID=" + std::to_string(kOwnId) + "\r\n" + folders;
}

// The report's tail when nothing is unused.
Report cleanTail()
{
    // Eight strings: three opening lines and five headers. The tests count on this number when
    // they check a report's size.
    return {"\r\n",
            std::string(38, '-'),
            "unused sound files (NOT a problem)",
            " \r\n-[unused shapes]--------------",
            " \r\n-[multi samples]--------------",
            " \r\n-[unused granular]--------------",
            " \r\n-[unused wavetables]--------------",
            " \r\n-[unused drumkits]--------------"};
}

Report reportOf(int64_t id = kOwnId)
{
    // An id that isn't found gives an empty report, so the caller's comparison or size check fails
    // instead of a null pointer being followed.
    CExpansion* expansion = CExpansionManager::getInstance().findExpansionById(id);
    Report report;
    if (expansion)
        expansion->writeUnusedContentReport(report);
    return report;
}

// The unused files under each header (the header's name without "unused "), sorted: folders
// list in the file system's order.
std::map<std::string, Report> sectionsOf(const Report& report)
{
    std::map<std::string, Report> sections;
    std::string current;
    for (const std::string& line : report) {
        const size_t open = line.find("-[");
        // File lines begin with a space too, but the space is followed by their reference, so the
        // line break after it tells a header apart.
        if (open != std::string::npos && line.compare(0, 3, " \r\n") == 0) {
            // For " \r\n-[unused shapes]---" open is 3 and the bracket closes at 18, so 13
            // characters from position 5 give "unused shapes", cut to "shapes" below.
            current = line.substr(open + 2, line.find(']') - open - 2);
            if (current.compare(0, 7, "unused ") == 0)
                current.erase(0, 7);
            // Creates the section even if no file follows, so an empty header still shows up in
            // the map.
            sections[current];
        } else if (!current.empty()) {
            // Lines before the first header are dropped, because current is still empty there.
            sections[current].push_back(line);
        }
    }
    for (auto& [name, lines] : sections)
        std::sort(lines.begin(), lines.end());
    return sections;
}

TEST(VerificationReport, AnExpansionWhoseContentIsAllUsedGivesTheCleanReport)
{
    testsupport::ContentLocation location;
    PresetContent content;
    // Oscillator 0 has no active flag and its shape still counts as used. The empty and the plain
    // text stackers name no file and must not be reported as problems.
    content.fileIds = {{0, kOwn + "/shapes/Saw.wt"}, {1, kOwn + "/samples/Piano.qvms"}};
    content.active = {{1, 1}};
    content.stackers = {{1, {kOwn + "/samples/Organ.qvms", "", "plain text"}}};
    content.kit = kOwn + "/kits/Kit.qvdk";
    location.folderExpansion("Own.qvxp", ownInfo(),
                             {{"presets/Bass/Fat.qrvl", presetBytes(content)},
                              {"shapes/Saw.wt", "w"},
                              {"samples/Piano.qvms", "p"},
                              {"samples/Organ.qvms", "o"},
                              {"kits/Kit.qvdk", "k"},
                              {"shapes/readme.txt", "not content"}});
    location.scan();
    EXPECT_EQ(reportOf(), cleanTail());

    // Without presets every content file is listed under its header.
    testsupport::ContentLocation bare;
    bare.folderExpansion("Own.qvxp", ownInfo(),
                         {{"shapes/Saw.wt", "w"}, {"shapes/Sub/Deep.WT", "d"}, {"granular/G.grnlr", "g"},
                          {"tables/T.table", "t"}, {"kits/Kit.qvdk", "k"}, {"samples/S.qvms", "s"}});
    bare.scan();
    const Report report = reportOf();
    // The eight lines of the clean tail plus six unused files. The upper-case extension in a
    // subfolder counts as well.
    ASSERT_EQ(report.size(), 14u);
    const Report clean = cleanTail();
    EXPECT_EQ(Report(report.begin(), report.begin() + 3), Report(clean.begin(), clean.begin() + 3));
    using Sections = std::map<std::string, Report>;
    EXPECT_EQ(sectionsOf(report),
              (Sections{{"shapes", {" " + kOwn + "/shapes/Saw.wt", " " + kOwn + "/shapes/Sub/Deep.WT"}},
                        {"multi samples", {" " + kOwn + "/samples/S.qvms"}},
                        {"granular", {" " + kOwn + "/granular/G.grnlr"}},
                        {"wavetables", {" " + kOwn + "/tables/T.table"}},
                        {"drumkits", {" " + kOwn + "/kits/Kit.qvdk"}}}));
}

// Each failing preset gives one entry: its reference, ": " and the problem lines in order.
TEST(VerificationReport, ProblemsAreReportedPerPresetWithTheirPlace)
{
    struct Row {
        const char* name;
        PresetContent content;
        std::string expected;  // after "<preset>: "; empty: the preset passes
    };
    const std::string other = "#ID#91/shapes/Other.wt";
    const std::string missingExpansion = "#ID#4711/shapes/Saw.wt";
    const std::string missingFile = kOwn + "/shapes/Gone.wt";
    // PresetContent is filled in the order file ids, stackers, active flags, kit, arp sequences.
    // Stacker numbers in the report start at 1 with "file_id2": in the stacker row the missing
    // file is the second element, stored as "file_id3" and reported as Stacker2. The row found by
    // title names a folder that doesn't exist, yet passes because Saw.wt lies in the shapes
    // folder.
    const Row kRows[] = {
        {"an uninstalled expansion", {{{0, ""}, {1, missingExpansion}}, {}, {{1, 1}}, "", false},
         "OSC2 expansion not found:" + missingExpansion + "\n"},
        {"another installed expansion", {{{0, other}}, {}, {}, "", false},
         "OSC1 different expansion(Other Pack) - " + other + "\n"},
        {"the factory's shape passes", {{{0, "#ID#763165/shapes/Fac.wt"}}, {}, {}, "", false}, ""},
        {"a missing file", {{{0, missingFile}}, {}, {}, "", false}, "OSC1 file not found: " + missingFile + "\n"},
        {"a missing file found by title", {{{0, kOwn + "/old/Saw.wt"}}, {}, {}, "", false}, ""},
        {"generated content: checked once, stackers unread",
         {{{0, "#FREEFORM abc"}}, {{0, {missingFile, missingFile, missingFile}}}, {}, "", false}, ""},
        {"the first oscillator counts even at state 0", {{{0, missingFile}}, {}, {{0, 0}}, "", false},
         "OSC1 file not found: " + missingFile + "\n"},
        {"an inactive oscillator is skipped", {{{2, missingFile}}, {}, {{2, 0}}, "", false}, ""},
        {"stackers in order", {{{0, ""}}, {{0, {"", missingFile, missingExpansion}}}, {}, "", false},
         "OSC1 Stacker2 file not found: " + missingFile + "\nOSC1 Stacker3 expansion not found:" + missingExpansion +
             "\n"},
        {"the drum kit", {{}, {}, {}, kOwn + "/kits/Gone.QVDK", false},
         "Drumkit: file not found: " + kOwn + "/kits/Gone.QVDK\n"},
        {"a kit text of another kind is not checked", {{}, {}, {}, kOwn + "/kits/Gone.txt", false}, ""},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        testsupport::ContentLocation location;
        location.folderExpansion("Own.qvxp", ownInfo(),
                                 {{"presets/Bass/P.qrvl", presetBytes(row.content)}, {"shapes/Saw.wt", "w"}});
        location.folderExpansion("Other.qvxp", "Name=Other Pack\r\nUID=91\r\nShapes=/shapes\r\n",
                                 {{"shapes/Other.wt", "o"}});
        location.folderExpansion("Factory.qvxp", "Name=Factory\r\nUID=763165\r\nShapes=/shapes\r\n",
                                 {{"shapes/Fac.wt", "f"}});
        location.scan();
        const Report report = reportOf();
        // Guards the indexing below: even a report without problems has the eight lines of the
        // tail.
        ASSERT_GE(report.size(), 8u);
        const std::string preset = kOwn + "/presets/Bass/P.qrvl";
        if (row.expected.empty()) {
            // With no problem entry the tail's first line moves up to the front.
            EXPECT_EQ(report[0], "\r\n");
        } else {
            EXPECT_EQ(report[0], preset + ": " + row.expected);
            EXPECT_EQ(report[1], "\r\n");
        }
    }
}

TEST(VerificationReport, APresetThatCannotBeOpenedAndOneWithNewArpSequences)
{
    testsupport::ContentLocation location;
    PresetContent arp;
    arp.arpSequences = true;
    location.folderExpansion("Own.qvxp", ownInfo(), {{"presets/Arp/Seq.qrvl", presetBytes(arp)},
                                                     {"presets/Arp/Empty.qrvl", ""}});
    location.scan();
    CExpansion* own = CExpansionManager::getInstance().findExpansionById(kOwnId);
    ASSERT_NE(own, nullptr);
    std::string problems;
    std::vector<std::string> used;
    // Called directly because a scan can't list a preset that isn't there. The message carries the
    // reference but no line break, and the used list stays untouched.
    EXPECT_FALSE(own->verifyPreset("#ID#90/presets/Arp/Gone.qrvl", problems, used));
    EXPECT_EQ(problems, "#ID#90/presets/Arp/Gone.qrvl: cannot open file!");
    EXPECT_TRUE(used.empty());

    // The capture has to enclose the report call, since the arp line goes to standard output and
    // not into the report.
    testing::internal::CaptureStdout();
    const Report report = reportOf();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "New Arp Version: #ID#90/presets/Arp/Seq.qrvl\n");
    EXPECT_EQ(report, cleanTail()) << "an empty preset file passes";
}

TEST(VerificationReport, UsedFilesLeaveTheListOnceAndTwiceListedFilesStayOnce)
{
    testsupport::ContentLocation location;
    PresetContent first;
    first.fileIds = {{0, kOwn + "/samples/Piano.qvms"}};
    PresetContent second = first;
    // The samples folder registered twice: its file is listed twice.
    location.folderExpansion("Own.qvxp", ownInfo(kFolders + "SpecialSamples=/samples\r\n"),
                             {{"presets/Keys/A.qrvl", presetBytes(first)},
                              {"presets/Keys/B.qrvl", presetBytes(second)},
                              {"samples/Piano.qvms", "p"}});
    location.scan();
    const auto sections = sectionsOf(reportOf());
    ASSERT_EQ(sections.count("multi samples"), 1u);
    // Two presets use the file and it is listed twice, yet exactly one listing goes: 2 - 1 = 1. If
    // each use removed a listing, the section would be empty.
    EXPECT_EQ(sections.at("multi samples"), (Report{" " + kOwn + "/samples/Piano.qvms"}));
}

TEST(VerificationReport, UsedTextsAreKeptOnceInTheOrderFound)
{
    std::vector<std::string> used;
    for (const char* text : {"b", "a", "b", "", ""})
        addUsedFile(text, used);
    // The order is that of first appearance, not sorted, and the empty text is kept like any
    // other.
    EXPECT_EQ(used, (std::vector<std::string>{"b", "a", ""}));
}

}  // namespace verificationreporttest
