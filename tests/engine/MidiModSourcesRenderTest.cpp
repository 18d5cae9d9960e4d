#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/filters/CFilterBank.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;
using enginetest::HostBlocks;
using enginetest::midi;

namespace {

constexpr int32_t kSubBlock = 64;

double rmsOfFirst(const std::vector<float>& samples, int32_t frames)
{
    double sum = 0.0;
    for (int32_t i = 0; i < frames; ++i)
        sum += double(samples[size_t(i)]) * samples[size_t(i)];
    return std::sqrt(sum / double(frames));
}

// One instance driven as a host drives it: MIDI into processMidi, host blocks of one
// sub-block, the main pair's left channel measured per block.
struct Instance {
    explicit Instance(int32_t frames = kSubBlock) : host(frames), frames(frames) {}

    CModHandler& matrix() { return engine.matrix(); }
    CQuorvel& core() { return engine.core(); }
    void send(Ostra::MidiList events) { core().processMidi(events); }
    double block()
    {
        host.process(core(), frames);
        return rmsOfFirst(host.channel(0), frames);
    }
    std::vector<double> blocks(int32_t n)
    {
        std::vector<double> out;
        for (int32_t b = 0; b < n; ++b)
            out.push_back(block());
        return out;
    }
    // A slot of full strength from source to target; returns the slot.
    int32_t route(const char* source, const char* target, float strength = 1.0f)
    {
        mod_source_t* s = matrix().findSourceByName(source);
        mod_target_t* t = matrix().findTargetByName(target);
        EXPECT_NE(s, nullptr) << source;
        EXPECT_NE(t, nullptr) << target;
        const int32_t slot = matrix().getNumSlots();
        matrix().addRoute(s, t, 0);
        matrix().setSlotStrength(slot, strength);
        return slot;
    }
    // A global source's value goes through the slot's response table; per-voice values into
    // per-voice targets skip the table while it is the straight line.
    float shaped(int32_t slot, float x) { return matrix().getSlot(slot)->shape->lookup(x); }
    float voiceShaped(int32_t slot, float x)
    {
        const CModMatrixShapeEnv* shape = matrix().getSlot(slot)->shape;
        return shape->isLinear() ? x : shape->lookup(x);
    }
    int32_t modeOf(int32_t slot) { return matrix().getSlot(slot)->mode; }
    void setAmp(int32_t row, float normalized)
    {
        engine.presets().ampParams[0][row] = normalized;
        engine.dispatcher().setAmpParam(0, row);
    }
    void setFilter(int32_t row, float normalized)
    {
        engine.presets().filterParams[0][row] = normalized;
        engine.dispatcher().setFilterParam(0, row);
    }

    EngineTestHarness engine;
    HostBlocks host;
    int32_t frames;
};

// The modulated-value rule for a modulation m of a stored value x.
float modulated(float x, float m) { return x + (m > 0.0f ? (1.0f - x) * m : x * m); }

// What a slot of the mode makes of a stored value: mode 0 modulates it, mode 1 adds an offset.
float routedValue(float x, float m, int32_t mode) { return std::clamp(mode == 1 ? x + m : modulated(x, m), 0.0f, 1.0f); }

// How bright a block is: the level of its first difference against its own level.
double brightness(const std::vector<float>& samples, int32_t frames)
{
    double sum = 0.0;
    for (int32_t i = 1; i < frames; ++i) {
        const double d = double(samples[size_t(i)]) - samples[size_t(i - 1)];
        sum += d * d;
    }
    return std::sqrt(sum / double(frames - 1)) / std::max(rmsOfFirst(samples, frames), 1e-12);
}

}  // namespace

