/*
 * Shows the installed expansions, opens one to list its kits or sequences, and loads the chosen
 * row into the engine. CreateDrumKitBrowser builds the list and its header and restores mode and
 * link from the editor state. The header changes the list directly for a mode switch and through
 * the frame for the link; the name display sends previous and next messages that the list answers
 * in step. Rows carry no text of their own: entries_ or expansions_ is filled first, fillRows then
 * makes one blank row for each element, and drawItem looks the text up while painting.
 */
#include "source/editor/drumkit/CDrumKitBrowser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorStates.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr char kModeState[] = "dk_browser_mode";
constexpr char kLinkState[] = "dk_sq_lock";
constexpr int32_t kKitLoadFlags = 8;
constexpr int32_t kSequenceLoadFlags = 3;

CQuorvelEditor* drumBrowserEditor(CFrame* frame)
{
    return frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
}

float defaultLabelFontSize()
{
    CSkinFile* skin = getSkinFile();
    const float size = skin ? skin->getFont("kDefault_label_font").size : 0.0f;
    return size > 0.0f ? size : 10.0f;
}

// What a row loads: the content reference when the entry has one, else its file path.
const char* entryLocation(const ContentListEntry& entry) { return entry.reference[0] ? entry.reference : entry.path; }

// Pairs kits with sequences when the link is on. Case and extension do not count: Funk.qvdk and
// funk.qvsq have the same title.
bool sameTitle(const char* a, const char* b)
{
    return Core::compare_nocase_str(Core::get_file_title_str(a), Core::get_file_title_str(b)) == 0;
}

}  // namespace

// ---- Browser -------------------------------------------------------------------------------

CDrumKitBrowser::CDrumKitBrowser(const CRect& size, CFrame* frame, CQuorvel* core) : CViewContainer(size, frame), core_(core)
{
    setTransparency(true);
}

CDrumKitBrowser::~CDrumKitBrowser() = default;

// The header takes y 0 to 12 and the list starts at 13. Without a skin the four colours set here
// stand, and without an editor the link starts on.
CDrumKitBrowser* CreateDrumKitBrowser(CFrame* frame, CQuorvel* core, const CRect& rect)
{
    const double w = rect.getWidth(), h = rect.getHeight();
    auto* browser = new CDrumKitBrowser(rect, frame, core);
    auto* list = new CDrumKitBrowserFileView(CRect(0, 13, w, h), frame, core);
    CSkinFile* skin = getSkinFile();
    CColor colours[4] = {CColor(60, 64, 72, 255), CColor(90, 190, 255, 255), CColor(200, 204, 214, 255),
                         CColor(20, 22, 28, 255)};
    if (skin) {
        colours[0] = skin->getColor("drumkit.browser.color.mouse_over");
        colours[1] = skin->getColor("drumkit.browser.color.selected_row");
        colours[2] = skin->getColor("drumkit.browser.color.text");
        colours[3] = skin->getColor("drumkit.browser.color.text_selected");
    }
    list->setColours(colours[0], colours[1], colours[2], colours[3]);
    list->copyExpansions();
    list->buildEntries();
    list->fillRows();

    auto* header = new CDrumKitBrowserMenu(CRect(0, 0, w, 12), list);
    header->setColours(colours[0], colours[1], colours[2], colours[3]);
    CQuorvelEditor* editor = drumBrowserEditor(frame);
    int32_t mode = 0;
    restoreEditorState(editor, &mode, kModeState);
    // Anything but 1 counts as drums, and the result is stored back, so a stored 7 is 0 from then
    // on.
    mode = mode == 1 ? 1 : 0;
    storeEditorState(editor, &mode, kModeState);
    header->setMode(mode);
    list->setMode(mode);
    uint8_t link = 1;
    if (editor)
        editor->restoreEditorStateByte(&link, kLinkState);
    header->setLink(link != 0);

    browser->list_ = list;
    browser->header_ = header;
    browser->addView(list);
    browser->addView(header);
    // The list keeps its own copy of the link. This hands it the header's value the way a click
    // does, with the header as sender; without it the list would stay at its default of on.
    list->notify(header, DrumKitMessage::BrowserLockChanged);
    return browser;
}

