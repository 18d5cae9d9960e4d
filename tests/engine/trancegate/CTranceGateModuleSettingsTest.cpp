/*
 * Checks how a trance gate module saves its state to a setting store and loads it back, both in
 * memory and through a file. Most tests write a record from one module, edit its bytes at fixed
 * offsets, put it into a fresh store and let a second module read it. What the second module took
 * over is then read from its engine, whose step tables, option indices and values are the state
 * compared. Truncated, oversized and non-finite input must leave every value in range, with a
 * default, the first option or the current setting in place of what can't be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "CORE/LittleEndian.h"
#include "TranceGateModuleTestSupport.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

using namespace tgtest;

namespace {

// The head holds the step count at 4, the mode at 28, the length at 32 and three 16-byte names at
// 36, 52 and 68, so the last name ends at 84. A step keeps its on byte at 0, its level at 4 and
// its tie at 12. With 128 steps a side the record is 84 + 2 * 128 * 24 = 6,228 bytes.
constexpr int32_t kHead = 84;
constexpr int32_t kStep = 24;
constexpr int32_t kFullRecord = 6228;

// The core is optional; without one the gate stands alone, and only the shuffle test needs the
// link to the global shuffle.
std::unique_ptr<CTranceGateModule> makeGate(int32_t index = 0, CQuorvel* core = nullptr)
{
    auto gate = std::make_unique<CTranceGateModule>(index, nullptr, core);
    applyAllParameters(*gate);
    return gate;
}

// Returns a copy, so a test can edit or resize the bytes without touching the store. A store with
// no such record gives an empty vector.
std::vector<uint8_t> settingsRecord(CSettingStore& store)
{
    void* data = nullptr;
    int32_t length = 0;
    store.findData("TG_SETTINGS", &data, &length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>{};
}

// The search for the terminator stops after 16 bytes, so a name that fills its field ends at the
// field's edge. The record must hold all 16 bytes from offset on.
std::string nameAt(const std::vector<uint8_t>& record, size_t offset)
{
    return std::string(reinterpret_cast<const char*>(&record[offset]), strnlen(reinterpret_cast<const char*>(&record[offset]), 16));
}

int32_t intAt(const std::vector<uint8_t>& record, size_t offset) { return int32_t(Core::read_le32(&record[offset])); }

void putInt(std::vector<uint8_t>& record, size_t offset, int32_t value) { Core::write_le32(&record[offset], uint32_t(value)); }

// Copies the bit pattern instead of converting the value, so NaN and infinity reach the record
// too.
void putFloat(std::vector<uint8_t>& record, size_t offset, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Core::write_le32(&record[offset], bits);
}

// A store holding a written gate's records with "TG_SETTINGS" replaced by record.
void storeWith(CSettingStore& store, const std::vector<uint8_t>& record, float shuffle = 0.0f)
{
    store.addString("Version", "1.5.0");
    store.addData("TG_SETTINGS", record.data(), int32_t(record.size()));
    store.addFloat("TG_SHUFFLE", shuffle);
}

// Step i of a block of the record: on byte and level.
void putStep(std::vector<uint8_t>& record, size_t offset, uint8_t on, float level)
{
    record[offset] = on;
    putFloat(record, offset + 4, level);
}

}  // namespace

TEST(CTranceGateModuleSettings, WritesTheThreeRecordsWithTheOptionTextsAndReadsThemBack)
{
    auto gate = makeGate();
    setPlain(*gate, CTranceGateModule::kSpeed, 20.0f);   // "1/8D"
    setPlain(*gate, CTranceGateModule::kDelay, 6.0f);    // "2/1"
    setPlain(*gate, CTranceGateModule::kFadeIn, 12.0f);  // "OUT 1/2"
    setPlain(*gate, CTranceGateModule::kMix, 0.375f);
    // Mode 1 lets the right table differ from the left; in mode 0 syncTranceGatePattern copies
    // left over right, which would lose the tie set below.
    setPlain(*gate, CTranceGateModule::kMode, 1.0f);
    gate->setShuffle(0.25f);
    gate->getEngine().stepsLeft[5].level = 0.5f;
    gate->getEngine().stepsRight[127].tie = 1;

    CSettingStore store;
    gate->writeSettingsToStore(store);
    void* version = nullptr;
    int32_t versionLength = 0;
    store.findData("Version", &version, &versionLength);
    // Five characters and the terminator, which is stored as well. The assert also stops the test
    // before the pointer is read if the entry is absent.
    ASSERT_EQ(versionLength, 6);
    EXPECT_STREQ(static_cast<const char*>(version), "1.5.0");
    EXPECT_FLOAT_EQ(store.getFloat("TG_SHUFFLE"), 0.25f);

    const std::vector<uint8_t> record = settingsRecord(store);
    // Has to be an assert: the reads below use fixed offsets and would run past the end of a
    // shorter record.
    ASSERT_EQ(record.size(), size_t(kFullRecord));
    EXPECT_EQ(std::memcmp(record.data(), "TGAT", 4), 0);
    EXPECT_EQ(intAt(record, 4), 128);
    EXPECT_EQ(nameAt(record, 36), "1/8D");
    EXPECT_EQ(nameAt(record, 52), "2/1");
    EXPECT_EQ(nameAt(record, 68), "OUT 1/2");
    EXPECT_EQ(intAt(record, 28), 1);
    EXPECT_EQ(record[kHead + kStep * 5], 1);
    // The last step of the right block starts at 3,156 + 24 * 127 = 6,204, so its tie at 6,216
    // shows that the block reaches the record's end.
    EXPECT_EQ(intAt(record, 3156 + kStep * 127 + 12), 1) << "the right block starts at 3,156";

    // Another module index reads the same record, so the settings are not bound to the gate that
    // wrote them.
    auto other = makeGate(3);
    other->readSettingsFromStore(store, 0);
    const CTranceGateEngine& e = other->getEngine();
    EXPECT_EQ(e.speedIndex, 20);
    EXPECT_EQ(e.delayIndex, 6);
    EXPECT_EQ(e.fadeIndex, 12);
    EXPECT_EQ(e.channelMode, 1);
    EXPECT_FLOAT_EQ(e.mix, 0.375f);
    EXPECT_FLOAT_EQ(e.shuffle, 0.25f);
    EXPECT_FLOAT_EQ(e.stepsLeft[5].level, 0.5f);
    EXPECT_EQ(e.stepsRight[127].tie, 1);
}

// Playing rounds the length while storing cuts off its fraction: 15.99 plays as 16 but is written
// as 15. A gate that loads the record therefore plays one step fewer than the one that saved it.
TEST(CTranceGateModuleSettings, ALengthJustBelowAnIntegerIsStoredTruncated)
{
    auto gate = makeGate();
    setPlain(*gate, CTranceGateModule::kLength, 15.99f);
    EXPECT_EQ(gate->getEngine().stepCount, 16) << "the live parameter plays 16";
    CSettingStore store;
    gate->writeSettingsToStore(store);
    EXPECT_EQ(intAt(settingsRecord(store), 32), 15);
    auto other = makeGate();
    other->readSettingsFromStore(store, 0);
    EXPECT_EQ(other->getEngine().stepCount, 15);
}

// The right block's position follows from the stored count: 84 + 24 * 64 = 1,620. The shortened
// record ends at 84 + 2 * 24 * 64 = 3,156, just where the right block of a 128-step record would
// start, so a reader with a fixed offset would find no right steps.
TEST(CTranceGateModuleSettings, AShorterStepCountPlacesTheRightBlockBehindIt)
{
    auto writer = makeGate();
    CSettingStore full;
    writer->writeSettingsToStore(full);
    std::vector<uint8_t> record = settingsRecord(full);
    record.resize(size_t(kHead + 2 * kStep * 64));
    putInt(record, 4, 64);
    for (int32_t i = 0; i < 64; ++i) {
        putStep(record, size_t(kHead + kStep * i), 1, 0.25f);
        putStep(record, size_t(1620 + kStep * i), 0, 0.75f);
    }
    CSettingStore store;
    storeWith(store, record);

    auto gate = makeGate();
    // A level that is neither in the record nor the default, so the check on steps 64 and up can
    // tell a reset from a value left over.
    for (int32_t i = 0; i < kTGMaxSteps; ++i)
        gate->getEngine().stepsLeft[i].level = 0.1f;
    gate->readSettingsFromStore(store, 0);
    const CTranceGateEngine& e = gate->getEngine();
    for (int32_t i = 0; i < 64; ++i) {
        ASSERT_FLOAT_EQ(e.stepsLeft[i].level, 0.25f) << i;
        ASSERT_FLOAT_EQ(e.stepsRight[i].level, 0.75f) << i;
        ASSERT_FALSE(e.stepsRight[i].on) << i;
    }
    for (int32_t i = 64; i < kTGMaxSteps; ++i) {
        ASSERT_FLOAT_EQ(e.stepsLeft[i].level, 1.0f) << i;
        ASSERT_TRUE(e.stepsRight[i].on) << i;
    }
}

// A step is on when its byte, read as signed, is above zero. 127 is the last value that counts as
// on; 128 reads as -128 and 255 as -1, so both are off.
TEST(CTranceGateModuleSettings, OnBytesAreReadAsSignedValues)
{
    struct Case {
        uint8_t byte;
        bool on;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {127, true}, {128, false}, {255, false}};
    auto writer = makeGate();
    CSettingStore full;
    writer->writeSettingsToStore(full);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        std::vector<uint8_t> record = settingsRecord(full);
        record[kHead] = c.byte;
        CSettingStore store;
        storeWith(store, record);
        auto gate = makeGate();
        gate->readSettingsFromStore(store, 0);
        EXPECT_EQ(gate->getEngine().stepsLeft[0].on, c.on);
    }
}

// Either the lock or the flag alone is enough to keep the current shuffle. Engine, global
// parameter and dispatcher must end up with the same value in each case.
TEST(CTranceGateModuleSettings, TheShuffleIsTakenUnlessLockedOrKept)
{
    enginetest::EngineTestHarness harness;
    CQuorvel& core = harness.core();
    struct Case {
        const char* name;
        bool locked;
        int32_t flags;
        bool taken;
    };
    const Case cases[] = {
        {"taken", false, 0, true},
        {"the shuffle lock keeps it", true, 0, false},
        {"the keep flag keeps it", false, CTranceGateModule::kKeepShuffleFlag, false},
    };
    auto writer = makeGate();
    writer->setShuffle(0.8f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingStore store;
        writer->writeSettingsToStore(store);
        // The core is shared by all cases, and the first one leaves 0.8 in it. Without putting 0.1
        // back here, the cases that keep the shuffle would start from the wrong value.
        core.getDispatcher()->setShuffle(0.1f);
        core.getModuleParam(kParamKindGlobal, 0, 0)->setNormalized(0.1, 0);
        core.setShuffleLocked(c.locked);
        auto gate = makeGate(2, &core);
        gate->setShuffle(0.1f);
        gate->readSettingsFromStore(store, c.flags);
        const float expected = c.taken ? 0.8f : 0.1f;
        EXPECT_FLOAT_EQ(gate->getEngine().shuffle, expected);
        EXPECT_NEAR(core.getModuleParam(kParamKindGlobal, 0, 0)->getNormalized(), expected, 1e-6);
        EXPECT_NEAR(core.getDispatcher()->getShuffle(), expected, 1e-6) << "every shuffle user follows";
    }
    core.setShuffleLocked(false);
}

// The stored shuffle of 0.9 is ignored when the settings record is absent. The gate goes off in
// both the engine and the parameter, and the steps return to their defaults, but the speed keeps
// its index 7.
TEST(CTranceGateModuleSettings, AMissingRecordSwitchesTheGateOffAndResetsTheSteps)
{
    auto gate = makeGate();
    setPlain(*gate, CTranceGateModule::kSpeed, 7.0f);
    gate->getEngine().stepsLeft[2].level = 0.2f;
    CSettingStore store;
    store.addFloat("TG_SHUFFLE", 0.9f);
    gate->readSettingsFromStore(store, 0);
    EXPECT_FALSE(gate->getEngine().enabled);
    EXPECT_EQ(gate->getParameterValues()[CTranceGateModule::kEnabled], 0.0f);
    EXPECT_FLOAT_EQ(gate->getEngine().stepsLeft[2].level, 1.0f);
    EXPECT_EQ(gate->getEngine().speedIndex, 7);
    EXPECT_FLOAT_EQ(gate->getEngine().shuffle, 0.0f) << "no settings, no shuffle";
}

TEST(CTranceGateModuleSettings, ShortAndHostileRecordsLoadSafely)
{
    auto writer = makeGate();
    setPlain(*writer, CTranceGateModule::kSpeed, 5.0f);
    CSettingStore full;
    writer->writeSettingsToStore(full);
    const std::vector<uint8_t> good = settingsRecord(full);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        bool enabled;
    };
    std::vector<Case> cases;
    // One byte less than the 84-byte head, the longest record still treated as absent. From 84
    // bytes on the head is read, so the cases below stay enabled even with no whole step behind
    // it.
    cases.push_back({"shorter than its head counts as missing", std::vector<uint8_t>(good.begin(), good.begin() + 83), false});
    cases.push_back({"empty", {}, false});
    {
        std::vector<uint8_t> r(good.begin(), good.begin() + kHead);
        // This count times 24 bytes doesn't fit in 32 bits, so the size of the blocks can't be
        // worked out in int32_t.
        putInt(r, 4, 0x7fffffff);
        cases.push_back({"a huge count with no steps behind it", r, true});
    }
    {
        std::vector<uint8_t> r = good;
        putInt(r, 4, int32_t(0x80000000u));
        cases.push_back({"a negative count", r, true});
    }
    {
        // After the head 2,916 bytes remain: 121 whole steps and half of the next one, with no
        // right block.
        std::vector<uint8_t> r(good.begin(), good.begin() + 3000);
        cases.push_back({"cut inside the left block", r, true});
    }
    {
        std::vector<uint8_t> r = good;
        // Covers bytes 36 to 83, all three name fields, so no zero byte ends any of them and none
        // matches an option.
        std::memset(&r[36], 'A', 48);  // three names without a terminator
        putFloat(r, 8, nan);
        putFloat(r, 12, std::numeric_limits<float>::infinity());
        putInt(r, 32, 1000000);
        putFloat(r, kHead + 4, nan);
        cases.push_back({"unterminated names, values that are not finite or out of range", r, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingStore store;
        storeWith(store, c.record);
        auto gate = makeGate();
        setPlain(*gate, CTranceGateModule::kMix, 0.5f);
        gate->readSettingsFromStore(store, 0);
        const CTranceGateEngine& e = gate->getEngine();
        EXPECT_EQ(e.enabled, c.enabled);
        for (int32_t i = 0; i < kTGMaxSteps; ++i) {
            ASSERT_TRUE(std::isfinite(e.stepsLeft[i].level));
            ASSERT_TRUE(std::isfinite(e.stepsRight[i].level));
        }
        for (int32_t p = 0; p < CTranceGateModule::kNumParams; ++p) {
            const float v = gate->getParameterValues()[p];
            // Written as two comparisons that must both hold, so a NaN fails here too.
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << p;
        }
        EXPECT_GE(e.speedIndex, 0);
        EXPECT_LT(e.speedIndex, 24);
        EXPECT_GE(e.stepCount, 2);
        EXPECT_LE(e.stepCount, 32);
        const std::vector<float> curve = renderCurve(*gate, 256);
        ASSERT_TRUE(testsupport::allFinite(curve));
    }

    // What the damaged case kept: the current Mix, the step default, the first options.
    CSettingStore store;
    // Relies on the damaged case being the last one added; a case pushed after it would change
    // what is checked here.
    storeWith(store, cases.back().record);
    auto gate = makeGate();
    setPlain(*gate, CTranceGateModule::kMix, 0.5f);
    gate->readSettingsFromStore(store, 0);
    EXPECT_FLOAT_EQ(gate->getEngine().mix, 0.5f);
    EXPECT_FLOAT_EQ(gate->getEngine().contour, 0.99f) << "the default contour stays";
    EXPECT_FLOAT_EQ(gate->getEngine().stepsLeft[0].level, 1.0f);
    // The writer had speed 5, but an unknown name selects option 0 instead of keeping an earlier
    // index.
    EXPECT_EQ(gate->getEngine().speedIndex, 0);
    EXPECT_EQ(gate->getEngine().delayIndex, 0);
    // The stored length of 1,000,000 is limited to the longest pattern, 32 steps.
    EXPECT_EQ(gate->getEngine().stepCount, 32);

    // A record cut inside the left block keeps the rest of both tables at their defaults.
    CSettingStore cut;
    std::vector<uint8_t> r = good;
    for (int32_t i = 0; i < 128; ++i)
        putStep(r, size_t(kHead + kStep * i), 1, 0.5f);
    // Keeps ten whole steps and 12 bytes of step 10. Its level of 0.5 is still among those bytes,
    // yet the step must read as the default 1.0, because a step counts only when all 24 bytes are
    // there.
    r.resize(kHead + kStep * 10 + 12);
    storeWith(cut, r);
    gate->readSettingsFromStore(cut, 0);
    EXPECT_FLOAT_EQ(gate->getEngine().stepsLeft[9].level, 0.5f);
    EXPECT_FLOAT_EQ(gate->getEngine().stepsLeft[10].level, 1.0f);
}

// A file that can't be opened or is empty returns false and leaves the gate as it was. A file with
// content the store rejects returns true and acts like a missing record: gate off, steps at their
// defaults.
TEST(CTranceGateModuleSettings, BlobFilesRoundTripAndBadFilesChangeNothing)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("tg-blob");
    const std::string path = (folder / "Gate.tgPreset").string();
    auto gate = makeGate();
    setPlain(*gate, CTranceGateModule::kSpeed, 13.0f);
    gate->getEngine().stepsLeft[31].on = false;
    ASSERT_TRUE(gate->writeSettingsBlob(path.c_str()));

    auto other = makeGate(6);
    ASSERT_TRUE(other->readSettingsBlob(path.c_str()));
    EXPECT_EQ(other->getEngine().speedIndex, 13);
    EXPECT_FALSE(other->getEngine().stepsLeft[31].on);

    // Missing, empty: false and nothing changes.
    const std::string empty = (folder / "empty.tgPreset").string();
    std::ofstream(empty).close();
    // Moves the speed away from the 13 just loaded, so a failed read that still changed something
    // would show. Step 31 stays off from the good file for the same check.
    setPlain(*other, CTranceGateModule::kSpeed, 2.0f);
    EXPECT_FALSE(other->readSettingsBlob((folder / "missing.tgPreset").string().c_str()));
    EXPECT_FALSE(other->readSettingsBlob(empty.c_str()));
    EXPECT_FALSE(other->readSettingsBlob(nullptr));
    EXPECT_EQ(other->getEngine().speedIndex, 2);
    EXPECT_FALSE(other->getEngine().stepsLeft[31].on);

    // A file the store does not accept reads as a gate without settings.
    const std::string junk = (folder / "junk.tgPreset").string();
    std::ofstream(junk, std::ios::binary) << "not a settings block at all";
    EXPECT_TRUE(other->readSettingsBlob(junk.c_str()));
    EXPECT_FALSE(other->getEngine().enabled);
    EXPECT_TRUE(other->getEngine().stepsLeft[31].on);

    // The parent folders don't exist, so the file can't be created and the write must report
    // false.
    EXPECT_FALSE(gate->writeSettingsBlob((folder / "no" / "such" / "folder.tgPreset").string().c_str()));
    std::filesystem::remove_all(folder);
}
