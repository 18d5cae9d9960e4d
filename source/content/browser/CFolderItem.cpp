/*
 * Keeps the tree behind the folder and file views: an item owns its child items and a list of file
 * entries, and draws a folder or a file as one line of text. The children can be re-read by mark
 * and sweep: markChildrenAbsent clears the marks, findChild and markPresent keep the items found
 * again, and removeAbsentChildren deletes the rest. Files carry no such mark; addFile appends
 * them, and sortChildrenAndFiles puts both lists in order.
 */
#include "source/content/browser/CFolderItem.h"

#include <algorithm>
#include <cstring>

#include "CORE/StringUtils.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

namespace {

constexpr double kFolderFontSize = 12.0;
constexpr int32_t kBoldStyle = 1;

}  // namespace

CFolderItem::CFolderItem(const char* name, CFolderItem* parent, database_item_t* folderEntry)
    : parent_(parent), folderEntry_(folderEntry)
{
    setName(name);
    recomputeDepth();
}

CFolderItem::~CFolderItem()
{
    for (CFolderItem* child : children_)
        delete child;
}

void CFolderItem::setName(const char* text)
{
    if (!text)
        text = "";
    // A 300-character name keeps its first 253, and the terminator then lands in the last byte of
    // the 254-byte array.
    const size_t length = std::min(std::strlen(text), size_t(kMaxNameLength));
    std::memcpy(name_, text, length);
    name_[length] = '\0';
}

void CFolderItem::refresh()
{
    recomputeDepth();
}

void CFolderItem::setExpanded(bool expanded)
{
    // The flag is set before refresh runs, so an override of refresh already sees the item as
    // open.
    expanded_ = expanded;
    if (expanded)
        refresh();
}

void CFolderItem::addChild(CFolderItem* item)
{
    // The item is owned from here on and deleted with this one, so it must not be added twice.
    if (item)
        children_.push_back(item);
}

const CFolderItem::FileEntry* CFolderItem::getFile(int32_t index) const
{
    if (index < 0 || index >= int32_t(files_.size()))
        return nullptr;
    // The pointer leads into the vector, so adding, clearing or sorting files can make it stale;
    // getFilePath returns a copy instead.
    return &files_[size_t(index)];
}

std::string CFolderItem::getFilePath(int32_t index) const
{
    const FileEntry* entry = getFile(index);
    return entry ? entry->path : std::string();
}

CFolderItem* CFolderItem::getChild(int32_t index) const
{
    if (index < 0 || index >= int32_t(children_.size()))
        return nullptr;
    return children_[size_t(index)];
}

bool CFolderItem::acceptsFile(const char*) const
{
    return true;
}

void CFolderItem::drawFile(CDrawContext* context, const CRect& rect, const FileEntry* entry, int32_t)
{
    if (entry)
        drawLine(context, rect, entry->displayName.c_str(), CColor(0, 0, 0, 255), 0.0);
}

void CFolderItem::drawFolder(CDrawContext* context, const CRect& rect, int32_t)
{
    drawLine(context, rect, name_, getSkinFile()->getColor("kDisplayTextColor"), double(kFolderIndent) * depth_);
}

void CFolderItem::drawLine(CDrawContext* context, const CRect& rect, const char* text, const CColor& colour,
                           double indent)
{
    if (!context || !text)
        return;
    CRect line = rect;
    line.left += indent;
    context->setFont(&kFontOswald, kFolderFontSize, kBoldStyle);
    context->setFontColor(colour);
    context->drawString(text, line, true, kLeftText);
}

CFolderItem* CFolderItem::findChild(const database_item_t* folderEntry) const
{
    // Entries are matched by address, not by name.
    for (CFolderItem* child : children_)
        if (child->folderEntry_ == folderEntry)
            return child;
    return nullptr;
}

void CFolderItem::markChildrenAbsent()
{
    for (CFolderItem* child : children_)
        child->present_ = false;
}

void CFolderItem::removeAbsentChildren()
{
    // Partitioning keeps the absent children's pointers at the tail for deletion; remove_if would
    // leave unspecified values there.
    auto gone = std::stable_partition(children_.begin(), children_.end(),
                                      [](const CFolderItem* child) { return child->present_; });
    for (auto it = gone; it != children_.end(); ++it)
        delete *it;
    children_.erase(gone, children_.end());
}

void CFolderItem::addFile(const std::string& path, const std::string& displayName, int32_t kind)
{
    files_.push_back(FileEntry{path, displayName, kind});
}

void CFolderItem::sortChildrenAndFiles()
{
    // Natural order puts "Kick 2" before "Kick 10", and equal names keep their order.
    std::stable_sort(children_.begin(), children_.end(), [](const CFolderItem* a, const CFolderItem* b) {
        return Core::compare_natural_nocase(a->getName(), b->getName()) < 0;
    });
    std::stable_sort(files_.begin(), files_.end(), [](const FileEntry& a, const FileEntry& b) {
        return Core::compare_natural_nocase_str(a.path, b.path) < 0;
    });
}

}  // namespace Merra
