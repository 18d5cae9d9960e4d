#pragma once

// Turning a folder of WAV files named after their notes into a multisample file.

// Writes a version-1 multisample file and its ".tune" file (gain 6 dB) from the folder's WAV
// files, every zone at 44,100 Hz. 0 when written; 1 when no file had a note name and could be
// read, in which case nothing is written.
int convertSampleToMultisample(const char* folder, const char* outputPath);

// The MIDI key of the note name that starts the text (its first 3 characters: "C1" 48, "C#3"
// and "Db3" 73, "H2" 71, "C-1" 24), or -1 when they hold no note letter.
int noteNameToKey(const char* text);

// The key a sample file's name stands for: the note in the last 3 characters of its title, else
// at the start of the whole name; at most 127, -1 when neither names a note.
int keyFromSampleFileName(const char* fileName);
