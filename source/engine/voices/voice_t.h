#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "source/engine/dsp/poly_phase_downsample.h"

struct ChorderLayer;
struct voice_t;

// Everything a voice carries besides its decimators; cleared as a whole when the voice is
// prepared for a new note. Modules keep their own per-voice state in arrays indexed by
// poolPosition.
struct voice_state_t {
    int32_t poolPosition;  // 0..79, the record's index in the pool
    uint8_t monoVoice;     // the generator slot's held legato voice
    int32_t age;           // frames rendered; -1 once back in the free list
    uint8_t released;
    uint64_t noteSerial;  // the active list is ordered by it
    int32_t releaseFrame;  // -1 while held, else the note-off's frame offset
    int32_t sourceTag;     // 0 MIDI, 1 second note entry, 1000 + a arpeggiator, 2000 + g chord
    int32_t arpIndex;      // -1 for none
    int32_t sampleDelay;   // start delay in frames
    int32_t callerValue;
    float baseFrequency;  // Hz
    int32_t chordId;
    int32_t previousKey;
    int32_t key;
    int32_t playedKey;
    float velocity;  // 0..1
    uint8_t replacesStolen;
    uint8_t startedThisBlock;
    uint8_t pairVoice;
    voice_t* pairPartner;
    uint8_t pairSecond;  // not counted against the voice limit
    float pairGain[3];   // not gliding, glide start, glide target
    const ChorderLayer* chorderLayers[5];  // null-terminated
    uint8_t preview;
    void* displayRecord;  // the generator slot's voice-display record
    uint8_t pitchProcessed;
    float pitchRatios[3];
    float startFrequency;
    int32_t portaMode;
    uint8_t gliding;
    float glideFromKey;
    float glideToKey;
    float glideProgress;
    float keyOffset;
    int32_t pitchModule;  // -1 for none
    float filterEnvelopeValue;
    uint8_t finished;  // returned to the pool at the end of the sub-block
    int32_t generator;  // 0..7 oscillators, 8 the drum kit
    void* routeBlock;   // the processing entries the voice runs
    uint8_t generatorEnded;
    int32_t playerVoice;
    int32_t drumSlot;
    uint8_t drumVoice;
    float zoneGain;
    uint64_t lastFadedBlock;
    int32_t fadeCountdown;  // frames of fade-out left; -1 when not fading
    float fadeStep;
    uint8_t fresh;  // from allocation until the first render
};

// One voice record of the pool. The decimator banks sit outside the state block and keep their
// filter state across notes; bank 1 serves the mono and left channels, bank 2 the right one.
// Five players of seven sub-voices each reduce through them: sub-voice k of player p uses
// element 7p + k.
struct voice_t : voice_state_t {
    static constexpr int32_t kNumPlayers = 5;
    static constexpr int32_t kSubVoicesPerPlayer = 7;
    static constexpr int32_t kBankSize = kNumPlayers * kSubVoicesPerPlayer;

    voice_t() : voice_state_t{} {}
    // In fresh zero pages (the pool's records): the decimators are left untouched there.
    explicit voice_t(Core::OnZeroBytes)
        : voice_state_t{},
          downsamplerBank1(zeroBank(std::make_index_sequence<kBankSize>())),
          downsamplerBank2(zeroBank(std::make_index_sequence<kBankSize>()))
    {
    }

    std::array<VoiceDownsampler, kBankSize> downsamplerBank1;
    std::array<VoiceDownsampler, kBankSize> downsamplerBank2;

private:
    template <size_t... Element>
    static std::array<VoiceDownsampler, kBankSize> zeroBank(std::index_sequence<Element...>)
    {
        return {{((void)Element, VoiceDownsampler(Core::onZeroBytes))...}};
    }
};

// Zeroes the whole state block of a record, poolPosition included.
inline void clearVoiceModulation(voice_t* voice)
{
    if (voice)
        static_cast<voice_state_t&>(*voice) = voice_state_t{};
}
