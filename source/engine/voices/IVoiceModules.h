#pragma once

#include <cmath>
#include <cstdint>

class CChord;
struct voice_t;

// The per-voice operations of the modules a voice passes through, as the dispatcher's note
// start, release and voice programs call them. The dispatcher owns one that does nothing (no
// sound, every envelope idle); the modules' own classes answer here as they join the module
// set, and tests install doubles. Indexes are those of the module set: oscillators 0..7,
// per-voice envelopes 0..7 (four amplifier, four filter envelopes), amplifiers, filters and
// waveshapers 0..3, pitch modules, trance gates and arpeggiators 0..7.
class IVoiceModules {
public:
    virtual ~IVoiceModules() = default;

    // ---- Oscillators ---------------------------------------------------------------------------
    // The oscillator frequency- or amplitude-modulates another one.
    virtual bool isModulationSource(int32_t /*oscillator*/) { return false; }
    virtual bool isEndlessSub(int32_t /*oscillator*/) { return false; }
    // The start steps that precede the envelopes: voice buffers, start flag; the sample delay.
    virtual int32_t prepareOscillatorVoice(int32_t /*oscillator*/, voice_t* /*voice*/) { return 0; }
    // Trigger value and per-voice parameters.
    virtual void applyOscillatorVoiceParameters(int32_t /*oscillator*/, voice_t* /*voice*/) {}
    // The sample stack's zones for the voice's key and velocity (sample and granular modes),
    // once its chorder layers are known.
    virtual void assignOscillatorVoiceSamples(int32_t /*oscillator*/, voice_t* /*voice*/) {}
    virtual void restartOscillatorVoice(int32_t /*oscillator*/, voice_t* /*voice*/) {}
    // Note-on, envelope sequencer and voice tables.
    virtual void startOscillatorVoice(int32_t /*oscillator*/, voice_t* /*voice*/, int32_t /*frameOffset*/) {}
    virtual void renderOscillatorVoice(int32_t /*oscillator*/, voice_t* /*voice*/, float** /*buffer*/,
                                       int32_t /*frames*/)
    {
    }
    // Whether renderOscillatorVoice writes every frame of its buffer: then nothing need clear it first.
    virtual bool oscillatorFillsBlock(int32_t /*oscillator*/, int32_t /*frames*/) { return false; }
    virtual void releaseOscillatorVoice(int32_t /*oscillator*/, int32_t /*position*/, int32_t /*frameOffset*/) {}
    // Frees the oscillator's state of a finished voice.
    virtual void endOscillatorVoice(int32_t /*oscillator*/, int32_t /*position*/) {}

    // ---- Per-voice envelopes ---------------------------------------------------------------------
    virtual void envelopeNoteOn(int32_t /*envelope*/, int32_t /*position*/, int32_t /*frameOffset*/) {}
    virtual void envelopeNoteOff(int32_t /*envelope*/, int32_t /*position*/, int32_t /*frameOffset*/) {}
    virtual float envelopeTick(int32_t /*envelope*/, int32_t /*position*/, int32_t /*frames*/, bool /*raw*/)
    {
        return 0.0f;
    }
    virtual bool envelopeIdle(int32_t /*envelope*/, int32_t /*position*/) { return true; }
    // The level the envelope gives when it updates the voice's rates.
    virtual float envelopeStartLevel(int32_t /*envelope*/, int32_t /*position*/) { return 0.0f; }
    // Whether modulation envelope index - 8 ends by itself, so an amplifier may follow it.
    virtual bool envelopeCanFinish(int32_t /*envelope*/) { return false; }

    // ---- Amplifiers ------------------------------------------------------------------------------
    // 0..7 a per-voice envelope, 8..999 modulation envelope e - 8, 1000 + k oscillator k's value.
    virtual int32_t ampEnvelopeIndex(int32_t amp) { return amp; }
    virtual void ampNoteOn(int32_t /*amp*/, voice_t* /*voice*/, float /*level*/, int32_t /*frameOffset*/) {}
    virtual void ampSetVoiceValue(int32_t /*amp*/, int32_t /*position*/, float /*level*/) {}
    virtual void ampRenderVoice(int32_t /*amp*/, voice_t* /*voice*/, float** /*buffer*/, int32_t /*frames*/) {}
    // The NaN-skipping peaks the last ampRenderVoice measured of buffer[c][0, frames): bit c of
    // the answer set where it measured exactly that block, peaks[c] then its peak.
    virtual uint32_t ampMeasuredPeaks(int32_t /*amp*/, float* const* /*buffer*/, int32_t /*frames*/,
                                      float (&/*peaks*/)[2])
    {
        return 0;
    }
    virtual bool ampVoiceSilent(int32_t /*amp*/, int32_t /*position*/) { return false; }
    // An amplifier's block of the voice at pool position `position` on per-voice or modulation
    // envelope `envelope`: its level becomes the amplifier's value, the amplifier renders, and
    // with `metered` the peaks it measured are answered as ampMeasuredPeaks does. ended: the
    // envelope went idle or the amplifier silent.
    virtual uint32_t ampRenderOnEnvelope(int32_t amp, int32_t envelope, voice_t* voice, int32_t position,
                                         float** buffer, int32_t frames, bool metered, float (&peaks)[2],
                                         bool& ended)
    {
        const float level = envelopeTick(envelope, position, frames, true);
        ended = envelopeIdle(envelope, position) || ampVoiceSilent(amp, position);
        ampSetVoiceValue(amp, position, level);
        ampRenderVoice(amp, voice, buffer, frames);
        return metered ? ampMeasuredPeaks(amp, buffer, frames, peaks) : 0u;
    }
    // ampRenderOnEnvelope for an amplifier block that goes on to the master mixer's steady sum
    // (drum kit's or oscillators') into bus: where the mixer's gain holds and no fade starts,
    // the step also scales the block as that sum does and adds it to bus, and summed is set.
    virtual uint32_t ampRenderIntoSum(int32_t amp, int32_t envelope, voice_t* voice, int32_t position, float** buffer,
                                      int32_t frames, bool metered, float (&peaks)[2], bool& ended, bool /*drumKit*/,
                                      float** /*bus*/, bool& summed)
    {
        summed = false;
        return ampRenderOnEnvelope(amp, envelope, voice, position, buffer, frames, metered, peaks, ended);
    }
    // The per-voice value an oscillator publishes for an amplifier.
    virtual float oscillatorEnvelopeValue(int32_t /*oscillator*/, int32_t /*position*/) { return 0.0f; }

