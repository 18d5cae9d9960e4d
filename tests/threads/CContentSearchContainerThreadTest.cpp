// The search panel of an open editor against its tag database's update thread: updates that
// complete while text is typed into the search, and an editor closed while an update's callback
// is still waiting on the GUI loop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor/CenterAreaFixtures.h"
#include "source/content/browser/CContentSearchContainer.h"
#include "source/content/browser/CTagDatabase.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CoreNotifications.h"
#include "support/ContentLocation.h"

namespace {

// Fixture with one scanned expansion whose preset names are known, so a search has a fixed number
// of hits. Its helpers reach the open editor's database and search panel.
class SearchPanelThreadTest : public centerareatest::CenterAreaTest {
protected:
    void SetUp() override
    {
        CenterAreaTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function; without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        testsupport::ContentLocation::Entries files;
        // K0 to K7 all lie in the one folder Keys: searching "K" finds 8 results in one category,
        // searching "K1" finds one.
        for (int i = 0; i < 8; ++i)
            files.push_back({"presets/Keys/K" + std::to_string(i) + ".qrvl", "not a preset"});
        location.folderExpansion("T9.qvxp", "Name=T9\r\nUID=9\r\nPresets=/presets\r\n", files);
        location.scan();
        settle();
    }
    Merra::CTagDatabase& database() { return editor()->getTagDatabase(); }
    Merra::CContentSearchContainer* panel() { return editor()->getExpansionBrowser()->searchPanel; }
    // Polls until the update thread has ended, then pumps so that the work it posted runs on this
    // thread. After 20 seconds it stops waiting and pumps anyway, without failing the test itself.
    void settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (database().isUpdateThreadRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fake->pump();
    }
};

TEST_F(SearchPanelThreadTest, UpdatesCompletingWhileTextIsTypedLeaveTheResultsWhole)
{
    ASSERT_NE(panel(), nullptr);
    const std::vector<std::string> texts = {"K", "K1", "K", "", "k7", "K"};
    for (int round = 0; round < 6; ++round) {
        panel()->notify(nullptr, Notify::ExpansionsChanged);
        // Pumping after each text lets the update's callback land between any two searches,
        // including the one for the empty text.
        for (const std::string& text : texts) {
            panel()->onSearchTextChanged(text.c_str());
            fake->pump();
        }
        settle();
    }
    panel()->onSearchTextChanged("K");
    EXPECT_EQ(editor()->searchResults.size(), 8u);
    EXPECT_EQ(panel()->resultList->getItemCount(), 8);
    EXPECT_EQ(panel()->categories, std::vector<std::string>{"Keys"});
}

TEST_F(SearchPanelThreadTest, AnEditorClosedWithTheCallbackPendingIsNotReached)
{
    ASSERT_NE(panel(), nullptr);
    panel()->notify(nullptr, Notify::ExpansionsChanged);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits without settle(), whose pump would run the callback before the window is closed.
    while (database().isUpdateThreadRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The update's work is posted, not run: the window goes first.
    editor()->close();
    // Set directly, so that no typing starts a search. Had the late callback searched for "K1",
    // exactly one result would be left, which the last check rules out.
    editor()->searchText = "K1";
    fake->pump();
    EXPECT_NE(editor()->searchResults.size(), 1u) << "no search ran for the closed window";
}

}  // namespace
