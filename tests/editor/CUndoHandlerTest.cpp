// What the undo handler records for each kind of edit: the step's text, kind and payload size,
// and the edits that record nothing; the preset-load switch read from the registry; name and
// path fields cut where a whole character ends.
#include "source/editor/CUndoHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UndoHandlerFixtures.h"
#include "libFX/CNPointEnvelope.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace undorecordtest {

namespace {

using undohandlertest::savedModuleState;

// One engine and its undo handler for a single row or test. The table test builds a new one per
// row, so no capture left open by a begin call and no earlier edit can reach the next row.
class RecordWorld {
public:
    // Emptied here because the rows assert absolute step counts: 0 when nothing is recorded, 1
    // when one edit is. A step left from setting up the engine would shift both.
    RecordWorld() { engine.undo().clear(); }
    CQuorvel& core() { return engine.core(); }
    CUndoHandler& handler() { return *core().getUndoHandler(); }
    CQuorvelPreset& presets() { return engine.presets(); }
    CPatternArpeggiator& arp(int32_t i) { return *engine.dispatcher().getPatternArpeggiator(i); }
    CTranceGateModule& gate(int32_t i) { return *engine.dispatcher().getTranceGateModule(i); }
    // Changes live engine state between a begin and an end call. A kind, instance or index that
    // has no parameter is passed over silently, so a row with wrong numbers shows up as an edit
    // that recorded nothing.
    void setParameter(int32_t kind, int32_t instance, int32_t index, double value)
    {
        if (Ostra::IPluginParameter* parameter = core().getModuleParameter(kind, instance, index))
            parameter->setNormalized(value, 1);
    }
    // Asks the undo manager for the text instead of reading the step, so the rows also check that
    // the recorded step is the current one. The pointer starts as null and gives an empty string
    // if no name is set.
    std::string currentStepName()
    {
        const char* name = nullptr;
        engine.undo().getStepName(engine.undo().getCurrentIndex(), &name);
        return name ? name : "";
    }

    // Public because the rows reach the undo list and the modulation matrix through it directly.
    enginetest::EngineTestHarness engine;
};

// A commit's step and the payload size it must have.
struct Recorded {
    // Null when the handler recorded nothing. The tests only read the step and do not free it.
    undo_step_t* step;
    // Compared only when a step is expected; rows that record nothing put 0 here as a filler.
    int64_t size;
};

// One edit and the step it must leave. The expected size comes out of the action itself, not out
// of a column, because many payloads contain serialised state whose length is known only once the
// engine exists.
struct RecordCase {
    const char* name;
    std::function<Recorded(RecordWorld&)> record;
    int32_t kind;  // 0: nothing is recorded
    const char* text;
};

// Sums the events over the whole set of patterns, since the payload of an arpeggiator edit carries
// the events of each pattern and not just those of the edited one.
int64_t arpEventCount(CPatternArpeggiator& arp)
{
    int64_t n = 0;
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p)
        n += int64_t(arp.getPattern().getEvents(p).size());
    return n;
}

// Length of the drum sequence as the undo payload stores it. Both store flags must be set before
// saveState, or the length would not match the payload. Compression makes the length depend on the
// content, so a row measures it once before and once after its edit.
int64_t drumSequenceBytes(CQuorvel& core)
{
    Core::CDataStore store;
    store.set_scramble(true);
    store.set_compress(true);
    core.getDrumKitSequencer()->saveState(&store);
    return int64_t(undohandlertest::serialisedStore(store).size());
}