// ---- List ----------------------------------------------------------------------------------

CDrumKitBrowserFileView::CDrumKitBrowserFileView(const CRect& size, CFrame* frame, CQuorvel* core)
    : Merra_ListView(size, frame, 4, 8), core_(core)
{
    setScrollbarDrawer(getBrowserScrollBarDrawer());
    // Font size 10 gives rows of 12; a fraction is cut before the 2 is added, so 11.5 gives 13.
    rowHeight = int32_t(defaultLabelFontSize()) + 2;
    setTransparency(true);
}

CDrumKitBrowserFileView::~CDrumKitBrowserFileView() = default;

bool CDrumKitBrowserFileView::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitBrowserFileView" || Merra_ListView::isTypeOf(className);
}

void CDrumKitBrowserFileView::setColours(const CColor& mouseOver, const CColor& selectedRow, const CColor& text,
                                         const CColor& selectedText)
{
    mouseOver_ = mouseOver;
    selectedRowColour_ = selectedRow;
    text_ = text;
    selectedText_ = selectedText;
}

// The scroll offset has to be saved before mode_ changes, or it would land under the new mode;
// fillRows brings it back. The rows are not rebuilt here, which is left to modeSwitched.
void CDrumKitBrowserFileView::setMode(int32_t mode)
{
    scroll_[size_t(mode_)] = getScrollOffset();
    mode_ = mode == kSequences ? kSequences : kDrums;
}

void CDrumKitBrowserFileView::copyExpansions()
{
    expansions_.clear();
    CExpansionManager::getInstance().getExpansionList(expansions_);
}

// Rebuilds the manager's list on each call and keeps the entries of the open expansion. Row 0 is
// the way back, so an expansion with three kits gives four entries and its first kit is row 1.
// Because out can be a local vector, loadKit and loadSequence can search the other mode without
// touching the rows shown.
void CDrumKitBrowserFileView::buildEntries(int32_t mode, std::vector<ContentListEntry>& out) const
{
    CFrameLock lock(getFrame());
    out.clear();
    ContentListEntry back;
    copyIntoField(back.name, sizeof back.name, "...");
    out.push_back(back);
    if (!current_)
        return;
    CExpansionManager& manager = CExpansionManager::getInstance();
    ContentList& list = mode == kSequences ? manager.sequencesList : manager.drumKitsList;
    list.rebuild();
    std::vector<ContentListEntry> all;
    list.copyEntries(all);
    for (const ContentListEntry& entry : all)
        if (entry.expansion == current_)
            out.push_back(entry);
}

// The stored index can be -1 or lie past a list that has become shorter, so it is checked before
// it goes to setSelectedRow.
void CDrumKitBrowserFileView::selectStoredRow()
{
    const int32_t row = selectedRow_[size_t(mode_)];
    selectOnly(row);
    if (row >= 0 && row < getItemCount())
        setSelectedRow(row);
}

void CDrumKitBrowserFileView::fillRows()
{
    hoveredRow_ = -1;
    hoverPoint_ = CPoint(-1, -1);
    removeAllItems(false);
    const size_t rows = current_ ? entries_.size() : expansions_.size();
    for (size_t i = 0; i < rows; ++i)
        addItem("");
    recalculateLayout();
    selectStoredRow();
    // The kept offset goes in last, when the new rows are laid out and the selection is set.
    setScrollOffset(scroll_[size_t(mode_)]);
}

// The returned pointer is into scratch, so it holds until the caller changes or destroys that
// string. A row out of range gives an empty text.
const char* CDrumKitBrowserFileView::rowText(int32_t row, std::string& scratch) const
{
    scratch.clear();
    if (row < 0)
        return "";
    if (current_) {
        if (size_t(row) < entries_.size())
            scratch = Core::get_file_title_str(entries_[size_t(row)].name);
    } else if (size_t(row) < expansions_.size()) {
        scratch = expansions_[size_t(row)]->infoName;
    }
    return scratch.c_str();
}

