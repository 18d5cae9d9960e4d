// The load progress bar with the built factory skin on the software canvas, the GUI tick held
// by the test: a load that jumps to 100 % still fills the bar over several paints, then fades
// out in 500 ms, hides and resets the preset holder's progress; the hide messages end it at
// once, mid-fade too; the frame's messages reach it.
#include "source/editor/CLoadProgress.h"

#include <gtest/gtest.h>

#include "TopBarFixtures.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/InEditorWindowFixtures.h"

namespace cloadprogresstest {

using Merra::CColor;
using Merra::CRect;

const CColor kLoadCanvasWhite(255, 255, 255, 255);

class CLoadProgressTest : public testing::Test {
protected:
    void SetUp() override
    {
        bar = new CLoadProgress(CRect(0, 0, CQuorvelEditor::kEditorWidth, CQuorvelEditor::kEditorHeight), &world.core());
        holder().resetLoadProgress();
    }
    void TearDown() override { bar->forget(); }
    CQuorvelPreset& holder() { return *world.core().getPresetHolder(); }
    // One paint on white; the canvas is kept for reading.
    void paint()
    {
        canvas = std::make_unique<displaytest::AggCanvas>(1100, 80);
        canvas->context()->setClipRect(CRect(0, 0, 1100, 80));
        canvas->paint(kLoadCanvasWhite);
        bar->draw(canvas->context());
    }
    // The right end of the coloured part along the bar's middle row.
    int filledTo() const
    {
        const CRect& r = bar->getBarRect();
        int last = -1;
        for (int x = int(r.left); x < int(r.right); ++x) {
            const CColor c = canvas->at(x, int((r.top + r.bottom) / 2));
            if (c.blue > c.red + 40)
                last = x;
        }
        return last;
    }

    topbartest::FactorySkinEditor world;
    windowtest::FixedTick tick;
    CLoadProgress* bar = nullptr;
    std::unique_ptr<displaytest::AggCanvas> canvas;
};

TEST_F(CLoadProgressTest, AJumpToTheEndFillsOverSeveralPaintsThenFadesHidesAndResets)
{
    EXPECT_FALSE(bar->isVisible()) << "made hidden";
    const CRect skinBar = Merra::getSkinFile()->getRect("main.quickbrowser", ".pos");
    EXPECT_EQ(bar->getBarRect().left, skinBar.left);
    EXPECT_EQ(bar->getBarRect().right, skinBar.right);
    EXPECT_GT(skinBar.getWidth(), 100) << "the quick browser's rectangle";
    bar->notify(nullptr, Notify::ShowLoadProgress);
    EXPECT_TRUE(bar->isVisible());
    holder().loadSteps.store(CQuorvelPreset::kLoadSteps);
    const CRect r = bar->getBarRect();
    for (const double share : {0.4, 0.64, 0.784}) {
        SCOPED_TRACE(share);
        paint();
        EXPECT_NEAR(bar->getShownProgress(), share, 1e-5);
        EXPECT_NEAR(filledTo(), r.left + r.getWidth() * share, 2.0);
    }
    // The unfilled rest of the bar is black at full opacity; the fade's clock started at the
    // first paint at 100 %.
    const CColor rest = canvas->at(int(r.right) - 10, int(r.top + r.bottom) / 2);
    EXPECT_EQ(rest.red + rest.green + rest.blue, 0);

    tick.advance(250);
    paint();
    const CColor half = canvas->at(int(r.right) - 10, int(r.top + r.bottom) / 2);
    EXPECT_NEAR(half.red, 128, 3) << "half way through the fade";

    tick.advance(150);
    for (int i = 0; i < 20; ++i)
        paint();
    EXPECT_TRUE(bar->isVisible()) << "400 ms: still fading";
    EXPECT_EQ(holder().getLoadProgress(), 1.0f);

    tick.advance(101);
    int paints = 0;
    while (bar->isVisible() && paints < 40) {
        paint();
        ++paints;
    }
    EXPECT_FALSE(bar->isVisible()) << "hidden once the fade is over";
    EXPECT_EQ(paints, 1) << "the shown value had long passed 0.999";
    EXPECT_EQ(holder().getLoadProgress(), 0.0f) << "the holder's progress is reset";
    EXPECT_EQ(bar->getShownProgress(), 0.0f);
}

TEST_F(CLoadProgressTest, TheFadeWaitsForTheShownValueToArrive)
{
    bar->notify(nullptr, Notify::ShowLoadProgress);
    holder().loadSteps.store(CQuorvelPreset::kLoadSteps);
    paint();
    tick.advance(600);
    // 1 - 0.6^k reaches 0.999 at the 14th paint.
    int paints = 1;
    while (bar->isVisible() && paints < 40) {
        paint();
        ++paints;
    }
    EXPECT_EQ(paints, 14);
}

TEST_F(CLoadProgressTest, HideMessagesEndItAtOnceEvenMidFade)
{
    for (const char* message : {Notify::EndSetPreset, Notify::HideLoadProgress}) {
        SCOPED_TRACE(message);
        bar->notify(nullptr, Notify::ShowLoadProgress);
        holder().loadSteps.store(CQuorvelPreset::kLoadSteps);
        paint();
        paint();
        tick.advance(200);
        paint();
        ASSERT_TRUE(bar->isVisible());
        bar->notify(nullptr, message);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(bar->getShownProgress(), 0.0f);
        EXPECT_EQ(holder().getLoadProgress(), 1.0f) << "only the fade's end resets the holder";
    }
    // A new load shows again from nothing and fades anew.
    holder().loadSteps.store(8);
    bar->notify(nullptr, Notify::ShowLoadProgress);
    paint();
    EXPECT_NEAR(bar->getShownProgress(), 0.1, 1e-5);
    tick.advance(1000);
    paint();
    EXPECT_TRUE(bar->isVisible()) << "no fade before the load is done";
}

TEST(CLoadProgressFrame, TheFramesMessagesReachTheViewOverTheWholeBackground)
{
    topbartest::FactorySkinEditor world;
    editortest::RecordingEditor editor(nullptr, CQuorvelEditor::kEditorWidth, CQuorvelEditor::kEditorHeight);
    Merra::CFrame frame(CRect(0, 0, CQuorvelEditor::kEditorWidth, CQuorvelEditor::kEditorHeight), nullptr, &editor);
    Merra::CBitmap* background = Merra::getSkinFile()->getElementBitmap(0);
    CLoadProgress* view = createLoadProgress(&frame, &world.core(), background);
    ASSERT_EQ(frame.getNbViews(), 1);
    EXPECT_EQ(view->getViewSize().getWidth(), background->getWidth());
    EXPECT_EQ(view->getViewSize().getHeight(), background->getHeight());
    frame.notify(nullptr, Notify::ShowLoadProgress);
    EXPECT_TRUE(view->isVisible());
    frame.notify(nullptr, Notify::EndSetPreset);
    EXPECT_FALSE(view->isVisible());
}

}  // namespace cloadprogresstest
