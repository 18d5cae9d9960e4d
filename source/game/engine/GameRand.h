#pragma once

// The game's random numbers, 0 to 32767: the classic linear congruential generator of the C
// runtime, with its own state so that nothing else in the process moves it. Drawn only on the
// thread that runs the game (its updates, draws and MIDI are serialised), so it takes no lock.

#include <cstdint>
#include <vector>

namespace Zapfield {

// The state the generator has when the module is loaded.
inline constexpr uint32_t kGameRandLoadState = 1;

int gameRand();

// For tests: the next draws return the script's values in order; after them the generator goes
// on from state. An empty script only sets the state.
void setGameRandForTest(std::vector<int> script, uint32_t state = kGameRandLoadState);

}  // namespace Zapfield