void CDrumKitBrowserFileView::drawItem(CDrawContext* context, const CRect& cell, int32_t row)
{
    context->setFont(&kFontOswald, defaultLabelFontSize(), 0);
    context->setFontColor(text_);
    if (row == selectedRow_[size_t(mode_)]) {
        context->setLineWidth(1);
        context->setFillColor(selectedRowColour_);
        context->setFrameColor(selectedRowColour_);
        context->drawRect(cell, kDrawFilledAndStroked);
        context->setFontColor(selectedText_);
    } else if (hoverPoint_.x >= cell.left && hoverPoint_.x < cell.right && hoverPoint_.y >= cell.top &&
               hoverPoint_.y < cell.bottom) {
        context->setFillColor(mouseOver_);
        context->drawRect(cell, kDrawFilled);
    }
    std::string scratch;
    CRect text = cell;
    text.left += 4;
    context->drawString(rowText(row, scratch), text, true, kLeftText);
}

CMouseEventResult CDrumKitBrowserFileView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const int32_t before = hoveredRow_;
    int32_t row = -1, column = -1;
    // The point is moved into the coordinates of the cells that drawItem compares it with. With
    // the view's top at 13 and a scroll offset of -20, y 30 becomes 30 - (13 - 20) = 37.
    CPoint local = where;
    local.x -= getViewSize().left + getScrollOffset().x;
    local.y -= getViewSize().top + getScrollOffset().y;
    if (getCell(local, row, column)) {
        hoveredRow_ = row;
        hoverPoint_ = local;
    } else {
        hoveredRow_ = -1;
        hoverPoint_ = CPoint(-1, -1);
    }
    if (before != hoveredRow_)
        setDirty(true);
    return Merra_ListView::onMouseMoved(where, buttons);
}

// A left click selects; a double click also opens the row. The index is stored first because
// openRow may replace it with -1 when the rows change.
void CDrumKitBrowserFileView::onItemClicked(int32_t row, const CRect& /*cell*/, const CPoint& /*where*/,
                                            CButtonState buttons)
{
    if (!(buttons & kLButton))
        return;
    selectedRow_[size_t(mode_)] = row;
    if (buttons & kDoubleClick) {
        openRow(row);
        if (CQuorvelEditor* editor = drumBrowserEditor(getFrame()))
            editor->updateAllParameters();
    }
    setDirty(true);
}

void CDrumKitBrowserFileView::openExpansion(CExpansion* expansion)
{
    current_ = expansion;
    buildEntries();
    fillRows();
}

// One index has three meanings here: an expansion while none is open, the way back at row 0 of an
// open one, and a file from row 1 on. A negative index or one past the end is ignored.
void CDrumKitBrowserFileView::openRow(int32_t row)
{
    if (row < 0)
        return;
    if (!current_) {
        if (size_t(row) >= expansions_.size())
            return;
        // The index was one of the expansion list. Kept, it would mark an unrelated file in the
        // list that opens.
        selectedRow_[size_t(mode_)] = -1;
        openExpansion(expansions_[size_t(row)]);
        setDirty(true);
        return;
    }
    if (size_t(row) >= entries_.size())
        return;
    if (row == 0) {
        CFrameLock lock(getFrame());
        current_ = nullptr;
        selectedRow_[size_t(mode_)] = -1;
        fillRows();
        setDirty(true);
        return;
    }
    // A copy, so that the path holds even if entries_ is rebuilt while the file loads.
    const std::string location = entryLocation(entries_[size_t(row)]);
    if (mode_ == kDrums) {
        loadKit(location.c_str());
        // loadKit does not announce its own kit; that is done here, after a linked sequence has
        // been loaded as well.
        if (core_)
            core_->notify(Notify::DrumSamplesChanged);
    } else {
        loadSequence(location.c_str());
        if (core_)
            core_->notify(Notify::DrumSequenceChanged);
    }
}

