#pragma once

// Raw audio as a wavetable: the first channel of a WAV or AIFF file, with the wavetable
// settings a WAV file may carry in its information text. Neither loader frees earlier samples:
// the record must come fresh from init or release.

#include "CORE/IStreamInterface.h"
#include "source/files/wavetable_data_t.h"

// A ".wav", ".aif" or ".aiff" file by its extension; false with the message "cannot open file: "
// + path or the reader's error, and false with the message unchanged for other extensions.
bool loadRawAudioFile(wavetable_data_t& record, const char* path);

// A WAV stream's first channel, followed by 10 zero samples.
bool loadRawWavFile(wavetable_data_t& record, Core::IStreamInterface& stream);
