// The tape stop's and the waveshaper's editors as the effect host builds them: their controls in
// order, the beat-time edits' arrow (its hot spot, its drawing when hovered), the STOP button's
// light and click modes, and the transfer-curve display taking the curve again at the GUI
// thread's idle pass after a preset change or a load on another thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "../CenterAreaFixtures.h"
#include "FXStereoVintageFixtures.h"
#include "libFX/CFixedTimeNPoint.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CFXTapeStopEditor.h"
#include "source/editor/fx/CFXWaveshaperEditor.h"
#include "source/editor/fx/CCurvesDisplayCurve.h"
#include "source/editor/fx/CFXWaveshaperEnvelopeDisplay.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/effects/CFXTapeStop.h"
#include "source/fx/effects/CFXWaveshaper.h"
#include "source/skin/SkinViewFactories.h"

namespace {

using fxstereovintagetest::boundId;
using fxstereovintagetest::brightestIn;
using fxstereovintagetest::kInsertBus;
using gui::RawInput;
using testsupport::FakeWindowInput;

// These are effect ids, as place() takes them. The numbers in the walk strings further down are
// parameter ids, a separate numbering.
constexpr int32_t kTapeStopId = 22;
constexpr int32_t kWaveshaperId = 21;

// Turns the editor's children into one string, in child order, so that a control that is added,
// lost, moved or bound to another parameter shows up as a string difference. A view gets the word
// of the first cast that matches, so where one view type derives from another the derived one must
// be asked first. A view that matches no cast adds no word: a new kind of control stays out of the
// comparison until it has a branch here.
std::string stopShaperWalk(CFXGenericEditor* editor)
{
    std::string walk;
    // The space goes in only once the walk holds a word, so the result has no leading or trailing
    // blank and can be compared with the literals exactly.
    auto add = [&walk](const std::string& word) { walk += (walk.empty() ? "" : " ") + word; };
    for (int32_t i = 0; i < editor->getNbViews(); ++i) {
        Merra::CView* view = editor->getView(i);
        if (dynamic_cast<CPresetBrowser*>(view))
            add("browser");
        else if (dynamic_cast<Merra::CLabelLayer*>(view))
            add("labels");
        else if (auto* curve = dynamic_cast<Merra::CCurvesDisplayCurve*>(view))
            add("curve:" + std::to_string(boundId(curve->getCurveParameter())) + "," +
                std::to_string(boundId(curve->getRangeParameter())));
        else if (dynamic_cast<Merra::CFXWaveshaperEnvelopeDisplay*>(view))
            add("shaper");
        else if (auto* stop = dynamic_cast<Merra::CStopButton*>(view))
            add("stop:" + std::to_string(boundId(stop->getParameter())));
        else if (dynamic_cast<Merra::CModResponderView*>(view))
            add("drop");
        else if (auto* dial = dynamic_cast<Merra::CCoronaDial*>(view))
            add("dial:" + std::to_string(boundId(dial->getParameter())));
        else if (auto* beat = dynamic_cast<Merra::CBeatTimeTextEditWithLeftOpenContext*>(view))
            add("beat:" + std::to_string(boundId(beat->getParameter())));
        else if (auto* box = dynamic_cast<Merra::Merra_TextEdit*>(view))
            add("box:" + std::to_string(boundId(box->getParameter())));
    }
    return walk;
}

class FXTapeStopWaveshaperTest : public fxstereovintagetest::FXStereoVintageTest {
protected:
    // Looks the editor up again at each call and gives null when the insert slot shows another
    // editor type, so callers check the result before they rely on it.
    template <typename Editor>
    Editor* editorAs() const
    {
        return dynamic_cast<Editor*>(editorOf(kInsertBus));
    }
    // Finds a child by type, in child order. Only views of the asked type use up skip: with skip 1
    // the first match lowers it to 0 and the second match is returned. Null means there were too
    // few matches.
    template <typename View>
    View* firstChild(CFXGenericEditor* editor, int32_t skip = 0) const
    {
        for (int32_t i = 0; i < editor->getNbViews(); ++i)
            if (auto* view = dynamic_cast<View*>(editor->getView(i)))
                if (skip-- == 0)
                    return view;
        return nullptr;
    }
    // A whole click. The press reports no button held and the release reports its own button as
    // held, so the held value is the state before the event. The default gap of 700 sets a press
    // well apart from the click before it, against 20 between press and release.
    void click(int x, int y, uint32_t button, uint32_t held, uint64_t gap = 700)
    {
        send(RawInput::kButtonPress, x, y, button, 0, gap);
        send(RawInput::kButtonRelease, x, y, button, held, 20);
    }
};

TEST_F(FXTapeStopWaveshaperTest, BothEditorsBindTheirControlsInTheirOrder)
{
    struct Case {
        int32_t effectId;
        const char* className;
        const char* walk;
    };
    // In the tape stop, parameters 1 and 5 are lengths in beat time: their dials come side by side
    // and their beat edits follow, where the other dials have a plain box right behind them.
    const Case cases[] = {
        {kTapeStopId, "CFXTapeStopEditor",
         "labels curve:2,3 stop:0 drop dial:3 box:3 dial:4 box:4 dial:7 box:7 dial:8 box:8 dial:1 dial:5 beat:1 beat:5 "
         "browser"},
        {kWaveshaperId, "CFXWaveshaperEditor",
         "labels shaper dial:2 box:2 dial:6 box:6 dial:3 box:3 dial:4 box:4 dial:0 box:0 dial:5 box:5 browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Both cases use the same slot, so the second placement takes over from the first, and the
        // waveshaper is what remains there after the loop.
        place(kInsertBus, c.effectId);
        CFXGenericEditor* editor = editorOf(kInsertBus);
        ASSERT_NE(editor, nullptr);
        EXPECT_STREQ(editor->getClassName(), c.className);
        EXPECT_EQ(stopShaperWalk(editor), c.walk);
        centerareatest::writeFramePngIfAsked(frame.get(), (std::string("fx_") + c.className).c_str(), 1.0);
        // The same editor pointer is walked before and after, so the refresh is expected to
        // replace the children while the editor object lives on.
        fx().refreshEditors();
        EXPECT_EQ(stopShaperWalk(editor), c.walk) << "after a rebuild";
    }
    // The rebuilt waveshaper editor keeps its new display, over the positive curve.
    auto* shaper = editorAs<Merra::CFXWaveshaperEditor>();
    // These checks rely on the waveshaper being the last case. A display pointer kept from before
    // the rebuild would fail the parent check, or point at a view that is gone.
    ASSERT_NE(shaper->getCurveDisplay(), nullptr);
    EXPECT_EQ(shaper->getCurveDisplay()->getParentView(), shaper);
    EXPECT_EQ(shaper->getCurveDisplay()->getCurve(), static_cast<CFXWaveshaper*>(shaper->getEffect())->getCurve(0));
}

TEST_F(FXTapeStopWaveshaperTest, TheArrowOfABeatTimeEditOpensTheDivisionMenu)
{
    place(kInsertBus, kTapeStopId);
    auto* edit = firstChild<Merra::CBeatTimeTextEditWithLeftOpenContext>(editorOf(kInsertBus));
    ASSERT_NE(edit, nullptr);
    const Merra::CRect r = edit->getViewSize();
    // The probes beside the arrow sit 6 pixels from the left edge and the arrow starts 10 before
    // the right edge. With more than 30 pixels of width, its start is at least 20 from the left,
    // so the two cannot meet.
    ASSERT_GT(r.getWidth(), 30.0) << "room for text beside the arrow";
    EXPECT_EQ(edit->getArrowRect().left, r.right - 10);
    EXPECT_EQ(edit->getArrowRect().bottom, r.top + 12);
    EXPECT_DOUBLE_EQ(edit->getArrow()[2].y, r.top + 10.8);

    struct Case {
        const char* what;
        int x, y;
        uint32_t button, held;
        bool menu;
    };
    const int right = int(r.right);
    const int top = int(r.top);
    // The first two probes lie exactly on the hot spot's left and bottom edges and must open the
    // menu, so both edges count as inside. At top + 14 the pointer is 2 pixels past the bottom
    // edge and must not. A right click opens the menu away from the arrow too, and a middle click
    // does not even on it.
    const Case cases[] = {
        {"left on the arrow's left edge", right - 10, top + 6, 1, FakeWindowInput::kLeftHeld, true},
        {"left on the arrow's bottom edge", right - 4, top + 12, 1, FakeWindowInput::kLeftHeld, true},
        {"left below the arrow", right - 4, top + 14, 1, FakeWindowInput::kLeftHeld, false},
        {"left beside the arrow", int(r.left) + 6, top + 6, 1, FakeWindowInput::kLeftHeld, false},
        {"right beside the arrow", int(r.left) + 6, top + 6, 3, FakeWindowInput::kRightHeld, true},
        {"middle on the arrow", right - 5, top + 6, 2, 0x200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(c.x, c.y, c.button, c.held);
        // The menu object exists whether or not it is open; an open container is what tells that
        // the pop-up shows.
        Merra::CCustomOptionMenu* menu = edit->getDivisionMenu();
        EXPECT_EQ(menu->getOpenContainer() != nullptr, c.menu);
        if (menu->getOpenContainer()) {
            EXPECT_GT(menu->getNbEntries(), 0);
            // An open pop-up would carry over into the next case, where it could take the click or
            // make a case that expects no menu fail.
            menu->closePopup();
        }
        EXPECT_FALSE(edit->isEditing());
    }

    // A left press beside the arrow belongs to the text field: a drag there moves the length.
    Ostra::IPluginParameter* length = edit->getParameter();
    // Starting in the middle of the range leaves room for the value to rise. The drag goes from
    // top + 6 to top - 14, 20 pixels upward, and must end above 0.5.
    length->setNormalized(0.5, 0);
    const std::vector<double> values = dragThrough(length, int(r.left) + 6, top + 6, top - 14);
    EXPECT_GT(values.back(), 0.5);
    EXPECT_EQ(edit->getDivisionMenu()->getOpenContainer(), nullptr);
}

TEST_F(FXTapeStopWaveshaperTest, TheArrowIsDrawnFullOnlyWhileThePointerIsOverIt)
{
    place(kInsertBus, kTapeStopId);
    auto* edit = firstChild<Merra::CBeatTimeTextEditWithLeftOpenContext>(editorOf(kInsertBus));
    ASSERT_NE(edit, nullptr);
    const Merra::CRect r = edit->getViewSize();
    // Inside the triangle, away from its edges; the background beside the edit for reference.
    const Merra::CRect ink(r.right - 7, r.top + 5, r.right - 5, r.top + 7);
    // The brightness of the bare background is taken off each later reading, so the ratio below
    // compares what the arrow itself adds and not the panel behind it.
    const int ground = brightestIn(*paint(), Merra::CRect(r.right + 2, r.top + 5, r.right + 4, r.top + 7));

    send(RawInput::kMotion, int(r.right - 5), int(r.top + 6), 0, 0);
    ASSERT_TRUE(edit->isArrowHovered());
    const int hovered = brightestIn(*paint(), ink) - ground;
    // Still inside the edit but off the arrow: being over the edit alone must not light the arrow.
    send(RawInput::kMotion, int(r.left + 4), int(r.top + 6), 0, 0);
    EXPECT_FALSE(edit->isArrowHovered());
    const int beside = brightestIn(*paint(), ink) - ground;
    // The pointer returns to the arrow first, so the arrow is full again and the jump out of the
    // edit has something to dim. Without this step the last reading would only repeat the one
    // before.
    send(RawInput::kMotion, int(r.right - 5), int(r.top + 6), 0, 0);
    send(RawInput::kMotion, int(r.right + 40), int(r.bottom + 40), 0, 0);
    const int left = brightestIn(*paint(), ink) - ground;

    // Checked before the division, so the ratio never rests on zero or on a few steps of noise.
    // With a hovered reading of 100, for instance, the dimmed one has to fall between 25 and 45.
    ASSERT_GT(hovered, 60);
    EXPECT_NEAR(double(beside) / double(hovered), 0.35, 0.1);
    EXPECT_EQ(left, beside) << "leaving the edit dims the arrow again";
}

// The first half writes the modulation values directly and looks at the light; the second half
// uses the mouse and looks at the parameter. The left button holds the stop only while pressed,
// the right button toggles it.
TEST_F(FXTapeStopWaveshaperTest, StopLightsAboveHalfItsModulationAndHoldsOrLatchesByButton)
{
    auto* effect = static_cast<CFXTapeStop*>(place(kInsertBus, kTapeStopId));
    auto* stop = firstChild<Merra::CStopButton>(editorOf(kInsertBus));
    ASSERT_NE(stop, nullptr);
    float* modulation = effect->getParameter(CFXTapeStop::kStop);
    ASSERT_NE(modulation, nullptr);
    // The loop overwrites the effect's own memory through this pointer, so both values are kept to
    // be put back afterwards.
    const float kept[2] = {modulation[0], modulation[1]};
    const Merra::CRect r = stop->getViewSize();
    const Merra::CRect corner(r.left + 2, r.top + 2, r.left + 5, r.top + 5);

    struct Case {
        float a, b;
        bool lit;
    };
    // The unlit reference, read before the loop touches the values. The button therefore has to be
    // off when the effect has just been placed.
    const int dark = brightestIn(*paint(), corner);
    // The light follows the sum of the two values and needs more than a half: 0.3 + 0.25 = 0.55
    // lights, while 0.25 + 0.25 and 0.5 + 0 give exactly 0.5 and stay dark. The last case shows
    // that the second value is enough alone.
    for (const Case& c : {Case{0.3f, 0.25f, true}, Case{0.25f, 0.25f, false}, Case{0.5f, 0.0f, false},
                          Case{0.0f, 0.51f, true}}) {
        SCOPED_TRACE(c.a + c.b);
        modulation[0] = c.a;
        modulation[1] = c.b;
        EXPECT_EQ(stop->isLit(), c.lit);
        const int shown = brightestIn(*paint(), corner);
        if (c.lit)
            EXPECT_GT(shown, dark + 30);
        else
            EXPECT_EQ(shown, dark);
    }
    // Put back before the clicks. The last case left 0.51 behind, which would keep the button lit
    // whatever the latch did.
    modulation[0] = kept[0];
    modulation[1] = kept[1];

    Ostra::ParameterProperty* parameter = effect->getProperty(CFXTapeStop::kStop);
    const int x = int(r.left + r.getWidth() / 2);
    const int y = int(r.top + r.getHeight() / 2);
    // Press and release are sent singly, not through click(), because the value has to be read
    // while the button is down.
    send(RawInput::kButtonPress, x, y, 1, 0);
    EXPECT_EQ(parameter->getNormalized(), 1.0) << "held";
    send(RawInput::kButtonRelease, x, y, 1, FakeWindowInput::kLeftHeld, 20);
    EXPECT_EQ(parameter->getNormalized(), 0.0) << "let go";

    // The release is already part of this click, so a value still at 1 shows that the right button
    // latches. The second click is the same input and has to bring it back to 0.
    click(x, y, 3, FakeWindowInput::kRightHeld);
    EXPECT_EQ(parameter->getNormalized(), 1.0) << "latched";
    EXPECT_TRUE(stop->isLit());
    click(x, y, 3, FakeWindowInput::kRightHeld);
    EXPECT_EQ(parameter->getNormalized(), 0.0) << "unlatched";
}

TEST_F(FXTapeStopWaveshaperTest, TheCurveDisplayTakesTheCurveAgainOnceAtTheNextIdlePass)
{
    auto* effect = static_cast<CFXWaveshaper*>(place(kInsertBus, kWaveshaperId));
    auto* editor = editorAs<Merra::CFXWaveshaperEditor>();
    ASSERT_NE(editor, nullptr);
    // Lets any refresh left from building the editor run out, so the checks below see only the
    // refreshes they ask for themselves.
    idle();
    Merra::CFXWaveshaperEnvelopeDisplay* display = editor->getCurveDisplay();
    libFX::CNPointEnvelope* curve = display->getCurve();
    // The start handle keeps the level it was built from until the handles are taken again.
    const auto shownStart = [display] { return display->getCurveEditor()->handles.at(0).level; };
    // The expected level comes from the curve and not from a literal, so the test does not depend
    // on the effect's default shape.
    const float before = curve->startLevel;
    ASSERT_EQ(shownStart(), before);

    // A preset change: taken at the idle pass, once.
    curve->startLevel = 0.25f;
    // The new level was written straight into the curve. Only the notification can make the
    // display read it, and only by leaving a request for the idle pass.
    editor->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(shownStart(), before) << "not at the notification";
    idle();
    idle();
    EXPECT_EQ(shownStart(), 0.25f);
    // Changed without a notification: a display that read the curve at each idle pass would show
    // 0.5 here.
    curve->startLevel = 0.5f;
    idle();
    EXPECT_EQ(shownStart(), 0.25f) << "an idle pass that nothing asked takes nothing";

    // A state load on a worker thread asks again; the display is reached on the GUI thread only.
    void* data = nullptr;
    int32_t size = 0;
    effect->getChunk(&data, &size);
    // Copied into memory of the test's own, so what the worker loads does not depend on the buffer
    // that getChunk handed out.
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // A mark that the curve is not given anywhere in this test. As long as it stands the handles
    // have not been taken again, even if the loaded level equals the one shown before.
    display->getCurveEditor()->handles.at(0).level = -1.0f;
    std::thread loader([&] { effect->setChunk(chunk.data(), int32_t(chunk.size())); });
    // Joined before the first check, so the load is complete and the reads below race with
    // nothing. What is still undone is then waiting for the GUI thread.
    loader.join();
    EXPECT_TRUE(editor->isCurveRefreshPending());
    EXPECT_EQ(shownStart(), -1.0f) << "not on the loading thread";
    idle();
    idle();
    // Compared through the curve pointer from the start of the test, so a load has to fill the
    // existing curve object and not swap in another.
    EXPECT_EQ(shownStart(), curve->startLevel);
    EXPECT_FALSE(editor->isCurveRefreshPending());
    // Marked once more with no request pending. The mark has to survive the idle pass, which shows
    // that the request was used up.
    display->getCurveEditor()->handles.at(0).level = -1.0f;
    idle();
    EXPECT_EQ(shownStart(), -1.0f) << "taken once";
}

}  // namespace
