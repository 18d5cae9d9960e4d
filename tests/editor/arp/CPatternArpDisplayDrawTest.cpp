// The pattern display's pixels on the CPU vector canvas, drawn from the built factory skin: the
// square octave boxes and the rounded transposed ones in their colours, the chord notes or "..."
// inside a chord box, the shade over the steps past the arpeggiator's length, and the playing
// step lit only while a key is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ArpDisplayFixtures.h"
#include "framework/IProcessContext.h"
#include "source/engine/CoreNotifications.h"
#include "support/engine/HostTrafficRig.h"
#include "support/engine/MidiRecords.h"

namespace arpdisplaydrawtest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::EventSpec;
using arpdisplaytest::kBody;
using arpdisplaytest::kChordBox;
using arpdisplaytest::kNoteBox;
using arpdisplaytest::kValueBox;
using arpdisplaytest::Picture;
using arpdisplaytest::pixelOf;
using Merra::CColor;
using Merra::CPatternArpDisplay;
using Merra::CPoint;
using Merra::CRect;

using ArpDisplayPixels = ArpDisplayInWindow;

// The largest channel difference.
int colourDistance(const CColor& a, const CColor& b)
{
    // Alpha is left out, so an opaque pixel can be compared with a premultiplied colour that still
    // carries alpha 200.
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// A note box is opaque: its colour at alpha 200, premultiplied.
CColor noteBoxInk(const CColor& colour)
{
    // Works on a copy, so the display's own colour keeps its alpha. Premultiplying scales each
    // channel by 200/255: a channel of 255 becomes 200.
    CColor c = colour;
    c.alpha = 200;
    return c.premultiplied();
}

// Pixels of the area near the colour.
int countNearColour(const Picture& picture, const CRect& area, const CColor& colour, int tolerance)
{
    int count = 0;
    // The right and bottom edges are excluded and fractions are cut off, so an area from 10.6 to
    // 20.4 covers pixels 10 to 19.
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            count += colourDistance(pixelOf(picture, x, y), colour) <= tolerance ? 1 : 0;
    return count;
}

// Pixels of the area that are clearly red: the muted chord notes' ink.
int countRedInk(const Picture& picture, const CRect& area)
{
    int count = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x) {
            const CColor p = pixelOf(picture, x, y);
            // Red above 150 with the other two low also keeps the pixel out of the dark count,
            // whose three channels must add up to less than 120. No pixel is counted as both.
            count += p.red > 150 && p.green < 110 && p.blue < 110 ? 1 : 0;
        }
    return count;
}

int countDarkInk(const Picture& picture, const CRect& area)
{
    int count = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x) {
            const CColor p = pixelOf(picture, x, y);
            count += p.red + p.green + p.blue < 120 ? 1 : 0;
        }
    return count;
}

// The shape and colour follow the note offset and not the octave: -12 is square like 0, while -5
// in octave -1 is rounded like 4 in octave 1.
TEST_F(ArpDisplayPixels, OctaveNotesAreSquareBoxesAndTransposedNotesRoundedOnesInTheirColours)
{
    ArpPatternEvent* octave = add({0, 1, 0, 0});
    ArpPatternEvent* transposed = add({2, 2, 4, 1, 0.7f});
    ArpPatternEvent* below = add({6, 1, -12, 0, 0.5f});
    ArpPatternEvent* negative = add({8, 1, -5, -1});
    add({12, 1, 7, 1, 0.3f});
    const Picture picture = draw();
    keep(picture, "arp-display-normal.png");
    // The half-size picture is only kept for looking at; the checks read the full-size one.
    keep(draw(0.5f), "arp-display-normal-half.png");

    struct Row {
        const char* name;
        ArpPatternEvent* event;
        bool square;
    };
    for (const Row& row : {Row{"offset 0", octave, true}, Row{"offset 4", transposed, false},
                           Row{"offset -12", below, true}, Row{"offset -5", negative, false}}) {
        SCOPED_TRACE(row.name);
        const CRect box = rects(row.event, kNoteBox);
        // Both colours are taken from the display, so the test follows the skin it was built from
        // and holds no colour values of its own.
        const CColor colour = row.square ? display->noteOctaveColour : display->noteColour;
        const CColor other = row.square ? display->noteColour : display->noteOctaveColour;
        CPoint centre;
        box.getCenter(centre);
        // Away from the chord and value text: a quarter in from the left.
        const double x = box.left + box.getWidth() / 4, y = centre.y;
        const CColor inside = pixelOf(picture, x, y);
        EXPECT_LE(colourDistance(inside, noteBoxInk(colour)), 2);
        // This also proves that the skin's two colours are far enough apart for the check before
        // it to tell the kinds of box from each other.
        EXPECT_GT(colourDistance(inside, noteBoxInk(other)), 20) << "not the other kind's";
        // The first whole pixel of the corner: inside a square box, outside a rounded one.
        const int cornerInk = colourDistance(pixelOf(picture, std::ceil(box.left), std::ceil(box.top)), noteBoxInk(colour));
        // The same corner pixel serves both shapes: a square box fills it with its ink, a rounded
        // one leaves it to whatever lies behind.
        if (row.square)
            EXPECT_LE(cornerInk, 4) << "a square corner";
        else
            EXPECT_GT(cornerInk, 20) << "a rounded corner";
    }
}

