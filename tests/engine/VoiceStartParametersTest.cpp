// A voice start applies the oscillator's per-voice rows to the new voice in one pass, working
// out the FM/AM settings that rows 31 and 32 both feed once: the new voice's players must end
// as if each FM/AM row were applied to it on its own, while the voices already sounding keep
// what they had; the rows that write nothing in the oscillator's mode it leaves out.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "CORE/Lock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/oscillator/OscillatorVoiceStartRows.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/engine/voices/voice_t.h"
#include "source/modmatrix/ModRecords.h"
#include "support/engine/EngineTestHarness.h"

namespace voicestarttest {

constexpr int32_t kOscillatorParameters = 3;
constexpr int32_t kFirstFmAmRow = 31;
constexpr int32_t kLastFmAmRow = 37;

// Normalised values of the first oscillator's rows.
using RowValues = std::vector<std::pair<int32_t, float>>;

void setAndApply(enginetest::EngineTestHarness& engine, const RowValues& rows)
{
    for (const auto& [row, value] : rows) {
        *engine.core().getParameterValueCell(kOscillatorParameters, 0, row) = value;
        engine.dispatcher().setOscillatorParam(0, row);
    }
}

// Values stored as a host's automation leaves them before anything applies them.
void storeOnly(enginetest::EngineTestHarness& engine, const RowValues& rows)
{
    for (const auto& [row, value] : rows)
        *engine.core().getParameterValueCell(kOscillatorParameters, 0, row) = value;
}

// The FM/AM settings of every player of one voice, as numbers to compare to the bit.
std::vector<uint32_t> fmAmSettings(COscillator& oscillator, int32_t v)
{
    std::vector<uint32_t> settings;
    for (int32_t g = 0; g < COscillator::kGroups; ++g)
        for (int32_t k = 0; k < COscillator::kSlotsPerGroup; ++k) {
            const WavePlayerState* state = oscillator.slotWavePlayer(v, g, k).state;
            if (!state)
                continue;
            for (float x : {state->fmAmount, state->amAmount, state->modRate})
                settings.push_back(std::bit_cast<uint32_t>(x));
            for (int32_t x : {state->fmShape, state->amShape, int32_t(state->fmAmOn)})
                settings.push_back(uint32_t(x));
        }
    return settings;
}

std::vector<uint32_t> eachRowOnItsOwn(COscillator& oscillator, voice_t* voice)
{
    voice_t* const list[1] = {voice};
    for (int32_t row = kFirstFmAmRow; row <= kLastFmAmRow; ++row)
        oscillator.applyParameter(row, list, 1);
    return fmAmSettings(oscillator, voice->poolPosition);
}

voice_t* newestVoice(enginetest::EngineTestHarness& engine, int32_t before)
{
    CVoicePool& pool = engine.pool();
    return pool.getActiveCount() > before ? pool.getActiveVoice(pool.getActiveCount() - 1) : nullptr;
}

struct StartCase {
    const char* name;
    RowValues applied;  // before the first note
    RowValues stored;   // after it, reaching only the voices that start from then on
};

// FM amount, mode, shape, AM amount and shape, rate and rate mode (rows 31 to 37), in the
// plain, the spectral and the oversampled FM modes, and a mode change that only the second
// voice's start sees.
const StartCase kCases[] = {
    {"plain", {{32, 0.0f}}, {{31, 0.6f}, {33, 0.2f}, {34, 0.4f}, {35, 0.3f}, {36, 0.55f}, {37, 0.0f}}},
    {"spectral", {{32, 0.34f}}, {{31, 0.8f}, {34, 0.5f}, {36, 0.2f}, {37, 0.5f}}},
    {"oversampled", {{32, 1.0f}}, {{31, 0.9f}, {33, 0.1f}, {34, 0.2f}, {35, 0.05f}, {36, 0.4f}, {37, 0.25f}}},
    {"mode changes", {{32, 0.0f}, {31, 0.3f}}, {{32, 1.0f}, {31, 0.7f}, {34, 0.6f}}},
};

}  // namespace voicestarttest

TEST(VoiceStartParameters, NewVoiceTakesItsFmAmSettingsAsFromEachRowOnItsOwn)
{
    using namespace voicestarttest;
    for (const StartCase& c : kCases) {
        SCOPED_TRACE(c.name);
        enginetest::EngineTestHarness engine;
        COscillator& oscillator = engine.oscillator(0);
        setAndApply(engine, c.applied);
        engine.dispatcher().noteOn(57, 1.0f, 0, 0);
        voice_t* first = newestVoice(engine, 0);
        ASSERT_NE(first, nullptr);
        const std::vector<uint32_t> firstBefore = fmAmSettings(oscillator, first->poolPosition);
        ASSERT_FALSE(firstBefore.empty());

        storeOnly(engine, c.stored);
        engine.dispatcher().noteOn(64, 0.8f, 0, 0);
        voice_t* second = newestVoice(engine, 1);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second->poolPosition, first->poolPosition);
        const std::vector<uint32_t> started = fmAmSettings(oscillator, second->poolPosition);
        // The stored values reach the new voice only: the sounding one keeps its settings.
        EXPECT_EQ(fmAmSettings(oscillator, first->poolPosition), firstBefore);
        EXPECT_NE(started, firstBefore);
        EXPECT_EQ(started, eachRowOnItsOwn(oscillator, second));
    }
}

