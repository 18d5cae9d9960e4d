#pragma once

#include <cstdint>
#include <memory>

#include "libFX/SampleSlotEnvelope.h"
#include "platform/os/OsVirtualMemory.h"

namespace libFX {

// One playing instance of a slot's sample. Zero bytes are a stopped voice, never started.
struct SampleSlotVoice {
    bool fadeActive;
    int32_t fadeCounter;
    int32_t fadeLength;
    bool fadeStarted;       // the fade start is decided once per voice
    double position;        // frames; length + 1 marks a stopped voice
    int32_t chokeOffset;    // frame of the next block at which the voice starts fading; -1 none
    float velocity;
    int32_t spikeRemaining;
    float panOffset;
    float key;              // semitones
    float lengthScale;      // multiplies the end point
    float filterState[4];   // left low-pass, right low-pass, left high-pass, right high-pass
    int32_t delay;          // frames of silence before the voice sounds; -1 once used
    int32_t mark;           // owned by the caller
    float smoothedVolume, smoothedGain, smoothedPan;
    float leftGain, rightGain;  // reached at the end of the last ramped block
    bool reverse;
    bool started;           // by startVoice; until then the voice reads as stopped
};

// One stereo sample with its playback settings, amplitude envelope and voices.
struct SampleSlot {
    float sampleRate = 44100.0f;  // only converts the delay to frames
    int32_t scratchLength = 0;
    int32_t voiceMode = 1;        // 1 polyphonic, 0 monophonic
    float* gainScratch = nullptr;
    int32_t spikeTableLength = 0;
    float* spikeTable = nullptr;
    float delay = 0.0f;           // ms
    int32_t delayFrames = 0;
    float startOffset = 0.0f;     // frames added to the start point of the next voice
    float lowPass = 22050.0f;     // coefficient x 22050
    float highPass = 0.0f;
    bool envelopeOn = true;
    SampleSlotEnvelope envelope;
    float* samples[2] = {nullptr, nullptr};  // left, right; one readable frame beyond length
    int32_t length = 0;
    int32_t dataSampleRate = 0;   // kept for callers; playback does not use it
    bool ownsData = false;        // the player frees both buffers when they are replaced
    bool reverse = false;
    float tuneRatio = 1.0f;
    float volume = 1.0f;
    float gain = 1.0f;
    float pan = 0.5f;             // 0.5 + 0.5 x pan parameter
    float spike = 0.0f;
    float transpose = 0.0f;       // semitones
    float end = 1.0f;             // fractions of the length
    float start = 0.0f;
    // In zero pages: most voices of a slot never play, and a voice costs memory once written.
    os::ZeroPageArray<SampleSlotVoice> voices;
    int32_t writtenVoices = 0;    // the voices from here on hold zero bytes
    int32_t voicesPerSlot = 0;
    int32_t nextVoice = 1;        // round robin; the first start uses voice 1
    int32_t currentVoice = 0;
};

// Sound engine of the drum kit: a fixed number of slots, each one stereo sample played by up to
// 40 voices at a pitch-dependent speed, with start delay, start and end points, reverse, a gain
// spike at the attack, balance pan, a low-pass/high-pass pair, the slot envelope drawn over the
// sample and a short linear fade at the end or when a voice is choked.
//
// Voices are addressed globally: slot x voices per slot + voice within the slot. Rendering
// (startVoice, renderVoice, isVoiceFinished, releaseVoiceAt) runs on the audio thread and
// allocates nothing; the owner serialises every other call with it.
class CMultiSlotSamplePlayer {
public:
    enum SlotParameter : int32_t {
        kVolume = 0,
        kTranspose = 1,
        kSpike = 2,
        kPan = 3,
        kDelay = 4,
        kLowPass = 5,
        kHighPass = 6,
        kStart = 7,
        kEnd = 8,
        kGain = 9,
        kNumSlotParameters = 10
    };
    static constexpr int32_t kVoicesPerSlot = 40;
    static constexpr int32_t kSpikeTableLength = 1100;
    static constexpr int32_t kMaxFadeFrames = 440;
    // A voice counts as finished this many frames past the end point (at most the length).
    static constexpr int32_t kFinishMargin = 176;

