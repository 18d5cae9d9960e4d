// The note-mute pop-up through the fake window system on a stepped GUI clock: it shows after the
// mouse rests 800 ms on a note box and fades in over 100 ms, closes when the mouse leaves it,
// reopens at once on the next box within 300 ms; its circles flip one mute bit each, "SUB" the
// sub note, and a vertical drag on the offset box moves the sub note's offset within -12..24.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ArpDisplayFixtures.h"
#include "lib/Merra_CScrollView.h"
#include "platform/gui/window/InputTranslator.h"
#include "support/DisplayCanvas.h"
#include "support/TimerStepper.h"

namespace notemutepopuptest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::kNoteBox;
using Merra::CGUI_NoteMutePopup;
using Merra::CPoint;
using Merra::CRect;

class NoteMutePopupInWindow : public ArpDisplayInWindow {
public:
    void SetUp() override
    {
        ArpDisplayInWindow::SetUp();
        popup = display->getNoteMutePopup();
        chordMode(true);
        // Past the quick reopen that the pop-up's construction counts as a hiding.
        stepper.advance(400);
    }
    // The note box in the display's coordinates and its centre in the window's.
    CRect box(const ArpPatternEvent* event) { return rects(event, kNoteBox); }
    CPoint centreInWindow(const CRect& displayRect)
    {
        CRect r = displayRect;
        Merra::convertRectToAncestor(nullptr, display, r);
        CPoint c;
        r.getCenter(c);
        return c;
    }
    static CPoint centreOf(const CRect& frameRect)
    {
        CPoint c;
        frameRect.getCenter(c);
        return c;
    }
    void move(const CPoint& at, uint32_t state = 0) { window.send(gui::RawInput::kMotion, int(at.x), int(at.y), state, 0); }
    void press(const CPoint& at, uint32_t button = 1)
    {
        window.send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 0, button);
    }
    void release(const CPoint& at, uint32_t button = 1)
    {
        const uint32_t held = button == 2 ? gui::kXButton2Mask : gui::kXButton1Mask;
        window.send(gui::RawInput::kButtonRelease, int(at.x), int(at.y), held, button);
    }
    // The mouse onto the event's note box, as the display's hover hands it to the pop-up.
    void hover(ArpPatternEvent* event)
    {
        move(centreInWindow(box(event)));
        popup->showForEvent(display, box(event), shown(event));
    }
    // Timer passes until the clock has moved on by at least ms, then the GUI loop's posted work.
    void wait(uint32_t ms)
    {
        const uint32_t until = stepper.now() + ms;
        while (stepper.now() < until)
            if (!stepper.pass())
                stepper.advance(until - stepper.now());
        window.fake->pump();
    }
    // The background's ink at the pop-up's middle row, left of the circles, over black.
    int backgroundInk()
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, kWidth, kHeight);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        popup->draw(canvas->context());
        canvas->finish();
        const CRect& r = popup->getViewSize();
        return canvas->at(int(r.left + 8), int(r.top + 32)).red;
    }

    // The panel with the display and the pop-up over it, for looking at.
    void keepFrame(const char* name)
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, kWidth, kHeight);
        canvas->paint(kPanel);
        panel->setDirty(true);
        panel->draw(canvas->context());
        canvas->context()->offset = CPoint();
        canvas->context()->resetClipRect();
        canvas->context()->setGlobalAlpha(1.0f);
        popup->draw(canvas->context());
        canvas->finish();
        arpdisplaytest::Picture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Merra::CColor c = canvas->at(x, y);
                picture.pixels.insert(picture.pixels.end(), {c.red, c.green, c.blue, 255});
            }
        keep(picture, name);
    }

    testsupport::TimerStepper stepper;
    CGUI_NoteMutePopup* popup = nullptr;
};

