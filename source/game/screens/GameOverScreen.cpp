#include "source/game/screens/GameOverScreen.h"

namespace Zapfield {

GameOverScreen::GameOverScreen() = default;

GameOverScreen::~GameOverScreen() = default;

void GameOverScreen::start() {}

void GameOverScreen::stop() {}

void GameOverScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
