#include "source/content/ContentImportDialog.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "CORE/CTaskThread.h"
#include "CORE/PathUtils.h"
#include "CORE/ThreadFunctions.h"
#include "Controls/Merra_CShapeView.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImport.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CQrvlSimpleLookFeelButton.h"
#include "source/editor/widgets/CQuorvelLookAndFeel.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

std::atomic<int32_t> openImportDialogCount{0};
std::atomic<int32_t> closePauseMs{1000};

std::mutex& workerHookLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void(const std::atomic<int>&)>& workerHook()
{
    static std::function<void(const std::atomic<int>&)> hook;
    return hook;
}

ContentImportRequestListener& requestListener()
{
    static ContentImportRequestListener listener;
    return listener;
}

void countDown()
{
    int32_t count = openImportDialogCount.load();
    while (count > 0 && !openImportDialogCount.compare_exchange_weak(count, count - 1)) {
    }
}

CRect insetFrame(CFrame* frame, double dx, double dy)
{
    if (!frame)
        return CRect();
    const CRect& size = frame->getViewSize();
    return CRect(dx, dy, size.getWidth() - dx, size.getHeight() - dy);
}

CTextLabel* makeLabel(CTextLabel* label)
{
    label->setFont(&standardFont, 16);
    label->setTextFace(1);
    label->setTransparency(true);
    return label;
}

CQrvlSimpleLookFeelButton* makeButton(const CRect& rect, CFrame* frame, const char* caption)
{
    auto* button = new CQrvlSimpleLookFeelButton(rect, frame, nullptr, 0, caption);
    button->setMode(Merra_ActionButton::kMomentary);
    return button;
}

void showButton(CView* button, bool shown)
{
    button->setVisible(shown);
    button->setMouseEnabled(shown);
}

// The window adds itself to the frame when built, and the frame takes a modal view only while it
// is detached: it leaves the frame again and comes back as the modal view, or is released.
bool makeModal(CContentImportDlg* dialog, CFrame* frame)
{
    frame->removeView(dialog, false);
    if (!frame->setModalView(dialog)) {
        dialog->forget();
        return false;
    }
    dialog->markCounted();
    openImportDialogCount.fetch_add(1);
    return true;
}

}  // namespace

int32_t getOpenImportDialogCount() { return openImportDialogCount.load(); }

void CContentImportDlg::setClosePauseMs(int32_t milliseconds) { closePauseMs.store(std::max(0, milliseconds)); }

void CContentImportDlg::setWorkerStartHook(std::function<void(const std::atomic<int>& keepRunning)> hook)
{
    std::lock_guard<std::mutex> guard(workerHookLock());
    workerHook() = std::move(hook);
}

CContentImportDlg::CContentImportDlg(const char* path, CFrame* frame, bool autoStart)
    : CBasicModalWindow(insetFrame(frame, 600, 480), frame), contentFilePath(path ? path : "")
{
    setTitle("Import Content");
    setLookAndFeel(gQuorvelLookAndFeel);
    setBlendMode(kWindowLayer);

    const double W = windowRect_.getWidth();
    const double H = windowRect_.getHeight();
    const double w = double(int32_t(W));
    std::string fileName;
    if (!contentFilePath.empty())
        fileName = Core::get_file_title_str(contentFilePath.c_str()) + Core::get_file_extension_str(contentFilePath.c_str());

    statusLabel = makeLabel(new CTextLabel(CRect(0, 40, w, 60), "Start importing for file?"));
    detailLabel = static_cast<CTextLabelMultiLine*>(makeLabel(new CTextLabelMultiLine(CRect(0, 60, w, 100), fileName.c_str())));
    okayButton = makeButton(CRect(40, 100, 140, 120), frame, "OKAY");
    finishButton = makeButton(CRect(w / 2 - 50, 100, w / 2 + 50, 120), frame, "FINISH");
    cancelButton = makeButton(CRect(w - 140, 100, w - 40, 120), frame, "CANCEL");
    showButton(finishButton, false);
    okayButton->clickCallback = [this](int32_t) { onOkayClicked(); };
    finishButton->clickCallback = [this](int32_t) {
        releaseTask();
        closeDialog();
    };
    cancelButton->clickCallback = [this](int32_t) { closeDialog(); };

    progressRect = CRect(std::min(0.0, W) + 2, H - 8, std::max(W, 0.0) - 2, H - 2);
    auto* barBackground = new CShapeView(progressRect, CShapeView::kRectangle, kDrawFilled);
    barBackground->fillColour = CColor(0, 0, 0, 100);
    progressView = new CShapeView(progressRect, CShapeView::kRectangle, kDrawFilled);
    progressView->fillColour = getSkinFile()->kDisplayTextColor;
    progressView->setVisible(false);

    for (CView* child : std::initializer_list<CView*>{statusLabel, detailLabel, okayButton, finishButton,
                                                      cancelButton, barBackground, progressView})
        addView(child);
    if (autoStart)
        onOkayClicked();
}

CContentImportDlg::~CContentImportDlg()
{
    if (counted_)
        countDown();
    counted_ = false;
    handOver_.revoke();
    keepRunning.store(0);
    releaseTask();
    std::free(contentData);
}

void CContentImportDlg::adoptContentData(uint8_t* data, int32_t size)
{
    std::free(contentData);
    contentData = data;
    contentDataSize = data ? size : 0;
}