TEST_F(NoteMutePopupInWindow, RestingOnANoteBoxShowsItFadingInAndLeavingItClosesIt)
{
    ArpPatternEvent* chord = add({0, 4, 0, 0});
    hover(chord);
    EXPECT_TRUE(popup->isPendingShow());
    wait(700);
    EXPECT_FALSE(popup->isVisible()) << "still resting";
    hover(chord);  // every move over the box starts the rest again
    wait(700);
    EXPECT_FALSE(popup->isVisible());
    wait(150);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->isPendingShow());
    EXPECT_EQ(popup->getEvent(), shown(chord));
    EXPECT_EQ(frame->getView(frame->getNbViews() - 1), popup) << "in front of every view";

    // Three notes: the pop-up is three circles wide, centred on the box.
    const CRect& r = popup->getViewSize();
    EXPECT_EQ(popup->noteCount, 3);
    EXPECT_EQ(r.getWidth(), 100);
    EXPECT_EQ(r.getHeight(), 65);
    EXPECT_STREQ(popup->noteNames[0], "C");
    EXPECT_STREQ(popup->noteNames[1], "E");
    EXPECT_STREQ(popup->noteNames[2], "G");

    // The fade: half way at 50 ms, done at 100.
    const int full = 43 * 200 / 255;
    EXPECT_TRUE(popup->isFading());
    const int start = backgroundInk();
    stepper.advance(50);
    EXPECT_NEAR(backgroundInk(), full / 2, 4);
    stepper.advance(60);
    EXPECT_NEAR(backgroundInk(), full, 2);
    EXPECT_FALSE(popup->isFading());
    EXPECT_LT(start, full / 2);

    // Into the pop-up and out again: it closes.
    move(centreOf(popup->noteCells[0]));
    EXPECT_TRUE(popup->isVisible());
    move(CPoint(r.right + 40, r.bottom + 40));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getEvent(), nullptr);
    EXPECT_EQ(popup->hideTime, stepper.now());
}

