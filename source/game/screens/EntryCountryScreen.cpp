#include "source/game/screens/EntryCountryScreen.h"

namespace Zapfield {

EntryCountryScreen::EntryCountryScreen() = default;

EntryCountryScreen::~EntryCountryScreen() = default;

void EntryCountryScreen::start() {}

void EntryCountryScreen::stop() {}

void EntryCountryScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
