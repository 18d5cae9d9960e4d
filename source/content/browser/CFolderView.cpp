/*
 * Turns the folder tree of a data source into flat list rows and lets the user act on them.
 * rebuildRows walks the open items and stores an item pointer in each row, which the drawing and
 * mouse handlers get back through itemOfRow. A click refreshes a folder and hands it to the file
 * view, a double click opens or closes it, and a right click also builds a menu. The menu's choice
 * returns through dispatchMenuEntry, which relies on jobFolder_ and the target lists kept from
 * building the menu.
 */
#include "source/content/browser/CFolderView.h"

#include <algorithm>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "CORE/CDirectoryIterator.h"
#include "CORE/PathUtils.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "source/content/browser/BrowserContextMenu.h"
#include "source/content/browser/CDrivesFolder.h"
#include "source/content/browser/CFileView.h"
#include "source/content/browser/CFolderItem.h"
#include "source/content/browser/FolderJobState.h"
#include "source/editor/osc/ShapeFolderMenu.h"
#include "source/engine/CQuorvel.h"
#include "source/files/CDatabaseItemList.h"

namespace Merra {

namespace {

// These kinds must match between the menu building and the switch in dispatchMenuEntry. They
// belong to this view alone: kMultisampleKind is 1 here but 2 in the file view's conversions.
constexpr int32_t kMultisampleKind = 1;
constexpr int32_t kTrimKind = 3;
constexpr int32_t kResamplerKind = 7;
constexpr int32_t kGranularBatchKind = 8;
constexpr int32_t kGranularMultisampleKind = 9;
constexpr uint32_t kTargetIndexMask = 0xFFFFFF;
constexpr const char* kLastBrowserPath = "LastBrowserPath";

// The item's full path: a drive's or folder's own, else its folder entry's.
std::string pathOfItem(const CFolderItem* item)
{
    // Only a CDrivesFolder supplies a path. Any other item gives an empty text, for which no menu
    // is popped up.
    if (auto* folder = dynamic_cast<const CDrivesFolder*>(item))
        return folder->getPath();
    return std::string();
}

}  // namespace

CFolderView::CFolderView(const CRect& size, CFrame* frame, IScrollViewScrollbarDrawer* drawer,
                         IFolderDataSource* source)
    : GUI_ListView(size, frame, drawer), source_(source), jobs_(std::make_shared<FolderJobState>())
{
    jobs_->view = this;
    rebuildRows();
}

CFolderView::~CFolderView()
{
    // No job reaches the view from here on; the jobs' posted work is dropped, and the files they
    // write are finished before the view goes.
    jobs_->alive = false;
    jobs_->handOver.revoke();
    jobs_->waitForJobs();
    releaseContextMenu(contextMenu_);
    // The view owns the source it was given, so the caller must not delete it.
    delete source_;
}

int32_t CFolderView::getRunningJobs() const
{
    return jobs_->runningJobs();
}

// ---- Rows --------------------------------------------------------------------------------------

void CFolderView::rebuildRows()
{
    // The lock spans clearing, filling and layout, so no one who takes it sees a half-built list.
    // Without a source or root the list ends up empty.
    lockRows();
    getRows().clear();
    if (CFolderItem* root = source_ ? source_->getRoot() : nullptr)
        appendItemRows(root);
    recalculateLayout();
    unlockRows();
}

void CFolderView::appendItemRows(CFolderItem* item)
{
    if (!item)
        return;
    // A nameless item gets no row of its own, but its children are still listed when it is open.
    if (item->getName()[0] != '\0') {
        Row row;
        setRowText(row, item->getName());
        row.rowHeight = item->getRowHeight();
        // Must be a CFolderItem pointer, because itemOfRow casts it back to that type without a
        // check.
        row.item = item;
        row.font = &standardFont;
        row.textColour = CColor(0, 0, 0, 255);
        row.bold = false;
        row.fontSize = 12;
        getRows().push_back(row);
    }
    if (!item->isExpanded())
        return;
    // Children follow their parent directly, so the rows are the tree read from top to bottom; a
    // closed item hides its whole sub-tree.
    for (int32_t i = 0; i < item->getNumChildren(); ++i)
        appendItemRows(item->getChild(i));
}

CFolderItem* CFolderView::itemOfRow(int32_t row)
{
    std::vector<Row>& rows = getRows();
    if (row < 0 || size_t(row) >= rows.size())
        return nullptr;
    return static_cast<CFolderItem*>(rows[size_t(row)].item);
}

int32_t CFolderView::rowOfItem(const CFolderItem* item)
{
    std::vector<Row>& rows = getRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == item)
            return int32_t(i);
    // Also the result for an item that exists in the tree but lies under a closed parent.
    return -1;
}

void CFolderView::drawRowContent(CDrawContext* context, const CRect& rect, int32_t row, int32_t flags)
{
    if (CFolderItem* item = itemOfRow(row))
        item->drawFolder(context, rect, flags);
}

void CFolderView::showInFileView(CFolderItem* item)
{
    if (!fileView_)
        return;
    fileView_->setFolder(item);
    fileView_->setDirty(true);
}

// ---- Input -------------------------------------------------------------------------------------

CMouseEventResult CFolderView::onRowMouseDown(const CPoint& where, const CButtonState& buttons, int32_t row, int32_t,
                                              CDataBrowser*)
{
    CFolderItem* item = itemOfRow(row);
    if (!item)
        return kMouseEventHandled;
    if (buttons & kDoubleClick) {
        // Opening or closing changes which items are visible, so the rows are rebuilt after it.
        // This path returns early and leaves the file view as it was.
        item->setExpanded(!item->isExpanded());
        CQuorvel::writeProductRegistryString(kLastBrowserPath, pathOfItem(item).c_str());
        rebuildRows();
        return kMouseEventHandled;
    }
    // Refreshed first so that the file view receives the folder's current files. A right click
    // passes through here too, so the files are listed before the menu opens.
    item->refresh();
    showInFileView(item);
    if (buttons & kRButton)
        createContextIfNecessary(where, item);
    return kMouseEventHandled;
}

