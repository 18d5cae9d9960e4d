/*
 * A scene whose start, stop and MIDI handlers are empty, so notes and pitch bends change nothing.
 */
#include "source/game/screens/InstructionsScreen.h"

namespace Zapfield {

InstructionsScreen::InstructionsScreen() = default;

InstructionsScreen::~InstructionsScreen() = default;

void InstructionsScreen::start() {}

void InstructionsScreen::stop() {}

void InstructionsScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
