#pragma once

// The drive and folder items of the FILES tab's tree: each re-reads its folder when opened or
// refreshed, listing the sub-folders (dot folders skipped) and the files the product can use,
// and draws names in the skin's colour of their kind.

#include <cstdint>
#include <string>

#include "lib/Merra_CColor.h"
#include "source/content/browser/CFolderItem.h"

namespace Merra {

class CDrivesFolder : public CFolderItem {
public:
    // The extensions a folder lists.
    static constexpr const char* kAcceptedExtensions = "wav|qrvl|aif|aiff|sfz|qvms|quorvelcontent|table|gtr";

    // The path starts empty; the colours come from the skin (white when a key is missing).
    CDrivesFolder(const char* name, CFolderItem* parent, database_item_t* folderEntry);

    // Reads the folder again; the sub-folders still there keep their objects.
    void refresh() override;
    void drawFile(CDrawContext* context, const CRect& rect, const FileEntry* entry, int32_t column) override;
    void drawFolder(CDrawContext* context, const CRect& rect, int32_t column) override;
    bool acceptsFile(const char* path) const override;

    // The full path with '/' separators, ending in '/'.
    void setPath(const std::string& path);
    const std::string& getPath() const { return path_; }

    // The kind a file name gives: samples, presets, expansion content, else other.
    static int32_t kindOfFile(const char* name);

    const CColor& getFolderColour() const { return folderColour_; }
    const CColor& getSampleColour() const { return sampleColour_; }
    const CColor& getPresetColour() const { return presetColour_; }
    const CColor& getExpansionColour() const { return expansionColour_; }

private:
    void readSubFolder(const std::string& base, const char* name);

    std::string path_;
    CColor folderColour_;
    CColor sampleColour_;
    CColor presetColour_;
    CColor expansionColour_;
};

// A drive: its folders are indented from it, it is indented by half a folder step (none at
// depth 0).
class CDrivesRoot : public CDrivesFolder {
public:
    static constexpr int32_t kDriveIndent = 5;

    CDrivesRoot(const char* name, CFolderItem* parent, database_item_t* folderEntry);
    void drawFolder(CDrawContext* context, const CRect& rect, int32_t column) override;

    const CColor& getDriveColour() const { return driveColour_; }

private:
    CColor driveColour_;
};

}  // namespace Merra
