// The publish dialog in an editor-sized frame: the expansion list's hand-over with the cleaned
// target name, the written container read back, the window's size and labels, the bar and hint
// while the export runs, one dialog at a time, a failing writer and the editor closing during
// an export.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CShapeView.h"
#include "content/ImportWindowFixtures.h"
#include "editor/TopBarFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/content/CExpansionManager.h"
#include "source/content/expansionbrowser/CExpansionBrowser_XPView.h"
#include "source/content/expansionbrowser/CPublishDLG.h"
#include "source/editor/EditorNotifications.h"
#include "support/TestSupport.h"

using Merra::CPublishDLG;
using Merra::CRect;

namespace {

// Holds the export inside the writer until the test lets it go (at most five seconds).
class PublishGate {
public:
    // Polls once a millisecond and also returns when the five seconds run out, so a test that
    // fails before opening the gate cannot hang the export for good. It leaves the flag as it is:
    // whoever wants to wait a second time has to close the gate again first.
    void wait() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!open.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Atomic because the test's thread and the exporter's worker thread both touch it.
    std::atomic<bool> open{false};
};

}  // namespace

// Gives each test one scanned expansion with two presets and an empty-handed dialog setup: no
// close pause, no exporter hook unless the test sets one, and an output folder of its own.
class PublishDialogTest : public importwindow::ImportWindowTest {
protected:
    // The order matters: the base provides the location, the folder has to be written before the
    // scan, and only the scan makes UID 91 findable.
    void SetUp() override
    {
        ImportWindowTest::SetUp();
        CPublishDLG::setClosePauseMs(0);
        // The dot in the name is deliberate, since it lets the tests see that the target file name
        // is cleaned.
        location.location().folderExpansion("Pack.qvxp", "Name=My.Pack\r\nUID=91\r\nPresets=/presets\r\n",
                                            {{"presets/Pads/Warm.qrvl", "warm"}, {"presets/Pads/Cold.qrvl", "cold"}});
        location.location().scan();
        expansion = CExpansionManager::getInstance().findExpansionById(91);
        out = location.location().config().root() / "out";
        std::filesystem::create_directories(out);
    }
    // The exporter and the file selector backend are set statically and may hold references to a
    // finished test's locals, so both are taken out before anything else. The open count is
    // checked last, so a dialog that outlives the base's tear-down fails the test.
    void TearDown() override
    {
        CPublishDLG::setExporter(nullptr);
        Merra::CFileSelector::installBackend(nullptr);
        ImportWindowTest::TearDown();
        CPublishDLG::setClosePauseMs(1000);
        EXPECT_EQ(Merra::getOpenPublishDialogCount(), 0);
    }
    // Null when nothing is modal and also when the modal view is of another type, so callers
    // assert on it before use.
    CPublishDLG* dialog() const { return dynamic_cast<CPublishDLG*>(frame->getModalView()); }
    // Looks only at the view added last, which is where the closing message is expected. The
    // result is null if some other view lies there.
    Merra::CBasicMessageBox* topBox() const
    {
        return dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(frame->getNbViews() - 1));
    }
    // The pumping lets the worker's posted messages run on this thread; without it the dialog
    // would never learn that the export ended.
    bool waitForClose() { return pumpUntil([] { return Merra::getOpenPublishDialogCount() == 0; }); }
    // The expected path: "My.Pack" loses its dot and becomes "MyPack" plus the extension.
    std::string target() const { return (out / "MyPack.quorvelcontent").string(); }

    CExpansion* expansion = nullptr;
    std::filesystem::path out;
};

