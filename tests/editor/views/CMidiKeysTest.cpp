// The on-screen keyboard in an open editor's fake window: layout from the skin's "keys." values,
// the key strips it draws (pixels), the notes its mouse gestures send (through a recording mini
// game, which receives the keyboard's notes in their order) and the redraw a key call asks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "source/engine/IMiniGameFeed.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/views/CMidiKeys.h"
#include "source/engine/CQuorvel.h"
#include "support/DisplayCanvas.h"

namespace midikeystest {

// White keys 10 wide, black keys 6 wide, 7 pixels right of the white key below them.
constexpr const char* kKeysSkin =
    "keys.white_size=(0,0),(10,60)\n"
    "keys.black_size=(10,0),(6,36)\n"
    "keys.width_of_one=10\n"
    "keys.black_offset_c=7\nkeys.black_offset_d=7\nkeys.black_offset_f=7\n"
    "keys.black_offset_g=7\nkeys.black_offset_a=7\n";
// Height of a white key and of one row in the key strips. A strip has 13 rows, one for each of the
// 12 notes of an octave and a last, plain one for a final C or F.
constexpr int kRow = 60;
constexpr int kLeft = 100;
constexpr int kTop = 300;

// The four colours are far apart, so one pixel tells which strip a key was drawn from and, in the
// normal strip, whether it came from the white or the black column.
const Merra::CColor kNormalWhite(250, 250, 250, 255);
const Merra::CColor kNormalBlack(10, 10, 10, 255);
const Merra::CColor kPressedColour(200, 40, 40, 255);
const Merra::CColor kSecondColour(40, 200, 40, 255);

// The notes the keyboard sent, as the game receives them: +note for on, -note for off.
class RecordingGame : public IMiniGameFeed {
public:
    void mixInto(float**, int32_t) override {}
    void setGameVolume(float) override {}
    // The upper half of the status byte decides and the channel is ignored: 0x90 with note 60 is
    // stored as 60, 0x80 with note 60 as -60. Any status other than note-on is written down as
    // negative.
    void sendMidi(const uint8_t* bytes) override { notes.push_back((bytes[0] & 0xF0) == 0x90 ? bytes[1] : -bytes[1]); }
    std::vector<int> notes;
};

class CMidiKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty.
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        // The editor opened on the factory skin; these values replace its keyboard's.
        skin.load({{"editor/skin.txt", kKeysSkin}});
        // One colour per strip: white keys in the left 10 columns below the black keys' height
        // (transparent above, as under a notch), black keys right of them.
        for (int k = 0; k < 3; ++k) {
            strips[k] = new Merra::CBitmap();
            // 10 columns for white keys and 6 for black keys side by side, and 13 * 60 = 780 rows.
            strips[k]->setSize(16, 13 * kRow);
            strips[k]->ctx.clearTransparent();
            const Merra::CColor white = k == 0 ? kNormalWhite : k == 1 ? kPressedColour : kSecondColour;
            // The two pressed strips use one colour in both columns, so a held key shows which
            // strip was chosen whether it is white or black.
            const Merra::CColor black = k == 0 ? kNormalBlack : white;
            strips[k]->ctx.setFillColor(white);
            // Row 2, the D, is filled from 2 * 60 + 36 = 156 to 180. The 36 rows above stay
            // transparent, so a white key paints nothing at the height where black keys lie.
            for (int row = 0; row < 13; ++row)
                strips[k]->ctx.drawRect(Merra::CRect(0, row * kRow + 36, 10, (row + 1) * kRow), Merra::kDrawFilled);
            strips[k]->ctx.setFillColor(black);
            strips[k]->ctx.drawRect(Merra::CRect(10, 0, 16, 13 * kRow), Merra::kDrawFilled);
        }
    }
    // Takes things down in the reverse order of their dependence: the keyboard goes while its core
    // and strips still exist, the game is detached before it is destroyed, and the editor closes
    // before the window system it runs on is removed.
    void TearDown() override
    {
        if (keys)
            frame()->removeView(keys, true);
        keys = nullptr;
        world->core().setMiniGameWrapper(nullptr);
        for (Merra::CBitmap* strip : strips)
            strip->forget();
        world.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    Merra::CFrame* frame() { return world->frame(); }
    // Start and count are passed on unchecked, because limiting them to the 128 notes is the
    // keyboard's own work and is tested below. The view is 800 wide, far more than the keys of
    // most tests fill, which leaves room for points inside the view but off the keys.
    Merra::CMidiKeys::CInfo info(int32_t start, int32_t count)
    {
        Merra::CMidiKeys::CInfo record;
        record.id = 110;
        record.rect = Merra::CRect(kLeft, kTop, kLeft + 800, kTop + kRow);
        record.core = &world->core();
        record.heightOfOne = kRow;
        record.normal = strips[0];
        record.pressed = strips[1];
        record.pressed2 = strips[2];
        record.numKeys = count;
        record.startKey = start;
        return record;
    }
    // The skin's values must be loaded before this call, as the layout test for octave spacing
    // does, since the keys are laid out from them when the view is created.
    Merra::CMidiKeys* build(int32_t start, int32_t count)
    {
        Merra::CMidiKeys::CInfo record = info(start, count);
        keys = record.create();
        frame()->addView(keys);
        return keys;
    }
    // The middle of the key's lower half, which only a white key covers.
    Merra::CPoint lowerMiddle(int32_t note) const
    {
        // For a white key this is row 355, below the black keys, which end at 336.
        const Merra::CRect& r = keys->getKey(note).rect;
        return Merra::CPoint((r.left + r.right) / 2, r.bottom - 5);
    }
    // Meant for black keys. A white key's strip is transparent at this height, so the pixel would
    // show the background.
    Merra::CPoint upperMiddle(int32_t note) const
    {
        const Merra::CRect& r = keys->getKey(note).rect;
        return Merra::CPoint((r.left + r.right) / 2, r.top + 5);
    }
    // Every call paints the keyboard afresh on a blue canvas, so the result reflects the state at
    // that moment, whatever the dirty flag says. Blue means that no key covers the point.
    Merra::CColor drawnAt(const Merra::CPoint& p)
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 1000, 400);
        canvas->paint(Merra::CColor(0, 0, 255, 255));
        keys->draw(canvas->context());
        canvas->finish();
        return canvas->at(int(p.x), int(p.y));
    }
    void press(const Merra::CPoint& p)
    {
        world->press(int(p.x), int(p.y));
        fake->pump();
    }
    void move(const Merra::CPoint& p)
    {
        world->move(int(p.x), int(p.y));
        fake->pump();
    }
    void release(const Merra::CPoint& p)
    {
        world->release(int(p.x), int(p.y));
        fake->pump();
    }
    // Attach before the first gesture, or its notes are missing from the list. The core gets a
    // plain pointer, while the fixture owns the game and detaches it in TearDown.
    RecordingGame* attachGame()
    {
        game = std::make_unique<RecordingGame>();
        world->core().setMiniGameWrapper(game.get());
        return game.get();
    }

    // Members are destroyed from the last to the first, so the game goes first of all. By then
    // TearDown has taken it out of the core.
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    Merra::CBitmap* strips[3] = {};
    Merra::CMidiKeys* keys = nullptr;
    std::unique_ptr<RecordingGame> game;
};

