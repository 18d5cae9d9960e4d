/*
 * Gives the dispatcher predictable voices and lets tests read its decisions from the samples.
 * VoiceEngine installs VoiceModuleDoubles in a test engine and renders sub-blocks into its own
 * buffers, during which the dispatcher calls back into the doubles. Those calls share one record
 * per pool position: note-on and note-off set the gate, the envelope tick turns it into a level,
 * and the amplifier applies that level to the voice's buffer. The tick therefore has to precede
 * the amplifier for a block to carry its current level. The free functions at the end measure
 * level and frequency of the result.
 */
#pragma once

// Doubles of the per-voice module operations, with which the dispatcher's note handling and
// voice programs are tested on rendered output: each oscillator voice sounds a sine (or a
// constant) at its key's frequency with its zone and pair gain, envelope 0 gates it and ends a
// settable number of frames after its note-off, the drum kit sounds a constant per slot, and
// the arpeggiators record what they are given.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/voices/IVoiceModules.h"
#include "source/engine/voices/voice_t.h"
#include "support/engine/EngineTestHarness.h"

namespace enginetest {

class VoiceModuleDoubles : public IVoiceModules {
public:
    // State of one voice, found by its pool position. A note-on resets all of it except the two
    // counters.
    struct VoiceRecord {
        double phase = 0.0;
        bool held = false;
        int32_t releaseLeft = 0;
        float level = 0.0f;
        int32_t attacks = 0;
        int32_t retriggers = 0;
    };
    struct ArpCall {
        int32_t arp;
        int32_t key;
        bool on;
    };

    bool modulationSource[8] = {};
    bool endlessSub[8] = {};
    int32_t portaMode[8] = {};
    bool constantOutput = false;     // 1.0 instead of a sine
    bool levelStaysAfterIdle = false;  // shows the fade on an envelope that reports idle
    int32_t releaseFrames = 256;
    bool drumHasSample = false;
    // The marker is -100 and not -1 so that other negative indices can be passed on unchanged.
    int32_t ampEnvelope = -100;  // the amplifiers' envelope index; -100 keeps their own
    int32_t filterEnvelope = -1;  // the filters' envelope index; -1 none
    float filterEnvelopeValue[80] = {};  // what the filter entry last handed the filter, per voice
    bool arpOn[8] = {};
    int32_t arpLowKey = 0;
    int32_t arpHighKey = 127;
    std::vector<ArpCall> arpCalls;
    // What the chord trackers handed the arpeggiators.
    struct ChordCall {
        // Tells the two entry points apart: true from arpAllNotesOff, false from
        // arpUpdateTransport.
        int32_t arp;
        bool stop;
        int32_t chordId;  // 0 for none
        int32_t lowestNote;
        int32_t frameOffset;
    };
    std::vector<ChordCall> chordCalls;
    VoiceRecord voices[80];

    // Equal temperament: key 9 is 13.75 Hz and 12 keys double it, so key 69 gives 13.75 * 2^5 =
    // 440 Hz.
    static float keyFrequency(int32_t key) { return 13.75f * std::exp2(float(key - 9) / 12.0f); }

    bool isModulationSource(int32_t o) override { return modulationSource[o]; }
    int32_t ampEnvelopeIndex(int32_t amp) override { return ampEnvelope == -100 ? amp : ampEnvelope; }
    int32_t filterEnvelopeIndex(int32_t) override { return filterEnvelope; }
    // Only notes the envelope value it was given. The audio passes unchanged, so a filter never
    // alters the levels a test measures.
    void filterRenderVoice(int32_t, voice_t* voice, float**, int32_t) override
    {
        filterEnvelopeValue[voice->poolPosition] = voice->filterEnvelopeValue;
    }
    bool isEndlessSub(int32_t o) override { return endlessSub[o]; }
    int32_t pitchPortaMode(int32_t p) override { return portaMode[p]; }
    void pitchRetriggerVoice(int32_t, voice_t* voice, int32_t) override { ++voices[voice->poolPosition].retriggers; }

