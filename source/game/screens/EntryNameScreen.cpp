#include "source/game/screens/EntryNameScreen.h"

namespace Zapfield {

EntryNameScreen::EntryNameScreen() = default;

EntryNameScreen::~EntryNameScreen() = default;

void EntryNameScreen::start() {}

void EntryNameScreen::stop() {}

void EntryNameScreen::midiMessage(const uint8_t* /*message*/) {}

}  // namespace Zapfield
