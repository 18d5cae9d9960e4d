#pragma once

// The FILES tab's folder tree as an indented list: one row per visible drive or folder. A click
// re-reads the folder and shows its files in the file view, a double click opens or closes it
// and remembers it as the last browser path, a right click also opens the menu of batch jobs on
// the folder's files (wavetables, multisamples, granular and resampler batches, trimming).
//
// Threads: the GUI thread. The batch jobs run on threads of their own, one at a time per view;
// they touch only files and the job state, and hand their hints and closing refresh to the GUI
// loop, which drops them once the view has gone. The destructor waits for every started job.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source/content/expansionbrowser/GUI_ListView.h"

namespace Merra {

class CCustomOptionMenu;
class CFileView;
class CFolderItem;
class CMenuItem;
class IFolderDataSource;
struct FolderJobState;

class CFolderView : public GUI_ListView {
public:
    static constexpr int32_t kCreateWaveTablesTag = 0x6374626C;  // "ctbl"
    static constexpr int32_t kTrimMultisamplesTag = 0x7472696D;  // "trim"
    static constexpr int32_t kJobListingDepth = 3;
    static constexpr int32_t kUpdatePauseMs = 100;

    // Takes over the source, and with it the tree.
    CFolderView(const CRect& size, CFrame* frame, IScrollViewScrollbarDrawer* drawer, IFolderDataSource* source);
    ~CFolderView() override;

    CFolderView(const CFolderView&) = delete;
    CFolderView& operator=(const CFolderView&) = delete;

    void setFileView(CFileView* fileView) { fileView_ = fileView; }
    // Opens the tree along a saved path ('\' read as '/', components matched exactly) and shows
    // the deepest folder found.
    void revealPath(const char* path);
    // The item's row and the rows of its visible descendants, in pre-order; the nameless root has
    // no row of its own.
    virtual void appendItemRows(CFolderItem* item);

    void drawRowContent(CDrawContext* context, const CRect& rect, int32_t row, int32_t flags) override;
    CMouseEventResult onRowMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t column,
                                     CDataBrowser* browser) override;

    // The batch menu of a folder; nothing opens when no entry applies.
    void createContextIfNecessary(const CPoint& where, CFolderItem* item);
    void dispatchMenuEntry(CMenuItem* item);

    // The folder holds a ".wav" carrying a wavetable description (sub-folders not looked into).
    static bool containsWavetableSamples(const std::string& folder);
    // The folder or one of its folders three levels down holds a ".qvms".
    static bool containsMultisamples(const std::string& folder);
    // On the GUI thread: a ".table" beside every ".wav" of the folder that describes a wavetable.
    void createWaveTables(const std::string& folder);
    // On the GUI thread: one multisample of the job folder's note-named ".wav" files.
    void createMultisample(const std::string& targetFolder, const char* extension = ".qvms");
    // Background jobs, run one after another.
    void _convert_granular_samples(const std::string& targetFolder);
    void _convert_resampler_samples(const std::string& targetFolder);
    void _resave_multisample(const std::string& folder);

    IFolderDataSource* getSource() const { return source_; }
    CCustomOptionMenu* getContextMenu() const { return contextMenu_; }
    const std::string& getJobFolder() const { return jobFolder_; }
    // Jobs started and not yet ended.
    int32_t getRunningJobs() const;

private:
    void rebuildRows();
    CFolderItem* itemOfRow(int32_t row);
    int32_t rowOfItem(const CFolderItem* item);
    void showInFileView(CFolderItem* item);
    using SingleConversion = bool (*)(const std::string&, const std::string&, std::string*);
    void startBatchConversion(const std::string& targetFolder, SingleConversion convert);

    IFolderDataSource* source_;
    CFileView* fileView_ = nullptr;
    CCustomOptionMenu* contextMenu_ = nullptr;
    std::string jobFolder_;
    std::vector<std::string> multisampleTargets_;
    std::vector<std::string> granularTargets_;
    std::vector<std::string> resamplerTargets_;
    // Shared with the jobs: outlives the view while a job runs.
    std::shared_ptr<FolderJobState> jobs_;
};

}  // namespace Merra
