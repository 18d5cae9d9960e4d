// The content import dialog in an editor-sized frame: its states clicked through the fake
// window system, one dialog at a time, a refused modal view, the import from memory, the
// messages after a rescan, a failure, the editor closing during an import, and the bar's pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CShapeView.h"
#include "ImportWindowFixtures.h"
#include "lib/Merra_CTextLabel.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CQrvlSimpleLookFeelButton.h"

using Merra::CContentImportDlg;
using Merra::CPoint;
using Merra::CRect;
using Texts = std::vector<std::string>;

namespace {

// The window lies at (600, 480)-(1143, 638) of the frame.
const CPoint kOkayCentre(690, 590);
const CPoint kFinishCentre(871, 590);
const CPoint kCancelCentre(1053, 590);
constexpr int64_t kUnscannedId = 77;

// Holds each import's worker at its start until the test lets it go, or until the editor's
// closing has cleared the keep-running flag.
class HeldWorkers {
public:
    HeldWorkers()
    {
        CContentImportDlg::setWorkerStartHook([this](const std::atomic<int>& keepRunning) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!released.load() && keepRunning.load() != 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawStopFlag = keepRunning.load() == 0;
        });
    }
    ~HeldWorkers() { CContentImportDlg::setWorkerStartHook(nullptr); }
    std::atomic<bool> released{false};
    std::atomic<bool> sawStopFlag{false};
};

}  // namespace

class ContentImportDialogTest : public importwindow::ImportWindowTest {
protected:
    void SetUp() override
    {
        ImportWindowTest::SetUp();
        CContentImportDlg::setClosePauseMs(0);
        // On disk but never scanned: a rescan would list it.
        location.location().folderExpansion("Marker.qvxp", "Name=Marker\r\nUID=77\r\n");
    }
    void TearDown() override
    {
        ImportWindowTest::TearDown();
        CContentImportDlg::setClosePauseMs(1000);
        EXPECT_EQ(Merra::getOpenImportDialogCount(), 0) << "the dialog went with the frame";
    }

    CContentImportDlg* dialog() const { return dynamic_cast<CContentImportDlg*>(frame->getModalView()); }
    static Texts texts(const CContentImportDlg* shown)
    {
        return {shown->getStatusLabel()->getText(), shown->getDetailLabel()->getText()};
    }
    static Texts buttons(const CContentImportDlg* shown)
    {
        Texts visible;
        for (auto* button : {shown->getOkayButton(), shown->getFinishButton(), shown->getCancelButton()})
            if (button->isVisibleInHierarchy())
                visible.push_back(button->getText());
        return visible;
    }
    bool waitForEnd(CContentImportDlg* shown)
    {
        return pumpUntil([shown] { return !shown->isImportRunning(); });
    }
    // Painting runs the frame's deferred removals.
    void paint() { windowtest::paintFrame(*frame, displaytest::Backend::kSoftware); }
    static bool rescanned() { return CExpansionManager::getInstance().findExpansionById(kUnscannedId) != nullptr; }

    std::string pads() { return location.package("Pads.quorvelcontent", {{".info", "UID=5\r\nName=Pads\r\n"}, {"Presets/Pad.qrvl", "pad"}}); }
};

TEST_F(ContentImportDialogTest, APackageGoesFromReadyThroughImportingToDoneAndTheEditorHearsTheRescan)
{
    HeldWorkers workers;
    Merra::openContentImportDialog(pads().c_str(), frame.get(), 0);
    CContentImportDlg* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Merra::getOpenImportDialogCount(), 1);
    EXPECT_EQ(shown->getTitle(), "Import Content");
    EXPECT_EQ(texts(shown), (Texts{"Start importing for file?", "Pads.quorvelcontent"}));
    EXPECT_EQ(buttons(shown), (Texts{"OKAY", "CANCEL"}));

    click(kOkayCentre);
    EXPECT_EQ(texts(shown), (Texts{"Importing file. This may take a moment.",
                                   "Do NOT close the editor or the import will be aborted."}));
    EXPECT_EQ(buttons(shown), Texts{});
    EXPECT_FALSE(shown->getFinishButton()->getEnabled());
    EXPECT_EQ(editor.notified.front(), "Notify:CancelTagUpdate");
    EXPECT_EQ(editor.notifySenders.front(), shown);
    EXPECT_TRUE(shown->isImportRunning());
    shown->onOkayClicked();  // a second start finds the task set

    workers.released = true;
    ASSERT_TRUE(waitForEnd(shown));
    EXPECT_EQ(texts(shown), (Texts{"Update done.", "Click FINISH to close this window."}));
    EXPECT_EQ(buttons(shown), Texts{"FINISH"});
    EXPECT_TRUE(shown->getFinishButton()->getEnabled());
    EXPECT_NE(CExpansionManager::getInstance().findExpansionById(5), nullptr) << "the new expansion is listed";
    EXPECT_TRUE(rescanned());
    EXPECT_EQ(contentMessages(), (Texts{"Notify:ConfigChanged", "Notify:ExpansionsChanged"}));
    EXPECT_TRUE(allNotifiedOnThisThread());
    EXPECT_EQ(editor.hints.back(), "") << "the hint line is cleared";

    click(kFinishCentre);
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(Merra::getOpenImportDialogCount(), 0);
    paint();
    EXPECT_FALSE(frame->isChild(shown)) << "removed after the event";
}

