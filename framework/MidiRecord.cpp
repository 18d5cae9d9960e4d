#include "framework/MidiRecord.h"

namespace Ostra {

namespace {

void decodeNoteOn(MidiRecord& record, int d1, int d2)
{
    record.kind = MidiRecord::kNoteOn;
    record.note = d1;
    record.velocity = static_cast<float>(d2) / 127.0f;
    if (record.velocity == 0.0f) {
        // A note-on without velocity is a note-off; the status loses its channel bits.
        record.kind = MidiRecord::kNoteOff;
        record.bytes[0] = 0x80;
    }
}

void decodePitchBend(MidiRecord& record)
{
    float bend = static_cast<float>(record.bytes[1] + 128 * record.bytes[2] - 8192);
    if (bend > -2.0f && bend < 2.0f)
        bend = 0.0f;
    // Positive bends reach full scale at 8152 steps and stay there.
    if (bend > 0.0f)
        bend = bend / 8152.0f;
    else
        bend = bend * 0.0001220703125f;
    record.valueA.valueFloat = bend <= -1.0f ? -1.0f : (bend < 1.0f ? bend : 1.0f);
    record.kind = MidiRecord::kPitchBend;
}

void decodeController(MidiRecord& record, int d1, int d2)
{
    record.kind = MidiRecord::kController;
    record.valueA.valueFloat = static_cast<float>(d2) / 127.0f;
    record.valueB.controllerNumber = d1;
    if (record.bytes[1] == 123)
        record.kind = MidiRecord::kAllNotesOff;
    else if (record.bytes[1] == 120)
        record.kind = MidiRecord::kAllSoundsOff;
}

}  // namespace

void decodeMidiEvent(MidiRecord** position)
{
    MidiRecord& record = **position;
    const uint8_t status = record.bytes[0];
    const int d1 = record.bytes[1] & 0x7F;
    const int d2 = record.bytes[2] & 0x7F;
    record.channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x90:
        decodeNoteOn(record, d1, d2);
        break;
    case 0x80:
        record.kind = MidiRecord::kNoteOff;
        record.note = d1;
        record.velocity = static_cast<float>(d2) / 127.0f;
        break;
    case 0xE0:
        decodePitchBend(record);
        break;
    case 0xB0:
        decodeController(record, d1, d2);
        break;
    case 0xA0:
        record.kind = MidiRecord::kPressure;
        record.valueA.valueInt = d1;
        record.valueB.pressure = static_cast<float>(d2) / 127.0f;
        break;
    case 0xD0:
        record.kind = MidiRecord::kPressure;
        record.valueA.valueInt = 0;
        record.valueB.pressure = static_cast<float>(d1) / 127.0f;
        break;
    default:
        break;
    }
}

namespace {

const char* const kControllerNames[128] = {
    "Bank Select", "ModWheel", "Breath Controller", "Undefined", "Foot Controller",
    "Portamento Time", "Data Entry MSB", "Main Volume", "Midi CC8", "undefined",
    "Midi CC10", "Expression", "Effect Control 1", "Effect Control 2", "Undefined",
    "Undefined", "General Purpose Crtl.1", "General Purpose Crtl.2", "General Purpose Crtl.3",
    "General Purpose Crtl.4",
    // 20-31
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Bank select LSB",
    // 33-63
    "LSB for Crtl.1", "LSB for Crtl.2", "LSB for Crtl.3", "LSB for Crtl.4", "LSB for Crtl.5",
    "LSB for Crtl.6", "LSB for Crtl.7", "LSB for Crtl.8", "LSB for Crtl.9", "LSB for Crtl.10",
    "LSB for Crtl.11", "LSB for Crtl.12", "LSB for Crtl.13", "LSB for Crtl.14", "LSB for Crtl.15",
    "LSB for Crtl.16", "LSB for Crtl.17", "LSB for Crtl.18", "LSB for Crtl.19", "LSB for Crtl.20",
    "LSB for Crtl.21", "LSB for Crtl.22", "LSB for Crtl.23", "LSB for Crtl.24", "LSB for Crtl.25",
    "LSB for Crtl.26", "LSB for Crtl.27", "LSB for Crtl.28", "LSB for Crtl.29", "LSB for Crtl.30",
    "LSB for Crtl.31",
    // 64-69
    "Sustain Pedal", "Portamento", "Sostenuto", "Soft Pedal", "Legato Footswitch", "Hold 2",
    // 70-76
    "Midi CC70", "Midi CC71", "Midi CC72", "Midi CC73", "Midi CC74", "Midi CC75", "Midi CC76",
    "Sound Ctrl. 8", "Sound Ctrl. 9", "Sound Ctrl. 10",
    "General Purpose Crtl.5", "General Purpose Crtl.6", "General Purpose Crtl.7",
    "General Purpose Crtl.8", "Portamento Control",
    // 85-90
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Effects 1 Depth", "Effects 2 Depth", "Effects 3 Depth", "Effects 4 Depth", "Effects 5 Depth",
    "Data Increment", "Data Decrement", "NRP Number LSB", "NRP Number LSB", "RP Number LSB",
    "RP Number MSB",
    // 102-119
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined",
    "All Sounds Off", "Controller Reset", "Local Cntrl. on/off", "All notes Off", "Omni off",
    "Omni on", "Mono on / Poly off", "Poly on / Mono Off",
};

}  // namespace

const char* getMidiControllerName(uint8_t controller)
{
    return kControllerNames[controller > 127 ? 127 : controller];
}

}  // namespace Ostra
