/*
 * Lists the presets of one expansion folder as rows, with a favourite star on each, above a faint
 * folder picture that the surrounding container paints. loadFolder rebuilds the rows from nothing,
 * and the container, setExpansion and the change messages all go through it after taking the frame
 * lock. Mouse handlers only change row state (hover flag, timer, favourite byte) and ask for a
 * redraw, and dbDrawCell turns that state into pixels. A double click or the right arrow goes
 * through loadRow to the page, which does the loading; at the first and last row the arrow keys
 * ask the page for the neighbouring folder.
 */
#include "source/content/expansionbrowser/CExpansionBrowser_FileItemView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_TextEdit.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/ExpansionBrowserNotifications.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CoreNotifications.h"

namespace Merra {

namespace {

constexpr int32_t kListStyle = 4;
constexpr double kColumnInset = 20;
constexpr uint8_t kKeyUp = 12;
constexpr uint8_t kKeyRight = 13;
constexpr uint8_t kKeyDown = 14;
constexpr int32_t kKeyNotHandled = -1;
// Compared for equality with the whole button state, so a double click with a further button or
// modifier bit set does not count as one.
constexpr CButtonState kDoubleLeft = kLButton | kDoubleClick;
constexpr uint32_t kStarOn = 0x2605;
constexpr uint32_t kStarOff = 0x2606;
constexpr float kStarSize = 30;
constexpr uint8_t kPictureAlpha = 10;
constexpr uint32_t kFloppyDisk = 0x1F4BE;
constexpr float kFloppySize = 140;
constexpr const char* kShowRatingName = "browser.show_rating";

// Takes the colour by value, so the skin colours kept in the list are not changed.
CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

// Expansions are kept as ids and looked up at each use, so one that has gone gives null here
// instead of a stale pointer. Id 0 stands for no expansion and is never looked up, and every
// caller has to cope with null.
CExpansion* findExpansion(CExpansionManager* manager, uint64_t id)
{
    return manager && id ? manager->findExpansionById(id) : nullptr;
}

}  // namespace

// List -------------------------------------------------------------------------------------------

CExpansionBrowser_FileItemView_List::CExpansionBrowser_FileItemView_List(const CRect& size, CFrame* frame,
                                                                         CExpansionManager* manager_,
                                                                         CExpansionBrowser* page_)
    : CDataBrowser(size, frame, nullptr, kListStyle,
                   getSkinFile()->getInt("browser.content.display.scollbar_width")),
      page(page_), manager(manager_)
{
    CSkinFile* skin = getSkinFile();
    scrollbarWidth = skin->getInt("browser.content.display.scollbar_width");
    selectedColour = skin->getColor("browser.content.display.presets.row_color_selected");
    mouseOverColour = skin->getColor("browser.content.display.presets.row_color_mouseover");
    favouriteOnColour = skin->getColor("browser.content.display.presets.favourites_selected");
    favouriteOffColour = skin->getColor("browser.content.display.presets.favourites_unselected");
    contextMenu = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    // The list is its own data source. The base class is constructed with null in that place, and
    // the db... methods can answer from the rows only once the members exist.
    setDataBrowser(this);
    if (CScrollViewScrollbar* bar = getVerticalScrollbar(); bar && page)
        bar->setDrawer(page);
    if (CScrollViewScrollbar* bar = getHorizontalScrollbar(); bar && page)
        bar->setDrawer(page);
    readShowFavourites();
    // The menu holds a frame pointer of its own, set when it was made and again at each popup, so
    // it is cleared before the frame goes away with the editor.
    setHandler(Notify::EditorWillBeClosed, [this](CBaseObject*, const char*) {
        contextMenu->setFrame(nullptr);
        return CMessageResult(0);
    });
}

// The select callback captures this list, so it is removed before the list's reference to the menu
// is given up; a menu still held elsewhere then cannot call into a destroyed list.
CExpansionBrowser_FileItemView_List::~CExpansionBrowser_FileItemView_List()
{
    contextMenu->closePopup();
    contextMenu->setSelectCallback(nullptr);
    contextMenu->forget();
}

void CExpansionBrowser_FileItemView_List::readShowFavourites()
{
    // The page's editor even before the list is attached: the page is built before the frame.
    CQuorvelEditor* editor = page ? page->editor : nullptr;
    if (!editor)
        return;
    // Starts from the present setting, so the switch keeps its value when the call writes nothing
    // into the byte.
    uint8_t shown = showFavourites ? 1 : 0;
    editor->restoreEditorStateByte(&shown, "%s", kShowRatingName);
    showFavourites = shown != 0;
}

int32_t CExpansionBrowser_FileItemView_List::dbGetNumRows(CDataBrowser*) { return int32_t(entries.size()); }

double CExpansionBrowser_FileItemView_List::dbGetCurrentColumnWidth(int32_t, CDataBrowser*)
{
    // The single column follows the view's width and leaves 20 units free at the right: a view 300
    // wide gets a column of 280.
    return getViewSize().getWidth() - kColumnInset;
}

double CExpansionBrowser_FileItemView_List::dbGetDefaultRowHeight(CDataBrowser*)
{
    return getSkinFile()->getInt("browser.content.display.presets.row_height");
}

// The rows, the picture and the id are reset before the lookup, so an unknown id, or an expansion
// without folders, leaves an empty list and no picture. Otherwise the first folder in the
// expansion's own order is loaded, with no row selected.
void CExpansionBrowser_FileItemView_List::setExpansion(uint64_t id)
{
    CFrameLock lock(this);
    entries.clear();
    folderPicture = nullptr;
    expansionId = id;
    CExpansion* expansion = findExpansion(manager, id);
    if (!expansion)
        return;
    std::vector<std::string> folders;
    expansion->getPresetFolderList(folders);
    if (!folders.empty())
        loadFolder(id, folders.front(), true);
}

// Does not lock by itself: painting reads the same rows, so each caller must hold the frame lock.
// References, pointers and indexes into the old rows are invalid after this call.
void CExpansionBrowser_FileItemView_List::loadFolder(uint64_t id, const std::string& folder, bool resetSelection)
{
    // The argument may be currentFolder itself, as in the reload from notify. Assigning a string
    // to itself is harmless, but clearing currentFolder before this line would lose the name.
    currentFolder = folder;
    entries.clear();
    expansionId = id;
    CExpansion* expansion = findExpansion(manager, id);
    if (!expansion) {
        recalculateLayout(false);
        return;
    }
    folderPicture = expansion->loadBitmap(folder.c_str(), CColor(255, 255, 255, 255));
    std::vector<std::string> names;
    expansion->getFolderContents(folder.c_str(), names);
    // References are made from the path inside the expansion, so a preset "Pad.qrvl" in folder
    // "Soft" contributes the presets folder followed by "/Soft/Pad.qrvl". The same reference is
    // the key for the rating and the argument for loading.
    const std::string relativeFolder = std::string(expansion->presetsFolder) + "/" + folder + "/";
    CRatingDatabase* ratings = manager ? &manager->ratingDatabase : nullptr;
    for (const std::string& name : names) {
        if (!Core::has_extension(name.c_str(), "qrvl"))
            continue;
        // The reference into the vector holds only for this pass, since the next emplace_back may
        // move the rows.
        file_item_t& item = entries.emplace_back();
        item.displayName = Core::get_file_title_str(name.c_str());
        item.fileName = name;
        item.reference = expansion->makeContentReference((relativeFolder + name).c_str());
        // A non-zero rating of whatever size becomes 1. The byte is a copy for drawing, so changes
        // made in this list write both it and the database.
        item.favourite = ratings && ratings->getRating(item.reference.c_str()) ? 1 : 0;
        // Started and finished at once, so a fresh row is drawn at rest and does not slide when
        // the folder opens.
        item.hoverTimer.duration = kHoverMs;
        item.hoverTimer.start();
        item.hoverTimer.finish();
    }
    const int32_t mode = page ? page->sortMode : 0;
    // Stable, so names that compare equal keep the order in which the folder listed them. In mode
    // 1 "AB Zoo.qrvl" sorts under Z, in mode 0 under A. Without a page the mode is 0.
    std::stable_sort(entries.begin(), entries.end(), [mode](const file_item_t& a, const file_item_t& b) {
        return lessContentName(a.fileName.c_str(), b.fileName.c_str(), mode);
    });
    // The old index pointed into the replaced rows; the next mouse move sets the hover afresh.
    hoverRow = -1;
    if (resetSelection) {
        // The base class's selection and its copy in selectedRow are cleared together. The other
        // branch, used for a reload of the same folder, leaves the selection alone.
        setSelectedRow(-1, false);
        selectedRow = -1;
        recalculateLayout(false);
    } else {
        recalculateLayout(true);
    }
    setDirty(true);
}

// Works in whatever coordinates the row is given in, so drawing and hit testing share it. A row
// from (0, 0) to (200, 20) gives left 200 - 8 - 20 = 172, top 2, right 198, bottom 18.
CRect CExpansionBrowser_FileItemView_List::starRect(const CRect& row) const
{
    const double h = std::trunc(row.getHeight());
    return CRect(row.right - 8 - h, row.top + 2, row.right - 2, row.bottom - 2);
}

void CExpansionBrowser_FileItemView_List::dbDrawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t,
                                                     int32_t, CDataBrowser* browser)
{
    if (row < 0 || size_t(row) >= entries.size())
        return;
    file_item_t& item = entries[size_t(row)];
    const bool selected = row == browser->getSelectedRow();
    // Selection wins over hover: a selected row under the mouse is painted in the selected colour
    // and with the stronger alphas.
    if (selected || row == hoverRow) {
        const CColor& colour = selected ? selectedColour : mouseOverColour;
        context->fillRectLinearGradient(rect, withAlpha(colour, selected ? 120 : 60),
                                        withAlpha(colour, selected ? 40 : 20), 0);
        context->drawRoundRect(rect, 4, kDrawFilled);
    }

    // The resting offset is 8 for a hovered row and 0 for others; it is replaced only while the
    // timer is still running.
    float slide = item.hovered ? kHoverSlide : 0;
    // A finished timer is not asked again: asking would measure from its start once more.
    if (!item.hoverTimer.isFinished()) {
        const float t = item.hoverTimer.getProgress();
        // Asked a second time because reading the progress can itself bring the timer to its end,
        // and then the resting offset has to stand.
        if (!item.hoverTimer.isFinished()) {
            // Fast at first, then slowing: at half time t = 0.5 gives 1.5 / 2 = 0.75, so a row
            // sliding in stands at 6 of 8 and one sliding back at 2. At t = 1 the result is
            // exactly 1, which meets the resting offset without a jump.
            const float eased = 3 * t / (2 * t + 1);
            slide = std::trunc(kHoverSlide * (item.hovered ? eased : 1 - eased));
            // Each painted step asks for the next one; without this the slide would stop until
            // something else caused a redraw.
            browser->setDirty(true);
        }
    }
    CRect text = rect;
    // The indent is 4 at rest and 4 + 8 = 12 at the end of the slide, the same as for a selected
    // row, so the text does not jump when a fully hovered row is selected.
    text.left += selected ? 12 : slide + 4;
    const CSkinFile::font_item_t font = getSkinFile()->getFont("browser.content.display.presets.row_font");
    // A font size of 0 or less counts as no skin entry: size 12 and white are used then.
    context->setFont(&kFontOswald, font.size > 0 ? font.size : 12, font.face);
    context->setFontColor(font.size > 0 ? font.color : CColor(255, 255, 255, 255));
    context->drawString(item.displayName.c_str(), text, true, kLeftText);

    if (showFavourites) {
        context->setFontColor(item.favourite ? favouriteOnColour : favouriteOffColour);
        drawIconGlyph(context, starRect(rect), kStarSize, item.favourite ? kStarOn : kStarOff, true);
    }
}

