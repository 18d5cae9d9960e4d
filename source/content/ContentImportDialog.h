#pragma once

// The small modal window in which the user confirms the import of one content file (a content
// package or a content zip, or the bytes of a built-in settings update) and watches it run. The
// import runs on a task of the dialog's own; the worker never touches a view or takes the frame
// lock: what it has to show is posted to the GUI loop and runs only while the dialog lives.
// Only one import dialog is open at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/Merra_CBasicWindow.h"
#include "lib/Merra_GuiHandOver.h"

namespace Core::Threads {
struct CTaskThread;
}

namespace Merra {

class CFrame;
class CShapeView;
class CTextLabel;
class CTextLabelMultiLine;
class CQrvlSimpleLookFeelButton;

class CContentImportDlg : public CBasicModalWindow {
public:
    // Built on the frame, inset by 600 left and right and 480 top and bottom; the window adds
    // itself to the frame. With autoStart the import starts at once. GUI thread.
    CContentImportDlg(const char* path, CFrame* frame, bool autoStart);
    ~CContentImportDlg() override;
    CContentImportDlg(const CContentImportDlg&) = delete;
    CContentImportDlg& operator=(const CContentImportDlg&) = delete;

    // Starts the import unless one runs (OKAY).
    void onOkayClicked();
    // "Notify:EditorWillBeClosed" stops the import and waits for its worker, then the message
    // goes on as the container passes it.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CContentImportDlg"; }

    // Opens the dialog in the view's frame over a copy of the bytes, started at once with the
    // flag (the content updater's entry).
    static void importData(const void* data, int32_t size, CView* view, bool start);

    // Takes the malloc'd bytes over (the destructor frees them).
    void adoptContentData(uint8_t* data, int32_t size);
    // Counted as the open dialog: FINISH, CANCEL or the destructor, whichever comes first,
    // takes the count down again.
    void markCounted() { counted_ = true; }

    CTextLabel* getStatusLabel() const { return statusLabel; }
    CTextLabelMultiLine* getDetailLabel() const { return detailLabel; }
    CQrvlSimpleLookFeelButton* getOkayButton() const { return okayButton; }
    CQrvlSimpleLookFeelButton* getCancelButton() const { return cancelButton; }
    CQrvlSimpleLookFeelButton* getFinishButton() const { return finishButton; }
    CShapeView* getProgressView() const { return progressView; }
    const CRect& getProgressRect() const { return progressRect; }
    bool isImportRunning() const { return importTask != nullptr; }

    // Replaceable for a caller that cannot wait or must hold the worker: the pause before the wait
    // for the worker when the editor closes (1000 ms), and a call the worker makes before it
    // imports, given the keep-running flag.
    static void setClosePauseMs(int32_t milliseconds);
    static void setWorkerStartHook(std::function<void(const std::atomic<int>& keepRunning)> hook);

private:
    // The worker's end, on the GUI thread: texts, buttons, and the task released.
    void showImportDone();
    void showImportEnd(bool imported, bool rescanned, const std::string& message);
    void releaseTask();
    void closeDialog();

    std::string importErrorText;
    std::string contentFilePath;
    CRect progressRect;
    CShapeView* progressView = nullptr;
    Core::Threads::CTaskThread* importTask = nullptr;
    CTextLabel* statusLabel = nullptr;
    CTextLabelMultiLine* detailLabel = nullptr;
    CQrvlSimpleLookFeelButton* okayButton = nullptr;
    CQrvlSimpleLookFeelButton* cancelButton = nullptr;
    CQrvlSimpleLookFeelButton* finishButton = nullptr;
    std::atomic<bool> rescanAfterImport{true};
    std::atomic<int> keepRunning{0};
    uint8_t* contentData = nullptr;
    int32_t contentDataSize = 0;
    bool counted_ = false;
    GuiHandOver handOver_;
};

// Open import dialogs: 0 or 1.
int32_t getOpenImportDialogCount();

// Opens the dialog for the file on the frame when none is open and the frame takes it as its
// modal view (a refused dialog is released and counts nothing). The flags are not read: every
// caller passes 0. GUI thread.
void openContentImportDialog(const char* path, CFrame* frame, int32_t flags);
// The same over a copy of the bytes, started at once with autoStart.
void openContentImportDialogForData(const void* data, int32_t size, CFrame* frame, bool autoStart);

// An open request, path and frame, whether or not a dialog opens for it.
struct ContentImportRequest {
    std::string path;
    CFrame* frame;
    std::vector<uint8_t> data;  // an archive in memory; empty for a path
    bool autoStart = false;
};
// Who hears each request as it is made (none: nothing is kept). GUI thread.
using ContentImportRequestListener = std::function<void(const ContentImportRequest&)>;
void setContentImportRequestListener(ContentImportRequestListener listener);

}  // namespace Merra
