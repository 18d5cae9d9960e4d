/*
 * Checks that the matrix survives a trip through a data store and that damaged or incomplete
 * stores load with defined values. Some tests fill one matrix, write it and read it into a second
 * world; others put the entries into the store by hand, key by key, to leave some out or give them
 * wrong sizes and values. Stored slots refer to sources and targets by name, so the records have
 * to be registered in a world before it reads. Results are compared as slot fields, as bytes, as
 * shape tables and as the values that processBlock computes.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "ModMatrixTestSupport.h"
#include "source/presets/StoredValue.h"

using modtest::MatrixFixture;
using modtest::MatrixWorld;

namespace {

// A 4-byte number, or one whose entry has another size.
void putInt(Core::CDataStore& store, const std::string& key, int32_t value, uint32_t size = 4)
{
    // The buffer is larger than the number, so sizes from 5 to 8 would still read inside it and
    // add zeros. Sizes below 4 cut the number short.
    uint8_t bytes[8] = {};
    std::memcpy(bytes, &value, 4);
    store.set_data(key.c_str(), bytes, size);
}

void putFloat(Core::CDataStore& store, const std::string& key, float value)
{
    putStoredFloat(&store, key.c_str(), value);
}

void putText(Core::CDataStore& store, const std::string& key, const std::string& text)
{
    // The length comes from the string, so no terminator is stored and zero bytes inside the text
    // are kept.
    store.set_data(key.c_str(), text.data(), static_cast<uint32_t>(text.size()));
}

// The key is relative to the store's current folder: slot 1 and source give mmx_slot_1_source.
std::string slotKey(int32_t i, const char* field) { return "mmx_slot_" + std::to_string(i) + "_" + field; }

std::vector<uint8_t> binaryForm(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    // The bytes are copied into a vector so that two stores can be compared with a plain equality.
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> entryBytes(Core::CDataStore& store, const char* folder, const std::string& key)
{
    // The store stays in this folder afterwards, so a caller that goes on using it has to choose
    // its own.
    store.set_folder("%s", folder);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key.c_str(), &data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // An absent entry leaves the pointer null and comes back as an empty vector, the same as an
    // entry without bytes.
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

// The same records, by name, in every world that reads these presets; the names are outside
// the module set, whose own targets every world holds too.
struct Records {
    mod_source_t* lfo;
    mod_source_t* velocity;
    mod_target_t* cutoff;
    mod_target_t* pan;
};

// Every world makes its own records, so the pointers differ between worlds while the names match.
// The last argument is the target's default mode: 0 for the cutoff and 1 for the pan, which lets
// the tests tell a default mode from a stored 0.
Records registerRecords(MatrixWorld& world)
{
    Records r{};
    r.lfo = world.addSource("LFO_1");
    r.velocity = world.addSource("TEST_MIDI_VELO", "MIDI", true);
    r.cutoff = world.addTarget("FLT_ 9_Cutoff", "FILTER 1", true, nullptr, 0);
    r.pan = world.addTarget("AMP_ 9_Pan", "AMP 1", false, nullptr, 1);
    return r;
}

class CModHandlerStoredForm : public MatrixFixture {};

TEST_F(CModHandlerStoredForm, WrittenAndReadBackTheMatrixIsTheSameByteForByte)
{
    // The fixture is a MatrixWorld itself and serves as the writer; the reader below is a second
    // one that shares no records with it.
    MatrixWorld& writer = *this;
    Records w = registerRecords(writer);
    CModHandler& a = writer.matrix();
    // The four slots cover the cases to be stored: a plain route, one that is switched off, an
    // empty slot, and one whose target is another slot's strength.
    writer.route(w.lfo, w.cutoff, -0.5f, 0.25f, 1);
    writer.route(w.velocity, w.pan, 0.75f, 1.0f, 0, 0);
    writer.route(nullptr, nullptr);
    writer.route(w.lfo, a.getStrengthTarget(0), 0.3f, 0.0f, 1);
    a.getSlot(0)->curve = 7;
    w.lfo->guiSortIndex = 4;
    w.velocity->enabled = 0;
    CModMatrixShapeEnv* shape = a.getSlot(1)->shape;
    // The old points go first, because inserting at -1 appends. The table is compared later, so
    // updateAllPoints has to follow the last point.
    shape->clearPoints();
    shape->startLevel = 0.1f;
    libFX::NPoint p;
    p.timeMs = 0.375;  // times exact in 32 bits, as they are stored
    p.level = 0.9f;
    p.curve = -4.0f;
    p.flag = 3;
    shape->insertPoint(-1, p);
    p.timeMs = 0.625;
    p.level = 0.5f;
    shape->insertPoint(-1, p);
    shape->updateAllPoints();
    a.setBypass(true);
    // The curve and the enabled flag were written straight into the records, not through the
    // matrix, so the routes are compiled anew before the matrix is stored.
    a.rebuildRouteTable();

    Core::CDataStore first;
    a.writeStoredForm(&first);
    EXPECT_EQ(entryBytes(first, "mod matrix", "mmx_slot_0_interia").size(), 4u) << "the key is spelled so";
    // Five characters and no terminator: the length of a name is the size of its entry.
    EXPECT_EQ(entryBytes(first, "mod matrix", "mmx_slot_0_source"), (std::vector<uint8_t>{'L', 'F', 'O', '_', '1'}));
    // A slot without a source stores a single zero byte, so its key is present all the same.
    EXPECT_EQ(entryBytes(first, "mod matrix", "mmx_slot_2_source"), (std::vector<uint8_t>{0}));
    EXPECT_TRUE(entryBytes(first, "mod matrix", "mmx_slot_2_gui_sort_index").empty()) << "only with a source";
    EXPECT_EQ(entryBytes(first, "mod matrix/mmx_slot_1_shape", "env_identifier"),
              (std::vector<uint8_t>{'d', 'm', 'y'}));

    MatrixWorld reader;
    Records r = registerRecords(reader);
    CModHandler& b = reader.matrix();
    // The last entryBytes call left the store in a shape's folder, so the read has to find its own
    // folder.
    b.readStoredForm(&first);
    ASSERT_EQ(b.getNumSlots(), 4);
    EXPECT_TRUE(b.getBypass());
    // The stored name has to lead to the reader's own record, not to the writer's.
    EXPECT_EQ(b.getSlot(0)->source, r.lfo);
    EXPECT_EQ(b.getSlot(0)->target, r.cutoff);
    EXPECT_EQ(b.getSlot(0)->strength, -0.5f);
    EXPECT_EQ(b.getSlot(0)->inertia, 0.25f);
    EXPECT_EQ(b.getSlot(0)->mode, 1);
    EXPECT_EQ(b.getSlot(0)->curve, 7);
    EXPECT_EQ(b.getSlot(1)->state, 0);
    EXPECT_EQ(r.lfo->guiSortIndex, 4);
    EXPECT_EQ(r.velocity->enabled, 0);
    // An empty slot reads back with a null source, but its target is the empty target and not
    // null.
    EXPECT_EQ(b.getSlot(2)->source, nullptr);
    EXPECT_EQ(b.getSlot(2)->target, b.getEmptyTarget());
    EXPECT_EQ(b.getSlot(3)->target, b.getStrengthTarget(0)) << "another slot's strength";
    EXPECT_EQ(b.getSlot(1)->shape->numPoints, 2);
    // Exact equality is right here: the table is drawn from the stored points, and their values
    // come back unchanged.
    for (int i = 0; i < CModMatrixShapeEnv::kTableSize; ++i)
        ASSERT_EQ(b.getSlot(1)->shape->getTable()[i], shape->getTable()[i]) << i;

    // Writing the read matrix again also covers stored fields that the checks above do not name,
    // such as the points' curves and flags.
    Core::CDataStore second;
    b.writeStoredForm(&second);
    EXPECT_EQ(binaryForm(second), binaryForm(first));
}

// The reader compiles the routes once after its last slot: what it publishes must evaluate as
// the same slots routed one at a time, and a slot that does not act still clears what its
// target held.
TEST_F(CModHandlerStoredForm, AReadMatrixEvaluatesAsItsSlotsRoutedOneByOne)
{
    MatrixWorld& writer = *this;
    Records w = registerRecords(writer);
    CModHandler& a = writer.matrix();
    // Six slots follow, and only 0, 3 and 5 act. Slot 3 drives the strength of slot 0, so the
    // result also depends on one route feeding another.
    writer.route(w.lfo, w.cutoff, -0.5f, 0.25f, 1);
    writer.route(w.velocity, w.pan, 0.75f, 0.0f, 0, 0);  // off
    writer.route(w.lfo, a.getStrengthTarget(2), 0.3f);    // its own strength: dropped
    writer.route(w.velocity, a.getStrengthTarget(0), 0.6f, 0.5f, 1);
    writer.route(nullptr, nullptr);
    writer.route(w.velocity, w.cutoff, 0.4f, 0.75f);
    Core::CDataStore stored;
    a.writeStoredForm(&stored);

    MatrixWorld reader;
    Records r = registerRecords(reader);
    CModHandler& b = reader.matrix();
    // The pan's only route is switched off, so no later block would replace this value. The read
    // itself has to set it to 0 and report that through the callback.
    reader.valuesOf(r.pan).value[0] = 0.9f;  // left by a route of the preset before
    b.readStoredForm(&stored);
    ASSERT_EQ(b.getNumSlots(), a.getNumSlots());
    EXPECT_EQ(reader.valuesOf(r.pan).value[0], 0.0f);
    EXPECT_GT(reader.valuesOf(r.pan).callbacks, 0);
    const mod_route_table_t* written = a.getRouteTable();
    const mod_route_table_t* read = b.getRouteTable();
    ASSERT_NE(written, nullptr);
    ASSERT_NE(read, nullptr);
    // Slots 0, 3 and 5 are left after the one that is off, the dropped one and the empty one. The
    // fixed number matters, since two tables lacking the same route would still agree with each
    // other.
    ASSERT_EQ(read->routeCount, 3);
    ASSERT_EQ(read->routeCount, written->routeCount);

    for (MatrixWorld* world : {&writer, &reader}) {
        Records& records = world == &writer ? w : r;
        world->valuesOf(records.lfo).value[0] = 0.625f;
        // Runs from -0.3 at index 0 to 0.5 at index 80, so the voices differ and both signs occur.
        for (int32_t v = 0; v < 81; ++v)
            world->valuesOf(records.velocity).value[v] = 0.01f * static_cast<float>(v) - 0.3f;
        // A modulated strength takes effect one block late and inertia carries over from block to
        // block, so a single block would not show either.
        for (int32_t block = 0; block < 3; ++block)
            world->matrix().processBlock(64);
    }
    for (int32_t i = 0; i < 81; ++i) {
        EXPECT_EQ(reader.valuesOf(r.cutoff).value[i], writer.valuesOf(w.cutoff).value[i]) << i;
        EXPECT_EQ(reader.valuesOf(r.cutoff).offset[i], writer.valuesOf(w.cutoff).offset[i]) << i;
    }
    // Two matrices that compute nothing would pass the loop above. At index 5 the velocity is
    // -0.25, so the value must not be 0.
    EXPECT_NE(reader.valuesOf(r.cutoff).value[5], 0.0f) << "the routes act";
    // Slot 0's strength is the one slot 3 modulates, so this compares the modulation itself and
    // not just the sum in the cutoff.
    for (int32_t v = 0; v < CModHandler::kNumVoices; ++v)
        ASSERT_EQ(b.getSlot(0)->effectiveStrength[v], a.getSlot(0)->effectiveStrength[v]) << v;
}

TEST_F(CModHandlerStoredForm, MissingKeysTakeTheirDefaults)
{
    Records r = registerRecords(*this);
    Core::CDataStore store;
    store.set_folder("mod matrix");
    putInt(store, "num_slots", 3);
    // Slot 0 gets nothing but its two names; state, strength and mode are left to the defaults.
    putText(store, slotKey(0, "source"), "LFO_1");
    putText(store, slotKey(0, "target"), "AMP_ 9_Pan");  // its default mode is 1
    putInt(store, slotKey(1, "state"), 1);
    putText(store, slotKey(1, "source"), "LFO_1");
    putText(store, slotKey(1, "target"), "MMX_SLOT_0_STRENGTH");
    putInt(store, slotKey(2, "state"), 1);
    putText(store, slotKey(2, "source"), "TEST_MIDI_VELO");
    putText(store, slotKey(2, "target"), "MMX_SLOT_2_STRENGTH");  // its own strength
    matrix().readStoredForm(&store);

    ASSERT_EQ(matrix().getNumSlots(), 3);
    EXPECT_EQ(matrix().getSlot(0)->state, 0) << "a missing state is off";
    EXPECT_EQ(matrix().getSlot(0)->mode, 1) << "the target's default mode";
    EXPECT_EQ(matrix().getSlot(0)->strength, 0.0f);
    EXPECT_EQ(matrix().getSlot(1)->mode, 1) << "slot-strength targets default to the offsets";
    // A slot aimed at its own strength loses both ends, and its target is null rather than the
    // empty target. It still counts among the three slots.
    EXPECT_EQ(matrix().getSlot(2)->source, nullptr);
    EXPECT_EQ(matrix().getSlot(2)->target, nullptr);
    // With no stored sort index a slot's own index is used. Slots 0 and 1 both name LFO_1 and are
    // read in that order, so 1 remains.
    EXPECT_EQ(r.lfo->guiSortIndex, 1) << "the last slot that named it, by its index";
    EXPECT_EQ(r.lfo->enabled, 1);
    EXPECT_FALSE(matrix().getBypass());
    EXPECT_TRUE(matrix().getSlot(0)->shape->isLinear()) << "no shape folder: the straight line";
    // Slots 0 and 1 both count, although slot 0 is off.
    EXPECT_EQ(r.lfo->useCount, 2);
}

TEST_F(CModHandlerStoredForm, DamagedValuesCountAsAbsent)
{
    registerRecords(*this);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        float strength;
        float inertia;
        int32_t mode;
        float expectedStrength;
        float expectedInertia;
        int32_t expectedMode;
    };
    // Each row spoils one value and expects the others to come through. A value that is not finite
    // counts as missing and gives 0, while a finite one is brought into range: infinite inertia
    // becomes 0, but 3 becomes 1. A mode is not clamped: 7 gives way to the pan's default of 1.
    const Row rows[] = {
        {"not-a-number strength", nan, 0.5f, 0, 0.0f, 0.5f, 0},
        {"infinite inertia", 0.5f, inf, 0, 0.5f, 0.0f, 0},
        {"inertia above 1", 0.5f, 3.0f, 0, 0.5f, 1.0f, 0},
        {"negative inertia", 0.5f, -2.0f, 0, 0.5f, 0.0f, 0},
        {"mode 7 takes the target's", 0.5f, 0.0f, 7, 0.5f, 0.0f, 1},
        {"strength beyond 1", 3.5f, 0.0f, 0, 1.0f, 0.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        store.set_folder("mod matrix");
        putInt(store, "num_slots", 1);
        putInt(store, slotKey(0, "state"), 1);
        putFloat(store, slotKey(0, "strength"), row.strength);
        // The key has to be spelled as the writer spells it. Under any other spelling the inertia
        // would be missing, and the first row would get 0 instead of 0.5.
        putFloat(store, slotKey(0, "interia"), row.inertia);
        putInt(store, slotKey(0, "mode"), row.mode);
        putText(store, slotKey(0, "source"), "LFO_1");
        putText(store, slotKey(0, "target"), "AMP_ 9_Pan");
        // The same matrix is read again for every row, so a value left over from the row before
        // would show up here.
        matrix().readStoredForm(&store);
        const mod_slot_t* slot = matrix().getSlot(0);
        EXPECT_EQ(slot->strength, row.expectedStrength);
        EXPECT_EQ(slot->inertia, row.expectedInertia);
        EXPECT_EQ(slot->mode, row.expectedMode);
        // Whatever inertia was stored, the lag factor has to lie between 0.0016 and 1; the small
        // allowance covers float rounding at the lower end.
        EXPECT_TRUE(std::isfinite(slot->lagFactor));
        EXPECT_LE(slot->lagFactor, 1.0f);
        EXPECT_GE(slot->lagFactor, 0.0016f - 1e-7f);
    }
}

TEST_F(CModHandlerStoredForm, NamesAreReadWithinTheirEntryAndField)
{
    Records r = registerRecords(*this);
    Core::CDataStore store;
    store.set_folder("mod matrix");
    putInt(store, "num_slots", 3);
    // The explicit length of 14, which is 5 + 1 + 8, keeps the zero byte and the text behind it.
    // The reader has to stop at the zero and find LFO_1.
    putText(store, slotKey(0, "source"), std::string("LFO_1\0trailing", 14));
    putText(store, slotKey(0, "target"), "FLT_ 9_Cutoff");
    // These 205 characters begin with a valid name, so a reader that matched only the beginning
    // would wrongly find LFO_1.
    putText(store, slotKey(1, "source"), "LFO_1" + std::string(200, 'x'));  // longer than any name
    putText(store, slotKey(1, "target"), std::string("FLT_ 9_Cut"));        // a prefix is no match
    // The same single zero byte that the writer stores for a slot without a source.
    putText(store, slotKey(2, "source"), std::string(1, '\0'));
    matrix().readStoredForm(&store);
    EXPECT_EQ(matrix().getSlot(0)->source, r.lfo);
    EXPECT_EQ(matrix().getSlot(0)->target, r.cutoff);
    EXPECT_EQ(matrix().getSlot(1)->source, nullptr);
    EXPECT_EQ(matrix().getSlot(1)->target, matrix().getEmptyTarget());
    EXPECT_EQ(matrix().getSlot(2)->source, nullptr);
}

// A preset that claims 10,000 slots with broken entries loads 256 slots and nothing else: no
// read beyond an entry, no slot without a strength target (under the address sanitizer).
TEST_F(CModHandlerStoredForm, TenThousandStoredSlotsAndDamagedEntriesLoadSafely)
{
    registerRecords(*this);
    Core::CDataStore store;
    store.set_folder("mod matrix");
    putInt(store, "num_slots", 10000);
    putInt(store, "master_bypass", 1, 2);  // wrongly sized: absent
    // Steps of 37 leave gaps, so most slots have no entries at all. Of those written, seven, from
    // 0 to 222, lie below the limit of 256. Odd ones name LFO_1, even ones a name of 300
    // characters.
    for (int32_t i = 0; i < 10000; i += 37) {
        putInt(store, slotKey(i, "state"), 1, 3);
        putText(store, slotKey(i, "source"), i % 2 ? "LFO_1" : std::string(300, 'z'));
        putText(store, slotKey(i, "target"), "FLT_ 9_Cutoff");
        putInt(store, slotKey(i, "gui_sort_index"), -5);
    }
    // Slot 255 is the last one kept and not a multiple of 37, so a shape is all it has in the
    // store.
    for (int32_t i : {0, 37, 255}) {
        store.set_folder("mod matrix/mmx_slot_%i_shape", i);
        // Slot 0 claims far too many points and is cut to the limit, while -3 stands for a count
        // that holds no shape.
        putInt(store, "num_points", i == 0 ? 1000000 : -3);
        putFloat(store, "start_level", std::numeric_limits<float>::quiet_NaN());
        putFloat(store, "point_0_time", 2.0f);
        putFloat(store, "point_1_level", -4.0f);
    }
    store.set_folder("mod matrix");
    matrix().readStoredForm(&store);
    EXPECT_EQ(matrix().getNumSlots(), 256);
    EXPECT_FALSE(matrix().getBypass());
    EXPECT_EQ(matrix().getSlot(37)->source, matrix().findSourceByName("LFO_1"));
    EXPECT_EQ(matrix().getSlot(37)->state, 0) << "a 3-byte state is absent";
    EXPECT_EQ(matrix().getSlot(0)->shape->numPoints, CModHandler::kMaxStoredShapePoints);
    EXPECT_TRUE(matrix().getSlot(37)->shape->isLinear()) << "a count below 1 holds no shape";
    // The first lookup goes through the shape with the spoiled level, time and start, the second
    // through the straight line of the last slot.
    for (float v : {matrix().getSlot(0)->shape->lookup(0.3), matrix().getSlot(255)->shape->lookup(0.9)})
        EXPECT_TRUE(std::isfinite(v));
    ASSERT_NE(matrix().getRouteTable(), nullptr);
    // Nothing is checked after this call; running the routes of all the loaded slots without a
    // fault is the test.
    matrix().processBlock(64);
}

// A slot's shape comes out of a read as the same points drawn afresh would make it, whether the
// read finds the shape or falls back to the straight line.
TEST_F(CModHandlerStoredForm, ReadShapesDrawTheTablesOfTheirPoints)
{
    registerRecords(*this);
    Core::CDataStore store;
    store.set_folder("mod matrix");
    putInt(store, "num_slots", 3);
    store.set_folder("mod matrix/mmx_slot_0_shape");
    putInt(store, "num_points", 2);
    putFloat(store, "start_level", 0.1f);
    putFloat(store, "point_0_time", 0.375f);
    putFloat(store, "point_0_level", 0.8f);
    putFloat(store, "point_0_curve", 3.0f);
    putFloat(store, "point_1_time", 0.625f);
    putFloat(store, "point_1_level", 0.5f);
    store.set_folder("mod matrix/mmx_slot_1_shape");
    // A folder with a count of 0 and, for slot 2, no folder at all are two ways to reach the
    // straight line.
    putInt(store, "num_points", 0);
    store.set_folder("mod matrix");
    matrix().readStoredForm(&store);
    ASSERT_EQ(matrix().getNumSlots(), 3);

    // A shape outside a slot draws into a table that its user provides, so each vector needs the
    // full size and has to stay in place until the comparison.
    std::vector<float> drawnTable(CModMatrixShapeEnv::kTableSize, 0.0f);
    CModMatrixShapeEnv drawn;
    drawn.setTable(drawnTable.data());
    drawn.clearPoints();
    drawn.startLevel = 0.1f;
    drawn.insertPoint(-1, libFX::NPoint{0, 0.375, 0.8f, 3.0f, 0});
    // The store holds no curve for this point and no flag for either, so the points drawn here use
    // 0 for them.
    drawn.insertPoint(-1, libFX::NPoint{1, 0.625, 0.5f, 0.0f, 0});
    drawn.updateAllPoints();
    std::vector<float> lineTable(CModMatrixShapeEnv::kTableSize, 0.0f);
    CModMatrixShapeEnv line;
    line.setTable(lineTable.data());
    line.resetToLinear();
    line.updateAllPoints();
    const std::vector<float>* expected[] = {&drawnTable, &lineTable, &lineTable};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float* table = matrix().getSlot(i)->shape->getTable();
        // Comparing bytes is stricter than comparing floats: 0 and -0 would count as different.
        EXPECT_EQ(std::memcmp(table, expected[i]->data(), expected[i]->size() * sizeof(float)), 0);
    }
}

}  // namespace