// Alpha is left out of the comparison.
bool sameColour(const Merra::CColor& a, const Merra::CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(CMidiKeysTest, TheRangeIsClampedToTheNotesAndTheLastCOrFTakesThePlainRow)
{
    // The start is limited first and the count then cut to what is left: 200 becomes 127 with one
    // key remaining, and -5 becomes 0 while the count stays 3. The last key's row is its note
    // modulo 12, as 87 % 12 = 3, except that a final C (48) or F (29) takes row 12. A lastRow of
    // -1 marks the empty range, which has no last key to look at.
    struct Row {
        int32_t start, count;
        int32_t shownStart, shownCount;
        int32_t lastRow;  // the last key's strip row
    } const rows[] = {
        {24, 64, 24, 64, 3},    // 24..87, D sharp: its own row
        {120, 20, 120, 8, 7},   // 120..127
        {36, 13, 36, 13, 12},   // ends on C 48
        {24, 6, 24, 6, 12},     // ends on F 29
        {-5, 3, 0, 3, 2},       // 0..2
        {200, 4, 127, 1, 7},    // the last note alone
        {60, -3, 60, 0, -1},
        {0, 500, 0, 128, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << " / " << row.count);
        // This view is not added to the frame, so the loop itself gives it up with forget() at the
        // end.
        Merra::CMidiKeys* view = info(row.start, row.count).create();
        EXPECT_EQ(view->getStartKey(), row.shownStart);
        EXPECT_EQ(view->getNumKeys(), row.shownCount);
        if (row.lastRow >= 0) {
            const int32_t last = row.shownStart + row.shownCount - 1;
            EXPECT_EQ(view->getKey(last).sourceY, double(row.lastRow * kRow));
            EXPECT_GT(view->getKey(last).rect.right, 0) << "laid out";
        }
        if (row.shownStart > 0) {
            // A right edge of -1 marks a record that has no place on the screen.
            EXPECT_EQ(view->getKey(row.shownStart - 1).rect.right, -1) << "below the range: not laid out";
        }
        // Every key of the range is drawn without touching memory past the records (ASan).
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 1000, 400);
        // Note 127 lies beyond the end of several of these ranges, so drawing also has to cope
        // with a held key that is not shown.
        view->setKeyOn(0, 127);
        view->draw(canvas->context());
        view->forget();
    }
}

