/*
 * Gives the scene empty handlers for start, stop and MIDI input, so visiting it changes no state.
 */
#include "source/game/screens/EntryRightsScreen.h"

namespace Zapfield {

EntryRightsScreen::EntryRightsScreen() = default;

EntryRightsScreen::~EntryRightsScreen() = default;

void EntryRightsScreen::start() {}

void EntryRightsScreen::stop() {}

void EntryRightsScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
