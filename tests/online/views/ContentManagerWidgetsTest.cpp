// The content manager's small views: the progress bar's clamping, text and bar pixels, the
// message panel's geometry, colours and presses, the blinking notice's alpha over its timer,
// the account button's menu and its "Logout", and the pictures of the built-in archive.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/ResourcePackAccess.h"
#include "framework/ResourceStore.h"
#include "lib/Merra_CBitmap.h"
#include "online/views/ContentManagerViewSupport.h"
#include "source/online/views/CAccountMenu.h"
#include "source/online/views/CBlinkTextLabel.h"
#include "source/online/views/CMessageContainer.h"
#include "source/online/views/CProgressBar.h"
#include "source/online/views/ContentManagerBitmaps.h"
#include "source/online/views/ContentManagerMessages.h"

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using cmgrtest::near;

const CColor kBlack(0, 0, 0, 255);

// Pixels of the row that are the bar's blue.
int bluePixelsInRow(const displaytest::Canvas& canvas, int y)
{
    int count = 0;
    for (int x = 0; x < canvas.width; ++x)
        if (near(canvas.at(x, y), CColor(0, 0, 255, 255)))
            ++count;
    return count;
}

TEST(CProgressBar, ClampsTheFractionAndSizesBarAndText)
{
    struct Row {
        float fraction;
        const char* text;
        int barPixels;
    } const rows[] = {{-0.5f, "0.00%", 0}, {0.25f, "25.00%", 30}, {3.0f, "100.00%", 120}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Merra::CProgressBar bar(CRect(0, 0, 120, 20), Merra::CProgressBar::kDrawBar);
        bar.setBarDrawMode(Merra::kDrawFilled);
        bar.setBackColor(kBlack);
        bar.setVisible(false);
        bar.setProgress(row.fraction);
        EXPECT_TRUE(bar.isVisible());
        EXPECT_STREQ(bar.getText(), row.text);
        EXPECT_DOUBLE_EQ(bar.getBarRect().getWidth(), row.barPixels);

        displaytest::AggCanvas canvas(120, 20);
        bar.draw(canvas.context());
        EXPECT_EQ(bluePixelsInRow(canvas, 10), row.barPixels);
    }
}

TEST(CProgressBar, TheGradientRunsAlongItsLine)
{
    Merra::CProgressBar bar(CRect(0, 0, 120, 20), Merra::CProgressBar::kDrawBar);
    bar.setBarDrawMode(Merra::kDrawFilled);
    bar.setGradient(CColor(255, 0, 0, 255), CColor(0, 255, 0, 255), CRect(0, 0, 120, 0));
    bar.setProgress(1.0f);
    displaytest::AggCanvas canvas(120, 20);
    bar.draw(canvas.context());
    const CColor left = canvas.at(1, 10), right = canvas.at(118, 10);
    EXPECT_GT(left.red, 230) << cmgrtest::text(left);
    EXPECT_LT(left.green, 25);
    EXPECT_GT(right.green, 230) << cmgrtest::text(right);
    EXPECT_LT(right.red, 25);
}

TEST(CMessageContainer, LaysOutBoxButtonAndTextOnAPage)
{
    Merra::CMessageContainer panel(CRect(0, 0, 600, 900), nullptr);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(cmgrtest::text(panel.getColour()), cmgrtest::text(CColor(255, 255, 255, 100)));
    auto same = [](const CRect& r, const CRect& e) {
        return r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom;
    };
    EXPECT_TRUE(same(panel.getBoxRect(), CRect(0, 350, 600, 550)));
    EXPECT_TRUE(same(panel.getCloseButtonRect(), CRect(267, 505, 333, 535)));
    EXPECT_TRUE(same(panel.getTextRect(), CRect(4, 354, 596, 501)));
}