TEST_F(CMidiKeysTest, KeysStepOneWhiteWidthAndBlackKeysSitAtTheirOffsetsAboveTheWhiteKeys)
{
    build(24, 13);
    // White keys advance by 10 and black keys do not move the position on. C sharp sits at C's
    // left plus 7, from 7 to 13; F follows E directly at 30, so F sharp is at 37. The next C comes
    // after seven white keys, at 70.
    const struct {
        int32_t note;
        double left, right, bottom, sourceX;
    } expected[] = {
        {24, kLeft + 0, kLeft + 10, kTop + 60, 0},   {25, kLeft + 7, kLeft + 13, kTop + 36, 10},
        {26, kLeft + 10, kLeft + 20, kTop + 60, 0},  {28, kLeft + 20, kLeft + 30, kTop + 60, 0},
        {29, kLeft + 30, kLeft + 40, kTop + 60, 0},  {30, kLeft + 37, kLeft + 43, kTop + 36, 10},
        {35, kLeft + 60, kLeft + 70, kTop + 60, 0},  {36, kLeft + 70, kLeft + 80, kTop + 60, 0},
    };
    for (const auto& key : expected) {
        SCOPED_TRACE(key.note);
        const Merra::CMidiKeys::key_t& record = keys->getKey(key.note);
        EXPECT_EQ(record.rect.left, key.left);
        EXPECT_EQ(record.rect.right, key.right);
        EXPECT_EQ(record.rect.top, kTop);
        EXPECT_EQ(record.rect.bottom, key.bottom);
        EXPECT_EQ(record.sourceX, key.sourceX);
        // Note 36 is the last key and a C, so it reads from 12 * 60 = 720 instead of row 0.
        EXPECT_EQ(record.sourceY, double((key.note % 12) * kRow) + (key.note == 36 ? 12 * kRow : 0));
    }
    EXPECT_EQ(keys->getTag(), 110);
    EXPECT_STREQ(keys->getClassName(), "CMidiKeys");
    EXPECT_TRUE(keys->isTypeOf("CMidiKeys") && keys->isTypeOf("CControl") && keys->isTypeOf("CView"));
    // Black keys win where they cover a white key.
    EXPECT_EQ(keys->keyAt(upperMiddle(25)), 25);
    // Column 8 belongs to both C (0 to 10) and C sharp (7 to 13). At 10 rows down the black key
    // wins; at 50 rows down the black key has ended at 36 and C is found.
    EXPECT_EQ(keys->keyAt(Merra::CPoint(kLeft + 8, kTop + 10)), 25);
    EXPECT_EQ(keys->keyAt(Merra::CPoint(kLeft + 8, kTop + 50)), 24);
    // Inside the view, which is 800 wide, but to the right of the last key, which ends at 80.
    EXPECT_EQ(keys->keyAt(Merra::CPoint(kLeft + 200, kTop + 50)), -1);
}