TEST_F(ArpDisplayPixels, TheStepsPastTheArpeggiatorsLengthAreShaded)
{
    setParameter(CPatternArpDisplay::kParamPatternLength, 16);
    // Two lengths are in play: the display shows 16 steps, the arpeggiator runs 12. The shade must
    // begin where the second one ends, at step 12 counted from 0.
    arp().setPatternLength(12);
    const Picture picture = draw();
    keep(picture, "arp-display-shaded.png");
    display->computeLayout();
    const double pitch = display->stepPitch;
    const double y = display->gridRect.top + display->rowPitch * 0.5;  // the top row's middle
    // 11 and 12 lie on either side of the border, and 15 is the last step shown, so a shade that
    // starts a step off or stops early is caught.
    for (int step : {10, 11, 12, 13, 15}) {
        SCOPED_TRACE(step);
        const double x = display->gridRect.left + step * pitch + pitch / 2;
        const CColor cell = pixelOf(picture, x, y);
        const CColor& plain = display->cellBackground;
        // Black at alpha 60 leaves 195/255 of each channel: a value of 200 turns into 152. The
        // tolerance of 2 takes up the rounding.
        if (step < 12)
            EXPECT_LE(colourDistance(cell, plain), 2);
        else
            EXPECT_LE(colourDistance(cell, CColor(uint8_t(plain.red * 195 / 255), uint8_t(plain.green * 195 / 255),
                                                  uint8_t(plain.blue * 195 / 255), 255)),
                      2)
                << "black at alpha 60 over the cell";
    }
}

TEST_F(ArpDisplayPixels, AChordsNotesShowInTheirBoxMutedInRedOrThreeDotsWhenTheyDoNotFit)
{
    chordMode(true);
    setParameter(CPatternArpDisplay::kParamPatternLength, 32);
    // Bit 1 mutes the E of C major; bit 6 lies beyond its three notes.
    ArpPatternEvent* wide = add({0, 6, 0, 0, 1.0f, "maj", 0x42});
    // One step out of 32 is too narrow for the notes of the chord, which brings out the dots; the
    // next event has the same chord with four steps of room.
    ArpPatternEvent* narrow = add({10, 1, 3, 1, 1.0f, "min7"});
    ArpPatternEvent* named = add({14, 4, 3, -1, 1.0f, "min7"});
    const Picture picture = draw();
    keep(picture, "arp-display-chords.png");
    keep(draw(0.5f), "arp-display-chords-half.png");

    const CRect wideBox = rects(wide, kNoteBox);
    // The counts are lower bounds and not exact numbers, because the edges of drawn letters blend
    // with the box and fall short of either ink.
    EXPECT_GT(countRedInk(picture, wideBox), 8) << "the muted E";
    EXPECT_GT(countDarkInk(picture, wideBox), 30) << "C and G in black";
    const CRect narrowBox = rects(narrow, kNoteBox);
    EXPECT_EQ(countRedInk(picture, narrowBox), 0);
    const int dots = countDarkInk(picture, narrowBox);
    EXPECT_GT(dots, 2) << "three dots";
    // The upper bound does the real work here: note names squeezed into the box would also give
    // more than 2 dark pixels.
    EXPECT_LT(dots, 40) << "only three dots";
    // The chord box holds the root and the type: "d#m7" reads lighter than the box.
    const CRect chordBox = rects(named, kChordBox);
    // The wide tolerance of 60 lets the blended edges of the thin letters count as text too.
    EXPECT_GT(countNearColour(picture, chordBox, display->noteValueFont, 60), 20);
    EXPECT_GT(countNearColour(picture, rects(named, kValueBox), display->noteValueFont, 60), 5) << "its offset";
}

