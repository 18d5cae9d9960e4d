#pragma once

#include <cstdint>

// What the core feeds the editor's mini game while it is attached: the game's sounds mixed
// into the main pair and the instrument's MIDI. Called under the core's processing lock, from
// the audio thread (and the on-screen keyboard's GUI thread for MIDI); none of them may wait
// for the game.
class IMiniGameFeed {
public:
    virtual ~IMiniGameFeed() = default;
    // Adds the game's voices and music into the two channels at the engine rate.
    virtual void mixInto(float** pair, int32_t frames) = 0;
    virtual void setGameVolume(float volume) = 0;
    // The raw status and data bytes of one MIDI message, and a fourth byte.
    virtual void sendMidi(const uint8_t* bytes) = 0;
};