// Loads the kit and stores its path as the preset's kit name. With the link on in drums mode it
// then looks for a sequence of the same title in the open expansion and loads the first match;
// with no match the sequence in use stays. Calling loadSequence from here cannot come back to the
// kit, because the linked part of loadSequence needs sequences mode.
void CDrumKitBrowserFileView::loadKit(const char* path)
{
    if (!core_ || !path)
        return;
    if (CDrumKitModule* kit = core_->getDrumKitModule())
        kit->loadKitFile(path, kKitLoadFlags);
    core_->getPresetHolder()->setDrumKitName(path);
    if (mode_ != kDrums || !link_)
        return;
    std::vector<ContentListEntry> sequences;
    buildEntries(kSequences, sequences);
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (!sameTitle(sequences[i].name, path))
            continue;
        loadSequence(entryLocation(sequences[i]));
        core_->notify(Notify::DrumSequenceChanged);
        // i counts the back entry, so it is already the right row for when the header switches to
        // sequences.
        selectedRow_[kSequences] = int32_t(i);
        break;
    }
}

// The counterpart of loadKit for sequences mode. It loads the linked kit through the module and
// not through loadKit, so one linked load does not start another.
void CDrumKitBrowserFileView::loadSequence(const char* path)
{
    if (!core_ || !path)
        return;
    if (CDrumKitSequencer* sequencer = core_->getDrumKitSequencer())
        sequencer->loadSequenceFile(path, kSequenceLoadFlags);
    core_->getPresetHolder()->setSequenceName(path);
    // A path that does not resolve is not remembered; the stored one is where the next sequence
    // dialog of CDrumFileSaver starts.
    if (CExpansionManager::getInstance().resolvePathChecked(path)) {
        CConfigStore::getValue("LastSequence") = path;
        CConfigStore::save();
    }
    if (CConfigStore::getValue("AutoEnableSequencer") == "true")
        core_->setDrumKitRouteFlag(true);
    if (mode_ != kSequences || !link_)
        return;
    std::vector<ContentListEntry> kits;
    buildEntries(kDrums, kits);
    for (size_t i = 0; i < kits.size(); ++i) {
        if (!sameTitle(kits[i].name, path))
            continue;
        const std::string location = entryLocation(kits[i]);
        if (CDrumKitModule* kit = core_->getDrumKitModule())
            kit->loadKitFile(location.c_str(), kKitLoadFlags);
        core_->getPresetHolder()->setDrumKitName(location.c_str());
        // Announced here because the callers of loadSequence announce the sequence alone.
        core_->notify(Notify::DrumSamplesChanged);
        selectedRow_[kDrums] = int32_t(i);
        break;
    }
}

// Moves to the neighbouring file or, past the last one, on to the next expansion. With four
// entries, rows 1 to 3 are files: from row 2 a step of +1 opens row 3, and from row 3 it gives 4
// and changes the expansion. selected refers straight into selectedRow_, which selectStoredRow
// reads afterwards.
void CDrumKitBrowserFileView::step(int32_t d)
{
    if (expansions_.empty())
        return;
    int32_t& selected = selectedRow_[size_t(mode_)];
    if (!current_) {
        // Next opens the first file of the first expansion, previous the last of the last.
        openExpansion(d > 0 ? expansions_.front() : expansions_.back());
        // One place outside the files, so that adding d lands on the first or the last one: 0 + 1
        // = 1, or with four entries 4 - 1 = 3.
        selected = d > 0 ? 0 : int32_t(entries_.size());
    }
    const int32_t row = selected + d;
    if (row >= 1 && size_t(row) < entries_.size()) {
        selected = row;
        openRow(row);
        selectStoredRow();
        return;
    }
    const bool forward = row >= 1;
    if (!current_) {
        current_ = forward ? expansions_.front() : expansions_.back();
    } else {
        const auto at = std::find(expansions_.begin(), expansions_.end(), current_);
        if (at != expansions_.end()) {
            size_t i = size_t(at - expansions_.begin());
            // With three expansions, forward from index 2 gives 3 % 3 = 0 and back from 0 gives (0
            // + 3 - 1) % 3 = 2. The size is added first because the index is unsigned and must not
            // go below 0.
            i = forward ? (i + 1) % expansions_.size() : (i + expansions_.size() - 1) % expansions_.size();
            current_ = expansions_[i];
        }
    }
    buildEntries();
    // This still selects by the old index. The new one is set after it, from the size of the new
    // list, and selectStoredRow then applies it.
    fillRows();
    selected = forward ? 1 : int32_t(entries_.size()) - 1;
    openRow(selected);
    selectStoredRow();
}

