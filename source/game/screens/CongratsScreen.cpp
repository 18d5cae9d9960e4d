#include "source/game/screens/CongratsScreen.h"

namespace Zapfield {

CongratsScreen::CongratsScreen() = default;

CongratsScreen::~CongratsScreen() = default;

void CongratsScreen::start() {}

void CongratsScreen::stop() {}

void CongratsScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
