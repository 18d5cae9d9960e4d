#pragma once

// What the main-page and expansion-list tests share: the content-manager window logged in
// against the test's account server, a content location of the test's own in the settings file,
// a download server on 127.0.0.1, the shell's starts and the file selector's requests recorded,
// and the rows of the expansion list in frame coordinates.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "online/views/ContentManagerViewSupport.h"
#include "platform/os/OsProcess.h"
#include "source/online/CDownloadManager.h"
#include "source/online/account_data_t.h"
#include "source/online/views/CExpansionView.h"
#include "source/online/views/CMGRMain.h"
#include "support/RangeServer.h"
#include "support/TestSupport.h"

namespace mainpagetest {

class MainPageFixture : public cmgrtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        contentRoot = testsupport::makeTemporaryFolder("cmgr-content");
        content = contentRoot.string() + "/";
        const std::filesystem::path file = config.configFile();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "<Quorvel><ContentLocation value=\"" << content << "\"/></Quorvel>";
        os::installProcessStarter([this](const std::vector<std::string>& arguments) {
            std::lock_guard<std::mutex> guard(startsLock);
            starts.push_back(arguments);
            return true;
        });
        Merra::CFileSelector::installBackend(
            [this](const Merra::CFileSelector::Request& request, std::vector<std::string>& paths) {
                selectorRequests.push_back(request);
                // The extension texts belong to the caller and are gone after the run.
                selectorExtensions.push_back(request.types.empty() ? "" : request.types[0].getExtension(0));
                if (chosenPath.empty())
                    return false;
                paths = {chosenPath};
                return true;
            });
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        Merra::CFileSelector::installBackend({});
        os::installProcessStarter({});
        std::error_code ignored;
        std::filesystem::remove_all(contentRoot, ignored);
    }

    // Opens the window and logs in with stored credentials; the reply lists these rows.
    void login(const std::string& lists)
    {
        BManager::SaveStoredCredentials("player@brennix.test", "s3cret", true);
        server->answer(200, accounttest::accountReply(lists));
        openWindow();
        window->getDownloadManager()->set_pauses(Core::http::DownloadPauses{1, 2, 8});
        window->startup();
        ASSERT_TRUE(pumpUntil([&] { return showing(Merra::CMGRBase::kAccountPageTag); }));
    }
    Merra::CMGRMain* mainPage() const { return static_cast<Merra::CMGRMain*>(page(Merra::CMGRBase::kAccountPageTag)); }
    Merra::CExpansionView* list() const { return mainPage()->getExpansionView(); }
    BManager::account_expansion_t& row(size_t index) const { return window->getAccount()->getExpansions().at(index); }

    // A row's rectangle, its download box and its state text's box, in frame coordinates.
    Merra::CRect inFrame(Merra::CRect rect) const
    {
        Merra::convertRectToAncestor(frame.get(), list()->getRowView(), rect);
        return rect;
    }
    Merra::CRect rowRect(int32_t index) const { return inFrame(list()->getCellBounds(index, 0)); }
    Merra::CRect boxRect(int32_t index) const
    {
        return inFrame(list()->getDownloadButtonRect(list()->getCellBounds(index, 0)));
    }
    Merra::CRect textBox(int32_t index) const
    {
        const Merra::CRect cell = list()->getCellBounds(index, 0);
        const Merra::CRect& own = list()->getViewSize();
        return inFrame(Merra::CRect(own.left, cell.bottom - 17, own.right, cell.bottom - 5));
    }
    void clickBox(int32_t index)
    {
        Merra::CPoint centre;
        boxRect(index).getCenter(centre);
        press(centre);
    }

    std::vector<std::vector<std::string>> recordedStarts()
    {
        std::lock_guard<std::mutex> guard(startsLock);
        return starts;
    }
    int notifiedCount(const char* message) const
    {
        int count = 0;
        for (const std::string& m : editor.notified)
            count += m == message;
        return count;
    }

    std::filesystem::path contentRoot;
    std::string content;  // with a trailing '/'
    testsupport::RangeServer downloads;
    std::mutex startsLock;
    std::vector<std::vector<std::string>> starts;
    std::vector<Merra::CFileSelector::Request> selectorRequests;
    std::vector<std::string> selectorExtensions;
    std::string chosenPath;  // empty: the selector is cancelled
};

// How a text is drawn: font, size, face, alignment and colour.
struct TextLook {
    Merra::CFontDesc* font;
    double size;
    int32_t face;
    int32_t alignment;
    Merra::CColor colour;
};

// The text drawn in its look into the box (clipped to the clip, and to the box when none is
// given) over the box's own background must give the painted pixels. The background is the
// painted colour at the box's corner, which must be plain.
inline void expectTextDrawn(const displaytest::Canvas& painted, const Merra::CRect& box, const char* text,
                            const TextLook& look, Merra::CRect clip = Merra::CRect())
{
    if (clip.isEmpty())
        clip = box;
    Merra::CRect area = box;
    area.bound(clip);
    const Merra::CColor background = painted.at(int(area.left) + 1, int(area.top) + 1);
    ASSERT_TRUE(cmgrtest::near(painted.at(int(area.left) + 1, int(area.bottom) - 1), background, 1))
        << "the background under \"" << text << "\" is not plain";
    displaytest::AggCanvas reference(painted.width, painted.height);
    reference.paint(background);
    reference.context()->setClipRect(area);
    reference.context()->setFont(look.font, look.size, look.face);
    reference.context()->setFontColor(look.colour);
    reference.context()->drawString(text, box, true, look.alignment);
    int ink = 0, differing = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x) {
            ink += cmgrtest::near(reference.at(x, y), look.colour, 60);
            differing += !cmgrtest::near(painted.at(x, y), reference.at(x, y), 8);
        }
    EXPECT_GT(ink, 20) << text;
    EXPECT_EQ(differing, 0) << text;
}

// One expansion row of the reply.
inline std::string expansionRow(uint64_t uid, const std::string& name, const std::string& url,
                                const std::string& more = "")
{
    return "<expansion uid=\"" + std::to_string(uid) + "\" name=\"" + name + "\" url=\"" + url + "\" " + more + "/>";
}

}  // namespace mainpagetest
