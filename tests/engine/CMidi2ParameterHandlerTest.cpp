// The MIDI controller map: editing the lists, the assignment table, the map text in and out,
// hostile texts, and controller messages through the core.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "support/CutXmlTexts.h"
#include "support/TestSupport.h"
#include "framework/MidiRecord.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CConfigStore.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

// What buildMapXml prints when no controller has a target. The comparison is byte for byte, so the
// blanks before the closing marks count too.
constexpr const char* kEmptyMap = "<?xml version=\"1.0\" ?><Midimap />";
// Controller 1 drives parameter 12 of the first oscillator by kind, instance and index (type 0);
// controller 64 drives the next-preset step by name (type 1, with a leading @). It is both input
// and expected output, so its spelling has to match what buildMapXml writes.
constexpr const char* kExampleMap =
    "<?xml version=\"1.0\" ?><Midimap><midi_controller cc_index=\"1\"><parameter type=\"0\" op_type=\"3\" "
    "op_index=\"0\" op_param_index=\"12\" /></midi_controller><midi_controller cc_index=\"64\"><parameter "
    "type=\"1\" param_id=\"@NextPreset\" /></midi_controller></Midimap>";

struct AutomateLog : Ostra::OstraCallback {
    std::vector<std::pair<int32_t, float>> calls;
    void automate(int32_t hostIndex, float normalized) override { calls.emplace_back(hostIndex, normalized); }
};

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a control change on the first MIDI channel: status 0xB0, then number and value. Both are
// cut to a byte without a check, so callers keep them within 0 to 127.
Ostra::MidiRecord controller(int32_t number, int32_t value)
{
    Ostra::MidiRecord record;
    record.bytes[0] = 0xB0;
    record.bytes[1] = static_cast<uint8_t>(number);
    record.bytes[2] = static_cast<uint8_t>(value);
    return record;
}

class MidiMapTest : public testing::Test {
protected:
    // Declared before the core, which is given its address and calls it later: members are
    // destroyed in reverse order, so the core goes while the log still exists.
    AutomateLog host;
    std::unique_ptr<CQuorvel> core = std::make_unique<CQuorvel>(&host);
    CMidi2ParameterHandler& map() { return *core->getMidiControllerMap(); }
    CQuorvelParam* param(int32_t kind, int32_t instance, int32_t index)
    {
        return core->getModuleParam(kind, instance, index);
    }
    CPrevNextDummyParameter* next() { return core->getQuorvelEditor()->getDummyParameter(0); }
    void send(std::vector<Ostra::MidiRecord> records) { core->processMidi(records); }
};

TEST_F(MidiMapTest, ListsKeepOrderAndDuplicatesAndUnassignTakesTheFirst)
{
    CQuorvelParam* cutoff = param(kParamKindFilter, 0, 1);
    ASSERT_NE(cutoff, nullptr);
    map().assignQuorvelParam(7, cutoff);
    map().assignQuorvelParam(7, cutoff);
    map().assignQuorvelParam(200, cutoff);  // beyond 127: nothing
    EXPECT_EQ(map().getTargets(7).size(), 2u);
    EXPECT_TRUE(map().isQuorvelParamAssigned(cutoff));
    EXPECT_FALSE(map().isPluginParamAssigned(cutoff)) << "the kinds are apart";

    map().unassignQuorvelParam(7, cutoff);
    EXPECT_EQ(map().getTargets(7).size(), 1u);

    CQuorvelParam* other = param(kParamKindFilter, 1, 1);
    map().clearAssignments();
    // Controller 9 is filled before 5 so that the later check tells a scan by number from one by
    // order of assignment.
    map().assignQuorvelParam(9, other);
    map().assignQuorvelParam(5, other);
    // 255 names no controller but asks for the first entry of this parameter on whichever
    // controller holds it. Just one goes: 5 is emptied and 9 keeps its entry.
    map().unassignQuorvelParam(255, other);
    EXPECT_TRUE(map().getTargets(5).empty()) << "controllers scanned from 0: 5 goes first";
    EXPECT_EQ(map().getTargets(9).size(), 1u);

    map().assignPluginParam(3, next());
    map().unassignPluginParam(255, next());
    EXPECT_FALSE(map().isPluginParamAssigned(next()));
}

