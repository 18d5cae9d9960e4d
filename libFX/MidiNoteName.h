#pragma once

#include <cstddef>
#include <cstdint>

namespace libFX {

// Display name of a MIDI note: two-character name and octave, "C# 2" for note 61 at offset -3.
// The note is clamped to 0..127; the text is cut to fit capacity bytes (NUL included). Returns the
// number of characters written.
int MidiNoteName(char* out, int32_t note, int32_t octaveOffset, size_t capacity);

}  // namespace libFX
