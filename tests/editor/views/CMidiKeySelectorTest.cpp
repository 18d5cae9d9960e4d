/*
 * Checks a control that shows a MIDI note by name and lets the user pick one from a pop-up
 * keyboard. A left click opens the keyboard in a modal container on release, a press on a key sets
 * the note, and the next release closes it again. Changes can reach three places, which the
 * fixture records separately: the note callback, the listener's log and the bound parameter. The
 * tests tell the ways of changing a note apart by which of these hear of it: setNote() reaches
 * none, the wheel reaches the callback and the listener, and a middle click or a key press reaches
 * all three.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../EditorResponseFixtures.h"
#include "source/engine/IMidiNotificationSender.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/engine/CoreNotifications.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

namespace {

using Merra::CMidiKeySelector;
using Merra::CPoint;
using Merra::CRect;
using Merra::MidiPopUpView;

class MidiKeySelectorTest : public editorresponsetest::EditorResponseTest {
protected:
    // A selector in the frame at the given rectangle, bound to a parameter and a listener, its
    // callback writing down every note.
    CMidiKeySelector* addSelector(const CRect& size)
    {
        auto* selector = new CMidiKeySelector(size);
        selector->setListener(&listener);
        selector->setParameter(&parameter);
        selector->setNoteCallback([this](CMidiKeySelector*, int32_t note) { notes.push_back(note); });
        frame()->addView(selector);
        return selector;
    }
    MidiPopUpView* popUp(CMidiKeySelector* selector)
    {
        // Null while no keyboard is open, and also when the container's first child is something
        // else, so callers assert on the result before using it.
        Merra::CViewContainer* container = selector->getModalContainer();
        return container ? dynamic_cast<MidiPopUpView*>(container->getView(0)) : nullptr;
    }
    void click(int x, int y)
    {
        world->press(x, y);
        world->release(x, y);
        fake->pump();
    }
    static std::string text(CMidiKeySelector* selector) { return selector->getText(); }

    viewtree::Log log;
    viewtree::RecordingListener listener{&log};
    viewtree::FakeParameter parameter{"Key", ""};
    std::vector<int32_t> notes;
};

TEST_F(MidiKeySelectorTest, ShowsNoteNamesAndStoresSetNotesAsGiven)
{
    CMidiKeySelector* selector = addSelector(CRect(10, 10, 60, 24));
    EXPECT_EQ(text(selector), "C -3") << "note 0 at construction";
    // The octave is note / 12 - 3: 60 / 12 - 3 = 2, and 127 is 10 * 12 + 7, a G in octave 7.
    // Natural notes have a space where the sharp sign would stand, which keeps the names at equal
    // length. 200 and -5 are named like the nearest end of the range.
    const std::pair<int32_t, const char*> cases[] = {{60, "C  2"}, {0, "C -3"}, {127, "G  7"}, {61, "C# 2"}, {200, "G  7"}, {-5, "C -3"}};
    for (const auto& [note, name] : cases) {
        selector->setNote(note);
        // The number comes back as it was given, 200 included; the limit to 0..127 applies to the
        // name alone.
        EXPECT_EQ(selector->getNote(), note);
        EXPECT_EQ(text(selector), name) << note;
    }
    EXPECT_TRUE(notes.empty() && log.empty() && parameter.writes == 0) << "setNote tells no one";
}

TEST_F(MidiKeySelectorTest, TheWheelStepsByOneWithinTheNoteRange)
{
    CMidiKeySelector* selector = addSelector(CRect(10, 10, 60, 24));
    const CPoint at(20, 15);
    // From 200 a step in either direction ends on 127, and the next step down gives 126.
    selector->setNote(200);
    selector->onWheel(at, 1, 0);
    EXPECT_EQ(selector->getNote(), 127);
    selector->setNote(200);
    selector->onWheel(at, -1, 0);
    EXPECT_EQ(selector->getNote(), 127) << "an out-of-range note is clamped first";
    selector->onWheel(at, -1, 0);
    EXPECT_EQ(selector->getNote(), 126);
    EXPECT_EQ(text(selector), "F# 7");
    selector->setNote(0);
    selector->onWheel(at, -1, 0);
    EXPECT_EQ(selector->getNote(), 0);
    selector->setNote(127);
    selector->onWheel(at, 1, 0);
    EXPECT_EQ(selector->getNote(), 127);
    // The callback runs for every wheel step, also where the note cannot move: 0 stays 0 and 127
    // stays 127, yet both are reported.
    EXPECT_EQ(notes, (std::vector<int32_t>{127, 127, 126, 0, 127}));
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(parameter.writes, 0) << "the wheel leaves the parameter";
}

TEST_F(MidiKeySelectorTest, AMiddleClickSelectsMiddleCAndWritesTheParameter)
{
    CMidiKeySelector* selector = addSelector(CRect(10, 10, 60, 24));
    // Any start other than 60 will do, so that the click has a change to make.
    selector->setNote(12);
    // As in X11, the state describes the buttons before the event: nothing is held at the press,
    // and the second button is held at the release.
    world->send(gui::RawInput::kButtonPress, 20, 15, 0, 2);
    world->send(gui::RawInput::kButtonRelease, 20, 15, gui::kXButton2Mask, 2);
    fake->pump();
    EXPECT_EQ(selector->getNote(), 60);
    EXPECT_EQ(text(selector), "C  2");
    EXPECT_EQ(parameter.value, 60.0);
    EXPECT_EQ(parameter.lastOrigin, 4);
    EXPECT_EQ(notes, std::vector<int32_t>{60});
    EXPECT_EQ(log, viewtree::Log{"valueChanged"});
    EXPECT_EQ(selector->getModalContainer(), nullptr) << "a middle click opens no keyboard";
}

TEST_F(MidiKeySelectorTest, TheParameterSetsTheNote)
{
    CMidiKeySelector* selector = addSelector(CRect(10, 10, 60, 24));
    // 63.99 + 0.02 = 64.01, which is cut to 64. A plain cut would give 63 for a value that is a
    // rounding error short of the note.
    parameter.value = 63.99;
    selector->updateFromParameter(&parameter);
    EXPECT_EQ(selector->getNote(), 64) << "0.02 is added before the cut";
    EXPECT_EQ(text(selector), "E  2");
    viewtree::FakeParameter other;
    other.value = 10;
    // The control compares the pointer with the parameter it was bound to, so the 10 held by this
    // one has no effect.
    selector->updateFromParameter(&other);
    EXPECT_EQ(selector->getNote(), 64) << "another parameter is ignored";
}

TEST_F(MidiKeySelectorTest, TheKeyboardOpensOnReleaseStaysInsideTheFrameAndIsModal)
{
    const CRect frameRect = frame()->getViewSize();
    const double right = frameRect.right;
    CMidiKeySelector* selector = addSelector(CRect(right - 60, 10, right - 10, 24));
    viewtree::Log otherLog;
    auto* other = new viewtree::TestControl(CRect(0, 300, 100, 330), nullptr, &otherLog);
    frame()->addView(other);
    world->press(int(right - 40), 15);
    fake->pump();
    EXPECT_EQ(selector->getModalContainer(), nullptr) << "opened on the release";
    world->release(int(right - 40), 15);
    fake->pump();
    MidiPopUpView* keys = popUp(selector);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(frame()->getModalView(), selector->getModalContainer());
    const CRect& r = keys->getViewSize();
    // The container is 1064 wide and is pushed left until it ends at the frame's right edge.
    // Taking 18 off both sides leaves 1028, which is 128 keys of 8 pixels plus 2 pixels at each
    // end. The top is 22, two pixels above the selector's lower edge at 24.
    EXPECT_EQ(editortest::text(r), editortest::text(CRect(right - 1064 + 18, 22, right - 18, 24 + 70 + 2))) << "moved left, then inset";
    EXPECT_EQ(editortest::text(keys->getKeysRect()), editortest::text(CRect(r.left, r.top, r.right, r.top + 40)));
    EXPECT_EQ(keys->hoverKey(), -1);

    // Other views hear nothing while it is open.
    click(50, 310);
    EXPECT_TRUE(otherLog.empty());
    // The click outside is swallowed without closing the keyboard.
    EXPECT_NE(frame()->getModalView(), nullptr);
    // Below the keys nothing is chosen; the release closes.
    click(int(r.left + 100), int(r.bottom - 5));
    EXPECT_EQ(frame()->getModalView(), nullptr);
    EXPECT_TRUE(notes.empty());
    click(50, 310);
    EXPECT_FALSE(otherLog.empty()) << "closed, the view underneath hears again";
}

TEST_F(MidiKeySelectorTest, APressOnAKeyChoosesItAndTheReleaseCloses)
{
    CMidiKeySelector* selector = addSelector(CRect(10, 10, 60, 24));
    click(20, 15);
    MidiPopUpView* keys = popUp(selector);
    ASSERT_NE(keys, nullptr);
    const CRect& r = keys->getViewSize();
    // Key 64 starts 2 + 64 * 8 = 514 pixels in, and 3 more put the pointer inside it. Row 20 is
    // halfway down the 40 pixels of the keys.
    const int x = int(r.left + 2 + 64 * 8 + 3), y = int(r.top + 20);
    world->press(x, y);
    fake->pump();
    EXPECT_EQ(selector->getNote(), 64);
    EXPECT_EQ(parameter.value, 64.0);
    EXPECT_EQ(parameter.lastOrigin, 4);
    EXPECT_EQ(notes, std::vector<int32_t>{64});
    EXPECT_EQ(log, viewtree::Log{"valueChanged"});
    EXPECT_NE(frame()->getModalView(), nullptr) << "open until the release";
    world->release(x, y);
    fake->pump();
    EXPECT_EQ(frame()->getModalView(), nullptr);
    // The container must be cleared together with the frame's modal view, or the selector would
    // still report an open keyboard.
    EXPECT_EQ(selector->getModalContainer(), nullptr);
    // And it opens again.
    click(20, 15);
    EXPECT_NE(popUp(selector), nullptr);
}

// The held keys, the hover and the bottom line on a CPU canvas.
TEST_F(MidiKeySelectorTest, TheKeyboardShowsHeldKeysHoverAndTheBottomName)
{
    CMidiKeySelector* selector = addSelector(CRect(0, 0, 50, 14));
    Ostra::MidiRecord on{};
    on.kind = Ostra::MidiRecord::kNoteOn;
    on.note = 62;
    on.velocity = 100;
    // Injected before the keyboard opens, so the held key can come only from the state it reads on
    // opening and not from a later notification.
    world->core().injectMidiEvent(on);
    selector->openKeyPopup();
    MidiPopUpView* keys = popUp(selector);
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->isKeyHeld(62)) << "taken from the core when opened";
    const CRect r = keys->getViewSize();
    const auto draw = [&]() {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(r.right) + 4, int(r.bottom) + 4);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        // Drawn straight onto a canvas without the frame. The four spare pixels at the right and
        // bottom keep the last column and row on the canvas.
        keys->draw(canvas->context());
        canvas->finish();
        return canvas;
    };
    // Two pixels of margin, 8 per key and 3 into the key: key 62 is read 2 + 496 + 3 = 501 pixels
    // from the left.
    const auto keyCentre = [&](int32_t k) { return int(r.left + 2 + 8 * k + 3); };
    const int keyY = int(r.top + 2 + 30);
    {
        auto canvas = draw();
        const Merra::CColor held = canvas->at(keyCentre(62), keyY);
        EXPECT_GT(held.red, 200);
        EXPECT_LT(held.green, 100);
        EXPECT_LT(held.blue, 100);
        const Merra::CColor white = canvas->at(keyCentre(64), keyY);
        EXPECT_GT(white.green, 200) << "an unheld white key";
        EXPECT_GT(canvas->at(keyCentre(0), keyY).red, 150) << "the selected note 0 is marked";
        // The bottom line shows note 0's name without a hover key: some white ink there.
        int ink = 0;
        for (int x = int(r.left); x < int(r.right); ++x)
            for (int y = int(r.bottom - 18); y < int(r.bottom - 2); ++y)
                ink += canvas->at(x, y).red > 128;
        EXPECT_GT(ink, 0);
    }
    // The key released: "Notify:MidiStateChanged" brings the table back.
    Ostra::MidiRecord off = on;
    off.kind = Ostra::MidiRecord::kNoteOff;
    world->core().injectMidiEvent(off);
    // The notification is delivered by hand, so the keyboard's reaction is tested without an idle
    // pass. The cast picks the core's base class that acts as the sender.
    keys->notify(static_cast<Merra::IMidiNotificationSender*>(&world->core()), Notify::MidiStateChanged);
    EXPECT_FALSE(keys->isKeyHeld(62));
    EXPECT_GT(draw()->at(keyCentre(62), keyY).green, 200);

    // Hover over key 5.
    CPoint over(keyCentre(5), r.top + 10);
    keys->onMouseMoved(over, 0);
    EXPECT_EQ(keys->hoverKey(), 5);
    auto canvas = draw();
    const Merra::CColor hover = canvas->at(keyCentre(5), keyY);
    EXPECT_GT(hover.red, 150);
    EXPECT_LT(hover.blue, 200);
    selector->closeKeyPopup();
    EXPECT_EQ(frame()->getModalView(), nullptr);
}

}  // namespace
