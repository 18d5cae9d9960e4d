// The key-zone views on the page's keyboard geometry: where keys lie, the grid's C lines, the
// handles dragged through the fake window system (key range, velocity zone, key track) and
// what reaches the engine, and the key lights with their 500 ms fade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KeyZoneFixtures.h"
#include "source/engine/IMidiNotificationSender.h"
#include "lib/Merra_CSkinFile.h"
#include "source/engine/CoreNotifications.h"
#include "support/DisplayCanvas.h"
#include "support/InEditorWindowFixtures.h"

namespace keyzoneviewstest {

using keyzonetest::KeyZonePageInWindow;
using Merra::CMidiKeyRangeView;
using Merra::CPoint;
using Merra::CRect;
using Merra::CVectorMidiKeys;
using Merra::CVelocityZoneView;

// Positions are in pixels with white keys 7 wide, so note n's place follows from counting the
// white keys before it. Where a black key overlaps its neighbours, the lower note number is taken:
// x = 8 is already past the C's right edge at 7 and lies on both C# and D, and the answer is 1,
// not 2.
TEST(KeyZoneGeometry, KeysLieOnSeventyFiveWhiteKeysAndTheLowerNoteWinsWhereKeysOverlap)
{
    CVectorMidiKeys keys;
    EXPECT_EQ(keys.keyAt(int(0.8 * 7)), 0) << "C";
    EXPECT_EQ(keys.keyAt(int(1.2 * 7)), 1) << "C#, over the C's right part";
    // Positions off either end are clamped to the first and last key rather than reported as a
    // miss, so a drag that leaves the keyboard still yields a usable note.
    EXPECT_EQ(keys.keyAt(-3), 0);
    EXPECT_EQ(keys.keyAt(10000), 127);
    // Notes 0 to 119 are ten octaves of 7 white keys, 70 in all, and 120 to 127 add C, D, E, F and
    // G, which makes 75.
    EXPECT_NEAR(keys.keyRight(127, 0.0), 75 * 7.0, 1e-3) << "128 keys take 75 white keys";
    // Note 60 comes after five whole octaves, so 5 x 7 = 35 white keys lie to its left. The second
    // argument is the x where the keyboard starts and is simply added: 10 + 245 = 255.
    EXPECT_NEAR(keys.keyLeft(60, 10.0), 10.0 + 35 * 7.0, 1e-3) << "middle C on white key 35";
    EXPECT_NEAR(keys.keyRight(61, 0.0) - keys.keyLeft(61, 0.0), 0.7 * 7.0, 1e-3) << "a black key";
    struct Row {
        int32_t note;
        const char* name;
    } const rows[] = {{61, "C#2"}, {0, "C -3"}, {60, "C 2"}, {127, "G 7"}, {11, "B -3"}};
    // The octave is note / 12 - 3 with integer division: 61 / 12 = 5 gives 2, 127 / 12 = 10 gives
    // 7, and 11 still belongs to octave -3. Naturals have a space before the number and sharps
    // have none.
    for (const Row& row : rows)
        EXPECT_EQ(CVectorMidiKeys::noteName(row.note), row.name) << row.note;
}

TEST(KeyZoneGeometry, TheGridDrawsMiddleCInTheAccentAndOctaveNumbersOverTheCs)
{
    keyzonetest::FactorySkin skin;
    CVectorMidiKeys keys;
    const CRect area(0, 0, 540, 60);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 540, 60);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    keys.drawGrid(canvas->context(), area);
    canvas->finish();
    // Lines run from the top to 11 + 25 above the bottom; octave numbers sit under them.
    const int lineY = 10;
    // The area starts at x = 0, so the C lines fall on multiples of 49: white key 35 is at 245,
    // and white key 7 at 49. x = 52 lies 3 pixels past a line and serves as the background to
    // compare with. Row 10 is well above the lines' lower end at y = 24.
    const Merra::CColor middleC = canvas->at(245, lineY), otherC = canvas->at(49, lineY), gap = canvas->at(52, lineY);
    EXPECT_GT(middleC.red, middleC.blue + 40) << "kDisplayColor5 at white key 35";
    EXPECT_GT(otherC.red + otherC.green + otherC.blue, gap.red + gap.green + gap.blue) << "a C line at 7 w";
    EXPECT_LT(std::abs(otherC.red - otherC.blue), 30) << "kDisplayColor2 for the others";
    // The octave number of the C at white key 35 ("2") inks the strip right of its line.
    int ink = 0, blank = 0;
    // The summed box is 8 rows high and 49 wide, one octave, so it takes in the whole number
    // wherever it sits between two C positions.
    for (int y = 60 - 25 - 8; y < 60 - 25; ++y)
        for (int x = 246; x < 246 + 49; ++x)
            ink += canvas->at(x, y).green;
    // The reference strip begins 4 pixels past the next C at 294 and is only 2 pixels wide, which
    // keeps it left of that octave's own number. It is much smaller than the ink box, so the ratio
    // below is no average per pixel.
    for (int y = 60 - 25 - 8; y < 60 - 25; ++y)
        for (int x = 246 + 49 + 3; x < 246 + 49 + 5; ++x)
            blank += canvas->at(x, y).green;
    EXPECT_GT(ink, 400);
    EXPECT_GT(ink, blank * 4);
}

