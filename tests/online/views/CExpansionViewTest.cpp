// The expansion list of the content manager's main page: rows from the account reply, the
// download, unpack and import chain against a download server on 127.0.0.1 with the row's
// state shown, the transfer rate, which rows offer a button, clicks on store and heading rows,
// and the hover veil.
#include "source/online/views/CExpansionView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/ZipFixtures.h"
#include "online/ImportTestSupport.h"
#include "online/views/MainPageTestSupport.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/online/views/ContentManagerMessages.h"

namespace {

namespace fs = std::filesystem;
using BManager::account_expansion_t;
using BManager::www::statistic_info_t;
using mainpagetest::expansionRow;
using Merra::CColor;
using Merra::CExpansionView;
using Merra::CPoint;
using Merra::CRect;
using Steady = std::chrono::steady_clock;

// A plain content package of one preset, as the shop delivers it.
std::string expansionPackage(const std::string& name, uint64_t uid)
{
    // The package is built as a real file in a throw-away folder, because the writer works on a
    // path while the download server needs the bytes. They are read back before the folder is
    // deleted, and the returned string is only a byte container that may hold zeros.
    const fs::path folder = testsupport::makeTemporaryFolder("cmgr-package");
    const std::string path = (folder / "p.quorvelcontent").string();
    // The UID written here must equal the uid of the account row that offers the package, since
    // the tests later look the expansion up by that number. The presets entry gives them a file to
    // find after the import.
    importtest::writePackage(path, {{".info", "Name=" + name + "\r\nUID=" + std::to_string(uid) + "\r\n"},
                                    {"Presets/Lead.qrvl", "lead preset of " + name}});
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path);
    fs::remove_all(folder);
    return std::string(bytes.begin(), bytes.end());
}

// A zip holding the package, stored, padded to the size when one is given.
std::string expansionArchive(const std::string& packageName, const std::string& package, size_t size = 0)
{
    // The exact size is reached in two passes. The first writes an empty padding entry and
    // measures the file. The second adds the missing bytes as padding, which is stored
    // uncompressed and so grows the file one for one. With a bare size of 900 and a wanted size of
    // 1000, 100 bytes of padding are written.
    const fs::path folder = testsupport::makeTemporaryFolder("cmgr-zip");
    const std::string path = (folder / "a.zip").string();
    auto write = [&](size_t padding) {
        fs::remove(path);
        ziptest::writeZip(path, {{"padding.bin", std::string(padding, 'p'), false}, {packageName, package, false}});
        return fs::file_size(path);
    };
    const size_t bare = write(0);
    // A wanted size at or below the bare size, the default 0 included, leaves the first file as it
    // is. The subtraction therefore never wraps below zero.
    if (size > bare)
        write(size - bare);
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(path);
    fs::remove_all(folder);
    return std::string(bytes.begin(), bytes.end());
}

// Adds a recorder of state changes and pixel helpers to the main page fixture. The two vectors run
// in parallel: stateTimes[k] is the moment at which states[k] was first seen, so both must grow
// together.
class ExpansionViewTest : public mainpagetest::MainPageFixture {
protected:
    // The states the first row passes through, repeats folded, and when each began.
    void recordStates()
    {
        // The callback sits on the list, so it has to be set after the login that brings the list
        // up, and set again when a test opens a new window. It does not look at which row changed,
        // so the record only makes sense with a single row listed.
        list()->rowChanged = [this](const account_expansion_t& changed) {
            // Progress reports repeat the same state many times. Comparing with the last entry
            // folds them, yet a state that comes back later is still recorded, so 1, 1, 2, 1 would
            // give 1, 2, 1.
            if (states.empty() || states.back() != changed.state) {
                states.push_back(changed.state);
                stateTimes.push_back(Steady::now());
            }
        };
    }
    // Pixels of the rectangle that differ from the colour by more than a little.
    static int inkAgainst(const displaytest::Canvas& canvas, const CRect& rect, const CColor& background)
    {
        // The right and bottom edges are excluded, so a 30 by 30 box is counted as 900 pixels. The
        // tolerance of 20 keeps small shade differences from counting as ink.
        int count = 0;
        for (int y = int(rect.top); y < int(rect.bottom); ++y)
            for (int x = int(rect.left); x < int(rect.right); ++x)
                count += !cmgrtest::near(canvas.at(x, y), background, 20);
        return count;
    }
    // The row's own colour beside its download box, where nothing is drawn.
    CColor rowBackground(const displaytest::Canvas& canvas, int32_t index) const
    {
        // The colour is sampled from the same painted canvas and the same row as the box it is
        // compared with, so the ink counts do not depend on a fixed row colour.
        const CRect box = boxRect(index);
        return canvas.at(int(box.left) - 20, int(box.top) + 5);
    }

