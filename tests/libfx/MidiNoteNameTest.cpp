/*
 * Pins the text and returned length of MidiNoteName: the letter, a sharp or a space, then the
 * octave padded to two characters.
 */
#include "libFX/MidiNoteName.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MidiNoteName, NamesNotesWithTheOctaveOffset)
{
    struct Case {
        int note;
        int offset;
        const char* name;
    };
    // The octave is note / 12 + offset, so 60 gives 5 - 3 = 2. Notes are clamped to 0..127: 200
    // reads as 127.
    const Case cases[] = {
        {60, -3, "C  2"},  {61, -3, "C# 2"},  {0, -3, "C -3"},  {127, -3, "G  7"},
        {200, -3, "G  7"}, {-5, -3, "C -3"},  {69, -1, "A  4"}, {70, 0, "A# 5"},
        {119, 0, "B  9"},  {120, 0, "C 10"},  {66, -3, "F# 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[10];
        std::memset(text, 'x', sizeof text);
        const int written = libFX::MidiNoteName(text, c.note, c.offset, sizeof text);
        EXPECT_STREQ(text, c.name);
        EXPECT_EQ(written, static_cast<int>(std::strlen(c.name)));
    }
}

TEST(MidiNoteName, CutsTheTextToTheBuffer)
{
    char text[10];
    // Nine characters and the terminator fill the ten bytes, so the octave loses its last digits.
    const int written = libFX::MidiNoteName(text, 1, -2000000000, sizeof text);
    EXPECT_EQ(written, 9);
    EXPECT_STREQ(text, "C#-200000");

    char tiny[3];
    EXPECT_EQ(libFX::MidiNoteName(tiny, 61, -3, sizeof tiny), 2);
    EXPECT_STREQ(tiny, "C#");
    EXPECT_EQ(libFX::MidiNoteName(nullptr, 61, -3, 10), 0);
}