void CExpansionBrowser_FileItemView_List::dbSelectionChanged(CDataBrowser* browser)
{
    // Keeps the list's own copy in step when the base class changes the selection.
    selectedRow = browser->getSelectedRow();
}

CMouseEventResult CExpansionBrowser_FileItemView_List::dbOnMouseDown(const CPoint& where, const CButtonState& buttons,
                                                                    int32_t row, int32_t, CDataBrowser* browser)
{
    // Key presses go to the focus view, so a click in the list makes the arrow keys work on it.
    if (CFrame* frame = getFrame())
        frame->setFocusView(this);
    // The cell bounds are moved so that the first cell's corner becomes (0, 0), the origin the
    // star test takes for the mouse position. With the first row at top 5 and this row at 65, its
    // top becomes 60.
    CRect rowRect = getCellBounds(row, 0);
    const CRect first = getCellBounds(0, 0);
    rowRect.offset(CPoint(-first.left, -first.top));
    const CRect star = starRect(rowRect);
    const bool onStar = showFavourites && where.x >= star.left && where.x <= star.right && where.y >= star.top &&
                        where.y <= star.bottom;
    if (onStar) {
        // The first click on a row's star only picks the row; the star needs a second one.
        if ((buttons & kLButton) && row == lastClickedRow && row >= 0 && size_t(row) < entries.size()) {
            // The row's byte is flipped first and the database then gets the new state, so both
            // agree before the redraw.
            file_item_t& item = entries[size_t(row)];
            item.favourite = item.favourite == 0 ? 1 : 0;
            if (manager)
                manager->ratingDatabase.setRating(item.reference.c_str(), item.favourite != 0);
            browser->setDirty(true);
        } else {
            // Remembering the row arms its star; a left click on the star of the same row then
            // toggles it.
            lastClickedRow = row;
        }
        return kMouseEventHandled;
    }
    // A click beside the star arms the row too, so the next left click on its star toggles at
    // once.
    lastClickedRow = row;
    if (buttons == kDoubleLeft) {
        // Loading can refill the rows, so nothing after this call may use the row again.
        loadRow(row);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons == kRButton) {
        // The menu is offered only for expansions of the folder kind; for others a right click
        // just redraws.
        CExpansion* expansion = findExpansion(manager, expansionId);
        if (expansion && expansion->kind == CExpansion::kFolder)
            handleContext();
    }
    browser->setDirty(true);
    return kMouseEventHandled;
}

