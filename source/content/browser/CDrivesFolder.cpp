/*
 * Turns one directory on disk into one level of the file tree and draws its rows. A refresh lists
 * the directory once: the files are rebuilt from nothing, while sub-folders are matched through
 * their database entry so that known items survive. A new sub-folder gets its path here but is not
 * read; its own refresh does that. Colours are taken from the skin at construction, so the draw
 * methods look nothing up.
 */
#include "source/content/browser/CDrivesFolder.h"

#include "CORE/CDirectoryIterator.h"
#include "CORE/PathUtils.h"
#include "lib/Merra_CSkinFile.h"
#include "source/files/CDatabaseItemList.h"

namespace Merra {

namespace {

constexpr int kFolderEntryFlag = 1;
constexpr size_t kListingNameBytes = 1024;

// White when the skin has no such key.
CColor skinColour(const char* key)
{
    return getSkinFile()->getColor(key);
}

// '\' turned into '/' and a trailing '/' ensured.
std::string folderPathOf(std::string path)
{
    Core::convert_slashes_str(2, &path);
    Core::add_trailing_slash(path);
    return path;
}

}  // namespace

CDrivesFolder::CDrivesFolder(const char* name, CFolderItem* parent, database_item_t* folderEntry)
    : CFolderItem(name, parent, folderEntry),
      folderColour_(skinColour("browser.files.colors.folders")),
      sampleColour_(skinColour("browser.files.colors.files.samples")),
      presetColour_(skinColour("browser.files.colors.files.presets")),
      expansionColour_(skinColour("browser.files.colors.files.expansions"))
{
}

void CDrivesFolder::setPath(const std::string& path)
{
    path_ = path;
}

bool CDrivesFolder::acceptsFile(const char* path) const
{
    return Core::has_extension(path, kAcceptedExtensions);
}

int32_t CDrivesFolder::kindOfFile(const char* name)
{
    if (Core::has_extension(name, "wav|aif|aiff|qvms|sfz|gtr"))
        return kFileSample;
    if (Core::has_extension(name, "qrvl"))
        return kFilePreset;
    if (Core::has_extension(name, "quorvelcontent"))
        return kFileExpansionContent;
    // Listed files without a kind of their own end here: a "table" file is accepted but matches
    // none of the lists above.
    return kFileOther;
}

void CDrivesFolder::refresh()
{
    const std::string base = folderPathOf(path_);
    // Hidden entries stay out: the iterator is asked for none.
    Core::CDirectoryIterator listing(base.c_str(), false, 0);
    clearFiles();
    // Mark and sweep: the listing marks the children it meets again and the rest go at the end.
    // With A and B known and B and C on disk, B keeps its object, C is added and A is removed. A
    // listing that yields nothing leaves no files and no children.
    markChildrenAbsent();
    char name[kListingNameBytes];
    while (listing.next(name)) {
        if (name[0] == '\0')
            continue;
        // The iterator puts a '/' before folder names; it is cut off before the name is used.
        if (name[0] == '/') {
            readSubFolder(base, name + 1);
            continue;
        }
        const std::string path = base + name;
        if (acceptsFile(path.c_str()))
            addFile(path, Core::get_file_title_str(name) + Core::get_file_extension_str(name), kindOfFile(name));
    }
    listing.close();
    sortChildrenAndFiles();
    removeAbsentChildren();
}

void CDrivesFolder::readSubFolder(const std::string& base, const char* name)
{
    // ".", ".." and every dot folder.
    if (name[0] == '.')
        return;
    const std::string path = folderPathOf(base + name);
    database_item_t* entry = getDatabaseItemList().addItem(name, path.c_str(), kFolderEntryFlag);
    if (CFolderItem* known = findChild(entry)) {
        known->markPresent();
        return;
    }
    auto* folder = new CDrivesFolder(name, this, entry);
    folder->setPath(path);
    addChild(folder);
}

void CDrivesFolder::drawFile(CDrawContext* context, const CRect& rect, const FileEntry* entry, int32_t)
{
    if (!entry)
        return;
    // Cleared before drawing, so that a request raised by the drawing is still there when
    // CFileView asks for it.
    clearRedrawRequest();
    // Files of the kind other share the preset colour.
    const CColor& colour = entry->kind == kFileSample              ? sampleColour_
                           : entry->kind == kFileExpansionContent ? expansionColour_
                                                                   : presetColour_;
    drawLine(context, rect, entry->displayName.c_str(), colour, 0.0);
}

void CDrivesFolder::drawFolder(CDrawContext* context, const CRect& rect, int32_t)
{
    clearRedrawRequest();
    drawLine(context, rect, getName(), folderColour_, double(kFolderIndent) * getDepth());
}

CDrivesRoot::CDrivesRoot(const char* name, CFolderItem* parent, database_item_t* folderEntry)
    : CDrivesFolder(name, parent, folderEntry), driveColour_(skinColour("browser.files.colors.folders"))
{
}

void CDrivesRoot::drawFolder(CDrawContext* context, const CRect& rect, int32_t)
{
    clearRedrawRequest();
    // A drive at depth 2 is indented by 2 * 5 = 10.
    drawLine(context, rect, getName(), driveColour_, double(kDriveIndent) * getDepth());
}

}  // namespace Merra
