#pragma once

#include <cstdint>

namespace Merra {

// The mini game's host wrapper as the core's processing cycle and MIDI intake feed it. The game
// itself is not built yet; while one runs, the core mixes it into the main pair.
class CZapfieldWrapper {
public:
    virtual ~CZapfieldWrapper() = default;
    // Adds the game's voices and music into the two channels.
    virtual void mixInto(float** pair, int32_t frames) = 0;
    virtual void setGameVolume(float volume) = 0;
    // The raw status and data bytes of one MIDI message.
    virtual void sendMidi(const uint8_t* bytes) = 0;
};

}  // namespace Merra
