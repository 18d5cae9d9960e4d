#pragma once

// The FILES tab's folder tree: an item per drive or folder, read from disk only when it is
// opened or refreshed. A re-read keeps the objects of the sub-folders still there (found by their
// database entry), so their open state and sub-trees survive. GUI thread only; no lock.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

struct database_item_t;

namespace Merra {

class CDrawContext;

class CFolderItem {
public:
    static constexpr int32_t kMaxNameLength = 253;
    static constexpr int32_t kInitialRowHeight = 16;
    static constexpr int32_t kFolderIndent = 10;

    // What the product does with a listed file.
    enum FileKind : int32_t { kFileOther = 0, kFilePreset = 1, kFileSample = 2, kFileExpansionContent = 3 };

    struct FileEntry {
        std::string path;         // the folder's path followed by the file name
        std::string displayName;  // the file name
        int32_t kind = kFileOther;
    };

    CFolderItem(const char* name, CFolderItem* parent, database_item_t* folderEntry);
    virtual ~CFolderItem();

    CFolderItem(const CFolderItem&) = delete;
    CFolderItem& operator=(const CFolderItem&) = delete;

    // At most 253 characters are kept.
    virtual void setName(const char* text);
    virtual const char* getName() const { return name_; }
    // The plain item only recomputes its depth; drives and folders re-read the disk.
    virtual void refresh();
    virtual bool isExpanded() const { return expanded_; }
    // Opening refreshes, so a drive or folder is read when it is opened.
    virtual void setExpanded(bool expanded);
    virtual int32_t getDepth() const { return depth_; }
    // The child's parent and depth stay as they are.
    virtual void addChild(CFolderItem* item);
    virtual int32_t getNumChildren() const { return int32_t(children_.size()); }
    // Null outside the list.
    virtual const FileEntry* getFile(int32_t index) const;
    virtual void drawFile(CDrawContext* context, const CRect& rect, const FileEntry* entry, int32_t column);
    virtual void drawFolder(CDrawContext* context, const CRect& rect, int32_t column);
    virtual void setRowHeight(int32_t height) { rowHeight_ = height; }
    virtual int32_t getRowHeight() const { return rowHeight_; }
    // Every file, for the plain item.
    virtual bool acceptsFile(const char* path) const;

    // An empty text when there is no entry at the index.
    std::string getFilePath(int32_t index) const;
    int32_t getNumFiles() const { return int32_t(files_.size()); }
    CFolderItem* getChild(int32_t index) const;
    CFolderItem* getParent() const { return parent_; }
    database_item_t* getFolderEntry() const { return folderEntry_; }

    // Set at creation; drawing a drive or folder clears it. A view that drew an item still
    // asking draws once more.
    bool wantsRedraw() const { return redrawRequest_; }
    void requestRedraw() { redrawRequest_ = true; }

    // The re-read's bookkeeping.
    CFolderItem* findChild(const database_item_t* folderEntry) const;
    void markChildrenAbsent();
    void removeAbsentChildren();
    void addFile(const std::string& path, const std::string& displayName, int32_t kind);
    void markPresent() { present_ = true; }

protected:
    void recomputeDepth() { depth_ = parent_ ? parent_->getDepth() + 1 : 0; }
    void clearFiles() { files_.clear(); }
    // Children by name, files by path, both in natural order ignoring case.
    void sortChildrenAndFiles();
    // One bold line in the editor font, left-aligned and centred vertically.
    static void drawLine(CDrawContext* context, const CRect& rect, const char* text, const CColor& colour,
                         double indent);
    void clearRedrawRequest() { redrawRequest_ = false; }

private:
    CFolderItem* parent_;
    std::vector<CFolderItem*> children_;
    char name_[kMaxNameLength + 1] = {};
    bool expanded_ = false;
    int32_t depth_ = 0;
    int32_t rowHeight_ = kInitialRowHeight;
    database_item_t* folderEntry_;
    bool redrawRequest_ = true;
    bool present_ = true;
    std::vector<FileEntry> files_;
};

// Where a folder view takes its tree from.
class IFolderDataSource {
public:
    virtual ~IFolderDataSource() = default;
    virtual CFolderItem* getRoot() = 0;
};

}  // namespace Merra
