// The dispatcher's operations outside the render step: rate and tempo, the reset, the
// re-application of a loaded preset, the end of a voice, the replay of held keys and the
// accessors.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "VoiceModuleDoubles.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/modmatrix/CModEnvelope.h"
#include "support/engine/DispatcherCalls.h"

using namespace enginetest;

namespace {

// The doubles, counting what the reset asks of the arpeggiators.
struct ResetCountingModules : VoiceModuleDoubles {
    // One counter per arpeggiator. Each test builds a new fixture, so the counts start at zero and
    // a second reset of the same arpeggiator would show as 2.
    int32_t playbackResets[8] = {};
    void arpResetPlayback(int32_t arp) override { ++playbackResets[arp]; }
};

// The real dispatcher with its voice modules replaced by the doubles. The constructor body
// attaches them once both members exist, and the destructor body detaches them before either
// member is destroyed, so the dispatcher is not left with a pointer to a dead object.
class DispatcherOperations : public testing::Test {
protected:
    DispatcherOperations() { dispatcher().setVoiceModules(&modules); }
    ~DispatcherOperations() override { dispatcher().setVoiceModules(nullptr); }

    CModuleDispatcher& dispatcher() { return voices.dispatcher(); }
    testsupport::CallRecord& calls() { return testsupport::dispatcherCalls(dispatcher()); }
    // Takes a MIDI velocity and passes it on as a fraction of 127: the default 100 becomes about
    // 0.787, and 127 becomes exactly 1.
    void holdKey(int32_t key, int32_t velocity = 100) { dispatcher().noteOn(key, float(velocity) / 127.0f, 0, 0); }
    // The keys the active voices of generator g sound, in list order.
    std::vector<int32_t> soundingKeys(int32_t g)
    {
        // Released voices and voices that are fading out are still in the active list, so both are
        // filtered out. A negative fadeCountdown means that no fade is running.
        std::vector<int32_t> keys;
        for (int32_t i = 0; i < voices.activeVoices(); ++i) {
            const voice_t* voice = voices.activeVoice(i);
            if (voice->generator == g && !voice->released && voice->fadeCountdown < 0)
                keys.push_back(voice->key);
        }
        return keys;
    }
    // Every voice of g ends; the held keys stay held.
    void silence(int32_t g)
    {
        // The stop is followed by one rendered block before the list has to be empty. A failed
        // assertion here leaves just this helper, not the test that called it.
        dispatcher().stopVoicesOfGenerator(g);
        voices.render(1);
        ASSERT_EQ(voices.activeVoices(), 0);
    }