TEST(CMessageContainer, EachKindColoursTheBoxAndShowsOrHides)
{
    struct Row {
        uint32_t kind;
        CColor colour;
        bool closeButton;
    } const rows[] = {
        {0, CColor(32, 32, 32, 250), true}, {1, CColor(48, 0, 0, 250), true},  {2, CColor(0, 48, 0, 250), true},
        {3, CColor(32, 32, 32, 250), false}, {7, CColor(32, 32, 32, 250), true},  // another kind keeps the colour
    };
    const CColor under(200, 200, 200, 255);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        Merra::CMessageContainer panel(CRect(0, 0, 600, 900), nullptr);
        if (row.kind == 7)
            panel.showMessage(0, "first");
        panel.showMessage(row.kind, "A message");
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.isCloseButtonShown(), row.closeButton);
        EXPECT_EQ(panel.getText(), "A message");

        displaytest::AggCanvas canvas(600, 900);
        canvas.paint(under);
        panel.draw(canvas.context());
        const CColor centre = canvas.at(300, 450);
        EXPECT_TRUE(near(centre, cmgrtest::over(row.colour, under))) << cmgrtest::text(centre);
        // Only the box is coloured; the rest of the page shows through.
        EXPECT_TRUE(near(canvas.at(300, 200), under));
        // "CLOSE" writes white into its button only when it is shown.
        int white = 0;
        for (int y = 506; y < 535; ++y)
            for (int x = 268; x < 333; ++x)
                white += canvas.at(x, y).red > 200;
        EXPECT_EQ(white > 20, row.closeButton) << white;
    }
}

TEST(CMessageContainer, KindFourHidesAndKeepsTheColour)
{
    Merra::CMessageContainer panel(CRect(0, 0, 600, 900), nullptr);
    panel.showMessage(1, "Failed");
    panel.showMessage(4, "");
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(cmgrtest::text(panel.getColour()), cmgrtest::text(CColor(48, 0, 0, 250)));
    panel.showMessage(0, "Again");
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isCloseButtonShown());
    EXPECT_EQ(cmgrtest::text(panel.getColour()), cmgrtest::text(CColor(32, 32, 32, 250)));
}

TEST(CMessageContainer, TheCloseButtonHidesEveryPressIsTaken)
{
    struct Row {
        const char* name;
        uint32_t kind;
        CPoint at;
        bool hides;
    } const rows[] = {
        {"the button's top-left corner", 0, CPoint(267, 505), true},
        {"its bottom-right corner", 0, CPoint(333, 535), true},
        {"one pixel outside", 0, CPoint(266, 504), false},
        {"the box elsewhere", 0, CPoint(100, 400), false},
        {"the button of a wait message", 3, CPoint(300, 520), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra::CMessageContainer panel(CRect(0, 0, 600, 900), nullptr);
        panel.showMessage(row.kind, "text");
        CPoint where = row.at;
        EXPECT_EQ(panel.onMouseDown(where, Merra::kLButton), Merra::kMouseEventHandled);
        EXPECT_EQ(panel.isVisible(), !row.hides);
    }
}

TEST(CBlinkTextLabel, FadesOverItsOneSecondLoop)
{
    guitest::fakeTick = 5000;
    Merra::installTickCountSource(&guitest::readFakeTick);
    Merra::CBlinkTextLabel notice(CRect(0, 0, 120, 20), nullptr);
    notice.setBackColor(CColor(200, 0, 0, 255));
    notice.setTransparency(false);
    notice.setStyle(Merra::kNoFrame);
    struct Row {
        uint32_t ms;
        double alpha;
    } const rows[] = {{0, 0.5}, {250, 1.0}, {750, 0.0}, {1500, 0.5}, {1750, 1.0}};  // restarted at 1500
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ms);
        guitest::fakeTick = 5000 + row.ms;
        displaytest::AggCanvas canvas(120, 20);
        canvas.context()->setGlobalAlpha(1.0f);
        notice.setDirty(false);
        notice.draw(canvas.context());
        EXPECT_NEAR(canvas.at(60, 10).red, 200 * row.alpha, 3.0);
        EXPECT_FLOAT_EQ(canvas.context()->getGlobalAlpha(), 1.0f);  // restored
        EXPECT_TRUE(notice.isDirty());                              // asks for the next frame
    }
    Merra::installTickCountSource(nullptr);
}

class AccountMenuTest : public cmgrtest::FrameFixture {};

