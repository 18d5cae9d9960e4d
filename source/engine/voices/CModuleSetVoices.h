#pragma once

#include <cstdint>

#include "source/engine/voices/IVoiceModules.h"

class CModuleDispatcher;
class IEnvelope;
class COscillator;

// The per-voice operations as the dispatcher's own module set answers them: the modules whose
// classes are built take their calls, the others keep the neutral answers of IVoiceModules.
class CModuleSetVoices : public IVoiceModules {
public:
    explicit CModuleSetVoices(CModuleDispatcher* dispatcher) : dispatcher_(dispatcher) {}

    // Oscillators: each call runs on the oscillator and then on its chain of FM/AM sources.
    bool isModulationSource(int32_t oscillator) override;
    int32_t prepareOscillatorVoice(int32_t oscillator, voice_t* voice) override;
    void applyOscillatorVoiceParameters(int32_t oscillator, voice_t* voice) override;
    void assignOscillatorVoiceSamples(int32_t oscillator, voice_t* voice) override;
    void restartOscillatorVoice(int32_t oscillator, voice_t* voice) override;
    void startOscillatorVoice(int32_t oscillator, voice_t* voice, int32_t frameOffset) override;
    void renderOscillatorVoice(int32_t oscillator, voice_t* voice, float** buffer, int32_t frames) override;
    bool oscillatorFillsBlock(int32_t oscillator, int32_t frames) override;
    void releaseOscillatorVoice(int32_t oscillator, int32_t position, int32_t frameOffset) override;
    void endOscillatorVoice(int32_t oscillator, int32_t position) override;

    void envelopeNoteOn(int32_t envelope, int32_t position, int32_t frameOffset) override;
    void envelopeNoteOff(int32_t envelope, int32_t position, int32_t frameOffset) override;
    float envelopeTick(int32_t envelope, int32_t position, int32_t frames, bool raw) override;
    bool envelopeIdle(int32_t envelope, int32_t position) override;
    float envelopeStartLevel(int32_t envelope, int32_t position) override;
    bool envelopeCanFinish(int32_t envelope) override;

    int32_t ampEnvelopeIndex(int32_t amp) override;
    void ampNoteOn(int32_t amp, voice_t* voice, float level, int32_t frameOffset) override;
    void ampSetVoiceValue(int32_t amp, int32_t position, float level) override;
    void ampRenderVoice(int32_t amp, voice_t* voice, float** buffer, int32_t frames) override;
    uint32_t ampMeasuredPeaks(int32_t amp, float* const* buffer, int32_t frames, float (&peaks)[2]) override;
    bool ampVoiceSilent(int32_t amp, int32_t position) override;
    uint32_t ampRenderOnEnvelope(int32_t amp, int32_t envelope, voice_t* voice, int32_t position, float** buffer,
                                 int32_t frames, bool metered, float (&peaks)[2], bool& ended) override;
    uint32_t ampRenderIntoSum(int32_t amp, int32_t envelope, voice_t* voice, int32_t position, float** buffer,
                              int32_t frames, bool metered, float (&peaks)[2], bool& ended, bool drumKit, float** bus,
                              bool& summed) override;

    int32_t filterEnvelopeIndex(int32_t filter) override;
    void filterNoteOn(int32_t filter, voice_t* voice, int32_t frameOffset) override;
    void filterRenderVoice(int32_t filter, voice_t* voice, float** buffer, int32_t frames) override;

    void shaperNoteOn(int32_t shaper, voice_t* voice) override;
    void shaperRenderVoice(int32_t shaper, voice_t* voice, float** buffer, int32_t frames) override;

    void tranceGateApply(int32_t gate, float** buffer, int32_t frames) override;
    int32_t tranceGateKeyLow(int32_t gate) override;
    int32_t tranceGateKeyHigh(int32_t gate) override;

    int32_t pitchPortaMode(int32_t module) override;
    int32_t pitchSplitKey(int32_t module) override;
    float pitchKeyToFrequency(int32_t module, float key) override;
    void pitchNoteOnGlide(int32_t module, voice_t* voice) override;
    void pitchNoteOn(int32_t module, voice_t* voice, int32_t frameOffset) override;
    void pitchNoteOff(int32_t module, voice_t* voice, int32_t frameOffset) override;
    void pitchSetVoiceKey(int32_t module, voice_t* voice, int32_t key, int32_t frameOffset) override;
    void pitchRetriggerVoice(int32_t module, voice_t* voice, int32_t frameOffset) override;
    int32_t pitchCountVoicesAboveSplit(int32_t module) override;

    bool drumSlotHasSample(int32_t slot) override;
    void drumTriggerVoice(voice_t* voice, float velocity, float a, float b, float c, int32_t frameOffset) override;
    void drumRenderVoice(voice_t* voice, float** buffer, int32_t frames) override;
    bool drumVoiceFinished(voice_t* voice) override;
    void drumReleaseVoice(voice_t* voice, int32_t frameOffset) override;
    void pitchRenderVoice(int32_t module, voice_t* voice, int32_t frames) override;
    void pitchSetBend(int32_t module, float value) override;

    // Arpeggiators: their own enabled flag, key range, held keys and chord.
    bool arpEnabled(int32_t arp) override;
    int32_t arpStartNote(int32_t arp) override;
    int32_t arpEndNote(int32_t arp) override;
    int32_t arpOctaveOffset(int32_t arp) override;
    void arpNoteOn(int32_t arp, int32_t key, float velocity, int32_t frameOffset) override;
    void arpNoteOff(int32_t arp, int32_t key, int32_t frameOffset) override;
    int32_t arpHeldNotes(int32_t arp) override;
    void arpResetPlayback(int32_t arp) override;
    void arpUpdateTransport(int32_t arp, const CChord* chord, int32_t frameOffset) override;
    void arpAllNotesOff(int32_t arp, const CChord* chord, int32_t frameOffset) override;

private:
    // 0..7 the per-voice envelopes, 8..15 the modulation envelopes; null for any other.
    IEnvelope* envelopeAt(int32_t envelope) const;
    // Calls use(e) with the envelope's own class for the per-voice envelopes 0..7 (their calls
    // are final, so direct) and the interface for the others (null for none).
    template <typename Use>
    auto withEnvelope(int32_t envelope, Use use);
    // The envelope's level after frames, and whether it is idle then (true for no envelope).
    float tickEnvelope(int32_t envelope, int32_t position, int32_t frames, bool raw, bool& idle);
    // The oscillator and its chain of sources, visiting each at most once.
    template <typename Visit>
    void forChain(int32_t oscillator, Visit visit);

    CModuleDispatcher* dispatcher_;
};
