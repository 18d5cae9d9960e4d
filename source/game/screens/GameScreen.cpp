#include "source/game/screens/GameScreen.h"

namespace Zapfield {

GameScreen::GameScreen() = default;

GameScreen::~GameScreen() = default;

void GameScreen::start() {}

void GameScreen::stop() {}

void GameScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