void CExpansionBrowser_FileItemView_List::loadRow(int32_t row)
{
    // The right arrow passes the selected row unchecked, so -1 for no selection ends here, before
    // a progress message is sent.
    if (row < 0 || size_t(row) >= entries.size())
        return;
    CExpansion* expansion = findExpansion(manager, expansionId);
    // A copy: the load's messages may refill the rows.
    const std::string reference = entries[size_t(row)].reference;
    notifyFrame(this, Notify::ShowLoadProgress);
    if (page)
        page->loadPreset(expansion, reference.c_str());
}

void CExpansionBrowser_FileItemView_List::handleContext()
{
    CFrame* frame = getFrame();
    const CPoint where = frame ? frame->getCurrentMouseLocation() : CPoint();
    // An empty rectangle at the mouse position, so the menu opens where the click was.
    contextMenu->setViewSize(CRect(where.x, where.y, where.x, where.y), true);
    contextMenu->setFrame(frame);
    // One menu object serves every popup, so the entries of the last one are removed first.
    contextMenu->removeAllEntries();
    // Only marking is offered: nothing here starts a rename, delete, copy or save yet.
    int32_t tag = 1;
    for (const char* title : {"Rename", "Delete", "Duplicate", "Save"})
        contextMenu->addEntry(title, -1, CMenuItem::kDisabled)->setTag(tag++);
    contextMenu->addSeparator();
    contextMenu->addEntry("Mark as Favourite")->setTag(5);
    contextMenu->setSelectCallback([this](CMenuItem* item) {
        if (!item || item->getTag() != 5)
            return;
        // The row is read when the entry is chosen, not when the menu opens, and is checked again
        // because the rows may have been refilled in between.
        const int32_t row = getSelectedRow();
        if (row < 0 || size_t(row) >= entries.size())
            return;
        file_item_t& entry = entries[size_t(row)];
        if (manager)
            manager->ratingDatabase.setRating(entry.reference.c_str(), true);
        entry.favourite = 1;
        setDirty(true);
    });
    contextMenu->popup();
}