// The expansion list is the same in both modes, so with none open there is nothing to rebuild.
void CDrumKitBrowserFileView::modeSwitched()
{
    if (!current_)
        return;
    buildEntries();
    fillRows();
}

// Messages are compared by address, so a sender must pass the shared constants; equal text from
// another place does not match.
CMessageResult CDrumKitBrowserFileView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::DrumKitSaved) {
        buildEntries();
        fillRows();
        if (isVisible())
            setDirty(true);
    } else if (message == DrumKitMessage::BrowserLockChanged) {
        if (auto* header = dynamic_cast<CDrumKitBrowserMenu*>(sender))
            link_ = header->getLink();
    } else if (message == Notify::ExpansionsChanged) {
        // current_ may point to an expansion that is gone, so it is dropped before the list is
        // read again and the view returns to the expansion list.
        CFrameLock lock(getFrame());
        current_ = nullptr;
        copyExpansions();
        fillRows();
    } else if (message == Notify::DrumKitNextPreset || message == Notify::DrumKitPrevPreset) {
        step(message == Notify::DrumKitNextPreset ? 1 : -1);
        setDirty(true);
    } else if (message == Notify::PresetChanged && core_) {
        const std::string kitName = core_->getPresetHolder()->getDrumKitName();
        CExpansion* expansion = CExpansionManager::getInstance().findExpansionOfReference(kitName.c_str());
        if (expansion && std::find(expansions_.begin(), expansions_.end(), expansion) != expansions_.end()) {
            current_ = expansion;
            std::vector<ContentListEntry> kits;
            buildEntries(kDrums, kits);
            for (size_t i = 0; i < kits.size(); ++i)
                if (Core::compare_nocase_str(entryLocation(kits[i]), kitName) == 0) {
                    selectedRow_[kDrums] = int32_t(i);
                    break;
                }
            // In drums mode the entries just built are the ones to show, so they are swapped in
            // instead of built twice. In sequences mode the kit row is kept for a later switch,
            // and the shown list is built separately.
            if (mode_ == kSequences)
                buildEntries();
            else
                entries_.swap(kits);
            fillRows();
        }
    }
    return CView::notify(sender, message);
}

// ---- Header --------------------------------------------------------------------------------

CDrumKitBrowserMenu::CDrumKitBrowserMenu(const CRect& size, CDrumKitBrowserFileView* list) : CView(size), list_(list)
{
    // Centred once, at construction: a header 200 wide and 12 high gives a square from 95 to 105
    // across and 1 to 11 down.
    const double cx = (getViewSize().left + getViewSize().right) / 2, cy = (getViewSize().top + getViewSize().bottom) / 2;
    linkRect_ = CRect(cx - 5, cy - 5, cx + 5, cy + 5);
}

void CDrumKitBrowserMenu::setColours(const CColor& mouseOver, const CColor& selectedRow, const CColor& text,
                                     const CColor& selectedText)
{
    mouseOver_ = mouseOver;
    selectedRow_ = selectedRow;
    text_ = text;
    selectedText_ = selectedText;
}

void CDrumKitBrowserMenu::draw(CDrawContext* context)
{
    const double middle = (getViewSize().left + getViewSize().right) / 2;
    const CRect halves[2] = {CRect(getViewSize().left, getViewSize().top, middle, getViewSize().bottom), CRect(middle, getViewSize().top, getViewSize().right, getViewSize().bottom)};
    const char* titles[2] = {"Drums", "Seq."};
    context->setFont(&kFontOswald, defaultLabelFontSize(), 1);
    for (int32_t i = 0; i < 2; ++i) {
        if (i == mode_) {
            context->setFillColor(selectedRow_);
            context->drawRect(halves[i], kDrawFilled);
            context->setFontColor(selectedText_);
        } else {
            context->setFontColor(text_);
        }
        context->drawString(titles[i], halves[i], true, kCenterText);
    }
    context->setLineWidth(1.5);
    context->setFrameColor(CColor(0, 255, 0, link_ ? 255 : 80));
    context->drawRect(linkRect_, kDrawStroked);
    setDirty(false);
}

