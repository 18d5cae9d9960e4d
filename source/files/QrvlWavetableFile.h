#pragma once

// The ".table" wavetable file: a compressed, scrambled data store whose folder
// "QRVL_WAVETABLE" holds the wave size, the number of waves, the transpose, the sample count and
// the samples as 16-bit integers.

#include "CORE/IStreamInterface.h"
#include "source/files/wavetable_data_t.h"

// Resets the record, then reads the store; false with the message "invalid stream size",
// "not enough memory" or "wrong format". The sample count is held to the samples stored.
bool readQrvlWavetable(wavetable_data_t& record, Core::IStreamInterface& stream);

// Writes the ".table" file, and after it path + ".tune"; true when every byte was written.
bool writeQrvlWavetable(wavetable_data_t& record, const char* path);