CMouseEventResult CExpansionBrowser_FileItemView_List::dbOnMouseMoved(const CPoint&, const CButtonState&, int32_t row,
                                                                     int32_t, CDataBrowser* browser)
{
    // Only crossing into another row restarts timers; restarting on each move inside a row would
    // hold the slide at its beginning. The row left behind slides back while the new one slides
    // in.
    if (row != hoverRow) {
        if (hoverRow >= 0 && size_t(hoverRow) < entries.size()) {
            entries[size_t(hoverRow)].hovered = false;
            entries[size_t(hoverRow)].hoverTimer.start();
        }
        hoverRow = row;
        if (row >= 0 && size_t(row) < entries.size()) {
            entries[size_t(row)].hovered = true;
            entries[size_t(row)].hoverTimer.start();
        }
    }
    browser->setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CExpansionBrowser_FileItemView_List::dbOnMouseExited(const CPoint&, const CButtonState&,
                                                                      CDataBrowser* browser)
{
    // Goes through all rows instead of trusting hoverRow, so no row keeps its hover flag once the
    // mouse is outside.
    for (file_item_t& item : entries)
        if (item.hovered) {
            item.hovered = false;
            item.hoverTimer.start();
        }
    hoverRow = -1;
    browser->setDirty(true);
    return kMouseEventHandled;
}

void CExpansionBrowser_FileItemView_List::dbCellTextChanged(int32_t, int32_t, const char* newText, CDataBrowser*)
{
    // The source is taken and cleared before any check, so each rename request is used once, even
    // when it fails.
    const std::string source = renameSource;
    renameSource.clear();
    if (source.empty() || !manager)
        return;
    std::unique_ptr<ExpansionFile> file(manager->resolveContentReference(source.c_str(), false));
    if (!file)
        return;
    // Separators and dots go: the new name stays in the file's folder.
    const std::string name = Core::make_valid_file_name(newText ? newText : "");
    if (name.empty())
        return;
    const std::string& from = file->getAbsolutePath();
    // Keeps everything up to and including the last slash and the old extension, so only the title
    // changes. Without a slash, npos + 1 is 0 and the folder part is empty.
    const std::string to =
        from.substr(0, from.find_last_of('/') + 1) + name + Core::get_file_extension_str(from.c_str());
    // A failed move ends here, before the preset lists, the ring or the other views are told of a
    // new name.
    if (!Core::move_file(from, to, false))
        return;
    file->renameInPresetFolderList(to.c_str());
    if (page)
        page->refreshList(true);
    notifyFrame(this, Notify::ExpansionsChanged);
}

// Up and down move one row and cross into the neighbouring folder at the ends. With row 0
// selected, up gives -1, the page steps back a folder, and if that one has 3 rows the target
// becomes 2. Without a page the selection wraps around in the same folder.
int32_t CExpansionBrowser_FileItemView_List::onKeyDown(CKeyCode& key)
{
    if (key.virtualKey == kKeyUp || key.virtualKey == kKeyDown) {
        const bool up = key.virtualKey == kKeyUp;
        const int32_t count = int32_t(entries.size());
        int32_t target = getSelectedRow() + (up ? -1 : 1);
        if (up && target < 0) {
            if (page)
                page->stepFolder(-1);
            // Counted again, since stepping to another folder replaces the rows and the count
            // taken above belongs to the old ones.
            target = int32_t(entries.size()) - 1;
        } else if (!up && target >= count) {
            if (page)
                page->stepFolder(1);
            target = 0;
        }
        setSelectedRow(target, true);
        // Read back from the base class, so the copy shows the selection it actually holds.
        selectedRow = getSelectedRow();
        setDirty(true);
        return 1;
    }
    if (key.virtualKey == kKeyRight) {
        loadRow(getSelectedRow());
        return 1;
    }
    return kKeyNotHandled;
}

CMessageResult CExpansionBrowser_FileItemView_List::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ExpansionsChanged || message == Notify::PresetSaved) {
        CFrameLock lock(this);
        // Reloads the same folder without a selection reset, under the lock taken just above. The
        // message then goes on to the base class, unlike the rating switch, which ends here.
        loadFolder(expansionId, currentFolder, false);
    } else if (message == Notify::ShowRatingChanged) {
        readShowFavourites();
        setDirty(true);
        return 0;
    }
    return CDataBrowser::notify(sender, message);
}