TEST_F(ArpDisplayPixels, ThePlayingStepIsLitOnlyWhileAKeyIsHeld)
{
    enginetest::TrafficBlocks blocks(256);
    display->computeLayout();
    const double y = display->gridRect.top + display->rowPitch * 0.5;
    // Samples the middle of a step in the top row. No events are added in this test, so the pixel
    // shows the bare cell with or without the light over it.
    auto cellAt = [&](const Picture& picture, int step) {
        return pixelOf(picture, display->gridRect.left + step * display->stepPitch + display->stepPitch / 2, y);
    };
    // Sends one message for note 60 and renders 40 blocks, so that the arpeggiator has taken it in
    // and moved on before anything is read. 0x90 is a note-on and 0x80 a note-off, both on the
    // first channel.
    auto play = [&](uint8_t status) {
        Ostra::MidiList list{enginetest::midi(0, status, 60, 100)};
        core().processMidi(list);
        for (int i = 0; i < 40; ++i)
            blocks.render(core());
    };

    play(0x90);
    ASSERT_GT(arp().getNumHeldNotes(), 0);
    // The tick is a stored value, so it has to be updated before it is read or drawn. It is -1
    // when there is no playing step to show.
    display->updateCurrentTick();
    ASSERT_GE(display->getCurrentTick(), 0.0);
    const int playing = int(display->getCurrentTick());
    const Picture held = draw();
    keep(held, "arp-display-playing.png");
    const CColor plain = display->cellBackground;
    const CColor lit = cellAt(held, playing);
    // White at alpha 60 adds (255 - red) * 60/255, so a cell with red 50 gains about 48. A gain of
    // more than 30 needs a cell with red below about 127.
    EXPECT_GT(lit.red, plain.red + 30) << "white at alpha 60 over the cell";
    // The remainder keeps the second step inside the 16 shown: with step 13 playing, step 2 is
    // looked at.
    EXPECT_LE(colourDistance(cellAt(held, (playing + 5) % 16), plain), 2) << "only the playing step";

    // Another slot shown: the playing one is not the shown one.
    display->setShownPattern(1);
    // The key is still held here, so the -1 that follows comes from the change of slot alone.
    display->updateCurrentTick();
    EXPECT_EQ(display->getCurrentTick(), -1.0);
    // Slot 0 has to be shown again before the key is released, or the -1 checked below could still
    // come from the wrong slot.
    display->setShownPattern(0);

    play(0x80);
    ASSERT_EQ(arp().getNumHeldNotes(), 0);
    display->updateCurrentTick();
    EXPECT_EQ(display->getCurrentTick(), -1.0);
    const Picture released = draw();
    // All 16 steps are read, since the light could have been left on any step the pattern reached
    // before the release.
    for (int step = 0; step < 16; ++step)
        EXPECT_LE(colourDistance(cellAt(released, step), plain), 2) << step;
}

}  // namespace arpdisplaydrawtest

namespace arpdisplaydrawtest {

// Compares one pixel before and after the mode is switched on, then looks for the bars above and
// below the middle of the lane. Both strummed events have the same note and length, so only the
// sign of the amount sets them apart.
TEST_F(ArpDisplayPixels, InStrumEditModeTheNoteBoxesFadeToAFifthOverTheStrumBars)
{
    ArpPatternEvent* down = add({0, 2, 0, 0});
    ArpPatternEvent* up = add({4, 2, 0, 0});
    add({8, 2, 0, 0});
    sequence().changeEvent(down, [](ArpPatternEvent& e) { e.strum_amount = 0.8f; });
    sequence().changeEvent(up, [](ArpPatternEvent& e) { e.strum_amount = -0.6f; });
    // Has to be drawn before the mode is switched on, as the picture with the solid boxes to
    // measure the fading against.
    const Picture plain = draw();
    display->strumEditMode = true;
    const Picture strum = draw();
    keep(strum, "arp-display-strum.png");

    const CRect box = rects(down, kNoteBox);
    const double x = box.left + 3, y = box.top + box.getHeight() / 2;
    const CColor solid = pixelOf(plain, x, y);
    const CColor faded = pixelOf(strum, x, y);
    // Shows that the sampled point really lies in the box's plain ink; without that, the
    // difference checked next could come from something else.
    EXPECT_LE(colourDistance(solid, noteBoxInk(display->noteOctaveColour)), 2);
    EXPECT_GT(colourDistance(faded, solid), 60) << "a fifth of the box over the bar";

    // The bars run from the lane's middle: down for a positive amount, up for a negative one.
    const CRect lane = rects(down, arpdisplaytest::kLane);
    const double middle = (lane.top + lane.bottom) / 2;
    // Both samples lie halfway between the middle and an edge: in a lane from 0 to 100 they are at
    // 75 and 25. The amounts 0.8 and -0.6 are larger than a half, so the bars are expected to
    // reach past them.
    const double quarterBelow = middle + (lane.bottom - middle) / 2, quarterAbove = middle - (middle - lane.top) / 2;
    const double xDown = lane.left + 3, xUp = rects(up, arpdisplaytest::kLane).left + 3;
    const CColor cell = display->cellBackground;
    EXPECT_GT(colourDistance(pixelOf(strum, xDown, quarterBelow), cell), 10) << "down: a bar below the middle";
    // The empty side is checked too, because a bar drawn both ways from the middle would pass the
    // check before this one.
    EXPECT_LE(colourDistance(pixelOf(strum, xDown, quarterAbove), cell), 3) << "and none above";
    EXPECT_GT(colourDistance(pixelOf(strum, xUp, quarterAbove), cell), 10) << "up: a bar above the middle";
    EXPECT_LE(colourDistance(pixelOf(strum, xUp, quarterBelow), cell), 3) << "and none below";
}

}  // namespace arpdisplaydrawtest