void CFolderView::revealPath(const char* path)
{
    CFolderItem* current = source_ ? source_->getRoot() : nullptr;
    if (!current)
        return;
    std::string text = path ? path : "";
    std::replace(text.begin(), text.end(), '\\', '/');
    bool matched = false;
    size_t start = 0;
    // A leading '/' is the component "/", the name of the root folder's drive.
    if (!text.empty() && text[0] == '/') {
        // Splitting at '/' would give an empty first component, which the loop below skips, so the
        // root drive is looked up by its path instead.
        for (int32_t i = 0; i < current->getNumChildren(); ++i)
            if (pathOfItem(current->getChild(i)) == "/") {
                current = current->getChild(i);
                current->setExpanded(true);
                current->refresh();
                matched = true;
                break;
            }
        start = 1;
    }
    // For "/home/a" the search starts at 1, takes "home" up to position 5, then "a" up to the end
    // at 7, and stops at 8. Empty components from doubled or trailing slashes are skipped.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string component = text.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        for (int32_t i = 0; i < current->getNumChildren(); ++i) {
            CFolderItem* child = current->getChild(i);
            const database_item_t* entry = child->getFolderEntry();
            // The database entry's name is preferred because the item's own is cut at 253
            // characters. The comparison is exact, including case.
            const std::string name = entry ? entry->name : std::string(child->getName());
            if (name == component) {
                child->setExpanded(true);
                child->refresh();
                current = child;
                matched = true;
                break;
            }
        }
    }
    // The rows must be rebuilt before rowOfItem, since the folders just opened have no rows until
    // then.
    rebuildRows();
    showInFileView(current);
    if (matched)
        setSelectedRow(rowOfItem(current), false);
}

// ---- Menu --------------------------------------------------------------------------------------

void CFolderView::createContextIfNecessary(const CPoint&, CFolderItem* item)
{
    const std::string folder = pathOfItem(item);
    freshContextMenu(contextMenu_, getFrame());
    contextMenu_->setSelectCallback([this](CMenuItem* entry) { dispatchMenuEntry(entry); });
    if (folder.empty())
        return;

    if (containsWavetableSamples(folder)) {
        // Remembered for dispatchMenuEntry, which runs only once an entry is chosen and is not
        // told the folder.
        jobFolder_ = folder;
        if (CMenuItem* entry = contextMenu_->addEntry("Create WaveTables"))
            entry->setTag(kCreateWaveTablesTag);
    } else {
        std::vector<std::string> names;
        Core::list_files(folder.c_str(), names);
        // Names starting with '/' are left out, so one plain ".wav" name is enough to offer the
        // conversions.
        const bool hasWav = std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return name[0] != '/' && Core::has_extension(name.c_str(), "wav");
        });
        if (hasWav) {
            jobFolder_ = folder;
            buildSampleConversionMenu(kMultisampleKind, contextMenu_, multisampleTargets_);
            buildSampleConversionMenu(kGranularMultisampleKind, contextMenu_, granularTargets_,
                                      "Convert granular multisample|");
            buildSampleConversionMenu(kGranularBatchKind, contextMenu_, granularTargets_,
                                      "Batchconvert granular samples|");
            buildSampleConversionMenu(kResamplerKind, contextMenu_, resamplerTargets_,
                                      "Batchconvert resampler samples|");
        }
    }
    if (containsMultisamples(folder)) {
        jobFolder_ = folder;
        // Trimming works on jobFolder_ itself and needs no target, so the list is a throwaway.
        std::vector<std::string> none;
        buildSampleConversionMenu(kTrimKind, contextMenu_, none);
    }
    popUpAtMouse(contextMenu_, getFrame());
}

void CFolderView::dispatchMenuEntry(CMenuItem* item)
{
    if (!item)
        return;
    const int32_t tag = item->getTag();
    // The two fixed tags are compared whole, before the tag is split into a kind and a target
    // position.
    if (tag == kCreateWaveTablesTag) {
        createWaveTables(jobFolder_);
        return;
    }
    if (tag == kTrimMultisamplesTag) {
        _resave_multisample(jobFolder_);
        return;
    }
    const size_t index = size_t(uint32_t(tag) & kTargetIndexMask);
    // A position past the end of the list gives an empty text, and the cases below then start no
    // job.
    const auto targetOf = [index](const std::vector<std::string>& targets) {
        return index < targets.size() ? targets[index] : std::string();
    };
    switch (getViewTagKind(item)) {
    case kMultisampleKind:
        if (!targetOf(multisampleTargets_).empty())
            createMultisample(targetOf(multisampleTargets_), ".qvms");
        break;
    // Both granular kinds index the same target list, so only the kind tells whether one
    // multisample is created or the samples are converted in a batch.
    case kGranularMultisampleKind:
        if (!targetOf(granularTargets_).empty())
            createMultisample(targetOf(granularTargets_), ".qvms");
        break;
    case kGranularBatchKind:
        if (!targetOf(granularTargets_).empty())
            _convert_granular_samples(targetOf(granularTargets_));
        break;
    case kResamplerKind:
        if (!targetOf(resamplerTargets_).empty())
            _convert_resampler_samples(targetOf(resamplerTargets_));
        break;
    default:
        break;
    }
}

}  // namespace Merra