TEST_F(ContentImportDialogTest, AFailedImportShowsItsMessageWithCancelOnlyAndRescansNothing)
{
    const std::string junk = location.file("Broken.quorvelcontent", "no container at all");
    Merra::openContentImportDialog(junk.c_str(), frame.get(), 0);
    CContentImportDlg* shown = dialog();
    ASSERT_NE(shown, nullptr);
    click(kOkayCentre);
    ASSERT_TRUE(waitForEnd(shown));
    EXPECT_EQ(shown->getStatusLabel()->getText(), std::string("Error:"));
    EXPECT_STRNE(shown->getDetailLabel()->getText(), "");
    EXPECT_STRNE(shown->getDetailLabel()->getText(), "Do NOT close the editor or the import will be aborted.");
    EXPECT_EQ(buttons(shown), Texts{"CANCEL"});
    EXPECT_FALSE(rescanned());
    EXPECT_EQ(contentMessages(), Texts{});

    click(kCancelCentre);
    EXPECT_EQ(Merra::getOpenImportDialogCount(), 0);
    EXPECT_EQ(frame->getModalView(), nullptr);
}

TEST_F(ContentImportDialogTest, OneDialogAtATimeAndANewOneAfterCancel)
{
    const std::string path = pads();
    Merra::openContentImportDialog(path.c_str(), frame.get(), 0);
    CContentImportDlg* first = dialog();
    ASSERT_NE(first, nullptr);
    const int32_t children = frame->getNbViews();
    Merra::openContentImportDialog(path.c_str(), frame.get(), 0);
    Merra::openContentImportDialogForData("x", 1, frame.get(), true);
    EXPECT_EQ(dialog(), first);
    EXPECT_EQ(frame->getNbViews(), children);
    EXPECT_EQ(Merra::getOpenImportDialogCount(), 1);

    click(kCancelCentre);
    EXPECT_EQ(Merra::getOpenImportDialogCount(), 0);
    Merra::openContentImportDialog(path.c_str(), frame.get(), 0);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_NE(dialog(), first);
    EXPECT_EQ(Merra::getOpenImportDialogCount(), 1);
    paint();
    EXPECT_FALSE(frame->isChild(first));
}

TEST_F(ContentImportDialogTest, ARefusedModalViewCountsNothingAndTheDialogIsReleased)
{
    auto* other = new Merra::CView(CRect(0, 0, 10, 10));
    ASSERT_TRUE(frame->setModalView(other));
    const int32_t children = frame->getNbViews();
    Merra::openContentImportDialog(pads().c_str(), frame.get(), 0);
    Merra::openContentImportDialogForData("data", 4, frame.get(), true);
    EXPECT_EQ(Merra::getOpenImportDialogCount(), 0);
    EXPECT_EQ(frame->getModalView(), other);
    EXPECT_EQ(frame->getNbViews(), children) << "no dialog stays in the frame";
}