TEST_F(CMidiKeysTest, TheShownChannelsKeysDrawPressedAndAKeyAboveAHeldWhiteKeyTheSecondStrip)
{
    build(60, 12);
    keys->setKeyOn(0, 60);
    keys->setKeyOn(0, 62);  // D: the white key below (C) is held
    keys->setKeyOn(0, 65);  // F: E below is not
    keys->setKeyOn(0, 61);  // C sharp: C is held
    keys->setKeyOn(2, 64);  // another channel
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(60)), kPressedColour));
    // The strip depends on the neighbour: D has the held C as the next white key below it and uses
    // the second strip. F stays on the first pressed strip, because E is held on channel 2 alone
    // and that does not count.
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(62)), kSecondColour));
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(65)), kPressedColour));
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(64)), kNormalWhite)) << "channel 2 is not shown";
    EXPECT_TRUE(sameColour(drawnAt(upperMiddle(61)), kSecondColour)) << "C sharp beside the held C";
    EXPECT_TRUE(sameColour(drawnAt(upperMiddle(63)), kNormalBlack));
    EXPECT_TRUE(keys->isKeyOn(2, 64));
    keys->setKeyOff(0, 60);
    keys->setKeyOff(0, 61);
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(60)), kNormalWhite));
    // D was not touched, yet its strip changes, since the choice is made from the neighbour's
    // state at drawing time.
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(62)), kPressedColour));
    // Out-of-range calls change nothing.
    keys->setKeyOn(16, 60);
    keys->setKeyOn(-1, 60);
    keys->setKeyOn(0, 128);
    keys->setKeyOn(0, -1);
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(60)), kNormalWhite));
}

TEST_F(CMidiKeysTest, AHostNoteOnChannel0AsksForARedrawThatTheNextIdlePassMakes)
{
    build(48, 37);
    // An idle pass and a cleared flag get rid of what building the view left behind, so the checks
    // below see the effect of the note alone.
    world->editor()->idle();
    keys->setDirty(false);
    EXPECT_EQ(world->core().getKeyboardDisplay(), keys);
    Ostra::MidiRecord on;
    on.kind = Ostra::MidiRecord::kNoteOn;
    on.bytes[0] = 0x90;
    on.note = 60;
    on.velocity = 0.8f;
    world->core().injectMidiEvent(on);
    EXPECT_TRUE(keys->isKeyOn(0, 60));
    EXPECT_TRUE(keys->isRedrawRequested());
    // The work is split in two: the note marks the key and raises a request, and the idle pass
    // turns the request into the dirty flag. Code on the note path must not mark the view dirty by
    // itself.
    EXPECT_FALSE(keys->isDirty()) << "the note path only raises the request";
    world->editor()->idle();
    EXPECT_FALSE(keys->isRedrawRequested());
    EXPECT_TRUE(keys->isDirty());
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(60)), kPressedColour));

    // Another channel asks for nothing.
    keys->setDirty(false);
    // The state of channel 2 is still stored, as the strip test shows with isKeyOn(). It asks for
    // no redraw because the picture would not change.
    keys->setKeyOn(2, 62);
    EXPECT_FALSE(keys->isRedrawRequested());
    world->editor()->idle();
    EXPECT_FALSE(keys->isDirty());
}

