// The pages' message boxes clicked through the fake window system: both handler forms hear the
// button's index after the box has closed, a ready text goes in through "%s" as it stands, no
// handler is fine, and a view outside any frame opens nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/editor/ViewMessageBox.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"
#include "support/InEditorWindowFixtures.h"
#include "support/PlainWindow.h"

using Merra::CBasicMessageBox;
using Merra::CRect;

// A 1000 x 800 editor frame in a fake window: the two buttons of a box sit at (525, 450) for
// the first caption and (325, 450) for the second, 150 x 20 each.
class ViewMessageBoxEditor : public testing::Test {
protected:
    // The window system and the frame factory go in before the frame is built, because
    // fakeWindowOf looks up the native window of the finished frame right afterwards.
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // Taken before the move below, which leaves the unique_ptr empty.
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 1000, 800), &hostWindow, &editor);
        native = testsupport::fakeWindowOf(*frame);
        ASSERT_NE(native, nullptr);
    }
    // Reverse of SetUp: the frame goes while the window system it was opened on is still
    // installed, then the headless factory and no window system are put back for the next case.
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    // Queues both halves of the click and pumps once, so any handler has run by the time this
    // returns. The release carries the button's mask because an X event's state tells what was
    // held just before it.
    void click(int x, int y)
    {
        send(gui::RawInput::kButtonPress, x, y, 0);
        send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask);
        fake->pump();
    }
    void send(gui::RawInput::Type type, int x, int y, uint32_t state) { events.queue(*native, type, x, y, 1, state); }
    // The box on top of the frame, or null.
    CBasicMessageBox* topBox() const
    {
        // The last view is the topmost. An empty frame gives null, and so does a frame whose last
        // view is something else, such as the panel in the last test.
        const int32_t count = frame->getNbViews();
        return count ? dynamic_cast<CBasicMessageBox*>(frame->getView(count - 1)) : nullptr;
    }

    windowtest::FixedTick tick;
    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    int hostWindow = 0;
    testsupport::FakeWindowEvents events;
    editortest::RecordingEditor editor{nullptr, 1000, 800};
    // Declared after the editor and hostWindow it points to, so it would go before them even if
    // TearDown had not reset it.
    std::unique_ptr<Merra::CFrame> frame;
};

namespace {

// What recordPlain heard. The -1 defaults keep "never called" apart from button 0, and box is
// filled in by the test once the box exists.
struct PlainResult {
    int32_t value = -1;
    int32_t button = -1;
    void* userData = nullptr;
    bool closedFirst = false;
    int calls = 0;
    CBasicMessageBox* box = nullptr;
};

// A plain function pointer can capture nothing, so the result to fill travels as the user data.
void recordPlain(int32_t value, int32_t button, void* userData)
{
    auto* result = static_cast<PlainResult*>(userData);
    result->value = value;
    result->button = button;
    result->userData = userData;
    // Read during the call itself: asking after the click could not tell whether the box closed
    // before or after the handler ran.
    result->closedFirst = result->box && result->box->isClosed();
    ++result->calls;
}

}  // namespace

TEST_F(ViewMessageBoxEditor, OkAndCancelGiveZeroAndOneToBothHandlerFormsAfterClosing)
{
    struct Row {
        int x;
        // With the buttons at 525 to 675 and 325 to 475, x = 600 hits OK (index 0) and x = 400
        // hits CANCEL (index 1); y = 460 is the middle of both.
        int32_t button;
    } const rows[] = {{600, 0}, {400, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        PlainResult plain;
        Merra::showMessageBoxWithHandler(frame.get(), "OK|CANCEL", &recordPlain, 42, &plain, "Warning!", "Sure?");
        // The box exists only after the call above, so the handler's result learns of it here,
        // before the click.
        plain.box = topBox();
        ASSERT_NE(plain.box, nullptr);
        EXPECT_EQ(plain.box->getTitle(), "Warning!");
        EXPECT_EQ(plain.box->getLookAndFeel(), Merra::getMessageBoxLookAndFeel());
        click(row.x, 460);
        EXPECT_EQ(plain.calls, 1);
        EXPECT_EQ(plain.button, row.button);
        EXPECT_EQ(plain.value, 42);
        EXPECT_EQ(plain.userData, &plain);
        EXPECT_TRUE(plain.closedFirst);

        // A list rather than a single number, so that a second call of the handler would show as
        // an extra element.
        std::vector<int32_t> buttons;
        bool closedFirst = false;
        CBasicMessageBox* box = nullptr;
        Merra::showMessageBox(
            frame.get(), "OK|CANCEL",
            [&](int32_t button) {
                buttons.push_back(button);
                // box is captured by reference and still null when the handler is handed over; it
                // is set before the click that runs this.
                closedFirst = box && box->isClosed();
            },
            0, nullptr, "Warning!", "Replace %s?", "Bass.qrvl");
        box = topBox();
        ASSERT_NE(box, nullptr);
        // The second call must put up a box of its own, not leave the first one on top.
        EXPECT_NE(box, plain.box);
        EXPECT_EQ(box->getText(), "Replace Bass.qrvl?");
        click(row.x, 460);
        EXPECT_EQ(buttons, std::vector<int32_t>{row.button});
        EXPECT_TRUE(closedFirst);
    }
}

TEST_F(ViewMessageBoxEditor, AReadyTextThroughPercentSShowsAsItStandsAndNoHandlerIsNeeded)
{
    // Holds conversions on purpose: used as the format itself, %d and %s would ask for arguments
    // that are not there.
    const std::string outside = "100 %d of 5%s done";
    Merra::showMessageBox(frame.get(), "OK", nullptr, 0, nullptr, "Info", "%s", outside.c_str());
    CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), outside);
    // Asserted because the click position below holds only for a box with a single button.
    ASSERT_EQ(box->getButtons().size(), 1u);
    // The one button: 150 x 20 at (275, 450).
    click(350, 460);
    EXPECT_TRUE(box->isClosed());

    // The same through the function pointer form, with a text that is nothing but a conversion. A
    // click at x = 600 lands on the first caption, NO, and must close the box without a handler.
    Merra::showMessageBoxWithHandler(frame.get(), "NO|YES", nullptr, 0, nullptr, "Info", "%s", "%d");
    box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "%d");
    click(600, 460);
    EXPECT_TRUE(box->isClosed());
}

TEST_F(ViewMessageBoxEditor, TheBoxOpensInTheViewsFrameAndNotWithoutOne)
{
    auto* panel = new Merra::CViewContainer(CRect(100, 100, 300, 300));
    frame->addView(panel);
    int calls = 0;
    Merra::showMessageBox(panel, "OK", [&](int32_t) { ++calls; }, 0, nullptr, "T", "%s", "in the frame");
    // The panel is itself a view of the frame, but the cast in topBox turns it into null. A result
    // here means the box was added to the frame, above the panel, not inside it.
    ASSERT_NE(topBox(), nullptr);
    click(350, 460);
    EXPECT_EQ(calls, 1);

    Merra::CViewContainer loose(CRect(0, 0, 10, 10));
    // Counted once the first box has been clicked away, so the two calls below are measured
    // against a settled frame.
    const int32_t before = frame->getNbViews();
    Merra::showMessageBox(&loose, "OK", [&](int32_t) { ++calls; }, 0, nullptr, "T", "%s", "nowhere");
    // No view at all is treated like a view without a frame.
    Merra::showMessageBoxWithHandler(nullptr, "OK", nullptr, 0, nullptr, "T", "%s", "nowhere");
    EXPECT_EQ(frame->getNbViews(), before);
}