void CExpansionBrowser_FileItemView_List::dbCellSetupTextEdit(int32_t, int32_t, Merra_TextEdit* control,
                                                              CDataBrowser*)
{
    if (!control)
        return;
    // Leaves 6 units of the row height around the text: a row 24 high is edited at size 18.
    const int32_t size = int32_t(std::trunc(dbGetDefaultRowHeight(this) - 6));
    control->setFont(&standardFont, size);
    control->setEditFontSize(size);
}

void CExpansionBrowser_FileItemView_List::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    if (drag && drag->getType() == kSaveDragType)
        onDragMove(drag, where);
}

void CExpansionBrowser_FileItemView_List::onDragMove(CDragContainer* drag, const CPoint&)
{
    if (!drag || drag->getType() != kSaveDragType)
        return;
    CExpansion* expansion = findExpansion(manager, expansionId);
    const bool shown = expansion && expansion->kind == CExpansion::kFolder;
    // Names only the first dragged item, however many the drag carries.
    const std::string text = shown ? "Save with name: " + drag->getItemText(0) : std::string();
    // Moves arrive continually during a drag, so a redraw is asked for only when the overlay or
    // its text really changes.
    if (shown != dropOverlayShown || text != dropOverlayText) {
        dropOverlayShown = shown;
        dropOverlayText = text;
        setDirty(true);
    }
}