    std::vector<int32_t> states;
    std::vector<Steady::time_point> stateTimes;
};

// Follows one row through the whole chain. The transfer is first frozen part way to check what is
// drawn, then released and watched until the row is installed, and at the end files, notifications
// and requests are checked.
TEST_F(ExpansionViewTest, AZipIsDownloadedUnpackedAndImportedWithEachStepShown)
{
    // After the size probe and the first 2 MiB piece, 2,097,154 of 5,592,411 bytes: 0.375.
    const std::string archive = expansionArchive("Strings.quorvelcontent", expansionPackage("Strings", 77), 5592411);
    ASSERT_EQ(archive.size(), 5592411u);
    downloads.serve("/files/Strings.zip", archive);
    // Holding a request freezes the transfer at a known fraction. Without it the state, the text
    // and the strip would be checked in a race against the running download.
    downloads.hold_request(2);
    // The manager is a singleton and may have scanned before this test, so only the difference
    // from this count is meaningful.
    const int32_t rescansBefore = CExpansionManager::getInstance().getRescanCount();
    login("<expansionlist>" + expansionRow(77, "Strings", downloads.url("/files/Strings.zip")) + "</expansionlist>");
    ASSERT_EQ(window->getAccount()->getExpansions().size(), 1u);
    recordStates();

    clickBox(0);
    // Before the first report the button still shows; the download manager refuses the second.
    clickBox(0);
    // The path is already set when the click returns, without any pumping. Other tests rely on
    // this and read an empty localPath as "no download was started".
    EXPECT_EQ(row(0).localPath, content + "expansions/Strings.zip");
    ASSERT_TRUE(downloads.wait_until_held());
    // The size probe alone brings the progress only just above zero, so passing 0.3 means that the
    // first large piece has been reported as well.
    ASSERT_TRUE(pumpUntil([&] { return row(0).progress > 0.3f; }));
    EXPECT_EQ(row(0).state, CExpansionView::kStateDownloading);
    EXPECT_EQ(CExpansionView::stateText(row(0)), "DOWNLOADING - 37.50%");
    {
        auto canvas = paint();
        CRect clip = list()->getViewSize();
        // The canvas covers the whole frame while the list's size is in its own coordinates, so
        // the clip must be converted before it can be compared with drawn text.
        Merra::convertRectToAncestor(frame.get(), list(), clip);
        mainpagetest::expectTextDrawn(*canvas, textBox(0), "DOWNLOADING - 37.50%",
                                      {&Merra::standardFont, 12, 0, Merra::kCenterText, CColor(255, 255, 255, 255)},
                                      clip);
        // The red strip: three eighths of the row.
        const CRect strip = rowRect(0);
        // Two pixels above the row's lower edge lies inside the strip. The two samples, at 0.37
        // and 0.38 of the width, enclose the expected end at 0.375, so a strip that is off by one
        // percent of the row fails.
        const int y = int(strip.bottom) - 2;
        EXPECT_TRUE(cmgrtest::near(canvas->at(int(strip.left + 0.37 * strip.getWidth()), y), CColor(255, 0, 0, 255)));
        EXPECT_FALSE(cmgrtest::near(canvas->at(int(strip.left + 0.38 * strip.getWidth()), y), CColor(255, 0, 0, 255)));
        // A busy row shows no button.
        EXPECT_EQ(inkAgainst(*canvas, boxRect(0), rowBackground(*canvas, 0)), 0);
    }

    downloads.release();
    const std::string archivePath = content + "expansions/Strings.zip";
    // The default time point stands for "not seen yet", so the first pass that finds the archive
    // gone sets the time and later passes leave it alone.
    Steady::time_point removed{};
    ASSERT_TRUE(pumpUntil([&] {
        // State 2 is the unpacking step. Waiting for it keeps the check for the missing archive
        // from firing in the download phase.
        const bool unpacking = std::find(states.begin(), states.end(), 2) != states.end();
        if (unpacking && removed == Steady::time_point{} && !fs::exists(archivePath))
            removed = Steady::now();
        // Clicks between the phases and in the unpack pause start nothing.
        if (unpacking && !row(0).installed)
            clickBox(0);
        return row(0).installed;
    }));
    // The expected order is downloading, unpacking, importing, idle. A short return to 0 between
    // two steps would appear as an extra entry, because only neighbouring repeats are folded.
    EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 3, 0})) << "never back at 0 before the end";
    ASSERT_EQ(stateTimes.size(), 4u);
    ASSERT_NE(removed, Steady::time_point{});
    // The GUI sees the last unpack report a moment after it was made.
    EXPECT_GE(removed - stateTimes[1], std::chrono::milliseconds(950));
    EXPECT_EQ(row(0).state, 0);
    EXPECT_FLOAT_EQ(row(0).progress, 0.0f);
    EXPECT_TRUE(fs::exists(content + "expansions/Strings.qvxp/.info"));
    EXPECT_TRUE(fs::exists(content + "expansions/Strings.qvxp/Presets/Lead.qrvl"));
    // The package that came out of the zip is only an intermediate file and must be gone once its
    // content lies in the .qvxp folder.
    EXPECT_FALSE(fs::exists(content + "expansions/Strings.quorvelcontent"));
    EXPECT_EQ(notifiedCount("refresh plugin content"), 1);
    // The editor's content lists know the new expansion at once.
    EXPECT_EQ(CExpansionManager::getInstance().getRescanCount(), rescansBefore + 1);
    const CExpansion* installed = CExpansionManager::getInstance().findExpansionById(77);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->rootPath, content + "expansions/Strings.qvxp");
    // notified and notifySenders are parallel lists, so the sender of a message is found under the
    // same index.
    for (size_t k = 0; k < editor.notified.size(); ++k) {
        if (editor.notified[k] == "refresh plugin content") {
            EXPECT_EQ(editor.notifySenders[k], nullptr);
        }
    }
    // One download: no range asked twice.
    const std::vector<std::string> ranges = downloads.ranges();
    // A set drops duplicates, so equal sizes prove that every requested range is different.
    EXPECT_EQ(std::set<std::string>(ranges.begin(), ranges.end()).size(), ranges.size());
    auto canvas = paint();
    EXPECT_EQ(inkAgainst(*canvas, boxRect(0), rowBackground(*canvas, 0)), 0);
}