TEST_F(MidiMapTest, TheTableIsASnapshotAndRowsOutsideAreHarmless)
{
    CQuorvelParam* a = param(kParamKindOscillator, 0, 12);
    // Assigned from the high controller to the low one, so rows that come out as 2 and 20 show
    // that the table goes by controller number.
    map().assignQuorvelParam(20, a);
    map().assignPluginParam(2, next());
    EXPECT_EQ(map().getAssignmentCount(), 0) << "stale until rebuilt";
    map().rebuildAssignmentTable();
    ASSERT_EQ(map().getAssignmentCount(), 2);
    EXPECT_EQ(map().getAssignmentController(0), 2);
    EXPECT_EQ(map().getAssignmentName(0), "NextPreset");
    EXPECT_EQ(map().getAssignmentController(1), 20);
    EXPECT_EQ(map().getAssignmentName(1), a->getName()->get());

    // With two rows, 2 is the first index past the end. Reads there give 0 and an empty name, and
    // a removal there must leave both lists whole, as checked below.
    for (int32_t row : {-1, 2, 1000}) {
        EXPECT_EQ(map().getAssignmentController(row), 0) << row;
        EXPECT_EQ(map().getAssignmentName(row), "") << row;
        map().removeAssignment(row);
    }
    EXPECT_EQ(map().getTargets(2).size(), 1u);
    EXPECT_EQ(map().getTargets(20).size(), 1u);

    // Removing by row looks the entry up in the snapshot, which doesn't shrink: after row 1 is
    // gone, row 0 still means controller 2.
    map().removeAssignment(1);
    EXPECT_TRUE(map().getTargets(20).empty());
    EXPECT_EQ(map().getAssignmentCount(), 2) << "removing leaves the table as it was";
    map().removeAssignment(0);
    EXPECT_TRUE(map().getTargets(2).empty());
    map().clearAssignments();
    EXPECT_EQ(map().getAssignmentCount(), 0);
}

TEST_F(MidiMapTest, MapTextPrintsInStreamForm)
{
    EXPECT_EQ(map().buildMapXml(), kEmptyMap);
    map().assignQuorvelParam(1, param(kParamKindOscillator, 0, 12));
    map().assignPluginParam(64, next());
    EXPECT_EQ(map().buildMapXml(), kExampleMap);

    // The load replaces the map rather than adding to it; otherwise each controller would print
    // its entry twice.
    map().loadMapXml(kExampleMap);
    EXPECT_EQ(map().buildMapXml(), kExampleMap) << "reading what was written gives it back";
}

TEST_F(MidiMapTest, AnExportedMapImportsAsTheSameMap)
{
    // Every parameter of the core on a controller of its own (wrapping at 128), the macro knobs
    // and buttons among them, and both preset step parameters.
    for (int32_t i = 0; i < core->getNumCreatedParameters(); ++i)
        map().assignQuorvelParam(uint8_t(i % 128), core->getCreatedParameter(i));
    map().assignPluginParam(64, next());
    map().assignPluginParam(65, core->getQuorvelEditor()->getDummyParameter(1));
    // A core parameter in the editor form too: written by its name, found again by it.
    map().assignPluginParam(66, param(kParamKindFilter, 0, 1));
    std::vector<CMidi2ParameterHandler::Target> before[128];
    for (int32_t c = 0; c < 128; ++c)
        before[c] = map().getTargets(c);
    const std::string exported = map().buildMapXml();

    map().clearAssignments();
    map().loadMapXml(exported);
    for (int32_t c = 0; c < 128; ++c) {
        SCOPED_TRACE(c);
        const std::vector<CMidi2ParameterHandler::Target>& after = map().getTargets(c);
        ASSERT_EQ(after.size(), before[c].size());
        // Compared entry by entry, so order and duplicates within one controller have to survive
        // too, and each target has to be the same parameter object, not just one of the same name.
        for (size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].parameter, before[c][k].parameter) << k;
            EXPECT_EQ(after[k].kind, before[c][k].kind) << k;
        }
    }
    EXPECT_EQ(map().buildMapXml(), exported);
}

