#pragma once

#include <cstdint>

#include "framework/MidiRecord.h"

namespace enginetest {

// An undecoded record as a host wrapper hands it over.
inline Ostra::MidiRecord midi(int32_t frame, uint8_t status, uint8_t d1, uint8_t d2)
{
    Ostra::MidiRecord record;
    record.frameOffset = frame;
    record.bytes[0] = status;
    record.bytes[1] = d1;
    record.bytes[2] = d2;
    return record;
}

}  // namespace enginetest
