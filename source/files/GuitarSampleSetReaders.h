#pragma once

// The two files of a chord pack: the guitar sample set ("gtr", a data store of 16-bit stereo
// samples and a tempo) and its chord set file (XML: the chords, each naming a sample).

#include "CORE/CResult.h"
#include "CORE/IStreamInterface.h"
#include "source/files/guitar_sample_set_t.h"

// Appends the set's samples and reads its tempo; "wrong file format" (1, 0) for a stream that
// is not a set. The item count is held to the entries the store holds, and each sample's frame
// count to the samples its channels hold.
void readGuitarSampleSet(guitar_sample_set_t& set, Core::CResult& result, Core::IStreamInterface* stream);

// Reads the chords, tempo and texts and applies the chords to the set; always success. A text
// that does not parse, or holds more elements than a chord file ever does, gives no chords.
void readChordSetFile(guitar_sample_set_t& set, Core::CResult& result, Core::IStreamInterface* stream);