TEST_F(MidiMapTest, ReadingKeepsWhatTheRulesAccept)
{
    // The controller says where the entries should land, and entries how many there are in all.
    // The total is checked as well, so an entry on a wrong controller can't go unseen.
    struct Case {
        const char* name;
        std::string text;
        int32_t controller;
        size_t entries;
    };
    auto one = [](const std::string& cc, const std::string& entry) {
        return "<Midimap><midi_controller cc_index=\"" + cc + "\">" + entry + "</midi_controller></Midimap>";
    };
    const std::string filter = "<parameter type=\"0\" op_type=\"5\" op_index=\"1\" op_param_index=\"4\" />";
    // The wrapping cases use 2^32 plus a valid number: cut to 32 bits, 4294967306 would read as 10
    // and 4294967301 as op_type 5. Likewise 300 would become 44 in a byte, hence the controller
    // looked at. The broken text ends after 60 characters, inside the parameter tag.
    const std::vector<Case> cases = {
        {"second filter, fifth parameter", one("10", filter), 10, 1},
        {"blanks and sign", one("  +10xyz", filter), 10, 1},
        {"cc missing reads 0", "<Midimap><midi_controller>" + filter + "</midi_controller></Midimap>", 0, 1},
        {"cc -1", one("-1", filter), 0, 0},
        {"cc 300", one("300", filter), 44, 0},
        {"cc wrapping past int32", one("4294967306", filter), 10, 0},
        {"op_type 99", one("10", "<parameter type=\"0\" op_type=\"99\" op_index=\"0\" op_param_index=\"0\" />"), 10, 0},
        {"op_type wrapping", one("10", "<parameter type=\"0\" op_type=\"4294967301\" op_index=\"1\" op_param_index=\"4\" />"), 10, 0},
        {"op_index -1", one("10", "<parameter type=\"0\" op_type=\"5\" op_index=\"-1\" op_param_index=\"4\" />"), 10, 0},
        {"op_param_index 5000", one("10", "<parameter type=\"0\" op_type=\"5\" op_index=\"0\" op_param_index=\"5000\" />"), 10, 0},
        {"type missing", one("10", "<parameter op_type=\"5\" op_index=\"1\" op_param_index=\"4\" />"), 10, 0},
        {"type 2", one("10", "<parameter type=\"2\" op_type=\"5\" op_index=\"1\" op_param_index=\"4\" />"), 10, 0},
        {"NextPreset without @", one("10", "<parameter type=\"1\" param_id=\"NextPreset\" />"), 10, 0},
        {"unknown @ name", one("10", "<parameter type=\"1\" param_id=\"@Nope\" />"), 10, 0},
        {"previous preset", one("10", "<parameter type=\"1\" param_id=\"@PrevPreset\" />"), 10, 1},
        {"names ignored, comments and text skipped",
         "<Midimap><!-- c --><x cc_index=\"10\">text<!-- c --><y type=\"0\" op_type=\"5\" op_index=\"1\" "
         "op_param_index=\"4\" />more</x>tail</Midimap>",
         10, 1},
        {"no Midimap root", "<Other>" + filter + "</Other>", 0, 0},
        {"not XML", "this is not a map", 0, 0},
        {"empty", "", 0, 0},
        {"broken", one("10", filter).substr(0, 60), 10, 0},
    };
    for (const Case& c : cases) {
        // The entry put on controller 0 makes a load that leaves the old map in place show up as
        // one entry too many, also for texts that are not XML at all.
        map().assignPluginParam(0, next());  // what was there goes
        map().loadMapXml(c.text);
        size_t total = 0;
        for (int32_t cc = 0; cc < 128; ++cc)
            total += map().getTargets(cc).size();
        EXPECT_EQ(total, c.entries) << c.name;
        EXPECT_EQ(map().getTargets(c.controller).size(), c.entries) << c.name;
    }
    map().loadMapXml(cases[0].text);
    ASSERT_EQ(map().getTargets(10).size(), 1u);
    EXPECT_EQ(map().getTargets(10)[0].hostParameter, param(kParamKindFilter, 1, 4));
}