TEST_F(CMidiKeysTest, GlidingFromCToDStartsDBeforeEndingCAndTheReleaseEndsD)
{
    build(48, 25);
    RecordingGame* notes = attachGame();
    press(lowerMiddle(60));
    move(lowerMiddle(62));
    // The plain pressed strip also shows that C is already off: with C still held, D would be
    // drawn from the second strip.
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(62)), kPressedColour));
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(60)), kNormalWhite));
    release(lowerMiddle(62));
    // The new note starts before the old one ends, so a glide is never silent between two keys.
    // The note-offs follow in the order in which the notes began.
    EXPECT_EQ(notes->notes, (std::vector<int>{60, 62, -60, -62}));
    EXPECT_EQ(keys->getCurrentKey(), -1);
    EXPECT_FALSE(keys->isDragging());
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(62)), kNormalWhite));
}

TEST_F(CMidiKeysTest, GlidingOffTheKeysEndsTheNoteAndComingBackWithTheButtonHeldPlaysAgain)
{
    build(48, 25);
    RecordingGame* notes = attachGame();
    press(lowerMiddle(60));
    // Row 420 is 60 pixels below the view's lower edge, so the pointer is on no key.
    move(Merra::CPoint(lowerMiddle(60).x, kTop + 120));
    EXPECT_EQ(notes->notes, (std::vector<int>{60, -60}));
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(60)), kNormalWhite));
    // The gesture outlives the note: the button is still down, which is why the next move onto a
    // key plays without a new press.
    EXPECT_TRUE(keys->isDragging());
    move(lowerMiddle(64));
    EXPECT_EQ(notes->notes, (std::vector<int>{60, -60, 64}));
    release(lowerMiddle(64));
    EXPECT_EQ(notes->notes, (std::vector<int>{60, -60, 64, -64}));
}