    void renderOscillatorVoice(int32_t, voice_t* voice, float** buffer, int32_t frames) override
    {
        VoiceRecord& record = voices[voice->poolPosition];
        const float gain = voice->zoneGain * voice->pairGain[0];
        const double step = 2.0 * M_PI * keyFrequency(voice->key) / 44100.0;
        for (int32_t i = 0; i < frames; ++i) {
            // A negative age is a start later in the block: at age -10 frames 0 to 9 are left as
            // they were. The phase stands still too, so the sine begins at zero on frame 10.
            if (voice->age + i < 0)
                continue;  // not started yet
            const float value = constantOutput ? 1.0f : float(std::sin(record.phase));
            // Overwrites the buffer instead of adding to it, and both channels carry the first
            // pair gain.
            buffer[0][i] = buffer[1][i] = gain * value;
            record.phase += step;
        }
    }

    void envelopeNoteOn(int32_t e, int32_t position, int32_t) override
    {
        if (e != 0)
            return;
        VoiceRecord& record = voices[position];
        // Restarts the phase and opens the gate at full level, but carries the counters over, so a
        // test can see how often a position was reused.
        record = VoiceRecord{0.0, true, 0, 1.0f, record.attacks + 1, record.retriggers};
    }
    void envelopeNoteOff(int32_t e, int32_t position, int32_t frameOffset) override
    {
        // Only a held voice starts its release. A second note-off is ignored and can't lengthen
        // it.
        if (e == 0 && voices[position].held) {
            voices[position].held = false;
            voices[position].releaseLeft = releaseFrames + frameOffset;
        }
    }
    float envelopeTick(int32_t e, int32_t position, int32_t frames, bool) override
    {
        VoiceRecord& record = voices[position];
        if (e != 0)
            return 0.0f;
        // Counts down before the level is set. With 256 release frames and ticks of 64, three
        // ticks leave 192, 128 and 64 at level 1; the fourth reaches 0 and silences its whole
        // block.
        if (!record.held)
            record.releaseLeft -= frames;
        record.level = (record.held || record.releaseLeft > 0 || levelStaysAfterIdle) ? 1.0f : 0.0f;
        return record.level;
    }
    bool envelopeIdle(int32_t e, int32_t position) override
    {
        // Envelopes other than 0 report idle at once, so none of them keeps a voice alive.
        // levelStaysAfterIdle isn't consulted here, which lets a voice be idle while its level is
        // still 1.
        return e != 0 || (!voices[position].held && voices[position].releaseLeft <= 0);
    }
    void ampRenderVoice(int32_t, voice_t* voice, float** buffer, int32_t frames) override
    {
        const float level = voices[voice->poolPosition].level;
        for (int32_t i = 0; i < frames; ++i) {
            buffer[0][i] *= level;
            buffer[1][i] *= level;
        }
    }

    bool drumSlotHasSample(int32_t) override { return drumHasSample; }
    void drumTriggerVoice(voice_t* voice, float, float, float, float, int32_t) override
    {
        // A number derived from the position, such as 103 for position 3, so each voice has its
        // own.
        voice->playerVoice = 100 + voice->poolPosition;
    }
    void drumRenderVoice(voice_t*, float** buffer, int32_t frames) override
    {
        for (int32_t i = 0; i < frames; ++i)
            buffer[0][i] = buffer[1][i] = 0.25f;
    }
    // A drum voice never ends by itself here; a test has to end it by other means.
    bool drumVoiceFinished(voice_t*) override { return false; }