TEST_F(MidiMapTest, HostileTextsLoadOnlyWhatTheRulesAccept)
{
    // 10000 entries over the numbers 0 to 129, so 128 and 129 come up in each full round and have
    // to be dropped.
    std::string many = "<Midimap>";
    for (int32_t i = 0; i < 10000; ++i)
        many += "<midi_controller cc_index=\"" + std::to_string(i % 130) +
                "\"><parameter type=\"0\" op_type=\"5\" op_index=\"0\" op_param_index=\"1\" /></midi_controller>";
    many += "</Midimap>";
    map().loadMapXml(many);
    size_t total = 0;
    for (int32_t cc = 0; cc < 128; ++cc)
        total += map().getTargets(cc).size();
    // 10000 is 76 full rounds of 130 and a rest of 120. Each round loses two entries and the rest
    // doesn't reach 128, which leaves 10000 - 152 = 9848.
    EXPECT_EQ(total, 10000u - 2u * (10000u / 130u) - (10000u % 130u > 128u ? 1u : 0u));

    // 100000 elements opened and none closed, on controller 1, which still holds entries from the
    // load before. A refused text thus has to clear the map as well.
    std::string deep = "<Midimap>";
    for (int32_t i = 0; i < 100000; ++i)
        deep += "<a cc_index=\"1\">";
    map().loadMapXml(deep);
    EXPECT_TRUE(map().getTargets(1).empty()) << "refused before parsing";

    // 64 levels still read; 65 do not.
    auto nested = [](int32_t levels) {
        // The root is level 1 and m level 2, so the loops add levels - 2 more: 62 for 64. The
        // parameter stands in front of them and is itself shallow, so at 65 the text is refused as
        // a whole.
        std::string text = "<Midimap><m cc_index=\"3\"><parameter type=\"1\" param_id=\"@NextPreset\" />";
        for (int32_t i = 2; i < levels; ++i)
            text += "<x>";
        for (int32_t i = 2; i < levels; ++i)
            text += "</x>";
        return text + "</m></Midimap>";
    };
    map().loadMapXml(nested(64));
    EXPECT_EQ(map().getTargets(3).size(), 1u);
    map().loadMapXml(nested(65));
    EXPECT_TRUE(map().getTargets(3).empty());
    // With a limit of 1, just the outer element may count: tags inside the comment and the CDATA
    // section, the quoted closing bracket and the self-closing element must add no level.
    EXPECT_TRUE(CMidi2ParameterHandler::nestingWithin("<a><!-- <b><c><d> --><![CDATA[<e><f>]]><g x=\">\"/></a>", 1));
}

TEST_F(MidiMapTest, TextsEndingInsideACharacterLoadNothing)
{
    // The first controller is complete and valid, and the second is left open. A reader that kept
    // what came before a cut would therefore leave an entry on controller 1.
    const std::string opening = "<Midimap><midi_controller cc_index=\"1\"><parameter type=\"1\" param_id=\"@NextPreset\" "
                                "/></midi_controller><midi_controller cc_index=\"2\">";
    for (const testsupport::CutXmlText& cut : testsupport::cutXmlTexts(opening)) {
        SCOPED_TRACE(cut.name);
        // Loaded afresh for each cut, so that controllers 1 and 64 have entries that the cut text
        // must take away.
        map().loadMapXml(kExampleMap);
        ASSERT_EQ(map().getTargets(64).size(), 1u);
        map().loadMapXml(cut.text);
        EXPECT_TRUE(map().getTargets(1).empty());
        EXPECT_TRUE(map().getTargets(64).empty());
    }
}