// Key-range drags --------------------------------------------------------------------------------

TEST_F(KeyZonePageInWindow, KeyRangeDragsMoveTheHandlesWithinTheirNeighboursAndReachTheEngine)
{
    build(2);
    // The four values must rise in this order, low key, low fade, high fade, high key, and the
    // drags below keep that order. The low fade starts 4 keys above the low key, the distance that
    // the first two drags carry along.
    core().setKeyZoneLow(1, 36);
    core().setKeyZoneFadeLow(1, 40);
    core().setKeyZoneFadeHigh(1, 80);
    core().setKeyZoneHigh(1, 90);
    core().setDrumKitKeyLow(30);
    core().setDrumKitKeyHigh(50);
    // The setters change the engine alone. The views take the new values over when this message
    // reaches them, so it has to come before a handle is looked for at its new key.
    frame->notify(nullptr, Notify::PresetChanged);
    CMidiKeyRangeView* osc = row(1)->keyRange;
    CMidiKeyRangeView* drums = row(8)->keyRange;
    ASSERT_EQ(osc->keyLow, 36) << "reloaded from the engine";
    // The rows run in sequence, and each starts from the zone the one before it left: the second
    // presses key 46 because the first dropped the low key there. Its fade is 4 keys ahead and
    // stops at the high fade on 80, which holds the low key at 80 - 4 = 76. Reordering or removing
    // a row changes the values expected after it.
    struct Row {
        const char* name;
        CMidiKeyRangeView* view;
        int32_t from;  // the key pressed
        bool lower;    // the key handles' half of the bar
        int32_t to;    // the key released over
        int32_t keyLow, fadeLow, fadeHigh, keyHigh;
    } const rows[] = {
        {"low key 10 up: the low fade moves with it", osc, 36, true, 46, 46, 50, 80, 90},
        {"low key far up: stops where the fades meet", osc, 46, true, 120, 76, 80, 80, 90},
        {"low fade down below the low key: at the key", osc, 80, false, 10, 76, 76, 80, 90},
        {"high fade up past the high key: at the key", osc, 80, false, 127, 76, 76, 90, 90},
        {"high key down: the high fade moves with it", osc, 90, true, 85, 76, 76, 85, 85},
        {"drum low key past the high key: at the high key", drums, 30, true, 70, 50, 50, 50, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The halfway point gives the drag a real move between press and release, for instance 36,
        // 41, 46.
        drag(r.view, {keyPoint(r.view, r.from, r.lower), keyPoint(r.view, (r.from + r.to) / 2, r.lower),
                      keyPoint(r.view, r.to, r.lower)});
        EXPECT_EQ(r.view->keyLow, r.keyLow);
        EXPECT_EQ(r.view->fadeLow, r.fadeLow);
        EXPECT_EQ(r.view->fadeHigh, r.fadeHigh);
        EXPECT_EQ(r.view->keyHigh, r.keyHigh);
        EXPECT_EQ(r.view->dragMode, CMidiKeyRangeView::kNone) << "the release ends the drag";
        // For the drum kit just the two outer keys are compared with the core. Its view still
        // keeps fade values, and the last row expects them to be pushed to 50 together with the
        // low key.
        if (r.view == osc) {
            EXPECT_EQ(core().getKeyZoneLow(1), r.keyLow);
            EXPECT_EQ(core().getKeyZoneFadeLow(1), r.fadeLow);
            EXPECT_EQ(core().getKeyZoneFadeHigh(1), r.fadeHigh);
            EXPECT_EQ(core().getKeyZoneHigh(1), r.keyHigh);
        } else {
            EXPECT_EQ(core().getDrumKitKeyLow(), r.keyLow);
            EXPECT_EQ(core().getDrumKitKeyHigh(), r.keyHigh);
        }
    }
    // Slot 0 was loaded into its view before the drags, so a drag on slot 1 that wrote to the
    // wrong slot would make the engine and this view differ.
    EXPECT_EQ(core().getKeyZoneLow(0), page->rows[0]->keyRange->keyLow) << "the other slot untouched";

    // A zone set from outside (a preset load) shows once the page hears of it.
    core().setKeyZoneLow(1, 12);
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(osc->keyLow, 12);
}

TEST_F(KeyZonePageInWindow, WhileDraggingTheKeyLabelNamesTheNoteAndTheDrumRowDrawsNoFades)
{
    build(1);
    core().setKeyZoneLow(0, 61);
    // Low key and low fade share key 61, so the key alone does not tell which handle is meant; the
    // height of the press within the bar does, and here it has to pick the key handle.
    core().setKeyZoneFadeLow(0, 61);
    core().setKeyZoneFadeHigh(0, 100);
    core().setKeyZoneHigh(0, 100);
    frame->notify(nullptr, Notify::PresetChanged);
    CMidiKeyRangeView* osc = row(0)->keyRange;
    const CPoint at = keyPoint(osc, 61);
    // Press and release are sent separately instead of through drag(), because the drag mode has
    // to be read while the button is still down.
    send(gui::RawInput::kButtonPress, inWindow(osc, at), 0, 1);
    EXPECT_EQ(osc->dragMode, CMidiKeyRangeView::kKeyLow);
    EXPECT_EQ(osc->currentNote, 61);
    EXPECT_EQ(CVectorMidiKeys::noteName(osc->currentNote), "C#2");
    // As in X events, the state holds the buttons as they were just before the event: nothing for
    // the press, button 1 for its release.
    send(gui::RawInput::kButtonRelease, inWindow(osc, at), gui::kXButton1Mask, 1);
    EXPECT_FALSE(row(8)->keyRange->hasFades);
    EXPECT_TRUE(osc->hasFades);
}

// Velocity drags ---------------------------------------------------------------------------------

TEST_F(KeyZonePageInWindow, VelocityDragsFollowThePointerOrATenthOfItWithShiftOrTheRightButton)
{
    build(1);
    core().setVelocityZoneLow(0, 20);
    core().setVelocityZoneFadeLow(0, 30);
    core().setVelocityZoneFadeHigh(0, 100);
    core().setVelocityZoneHigh(0, 110);
    frame->notify(nullptr, Notify::PresetChanged);
    CVelocityZoneView* velocity = row(0)->velocity;
    ASSERT_NE(velocity, nullptr);
    ASSERT_EQ(velocity->values[CVelocityZoneView::kLow], 20);
    const CRect& v = velocity->getViewSize();
    const double perValue = v.getWidth() / 127.0;  // the drag divides by the whole view's width
    const auto handleAt = [&](int32_t handle) {
        const CRect r = velocity->handleRect(handle);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // The half puts the pointer in the middle of a value's span. The drag truncates, so (40 + 0.5)
    // becomes 40 even if the coordinate is slightly off.
    const auto xOf = [&](int32_t value) { return velocity->inner.left + (value + 0.5) * perValue; };

    // The low handle 20 values up at full speed: the low fade keeps its distance.
    CPoint start = handleAt(CVelocityZoneView::kLow);
    // At full speed the value comes from the pointer's absolute place, not from the distance
    // moved. The low fade goes along by the same 20 values, from 30 to 50.
    drag(velocity, {start, CPoint(xOf(40), start.y)});
    EXPECT_EQ(velocity->values[CVelocityZoneView::kLow], 40);
    EXPECT_EQ(velocity->values[CVelocityZoneView::kFadeLow], 50);
    EXPECT_EQ(core().getVelocityZoneLow(0), 40);
    EXPECT_EQ(core().getVelocityZoneFadeLow(0), 50);

    // With shift, or with the right button alone, 50 values of pointer move 5.
    struct Row {
        const char* name;
        uint32_t button, modifiers;
    } const fine[] = {{"shift", 1, gui::kXShiftMask}, {"right button alone", 3, 0}};
    for (const Row& row : fine) {
        SCOPED_TRACE(row.name);
        // The handle is located anew in each pass, because the drag before it has moved the high
        // value.
        start = handleAt(CVelocityZoneView::kHigh);
        // The pointer's distance from the inner edge counts against the whole width, so the
        // handle first takes the value under the pointer.
        const int32_t underPointer = int32_t((start.x - velocity->inner.left) / v.getWidth() * 127 + 0.02);
        drag(velocity, {start, CPoint(start.x - 50 * perValue, start.y)}, row.button, row.modifiers);
        EXPECT_NEAR(velocity->values[CVelocityZoneView::kHigh], underPointer - 5, 1) << underPointer;
        // The engine is compared with the view and not with a fixed number, since the fine result
        // may be one off through rounding.
        EXPECT_EQ(core().getVelocityZoneHigh(0), velocity->values[CVelocityZoneView::kHigh]);
    }

    // Past 126 the value is 127.
    start = handleAt(CVelocityZoneView::kFadeHigh);
    drag(velocity, {start, CPoint(velocity->inner.left + 126.5 * perValue, start.y)});
    // The pointer ends 40 pixels outside the view, so this also covers that the drag goes on
    // beyond the edge and the value is held at 127.
    drag(velocity, {handleAt(CVelocityZoneView::kHigh), CPoint(v.right + 40, handleAt(CVelocityZoneView::kHigh).y)});
    EXPECT_EQ(velocity->values[CVelocityZoneView::kHigh], 127);
    EXPECT_EQ(core().getVelocityZoneHigh(0), 127);
    EXPECT_EQ(velocity->dragHandle, CVelocityZoneView::kNoHandle) << "no handle after the release";
}

// Key track ------------------------------------------------------------------------------------

TEST_F(KeyZonePageInWindow, KeyTrackNotesFromAPresetStayWithinFiveTo122WhileADragReachesZero)
{
    build(1);
    Merra::CModKeytrackView* track = page->keytrackView;
    // The outer notes are put at the ends of the note range, so both get limited on loading, 0 to
    // 5 and 127 to 122, while 60 passes unchanged. The limit belongs to loading: the drag further
    // down takes the low note to 0.
    core().setKeytrackLowNote(0);
    core().setKeytrackCenterNote(60);
    core().setKeytrackHighNote(127);
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(track->noteLow, 5);
    EXPECT_EQ(track->noteCentre, 60);
    EXPECT_EQ(track->noteHigh, 122);

    // A marker is drawn kMarkerOffset keys away from its note, so the offset is added before the
    // key's edges are looked up. The point is the middle of that key, 4 pixels below the view's
    // top.
    const auto markerPoint = [&](int32_t note) {
        const int32_t key = note + Merra::CModKeytrackView::kMarkerOffset;
        return CPoint((track->keyLeft(key, track->keyArea.left) + track->keyRight(key, track->keyArea.left)) / 2,
                      track->getViewSize().top + 4);
    };
    drag(track, {markerPoint(5), CPoint(track->keyArea.left - 30, track->getViewSize().top + 4)});
    EXPECT_EQ(track->noteLow, 0);
    EXPECT_EQ(core().getKeytrackLowNote(), 0);
    drag(track, {markerPoint(60), markerPoint(72)});
    EXPECT_EQ(track->noteCentre, 72);
    EXPECT_EQ(core().getKeytrackCenterNote(), 72);
    // The centre was moved to 72 just before, so the high note, pulled towards 40, stops one above
    // it at 73. With the centre still at 60 the result would differ.
    drag(track, {markerPoint(122), markerPoint(40)});
    EXPECT_EQ(track->noteHigh, 73) << "above the centre";
    EXPECT_EQ(core().getKeytrackHighNote(), 73);
}

// Key lights -----------------------------------------------------------------------------------

// Key states as the core reports them, set by the test.
class ScriptedKeyStates : public Merra::IMidiNotificationSender {
public:
    // Held keys are answered through getActiveKeys with index -1, so such a question is also
    // logged in asked.
    void getHeldKeys(int32_t* keys) override { getActiveKeys(-1, keys); }
    // Fills all 128 entries on each call, so nothing stale stays in the caller's table. The key
    // gets velocity 100 only if the index asked for equals generator; other rows see silence.
    void getActiveKeys(int32_t index, int32_t* keys) override
    {
        asked.push_back(index);
        for (int32_t k = 0; k < 128; ++k)
            keys[k] = k == key && index == generator ? 100 : 0;
    }
    Merra::CMessageResult notify(Merra::CBaseObject*, const char*) override { return Merra::kMessageUnknown; }
    // With key at -1 no table entry matches, so the whole table is zero and no key sounds.
    int32_t key = -1, generator = -1;
    std::vector<int32_t> asked;
};

TEST_F(KeyZonePageInWindow, ASoundingKeyLightsAtFullStrengthAndFadesOutOver500Milliseconds)
{
    // Stands before build() so that the page comes up with the tick already still; from then on
    // time passes only through advance().
    windowtest::FixedTick tick;
    build(3);
    CMidiKeyRangeView* keys = row(2)->keyRange;
    const CRect& v = keys->getViewSize();
    // Draws the keyboard strip alone and returns the colour in the middle of key 64, an E and so a
    // white key, 3 pixels above the bottom where black keys don't reach. Drawing is also what
    // brings the fade up to date, so further down it is called for that effect and its result is
    // dropped.
    const auto litAlpha = [&]() {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, int(v.right) + 4, int(v.bottom) + 4);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        keys->drawKeys(canvas->context(), CRect(v.left, v.bottom - keys->keyboardHeight, v.right, v.bottom));
        canvas->finish();
        return canvas->at(int((keys->keyLeft(64, v.left) + keys->keyRight(64, v.left)) / 2), int(v.bottom) - 3);
    };
    const Merra::CColor white = litAlpha();
    ScriptedKeyStates states;
    states.key = 64, states.generator = 2;
    keys->notify(&states, Notify::MidiStateChanged);
    EXPECT_EQ(states.asked.back(), 2) << "the row's generator";
    // The reported velocity is 100, yet the level is the full 255: the light shows that a key
    // sounds, not how hard it was struck.
    EXPECT_EQ(keys->keyLevel[64], 255);
    const Merra::CColor active = Merra::getSkinFile()->getColor("center.zones.display.key.color_active");
    const Merra::CColor lit = litAlpha();
    EXPECT_NEAR(lit.red, active.red, 2) << "the active colour at alpha 255";
    EXPECT_NEAR(lit.green, active.green, 2);
    EXPECT_NE(lit.green, white.green);

    states.key = -1;
    keys->notify(&states, Notify::MidiStateChanged);
    // 254 is one below full and marks a key that is fading. The level then falls in a straight
    // line with time: 255 x (1 - 250 / 500) = 127.5 halfway.
    EXPECT_EQ(keys->keyLevel[64], 254) << "the fade starts";
    tick.advance(250);
    litAlpha();
    EXPECT_NEAR(keys->keyLevel[64], 127, 2) << "about half at 250 ms";
    tick.advance(250);
    litAlpha();
    EXPECT_EQ(keys->keyLevel[64], 0) << "dark at 500 ms";

    states.key = 64;
    keys->notify(&states, Notify::MidiStateChanged);
    // The key is lit again first, as otherwise the 0 would just be left over from the finished
    // fade.
    frame->notify(nullptr, Notify::BeginSetPreset);
    EXPECT_EQ(keys->keyLevel[64], 0) << "a preset load darkens every key at once";

    keys->notify(&states, Notify::MidiStateChanged);
    row(2)->setVisible(false);
    // The scripted states still report key 64 as sounding, so the 0 is due to the view being
    // hidden.
    keys->notify(&states, Notify::MidiStateChanged);
    EXPECT_EQ(keys->keyLevel[64], 0) << "a hidden view keeps none lit";
}

TEST_F(KeyZonePageInWindow, TheCoresKeyTableLightsTheRowsKeysAndTheirVelocityLines)
{
    build(3);
    // A key the engine shows as sounding on its active oscillators, at velocity 0.8.
    engine.dispatcher().setKeyDisplayState(64, 0.8f, -1);
    // The sender is passed as the interface the views ask for the key table, the same one
    // ScriptedKeyStates implements above.
    auto* keys = static_cast<Merra::IMidiNotificationSender*>(&core());
    frame->notify(keys, Notify::MidiStateChanged);
    EXPECT_EQ(row(2)->keyRange->keyLevel[64], 255);
    EXPECT_EQ(row(2)->keyRange->keyLevel[65], 0);
    // 0.8 x 127 = 101.6 is truncated to 101. Unlike the key light, the velocity line keeps the
    // strength of the note.
    EXPECT_EQ(row(2)->velocity->heldVelocity[64], int32_t(0.8f * 127.0f)) << "its velocity line";
    engine.dispatcher().setKeyDisplayState(64, 0.0f, -1);
    frame->notify(keys, Notify::MidiStateChanged);
    EXPECT_EQ(row(2)->keyRange->keyLevel[64], 254) << "the key fades once the note ends";
    // The two displays end differently: the light fades from 254, while the velocity entry drops
    // to 0 with the same message.
    EXPECT_EQ(row(2)->velocity->heldVelocity[64], 0);
}

}  // namespace keyzoneviewstest
