#pragma once

class COscillator;

// Granular envelope preset files: a compressed, scrambled data store with the folder
// "granularenvelopepreset" holding the oscillator's granular envelope (with its mode keys) and
// "stored_tempo", the host tempo in BPM when the file was written.

// The result of the file write.
bool writeGranularEnvelopePreset(COscillator* oscillator, const char* path);
// Replaces the granular envelope from the file (an unreadable file leaves it without points);
// a synced envelope's times are rescaled from the stored tempo to the current one. Playing
// voices keep their positions.
void readGranularEnvelopePreset(COscillator* oscillator, const char* path);
