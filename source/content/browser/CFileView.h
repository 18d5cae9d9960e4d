#pragma once

// The FILES tab's file list: one row per usable file of the folder the folder view hands over,
// drawn by its folder item in the colour of its kind. A click previews a sample (its row shows a
// progress bar, a play head and a stop square), a double click loads a preset or opens a
// content file's import, a drag carries the file's path to another view, and a right click on
// a ".wav" or ".sfz" file opens the conversion menu.
//
// Threads: the GUI thread, but for the preview reports, which the audio previews make from the
// audio thread or under the core's processing lock; they only store words. A 30 ms timer on
// the timer thread hands the repaint of a playing preview to the GUI loop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "source/engine/IPreviewDisplay.h"
#include "lib/Merra_CTimerObject.h"
#include "source/content/expansionbrowser/GUI_ListView.h"

class CInternalDragContainer;
class CQuorvel;

namespace Merra {

class CCustomOptionMenu;
class CMenuItem;
class CFolderItem;
class GuiHandOver;

class CFileView : public GUI_ListView, public IPreviewDisplay, public CTimerObject {
public:
    static constexpr double kStopAreaWidth = 20.0;
    static constexpr int32_t kDragThreshold = 5;
    static constexpr int32_t kPathDragType = 1024;
    static constexpr int32_t kRepaintIntervalMs = 30;
    static constexpr uint32_t kStopGlyph = 0x25A0;
    static constexpr const char* kPreviewedExtensions = "wav|qvms|aif|aiff|gtr";

    CFileView(const CRect& size, CFrame* frame, IScrollViewScrollbarDrawer* drawer, CQuorvel* core);
    ~CFileView() override;

    CFileView(const CFileView&) = delete;
    CFileView& operator=(const CFileView&) = delete;

    // The folder's files as rows, keeping the selection; null empties the list.
    void setFolder(CFolderItem* folder);
    CFolderItem* getFolder() const { return folder_; }

    // IPreviewDisplay: from the audio previews, on any thread.
    void setPreviewPosition(float position) override;
    void setPreviewState(int32_t playing) override;
    void requestPreviewRedraw() override;

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void onRowSelected(int32_t row) override;
    void drawRowContent(CDrawContext* context, const CRect& rect, int32_t row, int32_t flags) override;
    CMouseEventResult onRowMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;
    CMouseEventResult onRowMouseMoved(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                      CDataBrowser* browser) override;
    CMouseEventResult onRowMouseUp(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                   CDataBrowser* browser) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    // On the timer thread: a playing or changed preview is repainted on the GUI loop.
    void onTimer(int32_t elapsedMs) override;

    // The conversion menu of a ".wav" or ".sfz" row; no menu for other files or without a
    // target folder.
    void create_context_menu(const CPoint& where, int32_t row);

    // Single-file conversions into a target folder ending in '/': the source's title with the
    // new extension. Each is true when the file was written; otherwise nothing is written and
    // the reason is given.
    static bool convert_to_shape(const std::string& source, const std::string& targetFolder, std::string* reason);
    static bool convert_to_granular(const std::string& source, const std::string& targetFolder, std::string* reason);
    static bool convert_to_resampler(const std::string& source, const std::string& targetFolder,
                                     std::string* reason);
    static bool convert_sfz_to_multi(const std::string& sfzPath, const std::string& targetFolder,
                                     std::string* reason);
    // What a choice in the menu writes, then the content lists and "Notify:ExpansionsChanged"
    // when a file was written, or the "Error." box with the reason.
    void carryOutConversion(CMenuItem* item);

    int32_t getPreviewRow() const { return previewRow_; }
    bool isPreviewPlaying() const { return previewPlaying_.load(std::memory_order_relaxed); }
    float getPreviewPosition() const { return previewPosition_.load(std::memory_order_relaxed); }
    bool isDragging() const { return dragging_; }
    const std::string& getPreviewPath() const { return previewPath_; }
    CCustomOptionMenu* getContextMenu() const { return contextMenu_; }
    const std::string& getContextFile() const { return contextFile_; }

private:
    std::string filePathOfRow(int32_t row) const;
    void startPreview(int32_t row, const std::string& path);
    void stopPreview();
    // The marks are drawn on this row.
    bool showsPreviewOn(int32_t row) const;
    void clearDragState();
    void repaintFromTimer();

    std::string previewPath_;
    Core::Threads::Lock previewLock_;
    CQuorvel* core_;
    bool redrawRequest_ = false;
    CFolderItem* folder_ = nullptr;
    bool dragArmed_ = false;
    CPoint mouseDownPoint_;
    int32_t mouseDownRow_ = -1;
    bool dragging_ = false;
    CInternalDragContainer* dragContainer_ = nullptr;
    CFolderItem* previewFolder_ = nullptr;
    int32_t previewRow_ = -1;
    std::atomic<float> previewPosition_{0.0f};
    std::atomic<bool> previewPlaying_{false};
    std::atomic<bool> previewChanged_{false};
    std::atomic<bool> repaintPending_{false};
    CCustomOptionMenu* contextMenu_ = nullptr;
    std::string contextFile_;
    std::vector<std::string> shapeTargets_;
    std::vector<std::string> granularTargets_;
    std::vector<std::string> resamplerTargets_;
    std::vector<std::string> multisampleTargets_;
    CColor previewColourLeft_;
    CColor previewColourRight_;
    std::unique_ptr<GuiHandOver> handOver_;
};

}  // namespace Merra