TEST_F(ContentImportDialogTest, TheSettingsUpdateFromMemoryIsSeenImportingAtOnce)
{
    HeldWorkers workers;
    const std::string zip = location.zip("update.zip", {{"import.txt", "settings/FX=settings/FX\r\n"},
                                                        {"settings/FX/send.fxPreset", "send"}});
    const std::vector<uint8_t> bytes = testsupport::readFileBytes(zip);
    std::filesystem::remove(zip);
    auto* anchor = new Merra::CView(CRect(0, 0, 10, 10));
    frame->addView(anchor);
    CContentImportDlg::importData(bytes.data(), int32_t(bytes.size()), anchor, true);
    CContentImportDlg* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(texts(shown), (Texts{"Importing file. This may take a moment.",
                                   "Do NOT close the editor or the import will be aborted."}));
    EXPECT_EQ(buttons(shown), Texts{});

    workers.released = true;
    ASSERT_TRUE(waitForEnd(shown));
    EXPECT_EQ(texts(shown), (Texts{"Update done.", "Click FINISH to close this window."}));
    EXPECT_EQ(location.text("settings/FX/send.fxPreset"), "send") << "the copy of the bytes was imported";
    EXPECT_EQ(contentMessages(), (Texts{"Notify:ConfigChanged", "Notify:ExpansionsChanged"}));
}

TEST_F(ContentImportDialogTest, ClosingTheEditorDuringAnImportWaitsForTheWorkerAndRescansNothing)
{
    const std::string zip = location.zip("patch.zip", {{"import.txt", "Presets=Presets\r\n"}, {"Presets/a.qrvl", "a"}});
    for (const std::string& path : {pads(), zip}) {
        SCOPED_TRACE(path);
        HeldWorkers workers;
        Merra::openContentImportDialog(path.c_str(), frame.get(), 0);
        CContentImportDlg* shown = dialog();
        ASSERT_NE(shown, nullptr);
        click(kOkayCentre);
        ASSERT_TRUE(shown->isImportRunning());

        frame->notify(nullptr, Notify::EditorWillBeClosed);
        EXPECT_EQ(shown->getStatusLabel()->getText(), std::string("Waiting for import canceled!"));
        EXPECT_FALSE(shown->isImportRunning()) << "the worker has ended";
        EXPECT_TRUE(workers.sawStopFlag);
        fake->pump();
        EXPECT_FALSE(rescanned());
        EXPECT_EQ(contentMessages(), Texts{});
        frame->setModalView(nullptr);
        shown->forget();
    }
    EXPECT_TRUE(location.exists("Presets/a.qrvl")) << "the zip import does not look at the flag";
}

TEST_F(ContentImportDialogTest, TheBarIsSixPixelsHighAndTwoPixelsInsideTheWindow)
{
    struct Row {
        double width, height;
        CRect bar;  // in the window's client coordinates
    } const rows[] = {
        {1743, 1118, CRect(2, 150, 541, 156)},
        {1400, 1000, CRect(2, 32, 198, 38)},
        {1300, 1060, CRect(2, 92, 98, 98)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        editortest::RecordingEditor small(nullptr, int32_t(row.width), int32_t(row.height));
        Merra::CFrame other(CRect(0, 0, row.width, row.height), nullptr, &small);
        auto* shown = new CContentImportDlg("x.zip", &other, false);
        EXPECT_EQ(editortest::text(shown->getProgressRect()), editortest::text(row.bar));
    }

    // After a successful import the bar is shown across its whole rectangle.
    Merra::openContentImportDialog(pads().c_str(), frame.get(), 0);
    CContentImportDlg* shown = dialog();
    ASSERT_NE(shown, nullptr);
    click(kOkayCentre);
    ASSERT_TRUE(waitForEnd(shown));
    ASSERT_TRUE(shown->getProgressView()->isVisibleInHierarchy());
    // A context without a frame starts clipped to 1000 x 1000, and the software one resets its
    // clip to that: the OpenGL context over the CPU canvas, clipped to the whole frame.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 1743, 1118);
    canvas->context()->setClipRect(CRect(0, 0, 1743, 1118));
    frame->setDirty(true);
    frame->draw(canvas->context());
    canvas->finish();
    const Merra::CColor ink = Merra::getSkinFile()->kDisplayTextColor;
    auto isInk = [&](int x, int y) {
        const Merra::CColor c = canvas->at(x, y);
        return c.red == ink.red && c.green == ink.green && c.blue == ink.blue;
    };
    // Frame rows 630 to 635, columns 602 to 1140.
    for (const int y : {630, 633, 635})
        for (const int x : {602, 800, 1140}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            EXPECT_TRUE(isInk(x, y));
        }
    for (const CPoint& outside : {CPoint(800, 629), CPoint(800, 636), CPoint(601, 633), CPoint(1141, 633)}) {
        SCOPED_TRACE(std::to_string(outside.x) + ", " + std::to_string(outside.y));
        EXPECT_FALSE(isInk(int(outside.x), int(outside.y)));
    }
}
