#include "source/game/screens/ScoreScreen.h"

namespace Zapfield {

ScoreScreen::ScoreScreen() = default;

ScoreScreen::~ScoreScreen() = default;

void ScoreScreen::start() {}

void ScoreScreen::stop() {}

void ScoreScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
