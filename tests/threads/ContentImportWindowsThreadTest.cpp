// The import windows' workers beside the GUI thread: imports that rescan on their worker while
// the frame paints, the editor closing during a package and a zip import, the installation
// guide's search going with the editor, and a rescan on a worker reaching an open
// editor's frame on the GUI thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/ImportWindowFixtures.h"
#include "Controls/Merra_CFileSelector.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "support/engine/EngineTestHarness.h"

using Merra::CContentImportDlg;
using Merra::CPoint;

namespace {

const CPoint kImportOkay(690, 590);
const CPoint kImportFinish(871, 590);

// Hears the messages that pass through the frame's views, with the thread each came on.
class NoticeRecorder : public Merra::CView {
public:
    NoticeRecorder() : CView(Merra::CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == Notify::ExpansionsChanged)
            threads.push_back(std::this_thread::get_id());
        return CView::notify(sender, message);
    }
    std::vector<std::thread::id> threads;
};

}  // namespace

class ContentImportWindowsThreadTest : public importwindow::ImportWindowTest {
protected:
    void SetUp() override
    {
        ImportWindowTest::SetUp();
        CContentImportDlg::setClosePauseMs(0);
        Merra::CContentInstallationGuide::setClosePauseMs(0);
    }
    void TearDown() override
    {
        CContentImportDlg::setClosePauseMs(1000);
        Merra::CContentInstallationGuide::setClosePauseMs(1000);
        ImportWindowTest::TearDown();
    }
    CContentImportDlg* dialog() const { return dynamic_cast<CContentImportDlg*>(frame->getModalView()); }
    void paint() { windowtest::paintFrame(*frame, displaytest::Backend::kSoftware); }
    std::string package(int k)
    {
        const std::string name = "Pack" + std::to_string(k);
        std::vector<importfixture::Entry> entries = {{".info", "Name=" + name + "\r\nUID=" + std::to_string(100 + k) + "\r\n"}};
        for (int e = 0; e < 20; ++e)
            entries.push_back({"Presets/p" + std::to_string(e) + ".qrvl", std::string(500, char('a' + e))});
        return location.package(name + ".quorvelcontent", entries);
    }
};

TEST_F(ContentImportWindowsThreadTest, ImportsRescanOnTheirWorkerWhileTheFramePaints)
{
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        editor.notified.clear();
        editor.threads.clear();
        Merra::openContentImportDialog(package(k).c_str(), frame.get(), 0);
        CContentImportDlg* shown = dialog();
        ASSERT_NE(shown, nullptr);
        click(kImportOkay);
        ASSERT_TRUE(pumpUntil([&] {
            paint();
            return !shown->isImportRunning();
        }));
        EXPECT_EQ(contentMessages(), (std::vector<std::string>{"Notify:ConfigChanged", "Notify:ExpansionsChanged"}));
        EXPECT_TRUE(allNotifiedOnThisThread());
        EXPECT_NE(CExpansionManager::getInstance().findExpansionById(100 + k), nullptr);
        click(kImportFinish);
        paint();
    }
}

TEST_F(ContentImportWindowsThreadTest, ClosingTheEditorDuringAPackageOrAZipImportJoinsTheWorker)
{
    const std::string zip = location.zip("patch.zip", {{"import.txt", "Presets=Presets\r\n"}, {"Presets/a.qrvl", "a"}});
    for (const std::string& path : {package(7), zip, package(8)}) {
        SCOPED_TRACE(path);
        Merra::openContentImportDialog(path.c_str(), frame.get(), 0);
        CContentImportDlg* shown = dialog();
        ASSERT_NE(shown, nullptr);
        click(kImportOkay);
        paint();
        frame->notify(nullptr, Notify::EditorWillBeClosed);
        EXPECT_FALSE(shown->isImportRunning());
        EXPECT_EQ(shown->getStatusLabel()->getText(), std::string("Waiting for import canceled!"));
        fake->pump();
        frame->setModalView(nullptr);
        shown->forget();
    }
}

TEST_F(ContentImportWindowsThreadTest, TheGuideGoesWithTheEditorWhileItsSearchRuns)
{
    const std::filesystem::path music = location.content().parent_path() / "files" / "Music";
    for (int k = 0; k < 30; ++k)
        std::filesystem::create_directories(music / ("Folder" + std::to_string(k)) / "Deeper");
    Merra::CFileSelector::installBackend([&](const Merra::CFileSelector::Request&, std::vector<std::string>& paths) {
        paths = {music.string()};
        return true;
    });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        showContentInstallationGuide(frame.get());
        auto* guide = dynamic_cast<Merra::CContentInstallationGuide*>(frame->getView(frame->getNbViews() - 1));
        ASSERT_NE(guide, nullptr);
        click(CPoint(430, 738));  // the search
        if (round == 1)
            paint();
        frame->notify(nullptr, Notify::EditorWillBeClosed);
        EXPECT_FALSE(guide->isSearching());
        frame->removeView(guide, true);
        fake->pump();
    }
    Merra::CFileSelector::installBackend(nullptr);
}

TEST(CoreExpansionNoticeThreadTest, ARescanOnAWorkerReachesTheOpenEditorsFrameOnTheGuiThreadOnly)
{
    auto system = std::make_unique<gui::FakeWindowSystem>();
    gui::FakeWindowSystem* fake = system.get();
    gui::installWindowSystem(std::move(system));
    {
        testsupport::ContentLocation location;
        enginetest::EngineTestHarness engine;
        CExpansionManager& manager = CExpansionManager::getInstance();
        ASSERT_TRUE(manager.hasListener(&engine.core()));
        CQuorvelEditor* editor = engine.core().getQuorvelEditor();
        int parent = 0;
        editor->open(&parent);
        fake->pump();
        auto* recorder = new NoticeRecorder();
        editor->getFrame()->addView(recorder);

        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int k = 0; k < 5; ++k)
                manager.rescan();
            done = true;
        });
        while (!done)
            fake->pumpWaiting(2);
        worker.join();
        fake->pump();
        EXPECT_EQ(recorder->threads.size(), 5u);
        for (const std::thread::id& id : recorder->threads)
            EXPECT_EQ(id, std::this_thread::get_id());

        // Posted for a closed editor: nothing reaches it.
        std::thread late([&] { manager.rescan(); });
        late.join();
        editor->close();
        fake->pump();
    }
    gui::installWindowSystem(nullptr);
}
