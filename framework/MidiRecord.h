#pragma once

#include <cstdint>
#include <vector>

namespace Ostra {

// One MIDI event of a block (32 bytes). Wrappers fill frameOffset, the raw bytes and a first
// kind; decodeMidiEvent fills the rest.
struct MidiRecord {
    enum Kind : int32_t {
        kNoteOff = 0x80,
        kNoteOn = 0x90,
        kPressure = 0xA0,
        kController = 0xB0,
        kProgramChange = 0xC0,
        kPitchBend = 0xE0,
        kAllNotesOff = 0xFF01,
        kAllSoundsOff = 0xFF02,
    };

    int32_t frameOffset = 0;
    uint8_t bytes[4] = {0, 0, 0, 0};  // status, data 1, data 2, 0 for channel messages
    int32_t note = 0;
    int32_t kind = 0;
    float velocity = 0.0f;
    union {
        float valueFloat;  // controller 0..1, pitch bend -1..1
        int32_t valueInt;  // key pressure: note; channel pressure: 0
    } valueA = {0.0f};
    union {
        int32_t controllerNumber;  // controller
        float pressure;            // key and channel pressure 0..1
    } valueB = {0};
    uint8_t channel = 0;
};

static_assert(sizeof(MidiRecord) == 32, "the MIDI record is 32 bytes");

// The block's MIDI records in frame order; keeps its capacity when emptied.
using MidiList = std::vector<MidiRecord>;

// Decodes the record at the given list position in place.
void decodeMidiEvent(MidiRecord** position);

// Display name of a controller number; numbers above 127 give the name of 127.
const char* getMidiControllerName(uint8_t controller);

}  // namespace Ostra