// Sets no exporter, so the built-in writer produces a real container that can be opened and
// compared.
TEST_F(PublishDialogTest, TheListPublishesIntoTheChosenFolderAFileTheReaderReadsBackWhole)
{
    ASSERT_NE(expansion, nullptr);
    std::vector<Merra::CFileSelector::Request> asked;
    Merra::CFileSelector::installBackend([&](const Merra::CFileSelector::Request& request, std::vector<std::string>& paths) {
        asked.push_back(request);
        paths = {out.string()};
        return true;
    });
    auto* list = new Merra::CExpansionBrowser_XPView(CRect(0, 0, 400, 300), frame.get(), nullptr);
    frame->addView(list);
    // publishExpansion takes no argument, so the list has to be told its expansion through the
    // context call first. The popup this opens is closed again and the command called directly.
    list->handleContext(Merra::CPoint(10, 10), expansion);
    list->contextMenu->closePopup();
    list->publishExpansion();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, 2);

    CPublishDLG* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTargetPath(), target()) << "the name's dot is cleaned away";
    EXPECT_EQ(shown->getTitle(), "Publish Expansion");
    CRect window;
    shown->getWindowRect(window);
    EXPECT_EQ(window.getWidth(), 543);
    EXPECT_EQ(window.getHeight(), 158);
    EXPECT_EQ(std::string(shown->getTitleLabel()->getText()), "Exporting Expansion");
    EXPECT_EQ(std::string(shown->getNameLabel()->getText()), "MyPack.quorvelcontent");
    EXPECT_EQ(Merra::getOpenPublishDialogCount(), 1);

    // What is read from the dialog has to be read before this point, because the pointer is not to
    // be used once the dialog has closed.
    ASSERT_TRUE(waitForClose());
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(editor.hints.back(), "Export finished!");
    ASSERT_NE(topBox(), nullptr);
    EXPECT_EQ(topBox()->getTitle(), "Publish Done.");
    EXPECT_EQ(topBox()->getText(),
              "Converting of the expansion is done.\nYou can find the content file at:\n" + target());
    EXPECT_TRUE(allNotifiedOnThisThread());

    CExpansionContainerFile container;
    ASSERT_NE(container.open(target().c_str()), nullptr);
    std::vector<std::string> names;
    container.getFileList(names, "");
    // Sorted so that the check does not depend on the order of entries in the container; the dot
    // puts ".info" first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".info", "presets/Pads/Cold.qrvl", "presets/Pads/Warm.qrvl"}));
    uint64_t size = 0;
    // The caller owns the returned buffer and frees it with free. The text is built with the
    // reported size, so no terminating zero is needed.
    void* warm = container.readEntry("presets/Pads/Warm.qrvl", &size);
    ASSERT_NE(warm, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(warm), size), "warm");
    std::free(warm);
    frame->removeView(list, true);
}

// The exporter and the test move in turns: the exporter reports, raises step and waits, and the
// test checks the dialog and then opens the gate.
TEST_F(PublishDialogTest, TheBarAndHintFollowTheWriterAndASecondRequestOpensNothing)
{
    PublishGate gate;
    std::atomic<int> step{0};
    CPublishDLG::setExporter([&](const std::string&, const std::string&,
                                 const std::function<void(const char*, int, int)>& progress) {
        progress("a", 2, 4);
        // Raised after the report, so a test that sees 1 knows the report has already been made.
        step = 1;
        gate.wait();
        // Closed before step becomes 2, and the test opens the gate again only after seeing 2. The
        // second release therefore cannot be lost, and the second wait does not run straight
        // through.
        gate.open = false;
        progress("b", 0, 0);
        step = 2;
        gate.wait();
    });
    Merra::openPublishDialog(target(), expansion, frame.get());
    CPublishDLG* shown = dialog();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return step.load() == 1; }));
    // Step may be seen before the posted report has run, so one more pump delivers it.
    fake->pump();
    EXPECT_EQ(editor.hints.back(), "Compressing File 2/4");
    const CRect bar = shown->getBarRect();
    const CRect fill = shown->getFillShape()->getViewSize();
    EXPECT_DOUBLE_EQ(fill.left, bar.left);
    // 2 of 4 files is a half, so the fill starts at the bar's left edge and has half its width.
    EXPECT_DOUBLE_EQ(fill.getWidth(), bar.getWidth() / 2);

    // On the frame: the bar row in the display colour up to its half, not beyond.
    CRect window;
    shown->getWindowRect(window);
    const Merra::CColor ink = Merra::getSkinFile()->kDisplayTextColor;
    // Paints the whole frame and counts the pixels close to the ink colour along the bar's middle
    // row. The bar's rectangle is relative to the dialog window, hence the added window offsets.
    const auto barPixels = [&] {
        auto canvas = windowtest::paintFrame(*frame, displaytest::Backend::kSoftware);
        const int y = int(window.top + (bar.top + bar.bottom) / 2);
        int lit = 0;
        for (int x = int(window.left + bar.left); x < int(window.left + bar.right); ++x)
            lit += topbartest::nearColour(canvas->at(x, y), ink, 30) ? 1 : 0;
        return lit;
    };
    EXPECT_NEAR(barPixels(), bar.getWidth() / 2, 3);

    Merra::openPublishDialog(target(), expansion, frame.get());
    EXPECT_EQ(dialog(), shown) << "one publish at a time";
    EXPECT_EQ(Merra::getOpenPublishDialogCount(), 1);

    gate.open = true;
    ASSERT_TRUE(pumpUntil([&] { return step.load() == 2; }));
    fake->pump();
    EXPECT_EQ(editor.hints.back(), "Compressing File 0/0");
    EXPECT_EQ(barPixels(), 0) << "a count of 0 leaves the bar empty";
    // Lets the exporter return; without this the close would be held up until the gate's time
    // limit.
    gate.open = true;
    ASSERT_TRUE(waitForClose());
}