    VoiceEngine voices;
    ResetCountingModules modules;
};

// The modules that keep a tempo, as far as they are built or stand in: what they were last given.
struct TempoSeen {
    float dispatcher;
    double beatsPerSample;
    float oscillatorSequencer;
    float fx;
    float pitch;
    double arpStepFrames;
    float gate;
    float lfo;
    float drumSequencer;
    float modEnvelope;
};

// The initialiser is positional, so its order has to match the fields of TempoSeen. High module
// indexes (7 of eight, LFO 3 of four) are read on purpose: a loop that stopped short of the last
// module would show here.
TempoSeen tempoSeen(CModuleDispatcher& d)
{
    return {d.getTempo(),
            d.getBeatsPerSample(),
            d.getOscillator(7)->envSequencer->getTempo(),
            d.getFXManager()->getTempo(),
            d.getPitchModule(7)->getTempo(),
            d.getPatternArpeggiator(7)->getStepClock().getFramesPerStep(),
            d.getTranceGateModule(7)->getEngine().tempo,
            d.getLFO(3)->getTempo(),
            d.getDrumKitSequencer()->getTempo(),
            d.getModEnvelope(7)->getEnvelopeTempo()};
}

TEST_F(DispatcherOperations, ATempoReachesEveryTempoUserAndABadOneChangesNothing)
{
    // The values are read back from the modules themselves rather than from recorded calls, so a
    // tempo that was passed on but not stored would fail.
    calls().clear();
    dispatcher().setTempo(140.0f);
    const TempoSeen set = tempoSeen(dispatcher());
    EXPECT_EQ(set.dispatcher, 140.0f);
    // At 140 BPM a beat lasts 60 / 140 x 44100 = 18900 samples, and the dispatcher keeps the
    // reciprocal. A sixteenth is a quarter of that, 4725 frames, which is what the arpeggiators
    // must hold below.
    EXPECT_DOUBLE_EQ(set.beatsPerSample, 1.0 / (60.0 / 140.0 * 44100.0));
    EXPECT_EQ(set.oscillatorSequencer, 140.0f);
    EXPECT_EQ(set.fx, 140.0f);
    EXPECT_EQ(set.pitch, 140.0f);
    // 1/16 at 140 BPM, on every arpeggiator.
    for (int32_t a = 0; a < 8; ++a)
        EXPECT_DOUBLE_EQ(dispatcher().getPatternArpeggiator(a)->getStepClock().getFramesPerStep(),
                         60.0 / 140.0 * 4.0 * 44100.0 / 16.0);
    EXPECT_EQ(set.gate, 140.0f);
    EXPECT_EQ(set.lfo, 140.0f);
    EXPECT_EQ(set.drumSequencer, 140.0f);
    EXPECT_EQ(set.modEnvelope, 140.0f);
    // Back to a round tempo before the bad values: 60 / 120 x 44100 = 22050 samples per beat. The
    // 120 expected in the loop comes from here.
    dispatcher().setTempo(120.0f);
    EXPECT_DOUBLE_EQ(dispatcher().getBeatsPerSample(), 1.0 / 22050.0);

    // NaN compares false with everything, so a plain "bpm <= 0" test would let it through, and
    // infinity is positive. Both need a check of their own kind, which is why they stand beside
    // zero and a negative tempo.
    const float bad[] = {0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float bpm : bad) {
        SCOPED_TRACE(bpm);
        // The two derived values are compared bit for bit with this snapshot, so even recomputing
        // them from a rejected tempo would be noticed.
        const TempoSeen before = tempoSeen(dispatcher());
        dispatcher().setTempo(bpm);
        const TempoSeen after = tempoSeen(dispatcher());
        EXPECT_EQ(after.dispatcher, 120.0f);
        EXPECT_EQ(after.beatsPerSample, before.beatsPerSample);
        EXPECT_EQ(after.oscillatorSequencer, 120.0f);
        EXPECT_EQ(after.fx, 120.0f);
        EXPECT_EQ(after.pitch, 120.0f);
        EXPECT_EQ(after.modEnvelope, 120.0f);
        EXPECT_EQ(after.gate, 120.0f);
        EXPECT_EQ(after.lfo, 120.0f);
        EXPECT_EQ(after.arpStepFrames, before.arpStepFrames);
        EXPECT_EQ(after.drumSequencer, 120.0f);
    }
}

TEST_F(DispatcherOperations, ARateSizesTheDrumPlayerAndRepeatsTheModulatorTempo)
{
    // The reference is taken once and read after each rate change, so the player has to be resized
    // in place and not replaced by a new object.
    libFX::CMultiSlotSamplePlayer& player = dispatcher().getDrumKitModule()->getSamplePlayer();
    EXPECT_EQ(player.getSlotCount(), 12);
    EXPECT_EQ(player.getVoicesPerSlot(), 177) << "from construction";
    struct Case {
        float rate;
        int32_t voicesPerSlot;
    };
    // int(4 ms x rate + 1); the engine itself only ever runs at 44,100.
    const Case cases[] = {{48000.0f, 193}, {22050.0f, 89}, {44100.0f, 177}};
    // Set once before the loop. The 90 read after each rate change therefore has to survive the
    // change or be handed out again by it.
    dispatcher().setTempo(90.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        calls().clear();
        dispatcher().setSampleRate(c.rate);
        EXPECT_EQ(player.getVoicesPerSlot(), c.voicesPerSlot);
        EXPECT_EQ(dispatcher().getEngineRate(), c.rate);
        // The beat length follows the requested rate: 32000 samples at 48000, 14700 at 22050 and
        // 29400 at 44100. The arpeggiator step checked next stays at 7350 frames in all three
        // cases.
        EXPECT_DOUBLE_EQ(dispatcher().getBeatsPerSample(), 1.0 / (60.0 / 90.0 * double(c.rate)));
        // The engine runs at 44,100 whatever the rate: the arpeggiators keep their step length.
        EXPECT_DOUBLE_EQ(dispatcher().getPatternArpeggiator(0)->getStepClock().getFramesPerStep(),
                         60.0 / 90.0 * 4.0 * 44100.0 / 16.0);
        EXPECT_EQ(dispatcher().getLFO(0)->getTempo(), 90.0f) << "the tempo's LFO and sequencer steps again";
        EXPECT_EQ(dispatcher().getDrumKitSequencer()->getTempo(), 90.0f);
        EXPECT_EQ(dispatcher().getModEnvelope(7)->getEnvelopeTempo(), 90.0f);
        EXPECT_EQ(dispatcher().getPitchModule(3)->getTempo(), 90.0f);
    }
}

TEST_F(DispatcherOperations, ResetRewindsEveryArpeggiatorAndEmptiesThePitchModules)
{
    holdKey(60);
    holdKey(64);
    ASSERT_EQ(voices.activeVoices(), 2);
    // A voice is put into each pitch module by hand, so that the count of zero after the reset
    // means something for all eight and not just for the generator that was played.
    for (int32_t p = 0; p < 8; ++p)
        dispatcher().getPitchModule(p)->addActiveVoice(p);
    calls().clear();
    dispatcher().getDrumKitSequencer()->onKeyDown(36, 1.0f);

    dispatcher().reset();
    for (int32_t a = 0; a < 8; ++a)
        EXPECT_EQ(modules.playbackResets[a], 1) << "arpeggiator " << a;
    for (int32_t p = 0; p < 8; ++p)
        EXPECT_EQ(dispatcher().getPitchModule(p)->getNumActiveVoices(), 0) << "pitch module " << p;
    EXPECT_FALSE(dispatcher().getDrumKitSequencer()->isPlaying());
    EXPECT_EQ(dispatcher().getHeldKeyCount(), 0);
    EXPECT_EQ(voices.activeVoices(), 0);
    EXPECT_EQ(dispatcher().getDisplayedVoiceCount(), 0);
    // No block was rendered between the notes and the reset, so there is no filter tail to allow
    // for and the limit can sit close to zero.
    EXPECT_LT(rms(voices.render(2)), 1e-6);
}

TEST_F(DispatcherOperations, APriorityChangeStopsTheVoicesOnlyOfASingleVoiceSlot)
{
    struct Case {
        int32_t maxVoices;
        int32_t newPriority;
        int32_t voicesAfter;
    };
    // Two conditions have to meet before a voice is stopped: the slot allows a single voice and
    // the priority really changes. The first row meets both; each of the others breaks one of
    // them.
    const Case cases[] = {{1, 2, 0}, {2, 2, 1}, {1, 0, 1}};  // the last: an unchanged priority
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxVoices << " voices, priority " << c.newPriority);
        dispatcher().reset();
        // The row before may have left priority 2 behind, so each row sets 0 again. Without this,
        // setting 2 in the second row would be no change and would prove nothing.
        dispatcher().setMonoFlag(0, 0);
        dispatcher().setMaxVoices(0, c.maxVoices);
        EXPECT_EQ(dispatcher().getMaxVoices(0), c.maxVoices);
        holdKey(60);
        voices.render(2);
        ASSERT_EQ(voices.unreleasedVoices(), 1);
        dispatcher().setMonoFlag(0, c.newPriority);
        EXPECT_EQ(dispatcher().getMonoFlag(0), c.newPriority);
        // The priority change is followed by one block before counting, which gives a stopped
        // voice the chance to leave the active list.
        voices.render(1);
        EXPECT_EQ(voices.activeVoices(), c.voicesAfter);
        dispatcher().noteOff(60, 0, 0);
    }
    // Generator slots outside the range read as 0 instead of indexing past the table, and the
    // write below is dropped in the same way.
    EXPECT_EQ(dispatcher().getMonoFlag(9), 0);
    EXPECT_EQ(dispatcher().getMaxVoices(-1), 0);
    dispatcher().setMaxVoices(9, 1);  // nothing to set
}