    bool arpEnabled(int32_t a) override { return arpOn[a]; }
    int32_t arpStartNote(int32_t) override { return arpLowKey; }
    int32_t arpEndNote(int32_t) override { return arpHighKey; }
    void arpNoteOn(int32_t a, int32_t key, float, int32_t) override { arpCalls.push_back({a, key, true}); }
    void arpNoteOff(int32_t a, int32_t key, int32_t) override { arpCalls.push_back({a, key, false}); }
    void arpUpdateTransport(int32_t a, const CChord* chord, int32_t frameOffset) override
    {
        // Without a chord the entry holds id 0 and lowest note -1, so the null pointer is never
        // followed.
        chordCalls.push_back({a, false, chord ? chord->getChordId() : 0, chord ? chord->getNote(0) : -1, frameOffset});
    }
    void arpAllNotesOff(int32_t a, const CChord* chord, int32_t frameOffset) override
    {
        chordCalls.push_back({a, true, chord ? chord->getChordId() : 0, chord ? chord->getNote(0) : -1, frameOffset});
    }
};

// The engine with the doubles installed, rendering sub-blocks of the main pair.
class VoiceEngine {
public:
    // Each channel has room for 64 frames, so render must not be asked for more per block.
    VoiceEngine() : buffers_(CModuleDispatcher::kNumChannels, std::vector<float>(64))
    {
        // The pointers stay valid because the buffers are never resized afterwards.
        for (auto& buffer : buffers_)
            pointers_.push_back(buffer.data());
        dispatcher().setVoiceModules(&modules);
    }
    // The doubles are destroyed before the engine, being declared after it, so the dispatcher must
    // drop its pointer first.
    ~VoiceEngine() { dispatcher().setVoiceModules(nullptr); }

    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }
    CVoicePool& pool() { return engine.pool(); }
    GeneratorSlot& slot(int32_t g) { return *dispatcher().getGeneratorSlot(g); }

    // Renders sub-blocks and returns the main pair's left channel.
    std::vector<float> render(int32_t blocks, int32_t frames = 64)
    {
        std::vector<float> out;
        for (int32_t b = 0; b < blocks; ++b) {
            // Rendering goes straight to the dispatcher, so the sub-block counter is moved on
            // here, once before each block.
            ++*engine.core().getSubBlockCounter();
            dispatcher().renderBlock(pointers_.data(), frames);
            out.insert(out.end(), buffers_[0].begin(), buffers_[0].begin() + frames);
        }
        return out;
    }
    // Holds the latest sub-block only; render collects the left channel over all blocks.
    const std::vector<float>& channel(int32_t c) const { return buffers_[size_t(c)]; }

    int32_t activeVoices() { return pool().getActiveCount(); }
    voice_t* activeVoice(int32_t i) { return pool().getActiveVoice(i); }
    int32_t unreleasedVoices()
    {
        int32_t n = 0;
        // Leaves out voices that are fading as well as released ones; a fadeCountdown below 0
        // means no fade is running.
        for (int32_t i = 0; i < activeVoices(); ++i)
            n += (!activeVoice(i)->released && activeVoice(i)->fadeCountdown < 0) ? 1 : 0;
        return n;
    }

    EngineTestHarness engine;
    VoiceModuleDoubles modules;

private:
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
};

inline double rms(const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += double(x[i]) * x[i];
    // Returns 0 when from leaves no samples, which avoids dividing by zero.
    return x.size() > from ? std::sqrt(sum / double(x.size() - from)) : 0.0;
}

// Frequency from rising zero crossings (sine-like signals), trimmed to whole periods.
inline double zeroCrossingFrequency(const std::vector<float>& x, size_t from = 0)
{
    std::vector<double> crossings;
    // Places each crossing between two samples by linear interpolation: -0.25 followed by 0.75
    // crosses 0.25 of a sample after the first.
    for (size_t i = from + 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back(double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]));
    if (crossings.size() < 2)
        return 0.0;
    // N crossings enclose N - 1 periods: 11 crossings spread over 1000 samples give 44100 * 10 /
    // 1000 = 441 Hz.
    return 44100.0 * double(crossings.size() - 1) / (crossings.back() - crossings.front());
}

}  // namespace enginetest