// The exporter returns normally here, so the failure reaches the dialog only through the progress
// text. An ordinary file name follows it, which shows that a later report does not clear the
// error.
TEST_F(PublishDialogTest, AFailingWriterLeavesNoFileAndSaysSo)
{
    CPublishDLG::setExporter([](const std::string&, const std::string& path,
                                const std::function<void(const char*, int, int)>& progress) {
        // Leaves a two-byte file behind; otherwise the check that no file remains would pass
        // without any removal.
        testsupport::writeFileBytes(path, {'Q', 'V'});
        progress("some error occoured!", 1, 3);
        progress("presets/Pads/Warm.qrvl", 1, 3);
    });
    Merra::openPublishDialog(target(), expansion, frame.get());
    ASSERT_TRUE(waitForClose());
    EXPECT_FALSE(std::filesystem::exists(target())) << "the partial file is removed";
    ASSERT_NE(topBox(), nullptr);
    EXPECT_EQ(topBox()->getTitle(), "Error!");
    EXPECT_EQ(topBox()->getText(), "The content file could not be written:\n" + target());
}

// Uses a sleep rather than the gate, because this thread is blocked inside the notification and
// could not open a gate meanwhile.
TEST_F(PublishDialogTest, ClosingTheEditorDuringAnExportWaitsForTheWorker)
{
    std::atomic<bool> ended{false};
    CPublishDLG::setExporter([&](const std::string&, const std::string&,
                                 const std::function<void(const char*, int, int)>& progress) {
        progress("a", 1, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Set as the exporter's last act, so finding it true right after the notification, with no
        // pumping between, proves that the call blocked until the worker was through.
        ended = true;
    });
    Merra::openPublishDialog(target(), expansion, frame.get());
    CPublishDLG* shown = dialog();
    ASSERT_NE(shown, nullptr);
    frame->notify(nullptr, Notify::EditorWillBeClosed);
    EXPECT_TRUE(ended.load()) << "the close waited for the export";
    EXPECT_FALSE(shown->isExportRunning());
    EXPECT_EQ(std::string(shown->getTitleLabel()->getText()), "Waiting for import canceled!");
    // Gives any message still queued its chance to run; the dialog staying modal shows that none
    // of them closed it.
    fake->pump();
    EXPECT_EQ(dialog(), shown) << "what the worker posted is not run for a closing editor";
    // The frame lets the dialog go as it goes; the dialog releases itself.
    frame->setModalView(nullptr);
    EXPECT_EQ(Merra::getOpenPublishDialogCount(), 0);
}
