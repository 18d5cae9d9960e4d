// The game's overlay in an editor's frame on the fake window system, painted on the CPU
// canvas: its rectangles, the black game window with the close button's white text over an
// untouched editor, the button's toggle posted after the click, and clicks in the game view
// kept from the views below.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "source/content/soundbrowser/CLambdaButton.h"
#include "source/engine/CoreNotifications.h"
#include "source/game/host/CZapfieldWrapper.h"
#include "source/game/host/ZapfieldOverlay.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"
#include "support/TimerStepper.h"
#include "support/game/GameTestScopes.h"
#include "support/game/RecordingGame.h"

namespace zapfieldoverlaytest {

using Merra::CRect;

const CRect kGameWindow(481, 477, 1263, 849);
const CRect kCloseButton(1181, 477, 1241, 493);
const Merra::CColor kBackdrop(40, 80, 120, 255);

// The editor's pages below the overlay: one colour, counting the clicks that reach it.
class Backdrop : public Merra::CViewContainer {
public:
    explicit Backdrop(const CRect& size) : CViewContainer(size) { setBackgroundColor(kBackdrop); }
    Merra::CMouseEventResult onMouseDown(Merra::CPoint&, const Merra::CButtonState&) override
    {
        ++presses;
        return Merra::kMouseEventHandled;
    }
    int presses = 0;
};

template <typename View>
View* findView(Merra::CView* view)
{
    if (auto* found = dynamic_cast<View*>(view))
        return found;
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            if (View* found = findView<View>(container->getView(i)))
                return found;
    return nullptr;
}

// The whole frame painted on the CPU canvas.
std::unique_ptr<displaytest::Canvas> paintWholeFrame(Merra::CFrame& frame)
{
    const CRect& size = frame.getViewSize();
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, int(size.getWidth()), int(size.getHeight()));
    // A context without a frame clips to 1000 x 1000 until told otherwise.
    canvas->context()->setClipRect(CRect(0, 0, size.getWidth(), size.getHeight()));
    frame.setDirty(true);
    frame.draw(canvas->context());
    canvas->finish();
    return canvas;
}

// A view's rectangle (in its parent's coordinates) in the frame's.
CRect inFrame(Merra::CView* view)
{
    const CRect r = view->getViewSize();
    Merra::CPoint topLeft(r.left, r.top);
    view->localToFrame(topLeft);
    return CRect(topLeft.x, topLeft.y, topLeft.x + r.getWidth(), topLeft.y + r.getHeight());
}

class ZapfieldOverlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.open(CRect(0, 0, 1743, 1118), &editor);
        ASSERT_NE(window.frame, nullptr);
        backdrop = new Backdrop(CRect(0, 0, 1743, 1118));
        window.frame->addView(backdrop);
    }
    Merra::CFrame* frame() { return window.frame.get(); }
    int toggles() const
    {
        int count = 0;
        for (const std::string& message : editor.notified)
            count += message == Notify::ToggleZF;
        return count;
    }
    void click(int x, int y)
    {
        window.send(gui::RawInput::kButtonPress, x, y, 0, 1);
        window.send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask, 1);
    }

    testsupport::ScratchConfig config;
    gametest::PaletteScope palette;
    testsupport::TimerStepper timer;
    editortest::RecordingEditor editor{nullptr, 1743, 1118};
    testsupport::FakeFrameWindow window;
    Backdrop* backdrop = nullptr;
};

TEST_F(ZapfieldOverlayTest, TheOverlayLaysOutItsViewsAndPaintsOnlyTheBlackGameWindow)
{
    const auto before = paintWholeFrame(*frame());
    Merra::CView* root = createZapfield(frame(), nullptr);
    ASSERT_TRUE(frame()->isChild(root));
    auto* rootContainer = dynamic_cast<Merra::CViewContainer*>(root);
    ASSERT_NE(rootContainer, nullptr);
    EXPECT_EQ(editortest::text(root->getViewSize()), "(0, 0, 1743, 1118)");
    EXPECT_EQ(rootContainer->getBlendMode(), 1001);
    EXPECT_EQ(rootContainer->getBackgroundColor().alpha, 0);
    auto* wrapper = findView<Merra::CZapfieldWrapper>(root);
    ASSERT_NE(wrapper, nullptr);
    auto* area = dynamic_cast<Merra::CViewContainer*>(wrapper->getParentView());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getBlendMode(), 2000);
    EXPECT_EQ(editortest::text(area->getViewSize()), "(1, 20, 780, 414)");
    EXPECT_EQ(editortest::text(area->getParentView()->getViewSize()), "(481, 477, 1263, 849)");
    EXPECT_EQ(editortest::text(inFrame(wrapper)), "(482, 497, 1261, 891)");
    auto* button = findView<CLambdaButton>(root);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(editortest::text(inFrame(button)), "(1181, 477, 1241, 493)");

    // A game that draws nothing: the picture is the overlay's own.
    gametest::RecordingGame::installIn(*wrapper);
    const auto after = paintWholeFrame(*frame());
    int whiteInButton = 0, wrongInWindow = 0, changedOutside = 0;
    for (int y = 0; y < 1118; ++y)
        for (int x = 0; x < 1743; ++x) {
            const Merra::CColor p = after->at(x, y);
            const Merra::CPoint point(x, y);
            if (kCloseButton.pointInside(point)) {
                whiteInButton += p.red > 200 && p.green > 200 && p.blue > 200;
                wrongInWindow += p.red != p.green || p.green != p.blue;  // white ink on black only
            } else if (kGameWindow.pointInside(point)) {
                wrongInWindow += p.red != 0 || p.green != 0 || p.blue != 0;
            } else {
                const Merra::CColor q = before->at(x, y);
                changedOutside += p.red != q.red || p.green != q.green || p.blue != q.blue;
            }
        }
    EXPECT_EQ(wrongInWindow, 0);
    EXPECT_GT(whiteInButton, 20) << "the text \" [ CLOSE ]\"";
    EXPECT_EQ(changedOutside, 0) << "the game area's overhang is clipped and the root is clear";
}

TEST_F(ZapfieldOverlayTest, TheCloseButtonPostsOneToggleThatArrivesAfterTheClick)
{
    Merra::CView* root = createZapfield(frame(), nullptr);
    auto* button = findView<CLambdaButton>(root);
    ASSERT_NE(button, nullptr);
    Merra::CPoint where(10, 5);
    EXPECT_EQ(button->onMouseDown(where, Merra::kLButton), 3);
    EXPECT_EQ(toggles(), 0) << "not inside the click";
    window.fake->pump();
    EXPECT_EQ(toggles(), 1);
    EXPECT_EQ(frame()->getMouseDownView(), nullptr);
    EXPECT_EQ(editor.notifySenders.back(), nullptr);

    click(1211, 485);
    window.fake->pump();
    EXPECT_EQ(toggles(), 2) << "one per click";
    EXPECT_EQ(backdrop->presses, 0);
}

TEST_F(ZapfieldOverlayTest, AClickInTheGameViewReachesNoViewBelow)
{
    click(100, 100);
    ASSERT_EQ(backdrop->presses, 1) << "without the overlay the backdrop takes clicks";
    createZapfield(frame(), nullptr);
    click(800, 600);
    click(482, 840);
    window.send(gui::RawInput::kMotion, 900, 700, 0, 0);
    EXPECT_EQ(backdrop->presses, 1);
    EXPECT_EQ(toggles(), 0);
    click(100, 100);
    EXPECT_EQ(backdrop->presses, 2) << "outside the game window the editor still answers";
}

}  // namespace zapfieldoverlaytest