    // ---- Filters, waveshapers, trance gates --------------------------------------------------------
    virtual int32_t filterEnvelopeIndex(int32_t /*filter*/) { return -1; }
    virtual void filterNoteOn(int32_t /*filter*/, voice_t* /*voice*/, int32_t /*frameOffset*/) {}
    virtual void filterRenderVoice(int32_t /*filter*/, voice_t* /*voice*/, float** /*buffer*/, int32_t /*frames*/) {}
    virtual void shaperNoteOn(int32_t /*shaper*/, voice_t* /*voice*/) {}
    virtual void shaperRenderVoice(int32_t /*shaper*/, voice_t* /*voice*/, float** /*buffer*/, int32_t /*frames*/) {}
    virtual void tranceGateApply(int32_t /*gate*/, float** /*buffer*/, int32_t /*frames*/) {}
    virtual int32_t tranceGateKeyLow(int32_t /*gate*/) { return 0; }
    virtual int32_t tranceGateKeyHigh(int32_t /*gate*/) { return 127; }

    // ---- Pitch modules ---------------------------------------------------------------------------
    // 0 OFF, 1 LEGATO, 2 POLY, 3 POLY LEGATO, 4 POLY LEGATO2.
    virtual int32_t pitchPortaMode(int32_t /*module*/) { return 0; }
    virtual int32_t pitchSplitKey(int32_t /*module*/) { return 0; }
    // Key tracking 1 unless the module says otherwise.
    virtual float pitchKeyToFrequency(int32_t /*module*/, float key)
    {
        return 13.75f * std::exp2((key - 9.0f) / 12.0f);
    }
    virtual void pitchNoteOnGlide(int32_t /*module*/, voice_t* /*voice*/) {}
    virtual void pitchNoteOn(int32_t /*module*/, voice_t* /*voice*/, int32_t /*frameOffset*/) {}
    virtual void pitchNoteOff(int32_t /*module*/, voice_t* /*voice*/, int32_t /*frameOffset*/) {}
    virtual void pitchSetVoiceKey(int32_t /*module*/, voice_t* /*voice*/, int32_t /*key*/, int32_t /*frameOffset*/) {}
    virtual void pitchRetriggerVoice(int32_t /*module*/, voice_t* /*voice*/, int32_t /*frameOffset*/) {}
    virtual int32_t pitchCountVoicesAboveSplit(int32_t /*module*/) { return 0; }
    virtual void pitchRenderVoice(int32_t /*module*/, voice_t* /*voice*/, int32_t /*frames*/) {}
    virtual void pitchSetBend(int32_t /*module*/, float /*value*/) {}

    // ---- Drum kit --------------------------------------------------------------------------------
    virtual bool drumSlotHasSample(int32_t /*slot*/) { return false; }
    // Starts the slot's sample for the voice; sets its drumSlot and playerVoice.
    virtual void drumTriggerVoice(voice_t* /*voice*/, float /*velocity*/, float /*a*/, float /*b*/, float /*c*/,
                                  int32_t /*frameOffset*/)
    {
    }
    virtual void drumRenderVoice(voice_t* /*voice*/, float** /*buffer*/, int32_t /*frames*/) {}
    virtual bool drumVoiceFinished(voice_t* /*voice*/) { return true; }
    virtual void drumReleaseVoice(voice_t* /*voice*/, int32_t /*frameOffset*/) {}

    // ---- Arpeggiators ----------------------------------------------------------------------------
    // The arpeggiator's own enabled flag.
    virtual bool arpEnabled(int32_t /*arp*/) { return false; }
    virtual int32_t arpStartNote(int32_t /*arp*/) { return 0; }
    virtual int32_t arpEndNote(int32_t /*arp*/) { return 127; }
    virtual int32_t arpOctaveOffset(int32_t /*arp*/) { return 0; }
    virtual void arpNoteOn(int32_t /*arp*/, int32_t /*key*/, float /*velocity*/, int32_t /*frameOffset*/) {}
    virtual void arpNoteOff(int32_t /*arp*/, int32_t /*key*/, int32_t /*frameOffset*/) {}
    virtual int32_t arpHeldNotes(int32_t /*arp*/) { return 0; }
    virtual void arpResetPlayback(int32_t /*arp*/) {}
    // The chord the arpeggiator's key range holds now, and its release.
    virtual void arpUpdateTransport(int32_t /*arp*/, const CChord* /*chord*/, int32_t /*frameOffset*/) {}
    virtual void arpAllNotesOff(int32_t /*arp*/, const CChord* /*chord*/, int32_t /*frameOffset*/) {}
};