void CContentImportDlg::releaseTask()
{
    Core::Threads::CTaskThread* task = importTask;
    if (!task)
        return;
    importTask = nullptr;
    Core::Threads::join_async(task);
    Core::Threads::delete_task_thread(task, 1);
}

void CContentImportDlg::onOkayClicked()
{
    if (importTask)
        return;
    notifyFrame(this, Notify::CancelTagUpdate);
    showButton(okayButton, false);
    showButton(cancelButton, false);
    finishButton->setEnabled(false);
    statusLabel->setText("Importing file. This may take a moment.");
    detailLabel->setText("Do NOT close the editor or the import will be aborted.");
    keepRunning.store(1);

    // What the worker reads is fixed before it starts; what it shows goes through the hand-over.
    CFrame* frame = getFrame();
    importTask = Core::Threads::run_async(new Core::Threads::CTaskThread, [this, frame] {
        {
            std::function<void(const std::atomic<int>&)> hook;
            {
                std::lock_guard<std::mutex> guard(workerHookLock());
                hook = workerHook();
            }
            if (hook)
                hook(keepRunning);
        }
        std::string message;
        const bool imported = importContentFile(contentFilePath.c_str(), frame, progressView, progressRect,
                                                &keepRunning, message, contentData, uint64_t(contentDataSize));
        bool rescanned = false;
        if (imported) {
            handOver_.post([this] { showImportDone(); });
            if (rescanAfterImport.load()) {
                CExpansionManager::getInstance().rescan();
                rescanned = true;
            }
        }
        handOver_.post([this, imported, rescanned, message] { showImportEnd(imported, rescanned, message); });
    });
    if (!importTask->thread) {
        releaseTask();
        showImportEnd(false, false, std::string());
    }
}

void CContentImportDlg::showImportDone()
{
    statusLabel->setText("Import done.");
    detailLabel->setText("Updating content. This may take a moment. please wait");
    if (CFrame* frame = getFrame())
        frame->setHintText("");
}

void CContentImportDlg::showImportEnd(bool imported, bool rescanned, const std::string& message)
{
    // The worker posted this as its last act: the wait is short.
    releaseTask();
    CFrame* frame = getFrame();
    importErrorText = message;
    if (imported) {
        if (rescanned && frame) {
            CFrameLock lock(frame);
            frame->notify(nullptr, Notify::ConfigChanged);
            frame->notify(nullptr, Notify::ExpansionsChanged);
        }
        statusLabel->setText("Update done.");
        detailLabel->setText("Click FINISH to close this window.");
        showButton(finishButton, true);
        finishButton->setEnabled(true);
    } else {
        statusLabel->setText("Error:");
        detailLabel->setText(importErrorText.c_str());
        if (frame)
            frame->setHintText("");
    }
    showButton(cancelButton, !finishButton->isVisibleInHierarchy());
    setDirty(true);
}

void CContentImportDlg::closeDialog()
{
    if (counted_)
        countDown();
    counted_ = false;
    CFrame* frame = getFrame();
    if (!frame)
        return;
    // The modal slot is freed at once (leaving it clears the frame's mouse-down view too); the
    // window itself goes after the current event, since this runs inside its own button's click.
    if (frame->getModalView() == this) {
        frame->setModalView(nullptr);
        frame->addView(this);
    }
    close();
}

CMessageResult CContentImportDlg::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::EditorWillBeClosed) {
        // The rescan is called off before the import is: a zip import never looks at the flag.
        rescanAfterImport.store(false);
        keepRunning.store(0);
        statusLabel->setText("Waiting for import canceled!");
        // Time for the import to see the flag; with none running nothing is waited for.
        if (importTask) {
            Core::Threads::sleep_ms(closePauseMs.load());
            releaseTask();
        }
        // What the worker posted is for an editor that is going.
        handOver_.revoke();
    }
    return CBasicModalWindow::notify(sender, message);
}

void CContentImportDlg::importData(const void* data, int32_t size, CView* view, bool start)
{
    openContentImportDialogForData(data, size, view ? view->getFrame() : nullptr, start);
}

void openContentImportDialog(const char* path, CFrame* frame, int32_t /*flags*/)
{
    if (requestListener())
        requestListener()({path ? path : "", frame, {}, false});
    if (!frame || openImportDialogCount.load() != 0)
        return;
    makeModal(new CContentImportDlg(path, frame, false), frame);
}

void openContentImportDialogForData(const void* data, int32_t size, CFrame* frame, bool autoStart)
{
    if (requestListener()) {
        ContentImportRequest request{"", frame, {}, autoStart};
        if (data && size > 0)
            request.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        requestListener()(request);
    }
    if (!frame || openImportDialogCount.load() != 0)
        return;
    auto* dialog = new CContentImportDlg("", frame, false);
    if (data && size > 0) {
        auto* copy = static_cast<uint8_t*>(std::malloc(size_t(size)));
        if (copy) {
            std::memcpy(copy, data, size_t(size));
            dialog->adoptContentData(copy, size);
        }
    }
    // A refused dialog never starts importing.
    if (makeModal(dialog, frame) && autoStart)
        dialog->onOkayClicked();
}

void setContentImportRequestListener(ContentImportRequestListener listener) { requestListener() = std::move(listener); }

}  // namespace Merra
