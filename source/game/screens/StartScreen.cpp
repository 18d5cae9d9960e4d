#include "source/game/screens/StartScreen.h"

namespace Zapfield {

StartScreen::StartScreen() = default;

StartScreen::~StartScreen() = default;

void StartScreen::start() {}

void StartScreen::stop() {}

void StartScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
