#pragma once

// The game's random numbers, 0 to 32767: the classic linear congruential generator of the C
// runtime, with its own state so that nothing else in the process moves it. Drawn only on the
// thread that runs the game (its updates, draws and MIDI are serialised), so it takes no lock.

#include <cstdint>

namespace Zapfield {

// The state the generator has when the module is loaded.
inline constexpr uint32_t kGameRandLoadState = 1;

// Draws that come from elsewhere in place of the generator's while it is set.
class IGameRandSource {
public:
    virtual int draw() = 0;

protected:
    ~IGameRandSource() = default;
};

// The set source's draw, else the generator's.
int gameRand();
// The generator's own next draw, from its state.
int generatorRand();
// The generator's state, as the C runtime's srand sets it.
void seedGameRand(uint32_t state);
// Null gives the generator back. Not owned.
void setGameRandSource(IGameRandSource* source);

}  // namespace Zapfield