void CExpansionBrowser_FileItemView_List::onDragLeave(CDragContainer*, const CPoint&)
{
    dropOverlayShown = false;
    setDirty(true);
}

bool CExpansionBrowser_FileItemView_List::onDrop(CDragContainer*, const CPoint&) { return true; }

void CExpansionBrowser_FileItemView_List::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The rows are painted first so that the overlay's half-dark fill covers them.
    CDataBrowser::drawRect(context, updateRect);
    if (!dropOverlayShown)
        return;
    // The base has popped its offset: the overlay is placed in the parent's coordinates.
    const CRect area = getViewSize();
    context->setFrameColor(getSkinFile()->kDisplayTextColor);
    context->setFillColor(CColor(0, 0, 0, 100));
    context->setLineWidth(2);
    context->drawRect(area, kDrawFilledAndStroked);
    context->setFontColor(CColor(255, 255, 255, 160));
    drawIconGlyph(context, area, kFloppySize, kFloppyDisk, true);
    // The text's rectangle begins at half the height and is 100 high: in an area from 0 to 300 it
    // runs from 150 to 250, over the lower half of the icon's area.
    const double middle = area.top + std::trunc(area.getHeight() / 2);
    context->setFont(&kFontOswald, 16, 1);
    context->setFontColor(CColor(255, 255, 255, 255));
    context->drawString(dropOverlayText.c_str(), CRect(area.left, middle, area.right, middle + 100), true,
                        kCenterText);
}