TEST_F(AccountMenuTest, APressOpensTheMenuBelowAndLogoutTellsTheFrameOnce)
{
    auto* menu = new Merra::CAccountMenu(CRect(10, 10, 74, 74), frame.get());
    frame->addView(menu);
    Merra::CCustomOptionMenu* options = menu->getContextMenu();
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->getNbEntries(), 1);
    EXPECT_STREQ(options->getEntry(0)->getTitle(), "Logout");
    EXPECT_EQ(options->getEntry(0)->getTag(), 1);

    CPoint at(30, 30);
    EXPECT_EQ(frame->onMouseDown(at, Merra::kLButton), Merra::kMouseEventHandled);
    ASSERT_NE(options->getOpenContainer(), nullptr);
    EXPECT_EQ(options->getViewSize().left, 10);
    EXPECT_EQ(options->getViewSize().top, 74);
    options->choose(0, nullptr);
    options->closePopup();
    int logouts = 0;
    for (size_t k = 0; k < editor.notified.size(); ++k)
        if (editor.notified[k] == "Notify:LogOut") {
            ++logouts;
            EXPECT_EQ(editor.notifySenders[k], menu);
        }
    EXPECT_EQ(logouts, 1);
}

TEST_F(AccountMenuTest, DrawsItsPictureInsetOnTheGreySquare)
{
    frame->addView(new Merra::CAccountMenu(CRect(10, 10, 74, 74), frame.get()));
    auto canvas = paint();
    EXPECT_TRUE(near(canvas->at(13, 13), CColor(60, 60, 60, 255))) << cmgrtest::text(canvas->at(13, 13));
    // The head of the generated picture: 44 x 44 at (20, 20).
    EXPECT_GT(canvas->at(42, 33).red, 200) << cmgrtest::text(canvas->at(42, 33));
}

TEST(ContentManagerBitmaps, LoadsTheGeneratedPicturesByNameAndNothingElse)
{
    struct Row {
        const char* name;
        double width, height;
    } const rows[] = {
        {"login.png", 600, 900},           {"main_internal.png", 600, 900}, {"close_button.png", 32, 32},
        {"installer_button.png", 120, 60}, {"MANUAL_BUTTON.PNG", 120, 60},  {"account.png", 44, 44},
        {"cloud_dl.png", 30, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Merra::CBitmap* bitmap = Merra::loadContentManagerBitmap(row.name);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->getReferenceCount(), 1);
        EXPECT_EQ(bitmap->getWidth(), row.width);
        EXPECT_EQ(bitmap->getHeight(), row.height);
        bitmap->forget();
    }
    EXPECT_EQ(Merra::loadContentManagerBitmap("missing.png"), nullptr);
    EXPECT_FALSE(Ostra::ResourceStore::isArchiveOpen());
    EXPECT_EQ(cmgrtest::text(Merra::kContentManagerPanelColor), cmgrtest::text(CColor(82, 82, 82, 255)));
}

TEST(ContentManagerBitmaps, TheCallersOpenArchiveStaysOpenAndServesItsOwnEntries)
{
    // The main archive, open on this thread as the editor has it while it builds its views.
    Merra::beginResourcePackAccess();
    ASSERT_TRUE(Ostra::ResourceStore::isArchiveOpen());
    ASSERT_TRUE(Ostra::ResourceStore::hasResource("updates/settings_update.zip"));
    ASSERT_FALSE(Ostra::ResourceStore::hasResource("login.png"));
    Merra::CBitmap* bitmap = Merra::loadContentManagerBitmap("login.png");
    ASSERT_NE(bitmap, nullptr) << "the content archive is read although another one is open";
    EXPECT_EQ(bitmap->getWidth(), 600);
    bitmap->forget();
    EXPECT_TRUE(Ostra::ResourceStore::isArchiveOpen());
    EXPECT_TRUE(Ostra::ResourceStore::hasResource("updates/settings_update.zip"));
    Merra::endResourcePackAccess();
    EXPECT_FALSE(Ostra::ResourceStore::isArchiveOpen());
}

}  // namespace
