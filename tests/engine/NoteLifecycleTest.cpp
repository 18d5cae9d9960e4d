/*
 * Plays notes through an engine whose sound modules are replaced by doubles and checks which
 * voices start, hold, fade, release and end, both in the voice pool and in the rendered samples.
 * Notes go in through the dispatcher or as MIDI lists through the core. The fixture holds one
 * engine, and rendering moves it on, so the order of note calls and renders is part of what a test
 * states. A block is 64 frames, so block counts are chosen against the release and the 263-frame
 * fade. The last test runs the default modules instead of the doubles and drives the dispatcher's
 * block rendering by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "CoreProcessTestSupport.h"
#include "VoiceModuleDoubles.h"
#include "framework/MidiRecord.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/routing/ProcessingEntry.h"
#include "source/presets/CConfigStore.h"

using namespace enginetest;

namespace {

// At key 60 this allows 261.63 * 0.003 = 0.78 Hz, while the next semitone is about 15.6 Hz away,
// so a wrong key cannot pass.
constexpr double kHzTolerance = 0.003;  // relative; zero crossings over a few hundred ms

// Correlates the samples from the given index on with a complex tone at hz and returns that line's
// amplitude. The index must lie below the size, or the length divided by is zero.
double goertzelAmplitude(const std::vector<float>& x, double hz, size_t from)
{
    std::complex<double> sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
    {
        // Hann window: the neighbouring line leaks no more than a few parts in a thousand.
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i - from) / double(x.size() - from));
        sum += w * double(x[i]) * std::polar(1.0, -2.0 * M_PI * hz * double(i) / 44100.0);
    }
    // A sine of amplitude A correlates to A / 2 per sample and the Hann window averages 0.5, so
    // the sum is near A * N / 4; the factor 4 / N gives A back.
    return 4.0 * std::abs(sum) / double(x.size() - from);
}

// Sums the attacks over the doubles' voice records. The count is cumulative: voices that have
// ended still count, so a restart shows up as one more.
int32_t attacks(VoiceEngine& voices)
{
    int32_t n = 0;
    for (const auto& record : voices.modules.voices)
        n += record.attacks;
    return n;
}

class NoteLifecycle : public testing::Test {
protected:
    VoiceEngine voices;
    CModuleDispatcher& dispatcher() { return voices.dispatcher(); }
    // Renders, then measures from a third of the way in, so that an attack, a glide or the fade of
    // a replaced voice stays out of the reading. With 24 blocks that skips 512 of 1536 frames. The
    // call advances the engine, so it also gives earlier voices time to end.
    double heardFrequency(int32_t blocks = 24)
    {
        const std::vector<float> out = voices.render(blocks);
        return zeroCrossingFrequency(out, out.size() / 3);
    }
};

TEST_F(NoteLifecycle, MonoLowestKeyPriorityIgnoresHigherKeysAndReturnsToTheHeldKey)
{
    // One voice at most, with the priority under which the lowest held key wins.
    voices.slot(0).maxVoices = 1;
    voices.slot(0).monoPriority = 1;
    dispatcher().noteOn(60, 1.0f, 0, 0);
    EXPECT_NEAR(heardFrequency(), VoiceModuleDoubles::keyFrequency(60), 261.63 * kHzTolerance);

    // Asked directly, the generator answers 0 for the higher key; the note-on below then takes the
    // same key through the whole path.
    EXPECT_EQ(dispatcher().startGeneratorNote(0, 64, 1.0f, 1.0f, 0, 0, -1, -1, nullptr, -1), 0);
    dispatcher().noteOn(64, 1.0f, 0, 0);
    EXPECT_NEAR(heardFrequency(), VoiceModuleDoubles::keyFrequency(60), 261.63 * kHzTolerance);
    dispatcher().noteOff(64, 0, 0);
    // Neither pressing nor releasing 64 restarted the voice on 60.
    EXPECT_EQ(attacks(voices), 1);

    dispatcher().noteOn(55, 1.0f, 0, 0);  // steals the voice
    EXPECT_NEAR(heardFrequency(), VoiceModuleDoubles::keyFrequency(55), 196.0 * kHzTolerance);
    EXPECT_EQ(voices.unreleasedVoices(), 1);

    dispatcher().noteOff(55, 0, 0);  // 60 is still held: it starts again with an attack
    // One attack for 60, one for 55 and one for the return to 60.
    EXPECT_EQ(attacks(voices), 3);
    EXPECT_NEAR(heardFrequency(), VoiceModuleDoubles::keyFrequency(60), 261.63 * kHzTolerance);
    EXPECT_EQ(voices.unreleasedVoices(), 1);
}

TEST_F(NoteLifecycle, LegatoGlidesBetweenHeldKeysWithoutANewAttack)
{
    voices.modules.portaMode[0] = 1;
    for (int32_t key : {60, 64, 67})
        dispatcher().noteOn(key, 1.0f, 0, 0);
    // The second and third key move the voice that 60 started, so there is still one voice, and
    // its pitch is that of the last key.
    EXPECT_EQ(voices.activeVoices(), 1);
    EXPECT_NEAR(heardFrequency(), VoiceModuleDoubles::keyFrequency(67), 392.0 * kHzTolerance);

    dispatcher().noteOff(67, 0, 0);  // back to the most recently pressed of 60 and 64
    // The reading passes if the glide has all but settled within the skipped first third of the
    // render.
    EXPECT_NEAR(heardFrequency(), VoiceModuleDoubles::keyFrequency(64), 329.63 * kHzTolerance);
    EXPECT_EQ(attacks(voices), 1);
    EXPECT_EQ(voices.unreleasedVoices(), 1);

    dispatcher().noteOff(64, 0, 0);
    dispatcher().noteOff(60, 0, 0);  // the last key: a normal release
    // 15 blocks are 960 frames, enough for the doubles' release to run out and the voice to be
    // collected.
    voices.render(15);
    EXPECT_EQ(voices.activeVoices(), 0);
    EXPECT_EQ(attacks(voices), 1);
    EXPECT_LT(rms(voices.render(2)), 1e-4);
}

TEST_F(NoteLifecycle, ThePedalHoldsMidiVoicesOnlyAndReleasesThemWhenLifted)
{
    dispatcher().setSustain(true);
    dispatcher().noteOn(60, 1.0f, 0, 0);
    dispatcher().noteOff(60, 0, 0);
    dispatcher().noteOn(62, 1.0f, 0, 1);  // the core's second note entry
    dispatcher().noteOff(62, 0, 1);
    // 768 frames let the release of 62 finish. It got its note-off with the pedal down too, so
    // finding 60 alone shows that the pedal does not hold notes of the second entry.
    voices.render(12);
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0)->key, 60);
    EXPECT_GT(rms(voices.render(4)), 0.05);  // a unit sine through the -16 dB strip and the main pair

    dispatcher().setSustain(false);
    // Nothing has been rendered since the pedal lifted: the release is set by the call itself and
    // takes effect at frame 0 of the coming block.
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0)->released, 1);
    EXPECT_EQ(voices.activeVoice(0)->releaseFrame, 0);
    voices.render(12);
    EXPECT_EQ(voices.activeVoices(), 0);
}

TEST_F(NoteLifecycle, AKeyStruckAgainUnderThePedalFadesItsSustainedVoice)
{
    dispatcher().setSustain(true);
    dispatcher().noteOn(60, 1.0f, 0, 0);
    // The first voice must already be sounding when its key is struck again.
    voices.render(2);
    dispatcher().noteOff(60, 0, 0);
    dispatcher().noteOn(60, 1.0f, 0, 0);
    ASSERT_EQ(voices.activeVoices(), 2);
    // A countdown of zero or more marks a running fade. The old voice still counts as active but
    // no longer as unreleased, hence two active voices and one unreleased.
    EXPECT_GE(voices.activeVoice(0)->fadeCountdown, 0);
    EXPECT_EQ(voices.unreleasedVoices(), 1);
    // Six blocks are 384 frames, more than the 263 of the fade, so the new voice alone remains.
    voices.render(6);
    EXPECT_EQ(voices.activeVoices(), 1);
}

TEST_F(NoteLifecycle, DeferredArpeggiatorReleasesGoOutWhenThePedalLifts)
{
    dispatcher().setSustain(true);
    dispatcher().noteOn(60, 1.0f, 0, 0);
    dispatcher().noteOff(60, 0, 0);
    // Under the pedal the note-off is kept back from the arpeggiators; a call logged here would
    // mean it went out early.
    EXPECT_TRUE(voices.modules.arpCalls.empty());
    dispatcher().setSustain(false);
    // The single deferred release becomes eight calls; the first is checked for its kind and the
    // last for its key.
    ASSERT_EQ(voices.modules.arpCalls.size(), 8u);
    EXPECT_FALSE(voices.modules.arpCalls[0].on);
    EXPECT_EQ(voices.modules.arpCalls[7].key, 60);
}

TEST_F(NoteLifecycle, EndlessSubSoundsTwoOctavePlacesWithThePairGains)
{
    voices.modules.endlessSub[0] = true;
    dispatcher().noteOn(62, 1.0f, 0, 0);
    ASSERT_EQ(voices.activeVoices(), 2);
    // The two voices may stand in either order in the pool, so they are told apart by key.
    voice_t* lower = voices.activeVoice(0)->key < voices.activeVoice(1)->key ? voices.activeVoice(0) : voices.activeVoice(1);
    voice_t* upper = lower == voices.activeVoice(0) ? voices.activeVoice(1) : voices.activeVoice(0);
    // Key 62 sounds two octaves down at 62 - 24 = 38 and one octave down at 62 - 12 = 50, while
    // playedKey keeps the key that was struck.
    EXPECT_EQ(lower->key, 38);
    EXPECT_EQ(upper->key, 50);
    EXPECT_EQ(lower->playedKey, 62);
    EXPECT_NEAR(lower->pairGain[0], 0.19355f, 1e-5);
    EXPECT_NEAR(upper->pairGain[0], 0.85714f, 1e-5);

    // 12,800 frames less the first 4096 leave 8704, a line spacing of about 5.1 Hz. Keys 38 and 50
    // lie at 73.4 and 146.8 Hz, some 14 lines apart, so the window separates them well.
    const std::vector<float> out = voices.render(200);
    // The output stage scales both lines alike; their ratio is the pair gains' within 1 %.
    const double low = goertzelAmplitude(out, VoiceModuleDoubles::keyFrequency(38), 4096);
    const double high = goertzelAmplitude(out, VoiceModuleDoubles::keyFrequency(50), 4096);
    EXPECT_NEAR(low / high, 0.19355 / 0.85714, 0.01 * 0.19355 / 0.85714);
    // Without this floor, a ratio of two near-silent lines could pass.
    EXPECT_GT(high, 0.05);
}

TEST_F(NoteLifecycle, AnOscillatorThatModulatesAnotherStartsNothing)
{
    // Oscillator 0 is marked as a modulation source, so the note-on must not give it a voice of
    // its own.
    voices.modules.modulationSource[0] = true;
    dispatcher().noteOn(60, 1.0f, 0, 0);
    EXPECT_EQ(voices.activeVoices(), 0);
    const std::vector<float> out = voices.render(4);
    for (float x : out)
        ASSERT_LT(std::fabs(x), 1e-9f);
}

// What a voice's buffer holds after each block it renders in: the frames above silence and the
// first frame's value. Nothing after the voice's program touches its generator's buffer.
struct FadeProbe {
    std::vector<int32_t> soundingFrames;
    std::vector<float> firstGain;

    // Stops as soon as no voice is active, so the number of entries also tells how many blocks the
    // voice lived. The generator must be read from the voice before this call, as the voice may be
    // gone afterwards.
    void renderWhileActive(VoiceEngine& voices, int32_t generator, int32_t blocks)
    {
        for (int32_t b = 0; b < blocks && voices.activeVoices() > 0; ++b) {
            voices.render(1);
            const float* left = voices.slot(generator).work[0];
            int32_t n = 0;
            // The comparison has no absolute value: it counts frames of a positive constant output
            // and would take negative samples for silence.
            for (int32_t i = 0; i < 64; ++i)
                n += left[i] > 1e-6f ? 1 : 0;
            soundingFrames.push_back(n);
            firstGain.push_back(left[0]);
        }
    }
};

TEST_F(NoteLifecycle, AnIdleEnvelopeFadesTheVoiceOver263Frames)
{
    // With a constant output and an envelope that keeps its level after going idle, the fade is
    // the one thing that shapes the buffer.
    voices.modules.constantOutput = true;
    voices.modules.levelStaysAfterIdle = true;
    voices.modules.releaseFrames = 64;
    dispatcher().noteOn(60, 1.0f, 0, 0);
    voices.render(2);
    dispatcher().noteOff(60, 0, 0);
    FadeProbe probe;
    probe.renderWhileActive(voices, voices.activeVoice(0)->generator, 7);
    // 263 = 4 * 64 + 7, so four blocks sound in full and the fifth for 7 frames. Seven blocks were
    // allowed, and five entries mean the voice was collected right after the fade.
    EXPECT_EQ(probe.soundingFrames, (std::vector<int32_t>{64, 64, 64, 64, 7}));
    // The buffer has passed the oscillator strip by then; the fade starts in the idle block.
    const float strip = CMasterMixer::kOscillatorSumFactor;
    // The fade falls by 1/264 per frame: the first block opens at 263/264 = 0.996 and the next, 64
    // frames on, at 199/264 = 0.754, both times the strip's factor.
    EXPECT_NEAR(probe.firstGain[0], 263 * 0.0037878789f * strip, 1e-5);
    EXPECT_NEAR(probe.firstGain[1], 199 * 0.0037878789f * strip, 1e-5);
    EXPECT_EQ(voices.activeVoices(), 0);
}

// The end of a voice waits for the oscillator parameter lock; while another thread holds it, a
// voice whose fade has ended stays silent instead of sounding again at full level.
TEST_F(NoteLifecycle, AFadedVoiceStaysSilentWhileItsEndWaitsForTheLock)
{
    voices.modules.constantOutput = true;
    // The silence after the fade is measured at the output: the master filter's tail is not
    // the voice's.
    enginetest::bypassMasterFilter(voices.engine.core());
    dispatcher().noteOn(60, 1.0f, 0, 0);
    const std::vector<float> before = voices.render(2);
    // The voice must be audible before the fade, or the silence checked later would prove nothing.
    ASSERT_GT(std::fabs(before.back()), 1e-3f);
    ASSERT_EQ(voices.activeVoices(), 1);
    voices.pool().fadeVoicesOfKey(voices.activeVoice(0)->generator, 60);

    Core::Threads::Lock* lock = voices.engine.core().getOscillatorParameterLock();
    // The first promise tells this thread that the lock is taken, the second tells the holder to
    // let go. Without the first, rendering could begin before the lock is held.
    std::promise<void> held;
    std::promise<void> done;
    std::thread holder([&] {
        Core::Threads::ScopedLock guard(lock);
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    // The 263-frame fade ends in the fifth block; five more follow with the voice uncollected.
    const std::vector<float> out = voices.render(10);
    // Read while the lock is still held but checked after the join, because leaving the test with
    // a joinable thread would terminate the program.
    const int32_t stillActive = voices.activeVoices();
    done.set_value();
    holder.join();

    EXPECT_EQ(stillActive, 1);
    float tail = 0.0f;
    // Frames 0 to 262 belong to the fade; the 377 frames after them must be silent although the
    // voice is still active.
    for (size_t i = 263; i < out.size(); ++i)
        tail = std::max(tail, std::fabs(out[i]));
    EXPECT_LT(tail, 1e-6f);
    // With the lock free, one block is enough to collect the voice, and it ends without a last
    // sound.
    const std::vector<float> after = voices.render(1);
    EXPECT_EQ(voices.activeVoices(), 0);
    EXPECT_LT(std::fabs(after.back()), 1e-6f);
}

TEST_F(NoteLifecycle, ANoteAtHostFrame100At48kHzSoundsFromEngineFrame91)
{
    voices.modules.constantOutput = true;
    // The host runs at 48 kHz while the engine stays at 44.1 kHz: 100 * 44100 / 48000 = 91.875,
    // cut down to 91.
    voices.engine.core().setSampleRate(48000.0);
    Ostra::MidiList events{midi(100, 0x90, 60, 100)};
    voices.engine.core().processMidi(events);
    ASSERT_EQ(voices.activeVoices(), 1);
    // A negative age counts the frames still to pass before the voice starts.
    EXPECT_EQ(voices.activeVoice(0)->age, -91);
    const std::vector<float> out = voices.render(3);
    size_t first = 0;
    // The start falls in the second block, at its frame 27. If nothing sounds, the loop stops at
    // the end of the buffer and the check below fails.
    while (first < out.size() && std::fabs(out[first]) < 1e-3f)
        ++first;
    EXPECT_EQ(first, 91u);
}

TEST_F(NoteLifecycle, ResetAtTheSameFrameGoesFirst)
{
    Ostra::MidiList events{midi(10, 0x90, 60, 100), midi(10, 0x80, 60, 0), midi(10, 0xB0, 123, 0)};
    dispatcher().noteOn(50, 1.0f, 0, 0);  // sounding before the block: the reset ends it
    voices.engine.core().processMidi(events);
    // The list is decoded and reordered in place, so it can be read back here. The reset moved
    // from last to first, and the note-on and note-off behind it kept their order.
    EXPECT_EQ(events[0].kind, Ostra::MidiRecord::kAllNotesOff);
    EXPECT_EQ(events[1].kind, Ostra::MidiRecord::kNoteOn);
    EXPECT_EQ(events[2].kind, Ostra::MidiRecord::kNoteOff);
    // Key 50 is gone without a render. Key 60 started after the reset, and its note-off at the
    // same frame released it rather than removing it.
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0)->key, 60);
    EXPECT_EQ(voices.activeVoice(0)->released, 1);
}

TEST_F(NoteLifecycle, SustainControllerAndTranspose)
{
    CQuorvel& core = voices.engine.core();
    // Controller 64 counts as down from value 64 and as up at 63, so the two lists test both sides
    // of the threshold.
    Ostra::MidiList pedal{midi(0, 0xB0, 64, 64)};
    core.processMidi(pedal);
    EXPECT_TRUE(dispatcher().isSustainDown());
    pedal = {midi(0, 0xB0, 64, 63)};
    core.processMidi(pedal);
    EXPECT_FALSE(dispatcher().isSustainDown());

    CConfigStore::getValue("GlobalTranspose") = "+12";
    core.notify(Notify::ConfigChanged);
    // Transposed by 12, key 60 becomes 72, while 118 would become 130, above the highest MIDI key
    // 127. That note must be dropped, and its note-off must do no harm.
    Ostra::MidiList notes{midi(0, 0x90, 60, 100), midi(0, 0x90, 118, 100), midi(5, 0x80, 118, 0)};
    core.processMidi(notes);
    // Set back before any assertion can leave the test, since the store is reached through the
    // class and not through the fixture.
    CConfigStore::getValue("GlobalTranspose") = "0";
    core.notify(Notify::ConfigChanged);

    int32_t held[128];
    core.getHeldKeys(held);
    EXPECT_EQ(held[72], 1);
    EXPECT_EQ(held[60], 0);
    // Key 72 is the one entry set: the note out of range left no mark under another key.
    EXPECT_EQ(std::count(held, held + 128, 1), 1);
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0)->key, 72);
    EXPECT_NEAR(heardFrequency(), VoiceModuleDoubles::keyFrequency(72), 523.25 * kHzTolerance);
}

TEST_F(NoteLifecycle, AnAmplifierEnvelopeIndexNamingNoEnvelopeTakesTheAmplifiersOwn)
{
    for (int32_t index : {-3, 17, 999, 1008}) {
        SCOPED_TRACE(index);
        voices.modules.ampEnvelope = index;
        dispatcher().noteOn(60, 1.0f, 0, 0);
        EXPECT_GT(rms(voices.render(6)), 0.05) << "held on envelope 0, the amplifier's own";
        // The release must end the voice too, which shows that envelope 0 follows the key, and the
        // next index then starts with an empty pool.
        dispatcher().noteOff(60, 0, 0);
        voices.render(12);
        EXPECT_EQ(voices.activeVoices(), 0);
    }
}

// The amplifiers' and filters' envelope choices are taken once per block for all its voices: a
// switch while notes hold is followed from the next block on.
TEST_F(NoteLifecycle, EnvelopeChoicesSwitchedWhileNotesHoldAreFollowedFromTheNextBlock)
{
    dispatcher().noteOn(60, 1.0f, 0, 0);
    dispatcher().noteOn(64, 1.0f, 0, 0);
    voices.render(2);
    ASSERT_EQ(voices.activeVoices(), 2);
    // The doubles keep the filter envelope values by pool position, so the positions are noted
    // once while both voices hold.
    const int32_t positions[2] = {voices.activeVoice(0)->poolPosition, voices.activeVoice(1)->poolPosition};
    // Filter envelopes: none gives 0, the held envelope 0 gives 1, any other (silent here) 0.
    const struct {
        int32_t index;
        float value;
    } rows[] = {{-1, 0.0f}, {0, 1.0f}, {5, 0.0f}, {0, 1.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        voices.modules.filterEnvelope = row.index;
        // A single block, so a choice picked up one block late fails its row. The rows switch to
        // and from envelope 0, which would also expose a value left over from the row before.
        voices.render(1);
        for (int32_t p : positions)
            EXPECT_EQ(voices.modules.filterEnvelopeValue[p], row.value);
    }
    EXPECT_GT(rms(voices.render(4)), 0.05) << "held on the amplifier's own envelope";
    // Envelope 3 is idle from the start: both voices end on it, though their keys are held.
    voices.modules.ampEnvelope = 3;
    voices.render(12);
    EXPECT_EQ(voices.activeVoices(), 0);
    EXPECT_LT(rms(voices.render(2)), 1e-6);
}

TEST_F(NoteLifecycle, ResetsMoveOnlyForAllNotesOffAndLoadingDropsTheBlock)
{
    // Controller 123 stands first already. Controller 120 shares frame 4 with the note and must
    // stay behind it; were it moved ahead as 123 is, key 60 would survive.
    Ostra::MidiList events{midi(0, 0xB0, 123, 0), midi(4, 0x90, 60, 100), midi(4, 0xB0, 120, 0)};
    voices.engine.core().processMidi(events);
    EXPECT_EQ(events[0].kind, Ostra::MidiRecord::kAllNotesOff);
    EXPECT_EQ(events[2].kind, Ostra::MidiRecord::kAllSoundsOff);
    EXPECT_EQ(voices.activeVoices(), 0) << "all sound off came after the note";

    // Between the two chunk calls the core drops MIDI blocks whole, so the record's kind keeps its
    // initial 0.
    voices.engine.core().beginSetChunk();
    Ostra::MidiList dropped{midi(0, 0x90, 62, 100)};
    voices.engine.core().processMidi(dropped);
    voices.engine.core().endSetChunk();
    EXPECT_EQ(voices.activeVoices(), 0);
    EXPECT_EQ(dropped[0].kind, 0) << "not even decoded";
}

TEST_F(NoteLifecycle, WhileTheEngineIsBusyNoteOnsStartNothingButNoteOffsRelease)
{
    CQuorvel& core = voices.engine.core();
    Ostra::MidiList on{midi(0, 0x90, 60, 100)};
    core.processMidi(on);
    core.setEngineBusy(true);
    // Unlike loading, a busy engine still works through the list: 64 starts nothing, but the
    // release of 60 must arrive or that key would hang.
    Ostra::MidiList more{midi(0, 0x90, 64, 100), midi(0, 0x80, 60, 0)};
    core.processMidi(more);
    core.setEngineBusy(false);
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0)->key, 60);
    EXPECT_EQ(voices.activeVoice(0)->released, 1);
}

TEST_F(NoteLifecycle, RetriggeringFadesTheSoundingVoicesAndStartsThemAgain)
{
    dispatcher().noteOn(60, 1.0f, 0, 0);
    dispatcher().noteOn(64, 0.5f, 0, 0);
    voices.render(2);
    dispatcher().retriggerHeldNotes(0);
    // The two old voices fade while two new ones start, so four are active, two of them
    // unreleased, and the attacks go from 2 to 4.
    EXPECT_EQ(voices.activeVoices(), 4);
    EXPECT_EQ(voices.unreleasedVoices(), 2);
    EXPECT_EQ(attacks(voices), 4);
    // The replacements' wavetable envelopes continue where the held phrase is.
    const double beats = dispatcher().getHeldKeyBeatPosition();
    EXPECT_GT(beats, 0.0);
    // Beats turned into samples at the engine rate: at 120 beats per minute, half a beat is 60 /
    // 120 * 44100 * 0.5 = 11025. The cast drops the fraction.
    const int32_t expected = int32_t(60.0 / double(dispatcher().getTempo()) * 44100.0 * beats);
    const CEnvelopeSequencer& sequencer = *dispatcher().getOscillator(0)->envSequencer;
    int32_t resumed = 0;
    for (int32_t i = 0; i < voices.activeVoices(); ++i)
        if (!voices.activeVoice(i)->released) {
            EXPECT_EQ(sequencer.voices[voices.activeVoice(i)->poolPosition].resumeSamples, expected);
            ++resumed;
        }
    // The count makes sure that the check inside the loop ran for both replacements.
    EXPECT_EQ(resumed, 2);
    // 384 frames outlast the fades. The replacements keep the velocities 1.0 and 0.5 of the notes
    // they stand for, compared by maximum and minimum because their order in the pool does not
    // matter.
    voices.render(6);
    ASSERT_EQ(voices.activeVoices(), 2);
    EXPECT_FLOAT_EQ(std::max(voices.activeVoice(0)->velocity, voices.activeVoice(1)->velocity), 1.0f);
    EXPECT_FLOAT_EQ(std::min(voices.activeVoice(0)->velocity, voices.activeVoice(1)->velocity), 0.5f);

    // A generator without sounding voices starts the held keys that lie in its zone.
    voices.engine.keeper().setModuleActive(dispatcher().getOscillator(1), true);
    // Keys 60 and 64 are held; a zone that ends at 62 lets generator 1 start 60 alone.
    dispatcher().setKeyZoneHigh(1, 62);
    dispatcher().retriggerHeldNotes(1);
    ASSERT_EQ(voices.pool().getGeneratorList(1).count, 1u);
    EXPECT_EQ(voices.pool().getGeneratorList(1).items[0]->key, 60);
}

// Drum-sequencer steps carry a tag of their own: arpeggiator 0's note-offs and the end of idle
// arpeggiators' voices leave them, while arpeggiator 0's own voices go.
TEST_F(NoteLifecycle, DrumSequencerVoicesOutliveArpeggiatorZero)
{
    voices.modules.drumHasSample = true;
    route_t* table = voices.engine.presets().oscRouteTable[0];
    table[0].flag.on = 1;  // the default table's arpeggiator route, index 0
    // An edited route table takes effect once the routing is rebuilt, so this must come before the
    // notes.
    dispatcher().rebuildRoutingTable();
    dispatcher().onArpNoteOn(0, 60, 1.0f, 0, -1, false);
    dispatcher().onDrumStep(0, 1.0f, 0.0f, 0.0f, 1.0f, 0, false, 0, 0.0f);
    ASSERT_EQ(voices.activeVoices(), 2);
    voice_t* arpVoice = voices.activeVoice(0)->drumVoice ? voices.activeVoice(1) : voices.activeVoice(0);
    voice_t* drumVoice = voices.activeVoice(0)->drumVoice ? voices.activeVoice(0) : voices.activeVoice(1);
    EXPECT_EQ(arpVoice->sourceTag, 1000);

    dispatcher().noteOff(60, 0, 0);  // a MIDI note-off leaves the arpeggiator's voice
    dispatcher().onArpNoteOff(0, 0, 0, -1);
    // Neither of the two note-offs above releases either voice.
    EXPECT_EQ(drumVoice->released, 0);
    EXPECT_EQ(arpVoice->released, 0);

    dispatcher().getArpeggiatorModule(0)->setActive(false);
    dispatcher().rebuildRoutingTable();
    // Switching the arpeggiator off and rebuilding marks its voice finished at once. It stays in
    // the pool until blocks are rendered, so the pointer can still be read here.
    EXPECT_EQ(arpVoice->finished, 1);
    EXPECT_EQ(drumVoice->released, 0);
    voices.render(2);
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0), drumVoice);
    EXPECT_GT(rms(voices.render(2)), 0.03);
}

TEST_F(NoteLifecycle, HostileRouteTablesRenderFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Mixes valid and invalid values so that they meet in many combinations. Since 7 and 15 share
    // no factor, any 15 entries in a row take all kinds from 1 to 15. Entry 5, for example, gets
    // kind 6, the valid index 1, is switched on and has a NaN level.
    auto scramble = [&](route_t* table) {
        for (int32_t i = 0; i < kRouteTableCapacity; ++i) {
            route_t& r = table[i];
            r.kind = 1 + (i * 7) % 15;
            r.index = (i % 3 == 0) ? 99 : (i % 3 == 1) ? -5 : i % 4;
            r.flag.on = uint8_t(i % 2);
            r.level = (i % 5 == 0) ? nan : 0.5f;
            r.gainId = (i % 4 == 0) ? 1000 + i : 0;
            if (r.kind == kRouteGain)
                r.flag.gain = (i % 2) ? nan : -3.0f;
        }
    };
    voices.modules.drumHasSample = true;
    scramble(voices.engine.presets().oscRouteTable[0]);
    for (auto& table : voices.engine.presets().drumRouteTable)
        scramble(table);
    dispatcher().rebuildRoutingTable();
    for (int32_t key : {36, 48, 60, 72})
        dispatcher().noteOn(key, 0.9f, 3, 0);
    dispatcher().onDrumStep(4, 1.0f, 0.0f, 0.0f, 1.0f, 0, false, 0, 0.0f);
    std::vector<float> out = voices.render(12);
    for (int32_t key : {36, 48, 60, 72})
        dispatcher().noteOff(key, 0, 0);
    // The releases are rendered as well, so that voices also end under the broken routes.
    const std::vector<float> tail = voices.render(12);
    out.insert(out.end(), tail.begin(), tail.end());
    for (float x : out)
        ASSERT_TRUE(std::isfinite(x));
    // The channels are checked one by one besides the rendered signal.
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
        for (float x : voices.channel(c))
            ASSERT_TRUE(std::isfinite(x));
}

}  // namespace

namespace {

// The module set's own answers: the default table's filter takes the voice, the base
// frequency follows the key, and the voice sounds until its release has ended.
TEST(VoiceSetUp, DefaultModulesSoundANoteUntilItsReleaseEnds)
{
    EngineTestHarness engine;
    CModuleDispatcher& dispatcher = engine.dispatcher();
    dispatcher.noteOn(69, 1.0f, 0, 0);
    dispatcher.noteOn(0, 1.0f, 0, 0);
    ASSERT_EQ(engine.pool().getActiveCount(), 2);
    // The voices stand in the order they started: key 69 is 440 Hz, and key 0 is 69 semitones
    // lower, 440 * 2^(-69/12) = 8.18 Hz.
    float frequencies[2] = {engine.pool().getActiveVoice(0)->baseFrequency, engine.pool().getActiveVoice(1)->baseFrequency};
    EXPECT_NEAR(frequencies[0], 440.0f, 0.01f);
    EXPECT_NEAR(frequencies[1], 8.18f, 0.01f);
    EXPECT_EQ(dispatcher.getFilterModule(0)->getNumActiveVoices(), 2);
    EXPECT_EQ(dispatcher.getLastStartedVoice(), engine.pool().getActiveVoice(1)->poolPosition);
    // Clears both voices, so that the pitch measured below comes from a single note.
    dispatcher.reset();
    dispatcher.noteOn(69, 1.0f, 0, 0);

    float storage[CModuleDispatcher::kNumChannels][64] = {};
    float* destinations[CModuleDispatcher::kNumChannels];
    for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
        destinations[c] = storage[c];
    std::vector<float> out;
    // Replaces the collected samples on each call and keeps channel 0 alone. The dispatcher is
    // called directly, so the sub-block counter has to be stepped here before each block.
    auto render = [&](int32_t blocks) {
        out.clear();
        for (int32_t b = 0; b < blocks; ++b) {
            ++*engine.core().getSubBlockCounter();
            dispatcher.renderBlock(destinations, 64);
            out.insert(out.end(), storage[0], storage[0] + 64);
        }
    };
    render(40);
    EXPECT_GT(rms(out, 1024), 1e-3);
    // The basic shape sounds an octave below the key.
    EXPECT_NEAR(zeroCrossingFrequency(out, 1024), 220.0, 220.0 * 0.003);
    dispatcher.noteOff(69, 0, 0);
    render(200);
    EXPECT_EQ(engine.pool().getActiveCount(), 0);
    // 200 blocks are 12,800 frames, about 290 ms; the last 2048 of them must be silent.
    EXPECT_LT(rms(out, out.size() - 2048), 1e-5);
}

}  // namespace
