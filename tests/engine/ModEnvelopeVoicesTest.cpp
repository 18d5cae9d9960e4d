#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/filters/CFilterBank.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/modmatrix/CModEnvelope.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;
using enginetest::midi;

namespace {

constexpr int32_t kFrames = 441;  // 10 ms

double rms(const std::vector<float>& samples, int32_t frames)
{
    double sum = 0.0;
    for (int32_t i = 0; i < frames; ++i)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return std::sqrt(sum / double(frames));
}

// One held key through amplifier 1, whose envelope index is 8 (modulation envelope 1); the
// level of the main pair per 10 ms block.
class ModEnvelopeVoices : public testing::Test {
protected:
    std::vector<double> levels(int32_t blocks)
    {
        engine.presets().ampEnvelopeSource[0] = 8;
        engine.dispatcher().noteOn(60, 1.0f, 0, 0);
        std::vector<double> out;
        for (int32_t b = 0; b < blocks; ++b) {
            host.process(engine.core(), kFrames);
            out.push_back(rms(host.channel(0), kFrames));
        }
        return out;
    }
    CModEnvelope& envelope() { return *engine.dispatcher().getModEnvelope(0); }

    EngineTestHarness engine;
    HostBlocks host{kFrames};
};

TEST_F(ModEnvelopeVoices, AnAmplifierFollowsAOneShotEnvelopeAndEndsWithIt)
{
    const std::vector<double> level = levels(30);
    ASSERT_GT(level[1], 1e-3) << "the voice sounds";
    // The fresh envelope falls from 1 to 0 in 200 ms: half way the gain is about half.
    EXPECT_NEAR(level[10] / level[1], 0.5 / 0.95, 0.12);
    EXPECT_LT(level[15], level[10]);
    EXPECT_LT(level[25], 1e-4) << "silent after the envelope's end";
    EXPECT_EQ(engine.pool().getActiveCount(), 0u) << "the voice ended with the envelope";
}

TEST_F(ModEnvelopeVoices, ALoopingEnvelopeLeavesTheAmplifierItsOwnEnvelope)
{
    envelope().getEnvelope().setMode(libFX::CNPointEnvelope::kModeLoop);
    const std::vector<double> level = levels(30);
    ASSERT_GT(level[1], 1e-3);
    EXPECT_GT(level[25], 0.5 * level[5]) << "the analogue envelope holds the key's level";
    EXPECT_EQ(engine.pool().getActiveCount(), 1u);
}

// Filter 1 as the envelope tests want it: a 24 dB/octave low-pass (type 5) at a low stored
// cutoff, no key tracking, and the given envelope amount (normalised; 0.5 is none, 1 the full
// upward amount).
void setUpFilter(EngineTestHarness& engine, float cutoff, float envelopeAmount)
{
    float* p = engine.presets().filterParams[0];
    p[CFilterModule::kType] = 5.0f / 47.0f;
    p[CFilterModule::kCutoff] = cutoff;
    p[CFilterModule::kCutoffEnvAmount] = envelopeAmount;
    p[CFilterModule::kKeytrack] = 0.0f;
    for (int32_t row : {CFilterModule::kType, CFilterModule::kCutoff, CFilterModule::kCutoffEnvAmount,
                        CFilterModule::kKeytrack})
        engine.dispatcher().setFilterParam(0, row);
}

voice_t* voiceOfKey(EngineTestHarness& engine, int32_t key)
{
    for (int32_t i = 0; i < engine.pool().getActiveCount(); ++i)
        if (engine.pool().getActiveVoice(i)->key == key)
            return engine.pool().getActiveVoice(i);
    return nullptr;
}

float bankCutoff(EngineTestHarness& engine, const voice_t* voice)
{
    return engine.dispatcher().getFilterModule(0)->getBank(voice->poolPosition).getTarget(CFilterBank::kCutoff);
}

// Levels of 10 ms blocks of a note whose low-pass the envelope closes in 200 ms, against the
// same note through the closed filter (the same wave, so the blocks' own ups and downs cancel):
// open while the envelope is high, closing as its end nears, the closed filter's after it.
void expectClosingLevels(const std::vector<double>& followed, const std::vector<double>& closed)
{
    auto meanRatio = [&](size_t from, size_t to) {
        double sum = 0.0;
        for (size_t b = from; b < to; ++b)
            sum += followed[b] / closed[b];
        return sum / double(to - from);
    };
    EXPECT_GT(meanRatio(0, 10), 1.5) << "open while the envelope is high";
    EXPECT_GT(meanRatio(0, 10), 1.1 * meanRatio(14, 20)) << "closing towards its end";
    EXPECT_GT(meanRatio(14, 20), 1.1);
    for (size_t b = 21; b < followed.size(); ++b)
        EXPECT_NEAR(followed[b] / closed[b], 1.0, 2e-3) << "closed after its end, block " << b;
}

// One note through filter 1 set up as setUpFilter does; the main pair's level per block.
std::vector<double> noteLevels(float cutoff, float envelopeAmount, int32_t envelopeIndex, const char* routedSource,
                               int32_t blocks)
{
    EngineTestHarness e;
    HostBlocks h{kFrames};
    setUpFilter(e, cutoff, envelopeAmount);
    if (envelopeIndex >= 0)
        e.core().setFilterEnvelopeAssignment(0, envelopeIndex);
    if (routedSource) {
        CModHandler& matrix = e.matrix();
        const int32_t slot = matrix.getNumSlots();
        matrix.addRoute(matrix.findSourceByName(routedSource), matrix.findTargetByName("FLT_ 1_Cutoff"), 0);
        matrix.setSlotStrength(slot, 1.0f);
    }
    e.dispatcher().noteOn(72, 1.0f, 0, 0);
    std::vector<double> out;
    for (int32_t b = 0; b < blocks; ++b) {
        h.process(e.core(), kFrames);
        out.push_back(rms(h.channel(0), kFrames));
    }
    return out;
}

TEST_F(ModEnvelopeVoices, AFilterOnEnvelopeIndexEightFollowsTheEnvelope)
{
    // Filter 1 nearly closed with the full envelope amount: the envelope's fall from 1 to 0 in
    // 200 ms closes the low-pass over that time, then the sound stays as the closed filter
    // leaves it.
    constexpr float x = 0.3f;
    auto levelsOf = [](bool onEnvelope, float amount, std::vector<float>* cutoffs, std::vector<float>* levels) {
        EngineTestHarness e;
        HostBlocks h{kFrames};
        setUpFilter(e, x, amount);
        if (onEnvelope)
            e.core().setFilterEnvelopeAssignment(0, 8);
        e.dispatcher().noteOn(72, 1.0f, 0, 0);
        std::vector<double> out;
        for (int32_t b = 0; b < 30; ++b) {
            h.process(e.core(), kFrames);
            out.push_back(rms(h.channel(0), kFrames));
            if (cutoffs && e.pool().getActiveCount() > 0) {
                const voice_t* voice = e.pool().getActiveVoice(0);
                cutoffs->push_back(bankCutoff(e, voice));
                levels->push_back(e.dispatcher().getModEnvelope(0)->getOutputs()[voice->poolPosition]);
            }
        }
        return out;
    };
    std::vector<float> cutoffs;
    std::vector<float> envelope;
    const std::vector<double> followed = levelsOf(true, 1.0f, &cutoffs, &envelope);
    const std::vector<double> closed = levelsOf(false, 0.5f, nullptr, nullptr);
    ASSERT_EQ(cutoffs.size(), followed.size()) << "the voice lasts";
    for (size_t b = 0; b < cutoffs.size(); ++b)
        ASSERT_NEAR(cutoffs[b], std::min(x + envelope[b], 1.0f), 1e-4f) << "block " << b;
    EXPECT_NEAR(envelope[10], 0.5f, 0.05f) << "half way down after 100 ms";
    EXPECT_EQ(envelope[25], 0.0f);
    expectClosingLevels(followed, closed);
}

TEST_F(ModEnvelopeVoices, ARouteIntoTheCutoffMovesEachVoiceByItsOwnEnvelope)
{
    // Two notes 100 ms apart, the envelope routed into filter 1's cutoff: each voice's cutoff
    // follows its own slot of the envelope, half a fall apart.
    constexpr float x = 0.3f;
    setUpFilter(engine, x, 0.5f);
    CModHandler& matrix = engine.matrix();
    const int32_t slot = matrix.getNumSlots();
    matrix.addRoute(matrix.findSourceByName("MOD_ENV_0"), matrix.findTargetByName("FLT_ 1_Cutoff"), 0);
    matrix.setSlotStrength(slot, 1.0f);
    const mod_slot_t& route = *matrix.getSlot(slot);
    auto predicted = [&](float level) {
        const float m = route.shape->isLinear() ? level : route.shape->lookup(level);
        return std::clamp(route.mode == 1 ? x + m : x + (1.0f - x) * m, 0.0f, 1.0f);
    };
    // On its own a note through the route sounds as the envelope moves the cutoff.
    expectClosingLevels(noteLevels(x, 0.5f, -1, "MOD_ENV_0", 30), noteLevels(x, 0.5f, -1, nullptr, 30));

    engine.dispatcher().noteOn(72, 1.0f, 0, 0);
    for (int32_t b = 0; b < 10; ++b)
        host.process(engine.core(), kFrames);
    engine.dispatcher().noteOn(84, 1.0f, 0, 0);
    const float* outputs = envelope().getOutputs();
    for (int32_t b = 0; b < 8; ++b) {
        host.process(engine.core(), kFrames);
        const voice_t* first = voiceOfKey(engine, 72);
        const voice_t* second = voiceOfKey(engine, 84);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const float a = outputs[first->poolPosition];
        const float c = outputs[second->poolPosition];
        EXPECT_NEAR(c - a, 0.5f, 0.06f) << "100 ms of the 200 ms fall apart, block " << b;
        EXPECT_NEAR(bankCutoff(engine, first), predicted(a), 1e-4f) << "block " << b;
        EXPECT_NEAR(bankCutoff(engine, second), predicted(c), 1e-4f) << "block " << b;
    }
}

TEST_F(ModEnvelopeVoices, SharedModesRestartOnTheNotesTheTriggerRulesName)
{
    // The envelope routed (at no strength) so that it renders each block; its shared value is
    // read after each note-on. A restart brings it back near its start level 1; without one it
    // goes on falling.
    struct Case {
        const char* name;
        int32_t mode;
        int32_t selected;  // selectSource's index, or -2 for none
        bool restartsOnSecondNote;  // a second note while the first is held
    };
    const Case cases[] = {
        {"First Midi Note: only the first held key", 0, -2, false},
        {"Last Midi Note: every key", 1, -2, true},
        {"Arpeggiators: every oscillator voice", 2, -2, true},
        {"Drum SQ: oscillator voices do not", 3, -2, false},
        {"OSC 1 selected: its voices restart the shared slot", 4, 0, true},
        {"OSC 2 selected: oscillator 1's voices do not", 4, 1, false},
        {"DRUM: oscillator voices do not", 5, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineTestHarness e;
        HostBlocks h{kFrames};
        CModEnvelope& env = *e.dispatcher().getModEnvelope(0);
        e.presets().modEnvParams[0][CModEnvelope::kMode] = float(c.mode) / 5.0f;
        e.dispatcher().setModEnvelopeParam(0, CModEnvelope::kMode);
        ASSERT_EQ(env.getTriggerMode(), c.mode);
        if (c.selected >= -1)
            env.selectSource(c.selected);
        CModHandler& matrix = e.matrix();
        matrix.addRoute(matrix.findSourceByName("MOD_ENV_0"), matrix.findTargetByName("AMP_ 1_Pan"), 0);
        auto shared = [&] { return env.getOutputs()[CModHandler::kNumVoices]; };
        auto render = [&](int32_t blocks) {
            for (int32_t b = 0; b < blocks; ++b)
                h.process(e.core(), kFrames);
        };
        auto send = [&](Ostra::MidiList events) { e.core().processMidi(events); };

        send({midi(0, 0x90, 60, 100)});
        render(1);
        EXPECT_GT(shared(), 0.9f) << "the first key restarts every shared mode";
        render(9);
        const float fallen = shared();
        ASSERT_LT(fallen, 0.6f);
        send({midi(0, 0x90, 64, 100)});
        render(1);
        if (c.restartsOnSecondNote)
            EXPECT_GT(shared(), 0.9f) << "the second key restarts it";
        else
            EXPECT_LT(shared(), fallen) << "the second key does not";

        // All keys up, then a new first key.
        send({midi(0, 0x80, 60, 0), midi(0, 0x80, 64, 0)});
        render(30);
        send({midi(0, 0x90, 67, 100)});
        render(1);
        EXPECT_GT(shared(), 0.9f) << "a new first key restarts it";
        send({midi(0, 0x80, 67, 0)});
    }
}

}  // namespace
