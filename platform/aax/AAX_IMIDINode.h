#pragma once

#include <cstdint>

#include "platform/aax/AAX_ITransport.h"

// One MIDI message of a block: its frame within the block and up to four bytes.
struct AAX_MidiPacket {
    uint32_t timeStamp = 0;
    uint32_t length = 0;
    uint8_t data[4] = {0, 0, 0, 0};
};

// The packets a MIDI node holds for one block, in arrival order.
struct AAX_MidiStream {
    uint32_t packetCount = 0;
    const AAX_MidiPacket* packets = nullptr;
};

// A MIDI field of an algorithm context: incoming MIDI, or the transport.
class AAX_IMIDINode {
public:
    virtual ~AAX_IMIDINode() = default;
    // Null when the node carries no MIDI.
    virtual const AAX_MidiStream* GetNodeBuffer() const = 0;
    // Null when the node has no transport.
    virtual AAX_ITransport* GetTransport() const = 0;
};
