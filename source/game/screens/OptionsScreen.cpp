/*
 * Gives a scene empty start, stop and MIDI handlers, so incoming messages have no effect.
 */
#include "source/game/screens/OptionsScreen.h"

namespace Zapfield {

OptionsScreen::OptionsScreen() = default;

OptionsScreen::~OptionsScreen() = default;

void OptionsScreen::start() {}

void OptionsScreen::stop() {}

void OptionsScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