// The name and path fields have a fixed width whatever the length of their text, so in a
// module-preset step only the serialised state that follows them varies.
constexpr int64_t kModulePresetHeader = CUndoHandler::kPresetNameBytes + CUndoHandler::kModulePathField;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The actions capture nothing and work only on the world they are given.
const std::vector<RecordCase>& recordCases()
{
    static const std::vector<RecordCase> cases = {
        {"preset name changed to itself",
         [](RecordWorld& w) { return Recorded{w.handler().presetNameChanged(w.presets().presetName), 0}; }, 0, ""},
        {"preset name changed",
         [](RecordWorld& w) { return Recorded{w.handler().presetNameChanged("Other"), 2 * 255}; }, kUndoPresetName,
         "preset name changed"},
        {"preset load",
         [](RecordWorld& w) {
             // The payload holds the whole engine's chunk behind 8 bytes and a 512-byte path
             // field. It is measured before the call, while the state is the one that the step
             // will save.
             void* blob = nullptr;
             const int32_t size = w.core().getChunk(&blob);
             return Recorded{w.handler().presetLoaded("/presets/Pad.qrvl"), 8 + 512 + int64_t(size)};
         },
         kUndoPresetLoad, "load preset"},
        {"oscillator unchanged",
         [](RecordWorld& w) {
             // The end call compares the oscillator with the state captured by the begin call and
             // returns null when the two are equal.
             w.handler().beginOscillatorEdit(0);
             return Recorded{w.handler().endOscillatorEdit(0, "OSC edit"), 0};
         },
         0, ""},
        {"oscillator of another index than the capture",
         [](RecordWorld& w) {
             // Oscillator 1 really does change here, but the open capture belongs to oscillator 0.
             // The end call must refuse the mismatch; otherwise undo would put one oscillator's
             // state into another.
             w.handler().beginOscillatorEdit(0);
             w.setParameter(3, 1, 0, 0.2);
             return Recorded{w.handler().endOscillatorEdit(1, "OSC edit"), 0};
         },
         0, ""},
        {"oscillator changed",
         [](RecordWorld& w) {
             // The order matters: the old state is measured before the parameter moves and the new
             // one after it, because the payload holds both and their serialised lengths may
             // differ.
             const int64_t before = int64_t(savedModuleState(w.core().getOscillator(0)).size());
             w.handler().beginOscillatorEdit(0);
             w.setParameter(3, 0, 0, 0.2);
             const int64_t after = int64_t(savedModuleState(w.core().getOscillator(0)).size());
             return Recorded{w.handler().endOscillatorEdit(0, "OSC1 volume"), 12 + before + after};
         },
         kUndoOscillatorEdit, "OSC1 volume"},
        {"pitch preset",
         [](RecordWorld& w) {
             // Kind 9 with instance 1 selects pitch module 1. The step stores one state, the one
             // present at the call, behind 12 bytes and the name and path fields.
             const int64_t state = int64_t(savedModuleState(w.core().getPitchModule(1)).size());
             return Recorded{w.handler().pitchModEnvPresetChanged(9, 1, "/p/Bend.pitchPreset", "Pitch preset changed"),
                             12 + kModulePresetHeader + state};
         },
         kUndoPitchModEnvPreset, "Pitch preset changed"},
        {"modulation-envelope default settings",
         [](RecordWorld& w) {
             // The same call serves modulation envelopes when the kind is 10. The marker goes in
             // the place of a path, so the field width, and with it the size sum, stays the same.
             const int64_t state = int64_t(savedModuleState(w.core().getModEnvelope(2)).size());
             return Recorded{w.handler().pitchModEnvPresetChanged(10, 2, CUndoHandler::kDefaultPresetMarker,
                                                                  "ModEnv default settings"),
                             12 + kModulePresetHeader + state};
         },
         kUndoPitchModEnvPreset, "ModEnv default settings"},
        {"matrix target",
         [](RecordWorld& w) {
             // 8 for the matrix pointer on a 64-bit build, 4 for the index and 256 for two name
             // fields of 128 bytes, which gives 268.
             return Recorded{w.handler().modMatrixTargetChanged(&w.engine.matrix(), 2, "A", "B"), 8 + 4 + 256};
         },
         kUndoModMatrixTarget, "Mod Matrix target changed"},
        {"arpeggiator pattern, also unchanged",
         [](RecordWorld& w) {
             // Guarantees at least one event. With none, the event part of the expected size would
             // be 0 and a payload that lost its events would still pass.
             w.arp(0).getPattern().addEvent(1, 1.0, 1.0, 50, 1.0f);
             const int64_t events = arpEventCount(w.arp(0));
             // The record travels from the begin call to the end call through the caller. Nothing
             // is edited in between, yet a step is expected, with the same event count in its old
             // and new halves; hence the factor 2.
             ArpPatternUndoRecord* record = w.handler().beginArpPatternEdit(0);
             return Recorded{w.handler().endArpPatternEdit(0, record, "Move events"),
                             4 + 32 + 2 * events * int64_t(sizeof(ArpPatternEvent))};
         },
         kUndoArpPattern, "Move events"},
        {"arpeggiator preset",
         [](RecordWorld& w) {
             const int64_t state = int64_t(savedModuleState(&w.arp(3)).size());
             return Recorded{w.handler().modulePresetChanged(3, "/a/Up.arpPreset", "Arp preset changed"),
                             8 + kModulePresetHeader + state};
         },
         kUndoArpPreset, "Arp preset changed"},
        {"arpeggiator settings",
         [](RecordWorld& w) {
             // Four 32-bit settings before and four after make 32 bytes, and 4 more bring the
             // payload to 36.
             const int32_t before[4] = {0, 128, 0, 1}, after[4] = {12, 100, 2, 1};
             return Recorded{w.handler().arpSettingsChanged(1, before, after), 36};
         },
         kUndoArpSettings, "Arp. settings"},
        {"trance-gate steps, also unchanged",
         [](RecordWorld& w) {
             // The payload is exactly one record struct, so its size does not depend on the steps'
             // content. Unlike the oscillator edit, this one is recorded even when nothing
             // changed.
             TranceGateUndoRecord* record = w.handler().beginTranceGateEdit(2);
             return Recorded{w.handler().endTranceGateEdit(2, record), int64_t(sizeof(TranceGateUndoRecord))};
         },
         kUndoTranceGateEdit, "Edit TranceGate"},
        {"trance-gate preset",
         [](RecordWorld& w) {
             const int64_t state = int64_t(savedModuleState(&w.gate(4)).size());
             return Recorded{w.handler().tranceGatePresetChanged(4, "/t/Chop.tgPreset", "TG. preset changed"),
                             8 + kModulePresetHeader + state};
         },
         kUndoTranceGatePreset, "TG. preset changed"},
        {"effect bypass",
         [](RecordWorld& w) { return Recorded{w.handler().fxBypassChanged(1, 2, true), 10}; }, kUndoFXBypass,
         "FX bypass changed"},
        {"drum sequence unchanged",
         [](RecordWorld& w) {
             // The capture goes straight back to the handler with the sequence untouched, so old
             // and new state match and no step results.
             return Recorded{w.handler().drumSequenceEdited(w.handler().captureDrumSequence(), "Seq. edit"), 0};
         },
         0, ""},
        {"drum sequence without a text",
         [](RecordWorld& w) {
             // Measured before the event is added, to match the state in the capture. The null
             // text in the final call must fall back to "Seq. edit", which the row expects as the
             // step's name.
             const int64_t before = drumSequenceBytes(w.core());
             DrumSequenceCapture* capture = w.handler().captureDrumSequence();
             w.core().getDrumKitSequencer()->addEvent(1.0, 0, 1.0f);
             const int64_t after = drumSequenceBytes(w.core());
             return Recorded{w.handler().drumSequenceEdited(capture, nullptr), 8 + before + after};
         },
         kUndoDrumSequence, "Seq. edit"},
        {"shaper split, also unchanged",
         [](RecordWorld& w) {
             // A split change is recorded without comparing old and new, in contrast to the shaper
             // model in the next rows.
             w.handler().beginShaperSplitChange(1);
             return Recorded{w.handler().endShaperSplitChange(1), 6};
         },
         kUndoShaperSplit, "Shaper split changed"},
        {"shaper model unchanged",
         [](RecordWorld& w) {
             w.handler().beginShaperModelChange(1);
             return Recorded{w.handler().endShaperModelChange(1), 0};
         },
         0, ""},
        {"shaper model changed",
         [](RecordWorld& w) {
             // The begin call has to come before the new curve name is set, since it takes the old
             // one. The payload is then 4 + 2 * 64 = 132 bytes, for the name before and the name
             // after.
             w.handler().beginShaperModelChange(1);
             w.presets().setShaperCurveName(1, "IDHEAVY3");
             return Recorded{w.handler().endShaperModelChange(1), 4 + 2 * 64};
         },
         kUndoShaperModel, "Shaper Model changed"},
        {"chorder, also unchanged",
         [](RecordWorld& w) {
             // Recorded although nothing changed. The size is fixed: 4 + 510 + 160 = 674 bytes,
             // the last two terms each counting a before and an after part.
             w.handler().beginChorderChange(5);
             return Recorded{w.handler().endChorderChange(5, "load chorder preset"), 4 + 2 * 255 + 2 * 20 * 4};
         },
         kUndoChorder, "load chorder preset"},
        {"velocity curve unchanged",
         [](RecordWorld& w) {
             // This edit is identified by the address of the value and not by an index, so begin
             // and end must receive the same pointer.
             float* cell = &w.core().getOscillator(0)->velocityCurve;
             w.handler().beginVelocityCurveChange(cell);
             return Recorded{w.handler().endVelocityCurveChange(cell), 0};
         },
         0, ""},
        {"key zones unchanged",
         [](RecordWorld& w) { return Recorded{w.handler().endKeyzoneEdit(w.handler().beginKeyzoneEdit()), 0}; }, 0,
         ""},
        {"envelope points unchanged",
         [](RecordWorld& w) {
             libFX::CNPointEnvelope* envelope = &w.core().getPitchModule(0)->getEnvelope();
             return Recorded{w.handler().envelopePointsEdited(w.handler().captureEnvelopePoints(9, 0, envelope)), 0};
         },
         0, ""},
        {"route table unchanged",
         [](RecordWorld& w) {
             // The end call takes no arguments: the handler itself remembers which table the begin
             // call named and what it held.
             w.handler().beginRouteEdit(4, 11);
             return Recorded{w.handler().routeEdited(), 0};
         },
         0, ""},
        {"route table of drum slot 12",
         [](RecordWorld& w) {
             // Index 11 counts from zero, while the step's text counts from one and so reads "DK
             // Slot12".
             w.handler().beginRouteEdit(4, 11);
             // Written directly into the live table after the capture. The new level must differ
             // from the old one, or the handler would see no edit and return null.
             w.core().getRouteTable(4, 11)[0].level = 0.1f;
             return Recorded{w.handler().routeEdited(), int64_t(sizeof(RouteUndoRecord))};
         },
         kUndoRouteEdit, "DK Slot12 route edit"},
        {"external source of another index",
         [](RecordWorld& w) {
             // Begun for index 0 and ended for index 1: as with the oscillators, a capture of
             // another index records nothing.
             w.handler().beginExternalSourceChange(CUndoHandler::kSourceFilter, 0);
             return Recorded{w.handler().endExternalSourceChange(CUndoHandler::kSourceFilter, 1), 0};
         },
         0, ""},
        {"external source unchanged",
         [](RecordWorld& w) {
             // With matching indices the step is recorded even though the source is the same as
             // before.
             w.handler().beginExternalSourceChange(CUndoHandler::kSourceFilter, 2);
             return Recorded{w.handler().endExternalSourceChange(CUndoHandler::kSourceFilter, 2), 16};
         },
         kUndoExternalSource, "External source changed"},
    };
    return cases;
}