TEST_F(CMidiKeysTest, ALeaveWithoutTheLeftButtonChangesNothingAndAMiddleClickPlaysNothing)
{
    build(48, 25);
    RecordingGame* notes = attachGame();
    press(lowerMiddle(60));
    keys->setDirty(false);
    Merra::CPoint outside(900, 100);
    // The handler is called directly, so the reported button can differ from the one that is
    // really held. Without the left button it reports the event as handled and leaves the key
    // alone.
    EXPECT_EQ(keys->onMouseExited(outside, Merra::kRButton), Merra::kMouseEventHandled);
    EXPECT_FALSE(keys->isDirty());
    EXPECT_EQ(keys->getCurrentKey(), 60);
    EXPECT_EQ(keys->onMouseExited(outside, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(keys->getCurrentKey(), -1) << "with the button held a leave is a move off the keys";
    EXPECT_TRUE(keys->isDirty());
    release(lowerMiddle(60));
    // The leave has already ended the note, so the release adds no second note-off.
    EXPECT_EQ(notes->notes, (std::vector<int>{60, -60}));

    notes->notes.clear();
    Merra::CPoint onC = lowerMiddle(60);
    EXPECT_EQ(keys->onMouseDown(onC, Merra::kMButton), Merra::kMouseEventHandled);
    EXPECT_EQ(keys->onMouseUp(onC, 0), Merra::kMouseEventHandled);
    EXPECT_TRUE(notes->notes.empty());
}

TEST_F(CMidiKeysTest, Note0ShowsPressedAndSendsNothingWhileABlackKeyOverAWhiteOnePlaysTheBlackKey)
{
    build(0, 24);
    RecordingGame* notes = attachGame();
    press(lowerMiddle(0));
    EXPECT_TRUE(sameColour(drawnAt(lowerMiddle(0)), kPressedColour));
    // The key is held for display, but note 0 is not sent, and the glide below has to leave out
    // its note-off as well, or the game would get an end without a start.
    EXPECT_TRUE(notes->notes.empty());
    move(upperMiddle(1));
    release(upperMiddle(1));
    EXPECT_EQ(notes->notes, (std::vector<int>{1, -1})) << "leaving note 0 sends no note-off for it";
    // One pixel into key 13 is column 78, which also belongs to the white key 12 (70 to 80). Ten
    // rows down the black key covers it, so 13 must sound.
    press(Merra::CPoint(keys->getKey(13).rect.left + 1, kTop + 10));
    release(Merra::CPoint(keys->getKey(13).rect.left + 1, kTop + 10));
    EXPECT_EQ(notes->notes, (std::vector<int>{1, -1, 13, -13}));
}

TEST_F(CMidiKeysTest, MouseNotesReachTheEngineAndShowOnChannel0)
{
    build(48, 25);
    // No recording game is attached here, so the note goes on to the engine and can be counted
    // among its voices.
    press(lowerMiddle(60));
    EXPECT_TRUE(keys->isKeyOn(0, 60));
    EXPECT_GT(world->core().getActiveVoiceCount(), 0);
    release(lowerMiddle(60));
    EXPECT_FALSE(keys->isKeyOn(0, 60));
}

TEST_F(CMidiKeysTest, ACopyKeepsTheStateAndTheOriginalStaysAttachedUntilItGoes)
{
    build(48, 25);
    keys->setKeyOn(0, 50);
    auto* copy = static_cast<Merra::CMidiKeys*>(keys->newCopy());
    EXPECT_TRUE(copy->isKeyOn(0, 50));
    EXPECT_EQ(copy->getKey(50).rect.left, keys->getKey(50).rect.left);
    EXPECT_EQ(copy->getNumKeys(), 25);
    // The copy never entered the frame, so the test gives it up itself. Its destructor must leave
    // the core's keyboard pointer alone, as that still names the original.
    copy->forget();
    EXPECT_EQ(world->core().getKeyboardDisplay(), keys) << "the copy's end does not detach the original";
    frame()->removeView(keys, true);
    // Cleared so that TearDown does not remove the same view a second time.
    keys = nullptr;
    EXPECT_EQ(world->core().getKeyboardDisplay(), nullptr);
    // A note after the keyboard went reaches no view.
    Ostra::MidiRecord on;
    on.kind = Ostra::MidiRecord::kNoteOn;
    on.bytes[0] = 0x90;
    on.note = 60;
    on.velocity = 0.8f;
    // Passes by returning: with no keyboard registered, the core must not reach for the removed
    // view.
    world->core().injectMidiEvent(on);
}

}  // namespace midikeystest

namespace midikeystest {

TEST_F(CMidiKeysTest, EachOctaveIsDrawnTheSkinsSpacingFurtherRightThanTheOneBelow)
{
    // Loaded before build(), and with the common values repeated, so the layout differs from the
    // other tests in the octave spacing alone.
    skin.load({{"editor/skin.txt", std::string(kKeysSkin) + "keys.octave_offset=4\n"}});
    build(24, 25);
    // The shift counts octaves from the first shown key and multiplies them by 4: notes 24 to 35
    // get 0, note 36 gets 4 and note 48 gets 8.
    EXPECT_EQ(keys->octaveShift(24), 0.0);
    EXPECT_EQ(keys->octaveShift(35), 0.0);
    EXPECT_EQ(keys->octaveShift(36), 4.0);
    EXPECT_EQ(keys->octaveShift(48), 8.0);
    keys->setKeyOn(0, 36);
    const Merra::CRect& c = keys->getKey(36).rect;
    // The record keeps 70 to 80 while the key is painted from 74 to 84. Column 72 therefore shows
    // the blue background, and column 82, already outside the record, shows the held key.
    EXPECT_EQ(c.left, kLeft + 70) << "the layout itself is not shifted";
    EXPECT_TRUE(sameColour(drawnAt(Merra::CPoint(c.left + 2, c.bottom - 5)), Merra::CColor(0, 0, 255, 255)))
        << "the gap the shift leaves";
    EXPECT_TRUE(sameColour(drawnAt(Merra::CPoint(c.right + 2, c.bottom - 5)), kPressedColour));
}

}  // namespace midikeystest