// The square is tested first because it lies over both halves; a click on it must not change the
// mode.
CMouseEventResult CDrumKitBrowserMenu::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    CQuorvelEditor* editor = drumBrowserEditor(getFrame());
    if (where.x >= linkRect_.left && where.x <= linkRect_.right && where.y >= linkRect_.top &&
        where.y <= linkRect_.bottom) {
        link_ = !link_;
        const uint8_t byte = link_ ? 1 : 0;
        if (editor)
            editor->storeEditorStateByte(&byte, kLinkState);
        // The sender is this header, and the flag is already turned, because the list reads it
        // back through getLink while handling the message.
        notifyFrame(this, DrumKitMessage::BrowserLockChanged);
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const int32_t mode = where.x > (getViewSize().left + getViewSize().right) / 2 ? 1 : 0;
    if (mode != mode_) {
        mode_ = mode;
        storeEditorState(editor, &mode_, kModeState);
        if (list_) {
            list_->setMode(mode);
            list_->modeSwitched();
            list_->setDirty(true);
        }
    }
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// ---- Name display --------------------------------------------------------------------------

CDrumKitNameDisplay::CDrumKitNameDisplay(const char* keyPrefix, CFrame* frame, CQuorvel* core)
    : CView(CRect()),
      core_(core),
      kitSaver_(CDrumFileSaver::kDrumKit, core),
      sequenceSaver_(CDrumFileSaver::kSequence, core)
{
    const std::string p = keyPrefix ? keyPrefix : "";
    CSkinFile* skin = getSkinFile();
    if (skin) {
        setViewSize(skin->getRect((p + ".pos").c_str()), false);
        setMouseableArea(getViewSize());
        const CSkinFile::font_item_t font = skin->getFont((p + ".font").c_str());
        if (font.size > 0.0f) {
            fontColour_ = font.color;
            fontSize_ = font.size;
            fontStyle_ = font.face;
        }
        menuBitmap_ = skin->getBitmap((p + ".menu.bitmap_path").c_str());
        menuRect_ = skin->getRect((p + ".menu.pos").c_str());
        Button* buttons[2] = {&prev_, &next_};
        const char* names[2] = {".button.preset_prev", ".button.preset_next"};
        for (int32_t i = 0; i < 2; ++i) {
            const std::string key = p + names[i];
            // Button rectangles are relative to the view's corner, which drawButton adds and
            // onMouseDown subtracts.
            buttons[i]->rect = skin->getRect((key + ".pos").c_str());
            buttons[i]->bitmap = skin->getBitmap((key + ".bitmap_path").c_str());
            buttons[i]->heightOfOne = skin->getInt((key + ".height_of_one").c_str());
        }
    }
    prev_.message = Notify::DrumKitPrevPreset;
    next_.message = Notify::DrumKitNextPreset;
    menu_ = new CCustomOptionMenu(getViewSize(), frame, nullptr, nullptr, 0);
    menu_->setSelectCallback([this](CMenuItem* item) { onMenuChoice(item); });
    rebuildMenu();
    readText();
}

CDrumKitNameDisplay::~CDrumKitNameDisplay()
{
    // An open popup is closed before the menu is given up, so that it does not stay on screen
    // without its owner.
    if (menu_) {
        if (menu_->getOpenContainer())
            menu_->closePopup();
        menu_->forget();
    }
}

// Runs at construction and again before each popup, because the two plain save entries depend on
// the current names and on what files exist at that moment. Emptying the menu first keeps entries
// from doubling.
void CDrumKitNameDisplay::rebuildMenu()
{
    menu_->removeAllEntries();
    const struct {
        const char* title;
        int32_t tag;
        bool enabled;
    } entries[] = {
        {"Save Drumkit", kSaveKitTag, kitSaver_.canSaveCurrent()},
        {"Save Drumkit as..", kSaveKitAsTag, true},
        {"-", 0, true},
        {"Save Sequence", kSaveSequenceTag, sequenceSaver_.canSaveCurrent()},
        {"Save Sequence as..", kSaveSequenceAsTag, true},
    };
    for (const auto& entry : entries) {
        if (std::strcmp(entry.title, "-") == 0) {
            menu_->addSeparator();
            continue;
        }
        if (CMenuItem* item = menu_->addEntry(entry.title, -1, entry.enabled ? 0 : CMenuItem::kDisabled))
            item->setTag(entry.tag);
    }
}

void CDrumKitNameDisplay::onMenuChoice(CMenuItem* item)
{
    switch (item ? item->getTag() : 0) {
    case kSaveKitTag:
        kitSaver_.saveCurrent(this);
        break;
    case kSaveKitAsTag:
        kitSaver_.save(this, nullptr);
        break;
    case kSaveSequenceTag:
        sequenceSaver_.saveCurrent(this);
        break;
    case kSaveSequenceAsTag:
        sequenceSaver_.save(this, nullptr);
        break;
    default:
        break;
    }
}

void CDrumKitNameDisplay::readText()
{
    CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr;
    const char* name = preset ? preset->getDrumKitName() : "";
    text_ = name && *name ? Core::get_file_title_str(name) : "";
}

CMessageResult CDrumKitNameDisplay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged || message == Notify::DrumSequenceChanged ||
        message == Notify::DrumSamplesChanged || message == Notify::DrumKitSaved) {
        readText();
        setDirty(true);
    }
    return CView::notify(sender, message);
}