TEST_F(NoteMutePopupInWindow, TheNextBoxWithin300MsReopensItAtOnceWithoutTheFade)
{
    ArpPatternEvent* first = add({0, 4, 0, 0});
    ArpPatternEvent* second = add({8, 4, 7, 0, 1.0f, "min"});
    ArpPatternEvent* third = add({4, 3, 2, 0});
    hover(first);
    wait(850);
    ASSERT_TRUE(popup->isVisible());
    move(centreOf(popup->noteCells[1]));
    move(CPoint(5, 5));
    ASSERT_FALSE(popup->isVisible());

    stepper.advance(200);
    hover(second);
    EXPECT_TRUE(popup->isVisible()) << "at once";
    EXPECT_FALSE(popup->isFading());
    EXPECT_FALSE(popup->isPendingShow());
    EXPECT_EQ(popup->getEvent(), shown(second));
    EXPECT_STREQ(popup->noteNames[0], "G");

    // Back to the same event within 300 ms: the rest again.
    move(centreOf(popup->noteCells[0]));
    move(CPoint(5, 5));
    stepper.advance(100);
    hover(second);
    EXPECT_FALSE(popup->isVisible()) << "the event it just showed";
    EXPECT_TRUE(popup->isPendingShow());
    popup->cancelPendingShow();

    // Later than 300 ms: the rest again.
    stepper.advance(400);
    hover(third);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(popup->isPendingShow());
    // Leaving the box before the rest is over shows nothing.
    move(CPoint(5, 5));
    wait(900);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(NoteMutePopupInWindow, ACircleFlipsItsMuteBitAndSubAndTheOffsetBoxEditTheSubNote)
{
    // Bit 5 lies beyond the chord's three notes.
    ArpPatternEvent* chord = add({0, 4, 0, 0, 1.0f, "maj", 0x20});
    hover(chord);
    wait(850);
    ASSERT_TRUE(popup->isVisible());

    const CPoint second = centreOf(popup->noteCells[1]);
    press(second);
    release(second);
    EXPECT_EQ(chord->arp_mutemask, 0x22u) << "only bit 1 flipped";
    press(second);
    release(second);
    EXPECT_EQ(chord->arp_mutemask, 0x20u);
    // The whole square of the circle counts, up to its corner pixel.
    const CPoint corner(std::floor(popup->noteCells[2].right), std::ceil(popup->noteCells[2].top));
    press(corner);
    release(corner);
    EXPECT_EQ(chord->arp_mutemask, 0x24u);
    stepper.advance(150);
    keepFrame("arp-popup.png");

    const CPoint sub = centreOf(popup->subBox);
    press(sub);
    release(sub);
    EXPECT_EQ(chord->sub_note, 1);
    press(sub);
    release(sub);
    EXPECT_EQ(chord->sub_note, 0);

    // A middle click zeroes the offset and leaves the sub note off.
    chord->sub_note_offset = 7;
    const CPoint offset = centreOf(popup->offsetBox);
    press(offset, 2);
    release(offset, 2);
    EXPECT_EQ(chord->sub_note_offset, 0);
    EXPECT_EQ(chord->sub_note, 0);

    // A drag: 400 pixels for the whole range of 36 semitones.
    struct Row {
        double dy;
        int32_t offset;
    };
    for (const Row& row : {Row{-100, 9}, Row{-1000, 24}, Row{1000, -12}, Row{-12, 1}}) {
        SCOPED_TRACE(row.dy);
        // On the display's copy, which the pop-up edits and hands over.
        shown(chord)->sub_note_offset = 0;
        shown(chord)->sub_note = 0;
        press(offset);
        EXPECT_EQ(chord->sub_note, 1) << "a drag turns the sub note on";
        EXPECT_TRUE(popup->subFlag);
        move(CPoint(offset.x, offset.y + row.dy / 2), gui::kXButton1Mask);
        move(CPoint(offset.x, offset.y + row.dy), gui::kXButton1Mask);
        EXPECT_EQ(chord->sub_note_offset, row.offset);
        release(offset);
        EXPECT_FALSE(popup->isClosing()) << "released over the pop-up";
    }
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(NoteMutePopupInWindow, ADragReleasedOutsideClosesItASecondLater)
{
    ArpPatternEvent* chord = add({0, 4, 0, 0});
    hover(chord);
    wait(850);
    ASSERT_TRUE(popup->isVisible());
    const CPoint offset = centreOf(popup->offsetBox);
    const CRect r = popup->getViewSize();
    press(offset);
    const CPoint outside(offset.x, r.bottom + 30);
    move(outside, gui::kXButton1Mask);
    EXPECT_TRUE(popup->isVisible()) << "a drag keeps it open outside";
    release(outside);
    EXPECT_TRUE(popup->isClosing());
    stepper.advance(500);
    backgroundInk();
    EXPECT_TRUE(popup->isVisible());
    stepper.advance(600);
    backgroundInk();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->isClosing());

    // Back over the pop-up when the second is up: it stays.
    stepper.advance(400);
    hover(chord);
    wait(850);
    ASSERT_TRUE(popup->isVisible());
    press(offset);
    move(outside, gui::kXButton1Mask);
    release(outside);
    ASSERT_TRUE(popup->isClosing());
    move(centreOf(popup->subBox));
    stepper.advance(1100);
    backgroundInk();
    EXPECT_FALSE(popup->isClosing());
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(NoteMutePopupInWindow, OneNoteIsACentredCircleInAHundredPixels)
{
    ArpPatternEvent* single = add({0, 4, 0, 0, 1.0f, "single"});
    hover(single);
    wait(850);
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->noteCount, 1);
    const CRect& r = popup->getViewSize();
    EXPECT_EQ(r.getWidth(), 100);
    EXPECT_EQ(popup->noteCells[0].left - r.left, 35);
    EXPECT_EQ(popup->noteCells[0].getWidth(), 30);
}

TEST_F(NoteMutePopupInWindow, ItMovesWithTheScrolledDisplayAndHidesWhenItsBoxScrollsAway)
{
    arpdisplaytest::ChordArpScrollViewValue setting;
    setting.set("true");
    setParameter(Merra::CPatternArpDisplay::kParamPatternLength, 32);
    ASSERT_TRUE(display->isWideLayout());
    ArpPatternEvent* chord = add({2, 2, 0, 0});
    hover(chord);
    wait(850);
    ASSERT_TRUE(popup->isVisible());
    const CRect before = popup->getViewSize();
    const CRect cellBefore = popup->noteCells[0];

    display->scrollView->setScrollOffset(CPoint(-40, 0));
    const double moved = popup->getViewSize().left - before.left;
    EXPECT_EQ(moved, -40) << "with the display";
    EXPECT_EQ(popup->noteCells[0].left - cellBefore.left, moved);
    EXPECT_TRUE(popup->isVisible());

    display->scrollView->setScrollOffset(CPoint(-600, 0));
    EXPECT_FALSE(popup->isVisible()) << "its note box scrolled out of sight";
}

}  // namespace notemutepopuptest