// What a voice's previous note left in the oscillator's modulation rows is cleared once its next
// note has started, the rows a matrix route writes at the note's start included.
TEST(VoiceStartParameters, ANoteStartLeavesTheVoicesModulationRowsCleared)
{
    enginetest::EngineTestHarness engine;
    COscillator& oscillator = engine.oscillator(0);
    // As the matrix leaves them: the values, then each target's change callback.
    for (ParamModRecord& record : oscillator.paramMods) {
        for (int32_t v = 0; v < ParamModRecord::kVoices; ++v) {
            record.valuesA[v] = 0.25f;
            record.valuesB[v] = -0.5f;
        }
        mod_target_t target{};
        target.userData = &record;
        target.perVoice = 1;
        COscillator::applyTargetToVoices(&target);
    }
    engine.dispatcher().noteOn(60, 1.0f, 0, 0);
    voice_t* voice = voicestarttest::newestVoice(engine, 0);
    ASSERT_NE(voice, nullptr);
    const int32_t v = voice->poolPosition;
    int32_t uncleared = 0;
    for (const ParamModRecord& record : oscillator.paramMods)
        uncleared += (record.valuesA[v] != 0.0f) + (record.valuesB[v] != 0.0f);
    EXPECT_EQ(uncleared, 0);
    const int32_t other = v == 0 ? 1 : 0;
    EXPECT_EQ(oscillator.paramMods[0].valuesA[other], 0.25f) << "another voice keeps its rows";
}

namespace voicestarttest {

// The bytes of what a row applied to one voice can write: the voice's record, its 35 players and
// the stack slots' options.
std::vector<unsigned char> voiceBytes(COscillator& oscillator, int32_t v)
{
    std::vector<unsigned char> bytes;
    auto add = [&bytes](const void* data, size_t size) {
        const auto* first = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), first, first + size);
    };
    add(&oscillator.voices[v], sizeof(OscVoice));
    add(oscillator.stackSlotOptions, sizeof(oscillator.stackSlotOptions));
    for (int32_t g = 0; g < COscillator::kGroups; ++g)
        for (int32_t k = 0; k < COscillator::kSlotsPerGroup; ++k) {
            if (oscillator.generatorMode == OscillatorKinds::kTableGenerator) {
                if (const WavePlayerState* state = oscillator.slotWavePlayer(v, g, k).state)
                    add(state, sizeof(WavePlayerState));
            } else {
                add(&oscillator.slotLayerPlayer(v, g, k), sizeof(CStackLayerPlayer));
            }
        }
    return bytes;
}

}  // namespace voicestarttest

// A voice start leaves out the rows that write nothing in the oscillator's generator mode. Each of
// them, given a value of its own after the start and applied to the started voice, must leave
// the voice as the start did; a row left out that did write would change it.
TEST(VoiceStartParameters, RowsLeftOutOfAVoiceStartWriteNothingInTheirMode)
{
    using namespace voicestarttest;
    for (const int32_t mode : {OscillatorKinds::kTableGenerator, OscillatorKinds::kGranular}) {
        SCOPED_TRACE(mode);
        enginetest::EngineTestHarness engine;
        COscillator& oscillator = engine.oscillator(0);
        oscillator.setGeneratorMode(mode);
        engine.dispatcher().noteOn(60, 1.0f, 0, 0);
        voice_t* voice = newestVoice(engine, 0);
        ASSERT_NE(voice, nullptr);
        const int32_t v = voice->poolPosition;
        voice_t* const list[1] = {voice};

        RowValues idle;
        for (int32_t row = 0; row < COscillator::kNumParameters; ++row)
            if (oscapply::rowIdleForListedVoices(row, mode))
                idle.push_back({row, row % 2 ? 0.73f : 0.21f});
        ASSERT_FALSE(idle.empty());
        // The worker's table steps write the voice record under this lock.
        Core::Threads::ScopedLock worker(engine.dispatcher().getWorkerLock());
        const std::vector<unsigned char> started = voiceBytes(oscillator, v);
        storeOnly(engine, idle);
        for (const auto& [row, value] : idle) {
            oscillator.applyParameter(row, list, 1);
            EXPECT_EQ(voiceBytes(oscillator, v), started) << "row " << row;
        }
        // A row the start applies does write: the check sees a change where there is one.
        const RowValues transpose = {{3, 0.9f}};
        storeOnly(engine, transpose);
        oscillator.applyParameter(3, list, 1);
        EXPECT_NE(voiceBytes(oscillator, v), started);
    }
}
