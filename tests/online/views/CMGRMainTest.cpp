// The content manager's main page: its children where they belong, the user name and version in
// their labels, the update notice and its blinking, the installer and manual downloads against a
// download server on 127.0.0.1 with the selector scripted and the shell's starts recorded, and
// the content location label.
#include "source/online/views/CMGRMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "online/views/MainPageTestSupport.h"
#include "source/editor/widgets/CTextLabel2.h"
#include "source/online/views/CAccountMenu.h"
#include "source/online/views/CBlinkTextLabel.h"
#include "source/online/views/CProgressBar.h"
#include "source/online/views/ContentManagerMessages.h"

namespace {

namespace fs = std::filesystem;
using Merra::CColor;
using Merra::CMGRBase;
using Merra::CPoint;
using Merra::CRect;
using mainpagetest::expectTextDrawn;

const CColor kWhite(255, 255, 255, 255);

class CMGRMainTest : public mainpagetest::MainPageFixture {
protected:
    CRect frameRect(const Merra::CView* view) const
    {
        CRect rect = view->getViewSize();
        Merra::convertRectToAncestor(frame.get(), view, rect);
        return rect;
    }
    Merra::CHeadlessFrame* platform() const
    {
        return dynamic_cast<Merra::CHeadlessFrame*>(frame->getPlatformFrame());
    }
    // Pixels of the rectangle near the colour.
    static int pixelsNear(const displaytest::Canvas& canvas, const CRect& rect, const CColor& colour, int tolerance)
    {
        int count = 0;
        for (int y = int(rect.top); y < int(rect.bottom); ++y)
            for (int x = int(rect.left); x < int(rect.right); ++x)
                count += cmgrtest::near(canvas.at(x, y), colour, tolerance);
        return count;
    }
};

TEST_F(CMGRMainTest, TheChildrenStandWhereThePageWantsThem)
{
    login("<expansionlist></expansionlist>");
    Merra::CMGRMain* main = mainPage();
    ASSERT_EQ(main->getNbViews(), 10);
    struct Row {
        Merra::CView* view;
        CRect rect;
        bool visible;
    } const rows[] = {
        {main->getAccountMenu(), CRect(10, 10, 74, 74), true},
        {main->getUserNameLabel(), CRect(10, 83, 590, 101), true},
        {main->getVersionLabel(), CRect(22, 170, 372, 186), true},
        {main->getContentLabel(), CRect(22, 248, 422, 264), true},
        {main->getUpdateNotice(), CRect(468, 166, 588, 186), true},  // the reply offers 1.5.0
        {main->getInstallerButton(), CRect(468, 186, 588, 216), true},
        {main->getInstallerBar(), CRect(468, 186, 588, 216), false},
        {main->getManualButton(), CRect(468, 231, 588, 261), true},
        {main->getManualBar(), CRect(468, 231, 588, 261), false},
        {main->getExpansionView(), CRect(10, 286, 587, 852), true},
    };
    for (int32_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(main->getView(k), rows[k].view);
        const CRect& r = rows[k].view->getViewSize();
        EXPECT_EQ(r.left, rows[k].rect.left);
        EXPECT_EQ(r.top, rows[k].rect.top);
        EXPECT_EQ(r.right, rows[k].rect.right);
        EXPECT_EQ(r.bottom, rows[k].rect.bottom);
        EXPECT_EQ(rows[k].view->isVisible(), rows[k].visible);
    }
    EXPECT_STREQ(main->getVersionLabel()->getText(), "Version     : 1.4.2");
    EXPECT_EQ(std::string(main->getContentLabel()->getText()), "Content     : " + content);
    EXPECT_STREQ(main->getUpdateNotice()->getText(), "UPDATE AVAILABLE!");
    EXPECT_EQ(main->getInstallerButton()->getHeightOfOneState(), 30);
}

TEST_F(CMGRMainTest, TheUserNameAndTheVersionAreWhiteInTheirLabels)
{
    login("<expansionlist></expansionlist>");
    Merra::CMGRMain* main = mainPage();
    EXPECT_STREQ(main->getUserNameLabel()->getText(), "Tester");
    auto canvas = paint();
    // The header's own lettering lies further right in the name's rectangle.
    const CRect name = frameRect(main->getUserNameLabel());
    expectTextDrawn(*canvas, name, "Tester", {&Merra::standardFont, 18, 1, 0, kWhite},
                    CRect(name.left, name.top, name.left + 150, name.bottom));
    expectTextDrawn(*canvas, frameRect(main->getVersionLabel()), "Version     : 1.4.2",
                    {&Merra::standardFont, 12, 1, 0, kWhite});
}

TEST_F(CMGRMainTest, TheNoticeShowsOnlyForANewerInstaller)
{
    struct Packed {
        const char* text;
        int32_t value;
    } const packed[] = {{"1.10.0", 68096}, {"1.9.0", 67840}, {"1.4.2", 66562}, {"", 65536},   {"2", 65536},
                        {"1.010.0", 67584}, {"1.4", 66560},  {"1.3.512", 66304}, {"1.4.256", 66816}, {"0x2.1.0", 131328}};
    for (const Packed& p : packed)
        EXPECT_EQ(CMGRBase::packVersion(p.text), p.value) << p.text;
    EXPECT_EQ(CMGRBase::packVersion(nullptr), 65536);

    openWindow();
    Merra::CBlinkTextLabel* notice = mainPage()->getUpdateNotice();
    EXPECT_FALSE(notice->isVisible());
    struct Row {
        const char* installer;
        bool shown;
    } const rows[] = {{"1.4.3", true}, {"1.4.2", false}, {"1.3.9", false}, {"", false},
                      {"2", false},    {"1.10.0", true}, {"1.4.256", true}, {"1.3.512", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.installer);
        window->set_installer_version(row.installer);
        EXPECT_EQ(window->is_installer_update_available(), row.shown);
        frame->notify(nullptr, Merra::kNotifyAccountDataUpdated);
        EXPECT_EQ(notice->isVisible(), row.shown);
    }
}

TEST_F(CMGRMainTest, TheNoticeBlinks)
{
    login("<expansionlist></expansionlist>");  // the reply offers 1.5.0
    const CRect notice = frameRect(mainPage()->getUpdateNotice());
    ASSERT_TRUE(mainPage()->getUpdateNotice()->isVisible());
    const uint32_t start = guitest::fakeTick;
    guitest::fakeTick = start + 250;
    auto bright = paint();
    guitest::fakeTick = start + 750;
    auto dark = paint();
    EXPECT_GT(pixelsNear(*bright, notice, CColor(255, 0, 0, 255), 40), 20);
    EXPECT_EQ(pixelsNear(*dark, notice, CColor(255, 0, 0, 255), 40), 0);
}

TEST_F(CMGRMainTest, TheInstallerGoesIntoTheChosenFolderWithItsBarShowingThenTheFolderOpens)
{
    login("<expansionlist></expansionlist>");
    Merra::CMGRMain* main = mainPage();
    // Four pieces of 2 MiB: the bar stands at a quarter when the third request waits.
    const std::string installer(8u << 20, 'i');
    downloads.serve("/files/Setup Quorvel.exe", installer);
    downloads.hold_request(2);
    window->set_installer_url(downloads.url("/files/Setup%20Quorvel.exe"));
    const std::string folder = contentRoot.string() + "/setup";
    fs::create_directories(folder);
    chosenPath = folder;

    click(main->getInstallerButton());
    ASSERT_EQ(selectorRequests.size(), 1u);
    EXPECT_EQ(selectorRequests[0].kind, 2);
    EXPECT_EQ(selectorRequests[0].title, "Select download destination...");
    EXPECT_EQ(selectorRequests[0].fileName, "Setup Quorvel.exe");
    EXPECT_EQ(main->getInstallerFolder(), folder + "/");
    Merra::CProgressBar* bar = main->getInstallerBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_STREQ(bar->getText(), "0.00%");

    ASSERT_TRUE(downloads.wait_until_held());
    ASSERT_TRUE(pumpUntil([&] { return std::string(bar->getText()) == "25.00%"; }));
    EXPECT_NEAR(bar->getBarRect().getWidth(), 30, 0.01);
    // Busy: a second click asks nothing.
    click(main->getInstallerButton());
    EXPECT_EQ(selectorRequests.size(), 1u);

    downloads.release();
    ASSERT_TRUE(pumpUntil([&] { return !bar->isVisible(); }));
    for (int k = 0; k < 5; ++k)
        windowSystem->pump();
    EXPECT_FALSE(bar->isVisible());  // nothing came after the completion
    EXPECT_EQ(fs::file_size(folder + "/Setup Quorvel.exe"), installer.size());
    EXPECT_EQ(recordedStarts(), (std::vector<std::vector<std::string>>{{"xdg-open", folder + "/"}}));
}

TEST_F(CMGRMainTest, ACancelledSelectorOrARefusedDownloadLeavesTheButtonsIdle)
{
    login("<expansionlist></expansionlist>");
    Merra::CMGRMain* main = mainPage();
    window->set_installer_url(downloads.url("/files/setup.exe"));
    window->set_manual_url(downloads.url("/files/Manual.pdf"));
    click(main->getInstallerButton());
    click(main->getManualButton());
    EXPECT_EQ(selectorRequests.size(), 2u);
    EXPECT_FALSE(main->getInstallerBar()->isVisible());
    EXPECT_FALSE(main->getManualBar()->isVisible());
    EXPECT_TRUE(main->getInstallerFolder().empty());
    EXPECT_TRUE(main->getManualPath().empty());

    // The download manager refuses an address that is not a web one: nothing would ever report.
    chosenPath = contentRoot.string();
    window->set_installer_url("");
    click(main->getInstallerButton());
    EXPECT_EQ(selectorRequests.size(), 3u);
    EXPECT_FALSE(main->getInstallerBar()->isVisible());
    click(main->getInstallerButton());
    EXPECT_EQ(selectorRequests.size(), 4u);
    EXPECT_TRUE(downloads.ranges().empty());
    EXPECT_TRUE(recordedStarts().empty());
}

TEST_F(CMGRMainTest, TheManualGetsItsExtensionAndOnlyAPdfIsOpened)
{
    login("<expansionlist></expansionlist>");
    Merra::CMGRMain* main = mainPage();
    const std::string folder = contentRoot.string() + "/docs/";
    fs::create_directories(folder);
    struct Row {
        const char* urlPath;
        const char* chosen;
        const char* saved;
        const char* opened;  // relative to the folder
    } const rows[] = {
        {"/files/Manual.pdf", "my", "my.pdf", "my.pdf"},
        {"/files/Manual.pdf", "MY.PDF", "MY.PDF", "MY.PDF"},
        {"/files/Tool.exe", "tool", "tool.exe", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        downloads.serve(row.urlPath, std::string("manual bytes of ") + row.urlPath);
        window->set_manual_url(downloads.url(row.urlPath));
        chosenPath = folder + row.chosen;
        selectorRequests.clear();
        selectorExtensions.clear();
        {
            std::lock_guard<std::mutex> guard(startsLock);
            starts.clear();
        }
        click(main->getManualButton());
        ASSERT_EQ(selectorRequests.size(), 1u);
        const Merra::CFileSelector::Request& request = selectorRequests[0];
        EXPECT_EQ(request.kind, 0);
        EXPECT_EQ(request.fileName, fs::path(row.urlPath).filename().string());
        ASSERT_EQ(request.types.size(), 1u);
        EXPECT_EQ(request.types[0].description, "Quorvel Manual");
        EXPECT_EQ(selectorExtensions[0], fs::path(row.urlPath).extension().string().substr(1));
        EXPECT_EQ(main->getManualPath(), folder + row.saved);
        EXPECT_TRUE(main->getManualBar()->isVisible());
        ASSERT_TRUE(pumpUntil([&] { return !main->getManualBar()->isVisible(); }));
        EXPECT_TRUE(fs::exists(folder + row.saved));
        EXPECT_EQ(recordedStarts(), (std::vector<std::vector<std::string>>{{"xdg-open", folder + row.opened}}));
        fs::remove(folder + row.saved);
    }
}

TEST_F(CMGRMainTest, TheContentLabelLightsUpUnderTheMouseAndOpensTheLocation)
{
    login("<expansionlist></expansionlist>");
    Merra::CTextLabel2* label = mainPage()->getContentLabel();
    ASSERT_NE(platform(), nullptr);
    EXPECT_TRUE(cmgrtest::near(label->getFontColor(), kWhite, 0));
    CPoint centre;
    frameRect(label).getCenter(centre);
    CPoint where = centre;
    frame->onMouseMoved(where, 0);
    EXPECT_TRUE(cmgrtest::near(label->getFontColor(), CColor(0, 255, 255, 255), 0));
    EXPECT_EQ(platform()->getCursors().back(), 9);
    auto lit = paint();
    expectTextDrawn(*lit, frameRect(label), label->getText(),
                    {&Merra::standardFont, 12, 1, 0, CColor(0, 255, 255, 255)});

    where = CPoint(centre.x, centre.y + 40);
    frame->onMouseMoved(where, 0);
    EXPECT_TRUE(cmgrtest::near(label->getFontColor(), kWhite, 0));
    EXPECT_EQ(platform()->getCursors().back(), 0);

    press(centre);
    EXPECT_EQ(recordedStarts(), (std::vector<std::vector<std::string>>{{"xdg-open", content}}));
}

}  // namespace
