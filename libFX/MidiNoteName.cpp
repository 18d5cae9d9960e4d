#include "libFX/MidiNoteName.h"

#include <algorithm>
#include <cstdio>

namespace libFX {

namespace {

// Naturals carry a trailing blank so that every name has two characters.
constexpr const char* kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                        "F#", "G ", "G#", "A ", "A#", "B "};

}  // namespace

int MidiNoteName(char* out, int32_t note, int32_t octaveOffset, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    note = std::clamp(note, 0, 127);
    const long long octave = static_cast<long long>(octaveOffset) + note / 12;
    const int length = std::snprintf(out, capacity, "%s%2lld", kNoteNames[note % 12], octave);
    if (length < 0) {
        out[0] = 0;
        return 0;
    }
    return std::min(length, static_cast<int>(capacity) - 1);
}

}  // namespace libFX