TEST_F(DispatcherOperations, APresetStateGoesIntoEveryModuleAndTheCarriersVoices)
{
    CQuorvelPreset& presets = voices.engine.presets();
    dispatcher().moduleActivated(dispatcher().getOscillator(1), "");
    // Oscillator 1 takes oscillator 0 as its FM source (shape 12 + source index).
    presets.oscParams[1][33] = 12.0f / 18.0f;
    // Writing to the preset array does not by itself reach the module; this call applies the row.
    // Normalized 12/18 stands for 12 on a 0..18 range, and 12 - 12 = 0 names oscillator 0 as the
    // source.
    dispatcher().setOscillatorParam(1, 33);
    ASSERT_EQ(dispatcher().getOscillator(0)->modTarget, 1);
    // The voice is started on the carrier, generator 1. Oscillator 0 has no voice of its own here
    // and works as the source inside this one.
    const voice_t* carried = voices.engine.startNote(1, 60, 32);
    ASSERT_NE(carried, nullptr);

    // Rows 53..56: the chorder offsets over -24..24; 57..60 the tunes.
    const param_descriptor_t& offsetRow = OscillatorParameterTable[53];
    // The inverse of the row's scaling, so the cases can be written in semitones: 2.99 becomes
    // (2.99 + 24) / 48, about 0.562.
    auto normalized = [&](float x) { return (x - offsetRow.minValue) / (offsetRow.maxValue - offsetRow.minValue); };
    // 2.99 and -2.99 tell rounding from truncation: the offsets must come out as 3 and -3, where a
    // plain cast to int would give 2 and -2.
    presets.oscParams[0][53] = normalized(2.99f);
    presets.oscParams[0][54] = normalized(-2.99f);
    presets.oscParams[0][55] = 7.0f;  // clamped to the top
    presets.oscParams[0][56] = normalized(0.0f);
    const param_descriptor_t& tuneRow = OscillatorParameterTable[57];
    presets.oscParams[0][57] = 0.25f;

    // One applied oscillator row: the number of voices it was given and the first of them, or null
    // when no list was passed.
    struct Applied {
        int32_t oscillator;
        int32_t row;
        int32_t count;
        const voice_t* first;
    };
    std::vector<Applied> applied;
    calls().clear();
    {
        // The observer lives in a block of its own, so it sees the preset application but neither
        // the row set during the preparation nor anything after it.
        testsupport::OscillatorRowObserver observer([&applied](int32_t oscillator, int32_t row, voice_t* const* list,
                                                               int32_t count) {
            applied.push_back({oscillator, row, count, list ? list[0] : nullptr});
        });
        // Controller 7 is raised to full before the preset is applied, which gives the reset of
        // the MIDI sources something to clear. The test reads it again at the end and expects 0.
        Ostra::MidiRecord controller;
        controller.kind = Ostra::MidiRecord::kController;
        controller.valueA.valueFloat = 1.0f;
        controller.valueB.controllerNumber = 7;
        dispatcher().getMidiSources()->processMidiEvent(controller);
        dispatcher().applyPresetState();
    }

    const GeneratorSlot& slot = *dispatcher().getGeneratorSlot(0);
    EXPECT_EQ(slot.layers[0].semitoneOffset, 3);
    EXPECT_EQ(slot.layers[1].semitoneOffset, -3);
    EXPECT_EQ(slot.layers[2].semitoneOffset, 24);
    EXPECT_EQ(slot.layers[3].semitoneOffset, 0);
    EXPECT_FLOAT_EQ(slot.layers[0].tune, tuneRow.minValue + 0.25f * (tuneRow.maxValue - tuneRow.minValue));

    // Eight oscillators with rows 0..160 each make 1288 calls. The first and last entries checked
    // below fix the order: all rows of one oscillator before the next one.
    ASSERT_EQ(applied.size(), size_t(8 * 161));
    for (const Applied& a : applied) {
        SCOPED_TRACE(testing::Message() << "oscillator " << a.oscillator << " row " << a.row);
        // The voice belongs to the carrier, but the source's rows must reach it too, or a loaded
        // preset would leave the modulating oscillator of a sounding note on its old values.
        const bool carriedByOne = a.oscillator == 0 || a.oscillator == 1;
        EXPECT_EQ(a.count, carriedByOne ? 1 : 0);
        EXPECT_EQ(a.first, carriedByOne ? carried : nullptr);
    }
    EXPECT_EQ(applied.front().oscillator, 0);
    EXPECT_EQ(applied.front().row, 0);
    EXPECT_EQ(applied.back().oscillator, 7);
    EXPECT_EQ(applied.back().row, 160);

    struct Rows {
        const char* setter;
        int32_t calls;
    };
    // The counts are written as modules times rows, for example 4 x 12 = 48 filter calls. A zero
    // states that applying a preset does not go through that setter.
    const Rows rows[] = {
        {"setAmpParam", 4 * 8},       {"setPitchParam", 8 * 13},  {"setArpParam", 8 * 14},
        {"setAnalogEnvelopeParam", 8 * 8}, {"setFilterParam", 4 * 12}, {"setLFOParam", 4 * 15},
        {"setShaperParam", 4 * 8},    {"setDrumKitParam", 0},     {"setModEnvelopeParam", 0},
        {"setTranceGateParam", 0},    {"setMasterFilterParam", 0}, {"setDrumSequencerParam", 0},
    };
    for (const Rows& r : rows)
        EXPECT_EQ(calls().count(r.setter), r.calls) << r.setter;
    EXPECT_GT(calls().lastPosition("rebuildRoutingTable"), calls().lastPosition("setShaperParam"))
        << "the routing is rebuilt after the rows";
    EXPECT_EQ(dispatcher().getMidiSources()->getControllerValue(7), 0.0f) << "the MIDI sources were reset";
    for (int32_t a = 0; a < 8; ++a)
        EXPECT_EQ(dispatcher().getArpBeatPosition(a), 0.0);
}

