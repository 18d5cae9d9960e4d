#pragma once

#include "framework/MidiRecord.h"

// Hears every MIDI event of the core after its frame offset is at the engine rate and its note
// is transposed. Called with the core's processing lock held, on the audio thread or on the GUI
// thread for events the editor injects.
class IQuorvelMidiListener {
public:
    virtual void onMidiEvent(const Ostra::MidiRecord& record) = 0;

protected:
    ~IQuorvelMidiListener() = default;
};