void CDrumKitNameDisplay::drawButton(CDrawContext* context, const Button& button)
{
    if (!button.bitmap)
        return;
    CRect r = button.rect;
    r.offset(CPoint(getViewSize().left, getViewSize().top));
    // The bitmap holds the normal image above the pressed one: with heightOfOne 14, a pressed
    // button is drawn from y 14.
    button.bitmap->drawAlphaBlend(context, r, CPoint(0, button.pressed ? button.heightOfOne : 0), 255);
}

void CDrumKitNameDisplay::draw(CDrawContext* context)
{
    if (menuBitmap_) {
        CRect r = menuRect_;
        r.offset(CPoint(getViewSize().left, getViewSize().top));
        menuBitmap_->drawAlphaBlend(context, r, CPoint(0, menuPressed_ ? menuRect_.getHeight() : 0), 255);
    }
    context->setFont(&kFontOswald, fontSize_, fontStyle_);
    context->setFontColor(fontColour_);
    context->drawString(text_.c_str(), getViewSize(), true, kCenterText);
    drawButton(context, prev_);
    drawButton(context, next_);
    setDirty(false);
}

CMouseEventResult CDrumKitNameDisplay::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    const CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
    auto inside = [&](const CRect& r) {
        return local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom;
    };
    if (inside(menuRect_))
        menuPressed_ = true;
    prev_.pressed = inside(prev_.rect);
    next_.pressed = inside(next_.rect);
    // Previous and next act on the press; the menu waits for the release. The list's notify
    // handles both messages through step.
    for (const Button* button : {&prev_, &next_})
        if (button->pressed)
            notifyFrame(this, button->message);
    setDirty(true);
    return kMouseEventHandled;
}

// The position of the release is not looked at: a press on the menu button is enough to open the
// menu.
CMouseEventResult CDrumKitNameDisplay::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (menuPressed_ && menu_ && getFrame()) {
        // Under the menu button, where the click was.
        CPoint at(getViewSize().left + menuRect_.left, getViewSize().top + menuRect_.bottom);
        // The view's rectangle is in its parent's coordinates, while the popup is placed in the
        // frame's. A view at 100, 50 with a menu button at x 4 that ends at y 18 starts from 104,
        // 68.
        if (CView* parent = getParentView())
            parent->localToFrame(at);
        rebuildMenu();
        menu_->setFrame(getFrame());
        menu_->popupAt(at);
    }
    menuPressed_ = prev_.pressed = next_.pressed = false;
    setDirty(true);
    return kMouseEventHandled;
}

}  // namespace Merra
