/*
 * Runs one export of an expansion into a content file on a worker task and shows its progress in a
 * modal window. openPublishDialog builds the window, whose constructor starts the worker. The
 * worker posts its progress and its end through handOver_, which lead to showProgress and
 * finishExport. If the editor closes first, notify revokes those posts and removed() drops the
 * dialog's reference instead. openPublishDialogCount keeps a second dialog from opening, and
 * counted_ makes sure that a dialog lowers it once at most.
 */
#include "source/content/expansionbrowser/CPublishDLG.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "CORE/CTaskThread.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "CORE/ThreadFunctions.h"
#include "Controls/Merra_CShapeView.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/ViewMessageBox.h"
#include "source/editor/widgets/CQuorvelLookAndFeel.h"

namespace Merra {

namespace {

// Matched by content against the progress text to recognise a failed write, so it must equal the
// writer's message to the letter, spelling included.
constexpr const char* kWriteFailedText = "some error occoured!";

std::atomic<int32_t> openPublishDialogCount{0};
std::atomic<int32_t> publishClosePauseMs{1000};

std::mutex& exporterLock()
{
    static std::mutex lock;
    return lock;
}

CPublishDLG::Exporter& exporterSeam()
{
    static CPublishDLG::Exporter exporter;
    return exporter;
}

// Never goes below zero: a failed exchange reloads count, and the loop ends once the exchange
// succeeds or count is 0. From 1 it stores 0; from 0 it stores nothing.
void countPublishDown()
{
    int32_t count = openPublishDialogCount.load();
    while (count > 0 && !openPublishDialogCount.compare_exchange_weak(count, count - 1)) {
    }
}

// A frame of 1600 by 1200 gives (600, 480, 1000, 720), a window of 400 by 240.
CRect publishWindowRect(CFrame* frame)
{
    if (!frame)
        return CRect();
    const CRect& size = frame->getViewSize();
    return CRect(600, 480, size.getWidth() - 600, size.getHeight() - 480);
}

CTextLabel* publishLabel(CTextLabel* label)
{
    label->setFont(&standardFont, 16);
    label->setTextFace(1);
    label->setTransparency(true);
    return label;
}

// Builds its own CExpansion from the folder, so the worker never uses the object the dialog was
// opened for.
void exportWithContainerWriter(const std::string& rootFolder, const std::string& target,
                               const std::function<void(const char*, int, int)>& progress)
{
    CExpansion copy(rootFolder.c_str(), CExpansion::kFolder, nullptr);
    exportExpansionToContainer(copy, target.c_str(), progress);
}

}  // namespace

int32_t getOpenPublishDialogCount() { return openPublishDialogCount.load(); }

void CPublishDLG::setClosePauseMs(int32_t milliseconds) { publishClosePauseMs.store(std::max(0, milliseconds)); }

void CPublishDLG::setExporter(Exporter exporter)
{
    std::lock_guard<std::mutex> guard(exporterLock());
    exporterSeam() = std::move(exporter);
}

CPublishDLG::CPublishDLG(const std::string& targetPath_, CExpansion* expansion_, CFrame* frame)
    : CBasicModalWindow(publishWindowRect(frame), frame), targetPath(targetPath_), expansion(expansion_)
{
    if (expansion)
        rootFolder = expansion->rootPath;
    setTitle("Publish Expansion");
    setLookAndFeel(gQuorvelLookAndFeel);
    setBlendMode(kWindowLayer);

    const double W = windowRect_.getWidth();
    const double H = windowRect_.getHeight();
    const double w = double(int32_t(W));
    const std::string fileName =
        Core::get_file_title_str(targetPath.c_str()) + Core::get_file_extension_str(targetPath.c_str());
    titleLabel = publishLabel(new CTextLabel(CRect(0, 40, w, 60), "Exporting Expansion"));
    // The cast back is valid because publishLabel returns the very label it was given.
    nameLabel = static_cast<CTextLabelMultiLine*>(publishLabel(new CTextLabelMultiLine(CRect(0, 60, w, 100), fileName.c_str())));

    // With W = 400 and H = 240 this is (2, 232, 398, 238). The min and max keep left before right
    // for a negative W: -200 gives -198 to -2.
    barRect = CRect(std::min(0.0, W) + 2, H - 8, std::max(W, 0.0) - 2, H - 2);
    auto* outline = new CShapeView(barRect, CShapeView::kRectangle, kDrawFilled);
    outline->fillColour = CColor(0, 0, 0, 100);
    fillShape = new CShapeView(CRect(barRect.left, barRect.top, barRect.left + 1, barRect.bottom),
                               CShapeView::kRectangle, kDrawFilled);
    fillShape->fillColour = getSkinFile()->kDisplayTextColor;
    for (CView* child : std::initializer_list<CView*>{titleLabel, nameLabel, outline, fillShape})
        addView(child);

    // A copy taken under the lock: the lock is not held during the export, and a later setExporter
    // leaves this run alone.
    Exporter exporter;
    {
        std::lock_guard<std::mutex> guard(exporterLock());
        exporter = exporterSeam();
    }
    if (!exporter)
        exporter = exportWithContainerWriter;
    // What the worker reads is fixed before it starts; what it shows goes through the hand-over.
    worker = Core::Threads::run_async(new Core::Threads::CTaskThread, [this, exporter] {
        exporter(rootFolder, targetPath, [this](const char* text, int index, int count) {
            if (text && std::string(text) == kWriteFailedText)
                writeFailed.store(true);
            // Index and count are captured by value, since the callback has moved on by the time
            // the GUI loop runs the post.
            handOver_.post([this, index, count] { showProgress(index, count); });
        });
        // Read after the exporter has returned, so a failure reported in any of its progress calls
        // made on this task is included.
        const bool failed = writeFailed.load();
        handOver_.post([this, failed] { finishExport(failed); });
    });
    // Without a thread the lambda above will not report an end, so the failure is posted here. It
    // is posted rather than called because the dialog is still under construction and not yet the
    // frame's modal view.
    if (!worker->thread) {
        releaseWorker();
        writeFailed.store(true);
        handOver_.post([this] { finishExport(true); });
    }
}

CPublishDLG::~CPublishDLG()
{
    if (counted_)
        countPublishDown();
    counted_ = false;
    // The worker uses this object's members, so it has to be joined before they are destroyed;
    // revoking first drops the posts still waiting.
    handOver_.revoke();
    releaseWorker();
}

// Blocks until the task has ended, then deletes it. worker is cleared first, so a second call
// returns at once and isExportRunning is already false.
void CPublishDLG::releaseWorker()
{
    Core::Threads::CTaskThread* task = worker;
    if (!task)
        return;
    worker = nullptr;
    Core::Threads::join_async(task);
    Core::Threads::delete_task_thread(task, 1);
}

void CPublishDLG::showProgress(int index, int count)
{
    // No files: the bar stays empty rather than dividing by nothing.
    const float ratio = count > 0 ? std::min(1.0f, float(index) / float(count)) : 0.0f;
    // Index 3 of 12 gives a ratio of 0.25, so a bar 396 wide is filled to 99. An index above count
    // stays at full width.
    const double width = barRect.getWidth() * double(ratio);
    fillShape->setViewSize(CRect(barRect.left, barRect.top, barRect.left + width, barRect.bottom));
    fillShape->setVisible(width > 0);
    fillShape->setDirty(true);
    setDirty(true);
    if (CFrame* frame = getFrame()) {
        const std::string hint = "Compressing File " + std::to_string(index) + "/" + std::to_string(count);
        frame->setHintText(hint.c_str());
    }
}

void CPublishDLG::finishExport(bool failed)
{
    // The worker posted this as its last act: the wait is short.
    releaseWorker();
    CFrame* frame = getFrame();
    if (failed) {
        // A partial content file would read as damaged on another machine.
        if (Core::file_exists(targetPath.c_str()))
            Core::remove_file(targetPath.c_str());
    }
    // Lowered before the box is shown, so an open result box does not block the next publish.
    // Clearing counted_ keeps the destructor from lowering it again.
    if (counted_)
        countPublishDown();
    counted_ = false;
    // Without a frame there is nowhere to show a result; only the reference is dropped.
    if (!frame) {
        forget();
        return;
    }
    frame->setHintText("Export finished!");
    {
        CFrameLock lock(frame);
        setVisible(false);
        // Another view that has become modal meanwhile is left in place.
        if (frame->getModalView() == this)
            frame->setModalView(nullptr);
        if (failed)
            showMessageBoxWithHandler(frame, "OK", nullptr, 0, nullptr, "Error!",
                                      "The content file could not be written:\n%s", targetPath.c_str());
        else
            showMessageBoxWithHandler(frame, "OK", nullptr, 0, nullptr, "Publish Done.",
                                      "Converting of the expansion is done.\nYou can find the content file at:\n%s",
                                      targetPath.c_str());
    }
    // The reference openPublishDialog made; the hand-over lets its owner go from its own work.
    forget();
}

CMessageResult CPublishDLG::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::EditorWillBeClosed) {
        titleLabel->setText("Waiting for import canceled!");
        if (worker) {
            // The worker's posts need no lock of ours, so waiting here cannot hold it up.
            Core::Threads::sleep_ms(publishClosePauseMs.load());
            // After this join the worker can post nothing more, so the revoke below covers all it
            // has posted.
            releaseWorker();
        }
        // What the worker posted is for an editor that is going; the frame's removal releases
        // the dialog instead of the closing steps.
        handOver_.revoke();
        releaseWhenRemoved_ = true;
    }
    return CBasicModalWindow::notify(sender, message);
}

bool CPublishDLG::removed(CView* parent)
{
    // The result is kept in a local because forget() may delete the dialog, after which no member
    // may be touched. When finishExport takes the dialog off the frame the flag is false, so the
    // reference is not dropped twice.
    const bool result = CBasicModalWindow::removed(parent);
    if (releaseWhenRemoved_) {
        releaseWhenRemoved_ = false;
        // The container is done with the view once this returns.
        forget();
    }
    return result;
}

void openPublishDialog(std::string targetPath, CExpansion* expansion, CFrame* frame)
{
    if (!frame || !expansion || openPublishDialogCount.load() != 0)
        return;
    auto* dialog = new CPublishDLG(targetPath, expansion, frame);
    // The window adds itself to the frame when built; the frame takes a modal view only detached.
    frame->removeView(dialog, false);
    // On refusal the worker is already running; the destructor joins it. Counting happens only
    // after acceptance, so a refused dialog leaves the count at 0.
    if (!frame->setModalView(dialog)) {
        dialog->forget();
        return;
    }
    dialog->markCounted();
    openPublishDialogCount.fetch_add(1);
}

}  // namespace Merra