// Runs two shapes of address through the same steps. A bare package skips state 2 because there is
// nothing to unpack, and an address with %20 must end up as a file name with a real space.
TEST_F(ExpansionViewTest, APackageIsImportedAfterTheDownloadAndAnEscapedNameIsUnpacked)
{
    struct Case {
        const char* label;
        const char* urlPath;
        const char* servedPath;
        std::string body;
        const char* localName;
        std::vector<int32_t> states;
        const char* installed;
    };
    const Case cases[] = {
        {"package", "/get/Keys.quorvelcontent", "/get/Keys.quorvelcontent", expansionPackage("Keys", 78),
         "Keys.quorvelcontent", {1, 3, 0}, "Keys.qvxp"},
        {"escaped zip", "/files/My%20Pack.zip", "/files/My Pack.zip",
         expansionArchive("My Pack.quorvelcontent", expansionPackage("My Pack", 78)), "My Pack.zip",
         {1, 2, 3, 0}, "My Pack.qvxp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own server, so the row's address has to be built from that server
        // inside the loop.
        testsupport::RangeServer server;
        server.serve(c.servedPath, c.body);
        // The body is served under the escaped and the plain path, so the case does not depend on
        // which form the server sees. For the bare package both paths are equal.
        server.serve(c.urlPath, c.body);
        states.clear();
        if (window)
            closeWindow();
        login("<expansionlist>" + expansionRow(78, "Row", server.url(c.urlPath)) + "</expansionlist>");
        recordStates();
        clickBox(0);
        EXPECT_EQ(row(0).localPath, content + "expansions/" + c.localName);
        ASSERT_TRUE(pumpUntil([&] { return row(0).installed; }));
        EXPECT_EQ(states, c.states);
        EXPECT_TRUE(fs::exists(content + "expansions/" + c.installed + "/Presets/Lead.qrvl"));
        // localPath still names the downloaded file after the import, and in both cases that file
        // must have been removed.
        EXPECT_FALSE(fs::exists(row(0).localPath));
        // Both cases use uid 78. If the first installation stayed on disk, the second row would
        // count as installed at the start and its click would do nothing.
        fs::remove_all(content + "expansions");
    }
    // The recorded notifications are not cleared between the cases, so one per import adds up to
    // two.
    EXPECT_EQ(notifiedCount("refresh plugin content"), 2);
}

TEST_F(ExpansionViewTest, TheRateIsMeasuredInMiBPerSecondAndSmoothed)
{
    // The statistic is bytes and milliseconds: 1048576 bytes in 1000 ms is 1 MiB/s, and 524288
    // bytes in 250 ms is 0.5 / 0.25 = 2. With zero milliseconds the division is impossible and the
    // previous rate is returned.
    EXPECT_FLOAT_EQ(CExpansionView::measuredRate(statistic_info_t{1048576, 1000}, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(CExpansionView::measuredRate(statistic_info_t{524288, 250}, 0.3f), 2.0f);
    EXPECT_FLOAT_EQ(CExpansionView::measuredRate(statistic_info_t{4096, 0}, 0.3f), 0.3f);

    // Nothing is clicked here, so the address is never fetched. The reports are fed in by hand,
    // which makes the numbers exact.
    login("<expansionlist>" + expansionRow(5, "Five", "http://127.0.0.1:9/x.zip") + "</expansionlist>");
    ASSERT_FLOAT_EQ(row(0).rate, 0.0f);
    const statistic_info_t second{1048576, 1000};
    list()->reportDownloadProgress(5, 0.25f, &second);
    windowSystem->pump();
    EXPECT_EQ(row(0).state, CExpansionView::kStateDownloading);
    EXPECT_FLOAT_EQ(row(0).progress, 0.25f);
    // A new measurement counts for one tenth: from a stored 0 and a measured 1.0 the row moves to
    // 0.1, not straight to 1.0.
    EXPECT_FLOAT_EQ(row(0).rate, 0.1f);
    // No time passed: the stored rate again.
    const statistic_info_t instant{65536, 0};
    list()->reportDownloadProgress(5, 0.5f, &instant);
    windowSystem->pump();
    EXPECT_FLOAT_EQ(row(0).progress, 0.5f);
    EXPECT_FLOAT_EQ(row(0).rate, 0.1f);
    // A report for a row no longer listed is dropped.
    list()->reportDownloadProgress(6, 0.75f, &second);
    windowSystem->pump();
    EXPECT_FLOAT_EQ(row(0).progress, 0.5f);
}

TEST_F(ExpansionViewTest, OnlyAFetchableRowShowsTheButtonAndOnlyItsBoxStartsADownload)
{
    // Installed: the content location holds it when the window scans at its start.
    fs::create_directories(content + "expansions/Inst.qvxp");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the login opens the window.
    std::ofstream(content + "expansions/Inst.qvxp/.info") << "Name=Inst\r\nUID=14\r\n";
    downloads.serve("/a.zip", "not an archive");
    const std::string url = downloads.url("/a.zip");
    // Row 0 is the only one that may be fetched. Each of the others fails for one reason: an
    // address that is too short, the no_download mark, a running download, or an existing
    // installation.
    login("<expansionlist>" + expansionRow(10, "Fetchable", url) + expansionRow(11, "Short", "x") +
          expansionRow(12, "Shop only", url, "third_party=\"no_download\"") + expansionRow(13, "Busy", url) +
          expansionRow(14, "Inst", url) + "</expansionlist>");
    ASSERT_EQ(window->getAccount()->getExpansions().size(), 5u);
    // The state is set by hand because a real download would send requests and spoil the check
    // that the server saw none.
    row(3).state = CExpansionView::kStateDownloading;
    ASSERT_TRUE(row(4).installed);
    ASSERT_NE(list()->getButtonPicture(), nullptr);

    auto canvas = paint();
    EXPECT_GT(inkAgainst(*canvas, boxRect(0), rowBackground(*canvas, 0)), 100);
    for (int32_t index = 1; index < 5; ++index) {
        SCOPED_TRACE(row(size_t(index)).name);
        EXPECT_EQ(inkAgainst(*canvas, boxRect(index), rowBackground(*canvas, index)), 0);
        EXPECT_EQ(boxRect(index).getWidth(), 30);
        EXPECT_EQ(boxRect(index).getHeight(), 30);
        // The boxes of these rows keep their place and size though nothing is drawn in them, so
        // the click lands where a button would be.
        clickBox(index);
        EXPECT_TRUE(row(size_t(index)).localPath.empty());
    }
    EXPECT_TRUE(downloads.ranges().empty());
    EXPECT_EQ(row(3).state, CExpansionView::kStateDownloading);

    // Beside the box the row ignores the click.
    const CRect box = boxRect(0);
    // Five pixels left of the box and half way down its height is still on the row, so this
    // separates a hit on the box from a hit on the row.
    press(CPoint(box.left - 5, box.top + 15));
    EXPECT_TRUE(row(0).localPath.empty());
    clickBox(0);
    EXPECT_EQ(row(0).localPath, content + "expansions/a.zip");
    EXPECT_TRUE(downloads.wait_for_requests(1));
}

// Store rows open their address in the browser instead of downloading it, and only for a web
// address. The file and script addresses check that other schemes never reach the launcher.
TEST_F(ExpansionViewTest, StoreRowsOpenOnlyWebAddressesAndTheHeadingIgnoresClicks)
{
    login("<expansionlist>" + expansionRow(1, "Mine", "") + "</expansionlist><orderlist>" +
          expansionRow(2, "Web", "https://a/b") + expansionRow(3, "File", "file:///etc/passwd") +
          expansionRow(4, "Script", "javascript:x") + expansionRow(5, "Unoffered", "https://a/c",
                                                                   "third_party=\"no_download\"") +
          "</orderlist>");
    // One own expansion and four orders give five rows. The sixth is the heading at index 1,
    // placed between the two groups.
    ASSERT_EQ(window->getAccount()->getExpansions().size(), 6u);
    ASSERT_EQ(row(1).kind, account_expansion_t::kMoreHeading);
    ASSERT_EQ(row(2).kind, account_expansion_t::kOrderExpansion);

    auto canvas = paint();
    // The heading's grey across the row, the store rows' glyph in their box.
    const CRect heading = rowRect(1);
    EXPECT_TRUE(cmgrtest::near(canvas->at(int(heading.left) + 5, int(heading.top) + 5), CColor(127, 127, 127, 255)))
        << cmgrtest::text(canvas->at(int(heading.left) + 5, int(heading.top) + 5));
    EXPECT_GT(inkAgainst(*canvas, boxRect(2), rowBackground(*canvas, 2)), 30);
    EXPECT_EQ(inkAgainst(*canvas, boxRect(5), rowBackground(*canvas, 5)), 0);

    for (int32_t index = 1; index < 6; ++index)
        clickBox(index);
    // Five rows were clicked and exactly one program start is expected. Comparing the whole list
    // also catches a second start or a changed argument.
    EXPECT_EQ(recordedStarts(), (std::vector<std::vector<std::string>>{{"xdg-open", "https://a/b"}}));
    for (size_t index = 0; index < 6; ++index)
        EXPECT_TRUE(row(index).localPath.empty());
}

TEST_F(ExpansionViewTest, TheVeilFollowsTheMouse)
{
    login("<expansionlist>" + expansionRow(1, "One", "") + expansionRow(2, "Two", "") + "</expansionlist>");
    auto spot = [&](int32_t index) {
        const CRect r = rowRect(index);
        return CPoint(r.left + 80, r.top + 8);  // beside the icon, above the name
    };
    auto plain = paint();
    const CColor background = plain->at(int(spot(0).x), int(spot(0).y));
    // Both spots must have the same colour before the mouse moves. Otherwise a difference found
    // later could not be put down to the veil.
    ASSERT_TRUE(cmgrtest::near(background, plain->at(int(spot(1).x), int(spot(1).y)), 1));
    // White with alpha 30 moves each channel about 12 percent towards 255. A background of 60
    // would become roughly 83.
    const CColor veiled = cmgrtest::over(CColor(255, 255, 255, 30), background);

    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        CPoint where = spot(index);
        frame->onMouseMoved(where, 0);
        EXPECT_EQ(list()->getHoverRow(), index);
        auto canvas = paint();
        // 1 - index picks the other of the two rows. In the second round this proves that the veil
        // has left row 0 and not only appeared on row 1.
        const CPoint on = spot(index), off = spot(1 - index);
        EXPECT_TRUE(cmgrtest::near(canvas->at(int(on.x), int(on.y)), veiled, 2))
            << cmgrtest::text(canvas->at(int(on.x), int(on.y)));
        EXPECT_TRUE(cmgrtest::near(canvas->at(int(off.x), int(off.y)), background, 1));
    }
}

}  // namespace