TEST(MidiModSourcesRender, TheModWheelMovesTheAmplifierAsItsSmoothingPredicts)
{
    // Three instances play the same note through amplifier 1: at the stored volume x, at the
    // full volume, and at x with the wheel routed into the volume and moved fully up once the
    // note has settled. The routed volume's modulation follows the smoothing, 5 % of the way
    // per sub-block, and the level moves from the one instance's to the other's.
    constexpr float x = 0.25f;
    struct Case {
        const char* name;
        const char* source;
        bool rises;  // the wheel's value rises to 1, or its inverse falls from 1 to 0
    };
    const Case cases[] = {
        {"ModWheel raises it", "MMX_MIDI_CC1", true},
        {"ModWheel inverse lowers it", "MMX_MIDI_CC1INVERSE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instance plain;
        Instance full;
        Instance wheel;
        plain.setAmp(CAmpModule::kVolume, x);
        full.setAmp(CAmpModule::kVolume, 1.0f);
        wheel.setAmp(CAmpModule::kVolume, x);
        const int32_t slot = wheel.route(c.source, "AMP_ 1_Volume");
        ASSERT_NEAR(modulated(x, wheel.shaped(slot, 1.0f)), 1.0f, 2e-3f) << "the wheel's top is the full volume";
        for (Instance* i : {&plain, &full, &wheel})
            i->send({midi(0, 0x90, 69, 100)});
        auto levels = [&](int32_t blocks) {
            std::vector<double> out(3);
            for (int32_t b = 0; b < blocks; ++b) {
                out[0] = plain.block();
                out[1] = full.block();
                out[2] = wheel.block();
            }
            return out;
        };
        // The amplifier's own smoother (5 % per sub-block) brings each stored volume in first.
        std::vector<double> l = levels(150);
        ASSERT_GT(l[1], 1.5 * l[0]) << "amplifier 1's volume is heard";
        EXPECT_NEAR(l[2] / l[c.rises ? 0 : 1], 1.0, 0.01) << "before the event";

        wheel.send({midi(0, 0xB0, 1, 127)});
        // Counted on the core's sub-block counter: the engine's sub-blocks do not line up
        // with the host's blocks.
        const uint64_t* counter = wheel.core().getSubBlockCounter();
        const uint64_t start = *counter;
        const mod_target_t* volume = wheel.matrix().findTargetByName("AMP_ 1_Volume");
        const int32_t voice = wheel.engine.pool().getActiveVoice(0)->poolPosition;
        // Levels of one sub-block follow the wave's phase; against the plain instance's level
        // (the same wave) the ratio moves steadily.
        double last = l[2] / l[0];
        for (int32_t k = 1; k <= 40; ++k) {
            l = levels(1);
            const int32_t steps = int32_t(*counter - start);
            const float m = 1.0f - std::pow(0.95f, float(steps));
            const float expected = wheel.shaped(slot, c.rises ? m : 1.0f - m);
            ASSERT_NEAR(volume->values[voice], expected, 2e-5f) << "host block " << k;
            const double ratio = l[2] / l[0];
            if (k > 2) {
                if (c.rises)
                    EXPECT_GT(ratio, last) << "host block " << k;
                else
                    EXPECT_LT(ratio, last) << "host block " << k;
            }
            EXPECT_GT(ratio, 0.99);
            EXPECT_LT(ratio, 1.01 * l[1] / l[0]);
            last = ratio;
        }
        l = levels(120);
        EXPECT_NEAR(l[2] / l[c.rises ? 1 : 0], 1.0, 0.01) << "the other end";
    }
}

TEST(MidiModSourcesRender, VelocityIntoTheCutoffActsPerVoice)
{
    // A soft and a loud note, each velocity routed into filter 1's cutoff; each is compared
    // with a lone note in an instance without the route whose stored cutoff is what the route
    // predicts for that velocity. Brightness (the share above the cutoff) is compared, since
    // the amplifier's own velocity scales the level.
    constexpr float x = 0.2f;
    constexpr int32_t kBlock = 441;
    const uint8_t velocities[] = {32, 127};
    double routedBright[2];
    for (int32_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(int32_t(velocities[n]));
        Instance routed(kBlock);
        Instance reference(kBlock);
        routed.setFilter(CFilterModule::kCutoff, x);
        const int32_t slot = routed.route("MMX_MIDI_VELO", "FLT_ 1_Cutoff");
        const float predicted = routedValue(x, routed.voiceShaped(slot, velocities[n] / 127.0f), routed.modeOf(slot));
        reference.setFilter(CFilterModule::kCutoff, predicted);
        for (Instance* i : {&routed, &reference})
            i->send({midi(0, 0x90, 60, velocities[n])});
        routed.blocks(3);
        reference.blocks(3);
        routedBright[n] = brightness(routed.host.channel(0), kBlock);
        EXPECT_NEAR(routedBright[n] / brightness(reference.host.channel(0), kBlock), 1.0, 0.01);
        EXPECT_NEAR(routed.block() / reference.block(), 1.0, 0.01) << "the same level too";
    }
    EXPECT_GT(routedBright[1], 1.2 * routedBright[0]) << "the loud note's filter is further open";

    // Both velocities in one instance: each voice's filter takes its own cutoff.
    Instance both;
    both.setFilter(CFilterModule::kCutoff, x);
    both.setFilter(CFilterModule::kKeytrack, 0.0f);
    const int32_t slot = both.route("MMX_MIDI_VELO", "FLT_ 1_Cutoff");
    both.send({midi(0, 0x90, 48, 32), midi(0, 0x90, 55, 127)});
    both.blocks(2);
    ASSERT_EQ(both.engine.pool().getActiveCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const voice_t* voice = both.engine.pool().getActiveVoice(i);
        const float velocity = voice->key == 48 ? 32.0f / 127.0f : 1.0f;
        EXPECT_NEAR(both.engine.dispatcher().getFilterModule(0)->getBank(voice->poolPosition).getTarget(CFilterBank::kCutoff),
                    routedValue(x, both.voiceShaped(slot, velocity), both.modeOf(slot)), 1e-5f)
            << "key " << voice->key;
    }
}

TEST(MidiModSourcesRender, KeyTrackIntoTheCutoffFollowsEachChordNote)
{
    constexpr float x = 0.5f;
    Instance chord;
    chord.setFilter(CFilterModule::kCutoff, x);
    chord.setFilter(CFilterModule::kKeytrack, 0.0f);
    const int32_t slot = chord.route("MMX_MIDI_KEY", "FLT_ 1_Cutoff");
    chord.send({midi(0, 0x90, 20, 100), midi(0, 0x90, 36, 100), midi(0, 0x90, 68, 100), midi(0, 0x90, 101, 100)});
    chord.blocks(2);
    CModuleDispatcher& dispatcher = chord.engine.dispatcher();
    const mod_target_t* cutoff = chord.matrix().findTargetByName("FLT_ 1_Cutoff");
    CFilterModule* filter = dispatcher.getFilterModule(0);
    CMidiModSourceController* sources = dispatcher.getMidiSources();
    // Key tracks at the default key-track notes (centre 31, low 0, high 96).
    struct Note {
        int32_t key;
        float track;
    };
    const Note notes[] = {{20, -16.0f / 31.0f}, {36, 0.0f}, {68, 32.0f / 65.0f}, {101, 1.0f}};
    ASSERT_EQ(chord.engine.pool().getActiveCount(), int32_t(std::size(notes)));
    for (const Note& n : notes) {
        SCOPED_TRACE(n.key);
        voice_t* voice = nullptr;
        for (int32_t i = 0; i < chord.engine.pool().getActiveCount(); ++i)
            if (chord.engine.pool().getActiveVoice(i)->key == n.key)
                voice = chord.engine.pool().getActiveVoice(i);
        ASSERT_NE(voice, nullptr);
        const int32_t v = voice->poolPosition;
        EXPECT_NEAR(sources->getKeyTrack(v), n.track, 1e-6f);
        const float m = chord.voiceShaped(slot, n.track);
        const float* written = chord.modeOf(slot) == 1 ? cutoff->offsets : cutoff->values;
        EXPECT_NEAR(written[v], m, 1e-6f) << "the voice's own modulation";
        EXPECT_NEAR(filter->getBank(v).getTarget(CFilterBank::kCutoff), routedValue(x, m, chord.modeOf(slot)), 1e-5f);
    }
}

TEST(MidiModSourcesRender, TheOscillatorsKeyTrackPositionsFollowTheCoresCentre)
{
    Instance one;
    auto positionOf = [&](int32_t key) {
        one.send({midi(0, 0x90, uint8_t(key), 100)});
        one.blocks(1);
        const voice_t* voice = one.engine.pool().getActiveVoice(0);
        const float position = one.engine.oscillator(0).pitchTrackLogValues[voice->poolPosition];
        one.send({midi(0, 0x80, uint8_t(key), 0), midi(0, 0xB0, 120, 0)});
        one.blocks(4);
        return position;
    };
    // Key positions between the limits 5 and 96 around the centre.
    EXPECT_NEAR(positionOf(60), 29.0f / 65.0f, 1e-6f);
    one.core().setKeytrackCenterNote(60);
    EXPECT_EQ(one.engine.dispatcher().getMidiSources()->getKeyTrackCenter(), 60) << "the controller holds it";
    EXPECT_EQ(one.core().getKeytrackCenterNote(), 60);
    EXPECT_NEAR(positionOf(60), 0.0f, 1e-6f);
    EXPECT_NEAR(positionOf(78), 18.0f / 36.0f, 1e-6f);
    one.core().setKeytrackLowNote(40);
    one.core().setKeytrackHighNote(80);
    EXPECT_NEAR(positionOf(50), -1.0f + 10.0f / 20.0f, 1e-6f);
    EXPECT_NEAR(positionOf(70), 10.0f / 20.0f, 1e-6f);
}

TEST(MidiModSourcesRender, ThePedalHoldsAReleasedNoteOnlyWhileItsSourceIsUnrouted)
{
    constexpr int32_t kBlock = 441;
    auto levelAfterRelease = [](bool routed) {
        Instance one(kBlock);
        if (routed)
            one.route("MMX_MIDI_CC64", "AMP_ 1_Pan", 0.0f);  // no audible effect of its own
        one.send({midi(0, 0x90, 60, 100)});
        one.blocks(5);
        const double held = one.block();
        one.send({midi(0, 0xB0, 64, 127), midi(10, 0x80, 60, 0)});
        one.blocks(60);
        return one.block() / held;
    };
    EXPECT_GT(levelAfterRelease(false), 0.7) << "the pedal holds the note";
    EXPECT_LT(levelAfterRelease(true), 0.01) << "the pedal modulates, the note ends";
}