    explicit CMultiSlotSamplePlayer(int32_t slotCount);
    virtual ~CMultiSlotSamplePlayer();
    CMultiSlotSamplePlayer(const CMultiSlotSamplePlayer&) = delete;
    CMultiSlotSamplePlayer& operator=(const CMultiSlotSamplePlayer&) = delete;

    // The delay frames follow a new rate only when the delay is set again.
    void setSampleRate(float rate);
    // Not real-time: replaces every slot's gain scratch. renderVoice stays within this count.
    void setMaxBlockSize(int32_t frames);
    // Not real-time: every slot gets new, stopped voices for that count. A count below 1, one
    // that cannot be allocated, or the present count keeps the voices as they are.
    void setVoicesPerSlot(int32_t count);
    void setSlotParameter(int32_t slot, int32_t kind, float value);
    void setSlotVoiceMode(int32_t slot, int32_t mode);
    int32_t getSlotVoiceMode(int32_t slot) const;
    void setSlotReverse(int32_t slot, bool reverse);
    void setSlotStartOffset(int32_t slot, float frames);

    // pair: {left, right}, or null for none. Frees the old buffers when the slot owned them and
    // stops every voice of the slot.
    void setSlotSampleData(int32_t slot, float* const* pair, int32_t length, int32_t dataSampleRate,
                           bool ownsData);
    // Writes nothing for a slot index out of range.
    void getSlotSampleInfo(int32_t slot, float* const** pair, int32_t* length, int32_t* dataSampleRate) const;
    int32_t getSlotSampleLength(int32_t slot) const;
    bool hasSample(int32_t slot) const;
    SampleSlotEnvelope* getSlotEnvelope(int32_t slot);
    // Back to the flat envelope: (0, 1) and (1, 1) after a start level of 0.
    void resetSlotEnvelope(int32_t slot);
    void restartSlotEnvelopes(int32_t slot);

    // Returns the global voice index.
    int32_t startVoice(int32_t slot, float velocity, float panOffset, float key, float lengthScale,
                       int32_t frameOffset);
    // Overwrites frames of {left, right} with the voice's output.
    void renderVoice(int32_t globalVoice, float* const buffers[2], int32_t frames);
    bool isVoiceFinished(int32_t globalVoice) const;
    // Starts the voice's fade at a frame of the next rendered block.
    void releaseVoiceAt(int32_t globalVoice, int32_t slot, int32_t frameOffset);
    int32_t getCurrentVoice(int32_t slot) const;
    void setVoiceState(int32_t slot, int32_t globalVoice, int32_t value);
    int32_t getVoiceState(int32_t slot, int32_t globalVoice) const;
    // Play cursor of the slot's current voice in sample frames; -1 when it is not playing.
    int32_t getSlotPlayPosition(int32_t slot) const;
    // Stops and clears every voice of the slot and its envelope play states.
    void resetSlotVoices(int32_t slot);
    void stopAllVoices();

    int32_t getSlotCount() const { return slotCount_; }
    int32_t getVoicesPerSlot() const { return voicesPerSlot_; }

    // Speed factor of a transpose in semitones: exactly 1 at 0, otherwise very close to 2^(s/12).
    static float pitch(float semitones);

protected:
    // The drum kit reaches its slot records (the envelope-on flag among them) directly.
    SampleSlot& slotAt(int32_t slot) { return slots_[slot]; }
    const SampleSlotVoice& voiceAt(int32_t globalVoice) const;

private:
    bool validSlot(int32_t slot) const { return slot >= 0 && slot < slotCount_; }
    bool validVoice(int32_t globalVoice) const
    {
        return globalVoice >= 0 && globalVoice < slotCount_ * voicesPerSlot_;
    }
    // Every write to a voice takes it from here, so that a stop visits only voices written.
    static SampleSlotVoice& writableVoice(SampleSlot& slot, int32_t index);
    void stopSlotVoices(SampleSlot& slot);
    void stopVoice(SampleSlot& slot, SampleSlotVoice& voice);
    void releaseSampleData(SampleSlot& slot, float* const* keep);

    int32_t slotCount_;
    int32_t voicesPerSlot_;
    std::unique_ptr<SampleSlot[]> slots_;
};

}  // namespace libFX
