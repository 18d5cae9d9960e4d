/*
 * Runs whole imports on a worker thread against recording views and compares the exact order of
 * bar and hint events. importOnWorker joins the worker, checks that the log is still empty and
 * then pumps the loop, so the events reach the views on the test's own thread. Bar events run from
 * 10 at fraction 0 to 110 at fraction 1: with one entry of four done the bar reads 10 + 100 * 1/4
 * = 35.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ContentImportFixtures.h"
#include "source/content/ContentImport.h"
#include "source/content/ContentImportProgress.h"

namespace {

using importfixture::ImportLocation;
using importfixture::ProgressViews;
using Texts = std::vector<std::string>;

class ContentImportProgressTest : public ::testing::Test {
protected:
    // The import on a worker thread, as the import dialog runs it; the views see nothing of it
    // until this thread pumps the loop.
    bool importOnWorker(const std::string& path, const std::atomic<int>* running = nullptr)
    {
        bool imported = false;
        std::thread worker([&] {
            imported = Merra::importContentFile(path.c_str(), views.frame, views.bar, views.fullRect, running, message);
        });
        // Joining first gives the empty log its meaning: the import has finished, so an event sent
        // straight to a view would already be there.
        worker.join();
        EXPECT_EQ(views.log.events, Texts{}) << "nothing reached the views before the loop ran";
        views.pump();
        return imported;
    }

    ImportLocation location;
    ProgressViews views;
    std::string message;
};

TEST_F(ContentImportProgressTest, PlainPackageReportsEachEntryOnTheGuiLoop)
{
    const std::string package = location.package(
        "four.quorvelcontent", {{".info", "Name=Four\n"}, {"a", "a"}, {"b", "b"}, {".settingsimport/c", "c"}});
    ASSERT_TRUE(importOnWorker(package)) << message;
    EXPECT_EQ(views.log.events, (Texts{"bar:10", "shown", "hint:importing file 1 / 4", "bar:35", "hint:importing file 2 / 4",
                                       "bar:60", "hint:importing file 3 / 4", "bar:85", "hint:importing file 4 / 4",
                                       "bar:110"}));
    EXPECT_EQ(views.log.offThread, 0);
}

TEST_F(ContentImportProgressTest, MaskedPackageReportsItsSettingsThenTheCopyInWholePercents)
{
    const std::string package = location.package(
        "Masked.quorvelcontent",
        {{".info", "Name=M\n"}, {".settingsimport/a", "a"}, {".settingsimport/b", "b"}, {"big", std::string(2000, 'x')}},
        true);
    ASSERT_TRUE(importOnWorker(package)) << message;
    EXPECT_EQ(views.log.offThread, 0);
    const Texts hints = views.log.only("hint:");
    ASSERT_GE(hints.size(), 4u);
    EXPECT_EQ(Texts(hints.begin(), hints.begin() + 2),
              (Texts{"importing settings file 1 / 2", "importing settings file 2 / 2"}));
    EXPECT_EQ(hints.back(), "importing content file 100%");
    // Each copy step shows a new percentage and moves the bar with it, the bar never back.
    const Texts bars = views.log.only("bar:");
    EXPECT_EQ(Texts(bars.begin(), bars.begin() + 4), (Texts{"10", "60", "110", "10"})) << "each phase starts at zero";
    // Two settings entries give the bar values 10, 10 + 100 * 1/2 = 60 and 110. The copy starts
    // again at 10 and adds one value for each percentage hint, hence 3 + 1 + the hints after the
    // two settings ones.
    EXPECT_EQ(bars.size(), 3 + 1 + (hints.size() - 2));
    // Starting at 4 compares from the copy's own 10 at index 3 and leaves out the drop from 110 to
    // 10 between the phases.
    for (size_t k = 4; k < bars.size(); ++k)
        EXPECT_LE(std::stoi(bars[k - 1]), std::stoi(bars[k]));
    EXPECT_EQ(bars.back(), "110");
}

TEST_F(ContentImportProgressTest, ZipNamesEachFileAndEndsWithDone)
{
    const std::string zip = location.zip(
        "patch.zip", {{"import.txt", "Presets=Presets\n"}, {"Presets/a.qrvl", "a"}, {"Other/b", "b"}, {"Presets/c", "c"}});
    ASSERT_TRUE(importOnWorker(zip)) << message;
    // import.txt counts as one of the four entries and moves the bar to 35 without a hint. Other/b
    // lies outside the folder that import.txt names, so it moves the bar to 85 but gets no hint.
    EXPECT_EQ(views.log.events, (Texts{"bar:35", "hint:Importing file Presets/a.qrvl", "bar:60", "bar:85",
                                       "hint:Importing file Presets/c", "bar:110", "hint:Import done!"}));
    EXPECT_EQ(views.log.offThread, 0);
}

TEST_F(ContentImportProgressTest, FailedZipClearsTheHint)
{
    // A folder with the entry's name stands where the file must go, so writing fails after
    // import.txt has moved the bar to 10 + 100 * 1/2 = 60.
    std::filesystem::create_directories(location.at("Presets/a.qrvl"));
    const std::string zip = location.zip("patch.zip", {{"import.txt", "Presets=Presets\n"}, {"Presets/a.qrvl", "a"}});
    EXPECT_FALSE(importOnWorker(zip));
    EXPECT_EQ(views.log.events, (Texts{"bar:60", "hint:"}));
}

TEST_F(ContentImportProgressTest, WorkForAClosedWindowDoesNothing)
{
    const std::string package = location.package("two.quorvelcontent", {{".info", "Name=Two\n"}, {"a", "a"}});
    std::thread worker([&] {
        EXPECT_TRUE(Merra::importContentFile(package.c_str(), views.frame, views.bar, views.fullRect, nullptr, message));
    });
    worker.join();
    // Closing falls between the join and the pump, so the queued work meets a closed frame.
    // importOnWorker pumps by itself and leaves no room for this step.
    views.frame->closePlatformFrame();
    views.pump();
    EXPECT_EQ(views.log.events, Texts{});
}

TEST(ContentImportProgress, BarClampsItsFractionAndLeavesTheOtherEdges)
{
    ProgressViews views;
    ContentImportProgress progress(views.frame, views.bar, views.fullRect);
    for (float fraction : {-0.5f, 0.0f, 0.25f, 1.0f, 7.0f})
        progress.moveBar(fraction);
    progress.setHint("");
    // Null views are accepted: the three calls on this object add no event to the log.
    ContentImportProgress withoutViews(nullptr, nullptr, views.fullRect);
    withoutViews.resetBar();
    withoutViews.moveBar(0.5f);
    withoutViews.setHint("nobody");
    views.pump();
    EXPECT_EQ(views.log.events, (Texts{"bar:10", "bar:10", "bar:35", "bar:110", "bar:110", "hint:"}));
}

}  // namespace