void CExpansionBrowser_FileItemView_List::setViewSize(const CRect& rect, bool invalidate)
{
    CDataBrowser::setViewSize(rect, invalidate);
    if (CScrollViewScrollbar* bar = getVerticalScrollbar()) {
        const double w = rect.getWidth();
        // In the list's own coordinates, against the right edge at full height: a width of 300
        // with a bar of 8 gives 292 to 300.
        const CRect barRect(w - scrollbarWidth, 0, w, rect.getHeight());
        bar->setViewSize(barRect, invalidate);
        bar->setMouseableArea(barRect);
        // In front of the rows.
        if (getView(getNbViews() - 1) != bar) {
            // Moves the bar to the end of the child list. The extra reference keeps it alive while
            // it has no parent, and forget gives that reference back. The qualified calls bypass
            // overrides in the classes between, so the bar is handled as a direct child of this
            // view.
            bar->remember();
            CViewContainer::removeView(bar, false);
            CViewContainer::addView(bar);
            bar->forget();
        }
    }
    recalculateLayout(true);
}

// Container --------------------------------------------------------------------------------------

CExpansionBrowser_FileItemView::CExpansionBrowser_FileItemView(const CRect& size, CFrame* frame,
                                                               CExpansionManager* manager, CExpansionBrowser* page)
    : CViewContainer(size, frame, nullptr)
{
    setTransparency(true);
    // The list starts at (0, 0) because a child is placed relative to its container, not by the
    // container's own position.
    list = new CExpansionBrowser_FileItemView_List(CRect(0, 0, size.getWidth(), size.getHeight()), frame, manager,
                                                   page);
    addView(list);
}

void CExpansionBrowser_FileItemView::showFolder(uint64_t id, const std::string& folder, bool resetSelection)
{
    // loadFolder relies on its caller for this lock, which must span the whole refill so that no
    // paint sees half-built rows.
    CFrameLock lock(this);
    list->loadFolder(id, folder, resetSelection);
}

void CExpansionBrowser_FileItemView::selectFile(const char* path)
{
    if (!path)
        return;
    // Only the title counts, without folder and extension, and case matters: "Soft/Warm Pad.qrvl"
    // finds the row "Warm Pad". When no row matches, the selection stays as it was.
    const std::string title = Core::get_file_title_str(path);
    for (size_t i = 0; i < list->entries.size(); ++i)
        if (list->entries[i].displayName == title) {
            setSelectedRow(int32_t(i), true);
            return;
        }
}

void CExpansionBrowser_FileItemView::setSelectedRow(int32_t row, bool makeVisible)
{
    list->setSelectedRow(row, makeVisible);
    list->selectedRow = list->getSelectedRow();
    list->setDirty(true);
}

// Painted as the container's background, so the list, its child, comes on top. The picture belongs
// to the bitmap cache and is only borrowed here.
void CExpansionBrowser_FileItemView::drawBackgroundRect(CDrawContext* context, const CRect& updateRect)
{
    CViewContainer::drawBackgroundRect(context, updateRect);
    CBitmap* picture = list->folderPicture;
    if (!picture)
        return;
    const double w = getViewSize().getWidth();
    const double h = getViewSize().getHeight();
    // The largest centred square that fits: 300 by 200 gives half = 100, so the picture fills x 50
    // to 250 and y 0 to 200. A picture that is not square is stretched to it.
    const double half = std::trunc(std::min(w, h) / 2);
    const CRect square(w / 2 - half, h / 2 - half, w / 2 + half, h / 2 + half);
    const CRect oldClip = context->getClipRect(CRect(0, 0, w, h));
    picture->drawStretched(context, CRect(0, 0, picture->getWidth(), picture->getHeight()), square, kPictureAlpha);
    context->setClipRect(oldClip);
}

}  // namespace Merra