TEST(CUndoHandlerRecord, EachEditRecordsItsKindTextAndPayloadOrNothing)
{
    for (const RecordCase& row : recordCases()) {
        SCOPED_TRACE(row.name);
        // Made inside the loop so that the step counts below belong to this row alone.
        RecordWorld world;
        const Recorded recorded = row.record(world);
        if (row.kind == 0) {
            EXPECT_EQ(recorded.step, nullptr);
            // Checks the list as well as the returned pointer, so a step that was added but
            // reported as null would be caught.
            EXPECT_EQ(world.engine.undo().getStepCount(), 0);
            continue;
        }
        // Stops the test here on null, because the lines below read through the pointer.
        ASSERT_NE(recorded.step, nullptr);
        EXPECT_EQ(recorded.step->kind, row.kind);
        EXPECT_EQ(recorded.step->size, recorded.size);
        EXPECT_STREQ(recorded.step->name, row.text);
        EXPECT_EQ(world.engine.undo().getStepCount(), 1);
        EXPECT_EQ(world.currentStepName(), row.text);
    }
}

// Only a stored "0" turns the recording off; a missing value, "1" and "2" leave it on. Each row
// works in a registry folder of its own.
TEST(CUndoHandlerRecord, PresetLoadsAreRecordedUnlessTheRegistrySwitchesThemOff)
{
    struct Row {
        const char* name;
        const char* stored;  // null: no value
        bool recorded;
    } const rows[] = {{"missing", nullptr, true}, {"0", "0", false}, {"1", "1", true}, {"2", "2", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path registry = testsupport::makeTemporaryFolder("qv-undo-registry");
        testsupport::EnvironmentOverride environment;
        // Must be set before the value is written and before the engine starts, so that both use
        // this row's folder.
        environment.set("QUORVEL_REGISTRY_ROOT", registry.c_str());
        if (row.stored)
            CQuorvel::writeRegistryString("endable_undo_preset_load", row.stored);
        {
            // Lives in an inner block so that the engine is gone before its registry folder is
            // removed.
            enginetest::EngineTestHarness engine;
            CUndoHandler* handler = engine.core().getUndoHandler();
            engine.undo().clear();
            // Read once, when the handler is made.
            CQuorvel::writeRegistryString("endable_undo_preset_load", row.recorded ? "0" : "1");
            // By now the registry holds the opposite of what the row stored. In row "0" it reads
            // "1", yet the handler must still answer false; reading the value again here or in
            // presetLoaded would flip the result.
            EXPECT_EQ(handler->isPresetLoadUndoEnabled(), row.recorded);
            undo_step_t* step = handler->presetLoaded("/presets/Keys.qrvl");
            EXPECT_EQ(step != nullptr, row.recorded);
            if (step) {
                EXPECT_STREQ(step->name, "load preset");
            }
        }
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(registry, ignored);
    }
}

// The text of a field of the payload, and whether it ends with a whole UTF-8 character.
std::string fieldText(const uint8_t* field, size_t size)
{
    // The length is bounded by the field: if the terminator were missing, the text would come back
    // with the full field size instead of running into the next field.
    const char* chars = reinterpret_cast<const char*>(field);
    return std::string(chars, strnlen(chars, size));
}

// Steps back over trailing bytes of the form 10xxxxxx and compares their number with what the byte
// before them announces. For E2 82 it finds one continuation byte where E2 calls for two, so the
// character was cut. Only the last character is examined.
bool endsWithWholeCharacter(const std::string& text)
{
    size_t i = text.size();
    size_t continuation = 0;
    while (i > 0 && (uint8_t(text[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    // No lead byte was found: an empty text counts as whole, a text made only of continuation
    // bytes does not.
    if (i == 0)
        return continuation == 0;
    const auto lead = uint8_t(text[i - 1]);
    // The loop has already passed over the values 80 to BF, so the final 1 applies to two-byte
    // leads only.
    const size_t expected = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    return continuation == expected;
}

std::string repeated(const char* unit, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

// The expected lengths follow from the field size less one byte for the terminator, rounded down
// to a character boundary. The steps pile up in one world, but each check looks only at the step
// its own call returned.
TEST(CUndoHandlerRecord, LongNamesAndPathsAreCutInsideTheirFieldsWhereACharacterEnds)
{
    RecordWorld world;
    // 601 bytes, with characters ending at odd lengths. A 255-byte field has room for 254, so the
    // cut falls at 253; a 512-byte field has room for 511, which is odd and is used in full.
    const std::string longPath = "/" + repeated("\xC3\xA9", 300);   // é, two bytes each
    // 120 bytes. A 64-byte field has room for 63, exactly 21 characters; a 128-byte field takes
    // the whole text, so there the length stays 120.
    const std::string longName = repeated("\xE2\x82\xAC", 40);     // €, three bytes each
    struct Field {
        const char* name;
        std::function<undo_step_t*()> record;
        size_t offset;
        size_t size;
        size_t expectedLength;
    };
    // The preset call is given only a path and a step text. The name in the payload comes from the
    // arpeggiator, so the long name has to be placed there first.
    world.arp(0).presetName() = longName;
    const std::vector<Field> fields = {
        {"arpeggiator preset name", [&] { return world.handler().modulePresetChanged(0, longPath.c_str(), "t"); }, 8,
         64, 63},
        {"arpeggiator preset path", [&] { return world.handler().modulePresetChanged(0, longPath.c_str(), "t"); },
         8 + 64, 255, 253},
        {"whole-preset path", [&] { return world.handler().presetLoaded(longPath.c_str()); }, 8, 512, 511},
        {"matrix target name",
         [&] { return world.handler().modMatrixTargetChanged(&world.engine.matrix(), 0, longName.c_str(), "x"); },
         sizeof(CModHandler*) + 4, 128, 120},
        {"a short text whole",
         [&] { return world.handler().modMatrixTargetChanged(&world.engine.matrix(), 0, "Cutoff", "x"); },
         sizeof(CModHandler*) + 4, 128, 6},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        undo_step_t* step = field.record();
        ASSERT_NE(step, nullptr);
        // Must hold before the field is read, since the reads below go up to its last byte.
        ASSERT_GE(size_t(step->size), field.offset + field.size);
        const std::string text = fieldText(step->data + field.offset, field.size);
        EXPECT_EQ(text.size(), field.expectedLength);
        EXPECT_TRUE(endsWithWholeCharacter(text));
        EXPECT_EQ(step->data[field.offset + field.size - 1], 0) << "the terminator fits";
    }
}

}  // namespace

}  // namespace undorecordtest