TEST_F(MidiMapTest, ControllerMessagesSetTheirTargets)
{
    CQuorvelParam* target = param(kParamKindFilter, 0, 1);
    ASSERT_GE(target->hostIndex, 0);
    map().assignQuorvelParam(7, target);
    map().assignQuorvelParam(7, target);
    host.calls.clear();
    send({controller(7, 127)});
    EXPECT_DOUBLE_EQ(target->getNormalized(), 1.0);
    ASSERT_EQ(host.calls.size(), 2u) << "two entries, two changes";
    EXPECT_EQ(host.calls[0].first, target->hostIndex);
    EXPECT_FLOAT_EQ(host.calls[0].second, 1.0f);
    send({controller(7, 0)});
    EXPECT_DOUBLE_EQ(target->getNormalized(), 0.0);
    // A note-on whose key is 7, the number of the mapped controller: just the status byte tells
    // the two apart.
    Ostra::MidiRecord note;
    note.bytes[0] = 0x90;
    note.bytes[1] = 7;
    note.bytes[2] = 100;
    host.calls.clear();
    send({note});
    EXPECT_TRUE(host.calls.empty()) << "only controllers";
}

TEST_F(MidiMapTest, NextPresetFiresOncePerRisePastOneHalf)
{
    map().loadMapXml(kExampleMap);
    CQuorvelEditor& editor = *core->getQuorvelEditor();
    int parent = 0;
    editor.open(&parent);
    // 0 to 127 is the first rise. 64 is 64/127, about 0.504, so the value hasn't dropped below one
    // half and the next 127 is no new rise; 20 falls below it, and 100 makes the second.
    for (int32_t value : {0, 127, 127, 64, 127, 20, 100})
        send({controller(64, value)});
    // All seven messages precede this one pump, so the two rises must arrive as two notifications
    // and not be merged into one.
    gui::activeWindowSystem().pump();
    EXPECT_EQ(testsupport::editorCalls(editor).count("Notify:NextPreset"), 2);
    editor.close();
}

TEST_F(MidiMapTest, ChunkAndFileKeepTheText)
{
    map().loadMapXml(kExampleMap);
    Core::CDataStore store;
    map().saveToChunk(&store);
    std::string stored;
    store.get_string("xml_mca", &stored);
    EXPECT_EQ(stored, std::string(kExampleMap) + '\0') << "kept with its terminating zero";

    map().clearAssignments();
    map().loadFromChunk(&store);
    EXPECT_EQ(map().buildMapXml(), kExampleMap);
    EXPECT_EQ(map().getAssignmentCount(), 0) << "loading from a chunk starts from an empty table";

    Core::CDataStore without;
    map().loadFromChunk(&without);
    EXPECT_EQ(map().buildMapXml(), kEmptyMap);

    const std::filesystem::path folder = testsupport::makeTemporaryFolder("quorvel-mca");
    const std::string path = (folder / "map.quorvelMCA").string();
    map().loadMapXml(kExampleMap);
    map().saveToFile(path.c_str());
    EXPECT_EQ(readText(path), kExampleMap);
    map().clearAssignments();
    map().loadFromFile(path.c_str());
    EXPECT_EQ(map().buildMapXml(), kExampleMap);
    map().loadFromFile((folder / "missing.quorvelMCA").string().c_str());
    EXPECT_EQ(map().buildMapXml(), kExampleMap) << "an unreadable file changes nothing";
    // Makes an empty file. It can be read, so unlike the missing one it replaces the map, with
    // nothing.
    std::ofstream((folder / "empty.quorvelMCA").string()).close();
    map().loadFromFile((folder / "empty.quorvelMCA").string().c_str());
    EXPECT_EQ(map().buildMapXml(), kEmptyMap);
    std::filesystem::remove_all(folder);
}

TEST(MidiMapDefault, ACoreStartsWithTheDefaultMap)
{
    // The first core registers the setting; the value set then is what the next one reads.
    { CQuorvel registering(nullptr); }
    std::string& setting = CConfigStore::getValue("DefaultMCA");
    // The setting belongs to the whole process and other tests' cores read it as they start, so
    // its value is kept for putting back.
    const std::string before = setting;
    setting = kExampleMap;
    {
        CQuorvel core(nullptr);
        EXPECT_EQ(core.getMidiControllerMap()->buildMapXml(), kExampleMap);
    }
    CConfigStore::getValue("DefaultMCA") = before;
}

}  // namespace