TEST_F(DispatcherOperations, AFinishedVoiceHasNoNoteForTheMidiSources)
{
    holdKey(62);
    ASSERT_EQ(voices.activeVoices(), 1);
    // The pool position has to be read while the voice is active. Once it has ended the list is
    // empty, and the position is the one way left to ask the MIDI sources about it.
    const int32_t position = voices.activeVoice(0)->poolPosition;
    CMidiModSourceController& sources = *dispatcher().getMidiSources();
    // The note is entered by hand, so the entry holds 62 before the voice ends and the 255
    // expected below cannot be a value left from the start.
    sources.setVoiceNote(position, 62);
    dispatcher().noteOff(62, 0, 0);
    voices.render(8);
    ASSERT_EQ(voices.activeVoices(), 0);
    // 255 lies outside the MIDI notes 0..127, so it cannot be mistaken for a key; the inverse key
    // tracking answers -1 for the same state.
    EXPECT_EQ(sources.getNote(position), 255);
    EXPECT_EQ(sources.getInverseKeyTrack(position), -1.0f);
}

TEST_F(DispatcherOperations, ReplayStartsTheHeldKeysInsideTheZonesAndIsHeard)
{
    // Zone and fade limits coincide, so there is no range in which a key sounds at reduced level:
    // 50 and 80 are out, 62 and 69 are in.
    dispatcher().setKeyZoneLow(0, 60);
    dispatcher().setKeyZoneFadeLow(0, 60);
    dispatcher().setKeyZoneHigh(0, 72);
    dispatcher().setKeyZoneFadeHigh(0, 72);
    for (int32_t key : {50, 62, 80, 69})
        holdKey(key);
    ASSERT_EQ(dispatcher().getHeldKeyCount(), 4);
    // The voices of the real key presses must be gone first, so that whatever sounds in the cases
    // below was started by the replay.
    silence(0);

    struct Case {
        const char* name;
        bool source;
        bool arpRunning;
        std::vector<int32_t> keys;
    };
    // The expected keys 62 and 69 are in rising order and also in the order they were pressed, so
    // the test does not settle which of the two orders a replay follows.
    const Case cases[] = {
        {"direct", false, false, {62, 69}},
        {"FM source", true, false, {}},
        {"arpeggiator still running", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modules.modulationSource[0] = c.source;
        // The running arpeggiator is stated in two places, the generator slot and the double, and
        // both are put back after the case so that the next one starts clean.
        voices.slot(0).arpOn = c.arpRunning;
        voices.slot(0).arpIndex = 0;
        modules.arpOn[0] = c.arpRunning;
        dispatcher().replayHeldNotes(0);
        EXPECT_EQ(soundingKeys(0), c.keys);
        // Silent apart from what the output filters still ring out of the case before.
        const double level = rms(voices.render(4));
        if (c.keys.empty())
            EXPECT_LT(level, 1e-3);
        else
            EXPECT_GT(level, 0.05);
        modules.modulationSource[0] = false;
        voices.slot(0).arpOn = false;
        modules.arpOn[0] = false;
        // Ends the replayed voices but leaves the keys held. Otherwise the next case would count
        // the voices of this one.
        silence(0);
    }
    EXPECT_EQ(dispatcher().getHeldKeyCount(), 4) << "a replay keeps the keys held";

    // An inactive generator starts nothing.
    dispatcher().getOscillator(3)->setActive(false);
    dispatcher().replayHeldNotes(3);
    EXPECT_EQ(voices.activeVoices(), 0);
}

TEST_F(DispatcherOperations, AccessorsAnswerNoneOrZeroOutsideTheirModules)
{
    holdKey(60, 127);
    ASSERT_EQ(voices.activeVoices(), 1);
    const voice_t* voice = voices.activeVoice(0);
    EXPECT_FLOAT_EQ(dispatcher().getVoiceVelocity(voice->poolPosition), 1.0f);
    // Positions outside the voice pool answer 0 rather than reading past it, so 0 alone does not
    // tell a caller that a voice exists.
    EXPECT_EQ(dispatcher().getVoiceVelocity(80), 0.0f);
    EXPECT_EQ(dispatcher().getVoiceVelocity(-1), 0.0f);
    ASSERT_NE(dispatcher().getVoiceList(), nullptr);
    EXPECT_EQ(dispatcher().getVoiceList()[0], voice);
    // The list ends with a null pointer: with one voice active, the entry after it must be null,
    // which lets a reader walk the list without a count.
    EXPECT_EQ(dispatcher().getVoiceList()[1], nullptr);
    EXPECT_EQ(dispatcher().getArpSampleCount(8), 0);
    EXPECT_EQ(dispatcher().getArpSampleCount(-1), 0);
    EXPECT_EQ(dispatcher().getArpBeatPosition(8), 0.0);
    EXPECT_EQ(dispatcher().getOscillator(8), nullptr);
    EXPECT_EQ(dispatcher().getTranceGate(8), nullptr);
    // No voice is reported as -1, because 0 is a valid pool position.
    EXPECT_EQ(dispatcher().getGeneratorPlayIndex(9), -1);
    EXPECT_EQ(dispatcher().getGeneratorPlayIndex(0), voice->poolPosition);
}

TEST_F(DispatcherOperations, MutedGeneratorsAndDrumSlotsAreSilent)
{
    holdKey(60);
    const double level = rms(voices.render(4));
    ASSERT_GT(level, 0.05);
    dispatcher().setGeneratorMuted(0, true);
    EXPECT_TRUE(dispatcher().isGeneratorMuted(0));
    EXPECT_LT(rms(voices.render(4)), 1e-3 * level) << "the output filters' tail only";
    dispatcher().setGeneratorMuted(0, false);
    // The level returns without a new note, so muting silences the output while the voice keeps
    // running.
    EXPECT_GT(rms(voices.render(4)), 0.5 * level);
    dispatcher().setGeneratorMuted(9, true);  // no such slot
    EXPECT_FALSE(dispatcher().isGeneratorMuted(9));

    dispatcher().setDrumSlotMuted(11, true);
    EXPECT_TRUE(dispatcher().isDrumSlotMuted(11));
    // The drum mutes live in generator slot 8, the one after the eight oscillators. Index 11 is
    // the last of its twelve; 12 is ignored and reads as not muted.
    EXPECT_TRUE(dispatcher().getGeneratorSlot(8)->drumSlotMuted[11]);
    dispatcher().setDrumSlotMuted(12, true);
    EXPECT_FALSE(dispatcher().isDrumSlotMuted(12));
}

}  // namespace
