// The publish dialog's worker beside the GUI thread: exports of a real expansion while the frame
// paints, reaching the frame on the GUI thread only, and the editor closing during an export.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content/ImportWindowFixtures.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CPublishDLG.h"
#include "source/editor/EditorNotifications.h"

using Merra::CPublishDLG;

// Gives each test a scanned expansion with id 95 to export and an empty place for the exports, on
// top of the import window fixture.
class PublishDialogThreadTest : public importwindow::ImportWindowTest {
protected:
    void SetUp() override
    {
        ImportWindowTest::SetUp();
        // The pause is a static setting that outlives the test, which is why TearDown sets it
        // again.
        CPublishDLG::setClosePauseMs(0);
        testsupport::ContentLocation::Entries files;
        // Forty presets of 4000 bytes, 160000 in all, give the worker something to do while the
        // frame paints. The fill letter wraps after z: e = 27 gives 'b'.
        for (int e = 0; e < 40; ++e)
            files.push_back({"presets/Pads/p" + std::to_string(e) + ".qrvl", std::string(4000, char('a' + e % 26))});
        location.location().folderExpansion("Big.qvxp", "Name=Big\r\nUID=95\r\nPresets=/presets\r\n", files);
        // The scan comes after the folder is written, so that big() can find the expansion by its
        // UID.
        location.location().scan();
        out = location.location().config().root() / "out";
        std::filesystem::create_directories(out);
    }
    void TearDown() override
    {
        ImportWindowTest::TearDown();
        CPublishDLG::setClosePauseMs(1000);
    }
    void paint() { windowtest::paintFrame(*frame, displaytest::Backend::kSoftware); }
    CExpansion* big() const { return CExpansionManager::getInstance().findExpansionById(95); }

    std::filesystem::path out;
};

TEST_F(PublishDialogThreadTest, ExportsReportOnTheGuiThreadWhileTheFramePaints)
{
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Emptied each round so that the thread check below covers this export alone.
        editor.threads.clear();
        const std::string target = (out / ("Big" + std::to_string(k) + ".quorvelcontent")).string();
        Merra::openPublishDialog(target, big(), frame.get());
        ASSERT_NE(frame->getModalView(), nullptr);
        // Painting inside the condition puts a paint into each turn of the pump, beside the
        // running export; the wait ends when the dialog has closed itself.
        ASSERT_TRUE(pumpUntil([&] {
            paint();
            return Merra::getOpenPublishDialogCount() == 0;
        }));
        EXPECT_TRUE(std::filesystem::exists(target));
        EXPECT_TRUE(allNotifiedOnThisThread());
        EXPECT_EQ(editor.hints.back(), "Export finished!");
        paint();
    }
}

TEST_F(PublishDialogThreadTest, ClosingTheEditorDuringAnExportJoinsTheWorker)
{
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string target = (out / ("Closing" + std::to_string(k) + ".quorvelcontent")).string();
        Merra::openPublishDialog(target, big(), frame.get());
        auto* shown = dynamic_cast<CPublishDLG*>(frame->getModalView());
        ASSERT_NE(shown, nullptr);
        // The export may end and the dialog close itself before the editor closes.
        shown->remember();
        fake->pump();
        paint();
        frame->notify(nullptr, Notify::EditorWillBeClosed);
        // Asked before the next pump, so the notification itself must have ended the export by the
        // time it returns.
        EXPECT_FALSE(shown->isExportRunning());
        fake->pump();
        frame->setModalView(nullptr);
        // Balances remember(), which kept shown valid for the question above even if the dialog
        // had already closed. The count is read only after this reference is given up.
        shown->forget();
        EXPECT_EQ(Merra::getOpenPublishDialogCount(), 0);
    }
}
