#pragma once

// The small modal window that turns a user expansion into one content file (".quorvelcontent")
// and shows its progress. The export runs on a task of the dialog's own; the worker never
// touches a view or takes the frame lock: its progress, its end and the closing steps are posted
// to the GUI loop and run only while the dialog lives. One publish at a time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "lib/Merra_CBasicWindow.h"
#include "lib/Merra_GuiHandOver.h"

class CExpansion;

namespace Core::Threads {
struct CTaskThread;
}

namespace Merra {

class CFrame;
class CShapeView;
class CTextLabel;
class CTextLabelMultiLine;

class CPublishDLG : public CBasicModalWindow {
public:
    // What writes the content file: (root folder, target path, progress (text, index, count)).
    using Exporter = std::function<void(const std::string& rootFolder, const std::string& target,
                                        const std::function<void(const char*, int, int)>& progress)>;

    // Built on the frame, inset by 600 left and right and 480 top and bottom; the worker starts
    // at once. GUI thread.
    CPublishDLG(const std::string& targetPath, CExpansion* expansion, CFrame* frame);
    ~CPublishDLG() override;
    CPublishDLG(const CPublishDLG&) = delete;
    CPublishDLG& operator=(const CPublishDLG&) = delete;

    // "Notify:EditorWillBeClosed" waits for the worker (without the frame lock), then the
    // message goes on as the window passes it.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool removed(CView* parent) override;
    CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override { return "CPublishDLG"; }

    CTextLabel* getTitleLabel() const { return titleLabel; }
    CTextLabelMultiLine* getNameLabel() const { return nameLabel; }
    CShapeView* getFillShape() const { return fillShape; }
    const CRect& getBarRect() const { return barRect; }
    const std::string& getTargetPath() const { return targetPath; }
    bool isExportRunning() const { return worker != nullptr; }
    // Counted as the open dialog until it closes or goes.
    void markCounted() { counted_ = true; }

    // Replaceable for a caller that cannot wait or writes elsewhere: the pause before the wait for
    // the worker when the editor closes (1000 ms), and the writer (empty: the expansion manager's
    // container writer).
    static void setClosePauseMs(int32_t milliseconds);
    static void setExporter(Exporter exporter);

private:
    void showProgress(int index, int count);
    // The worker's end, on the GUI thread: the dialog leaves the frame, the box tells the result.
    void finishExport(bool failed);
    void releaseWorker();

    std::string targetPath;
    std::string rootFolder;  // a copy: the expansion may go while the worker runs
    CExpansion* expansion = nullptr;
    CRect barRect;
    CShapeView* fillShape = nullptr;
    Core::Threads::CTaskThread* worker = nullptr;
    CTextLabel* titleLabel = nullptr;
    CTextLabelMultiLine* nameLabel = nullptr;
    std::atomic<bool> writeFailed{false};
    bool counted_ = false;
    // Set when the editor closes first: the frame's removal then releases the dialog.
    bool releaseWhenRemoved_ = false;
    GuiHandOver handOver_;
};

// Open publish dialogs: 0 or 1.
int32_t getOpenPublishDialogCount();

// Opens the dialog for the expansion on the frame as its modal view unless one is open.
void openPublishDialog(std::string targetPath, CExpansion* expansion, CFrame* frame);

}  // namespace Merra
