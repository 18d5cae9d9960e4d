#pragma once

#include "platform/midifile/MidiFile.h"

namespace quorvelhost {

// The built-in demo: four bars in 4/4 (A minor, F, C, G) with pad chords, a bass line and an
// arpeggio, a modulation-wheel sweep and a closing pitch bend, at the given tempo.
midifile::MidiFile buildDemoSequence(double beatsPerMinute);

}  // namespace quorvelhost
