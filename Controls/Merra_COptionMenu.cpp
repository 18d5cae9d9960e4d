/*
 * Holds a list of counted menu items, tracks which one is current and shows its text, and runs the
 * native pop-up. Selection goes through setCurrent, which works with raw positions or with value
 * indexes that skip separators. A click leads from onMouseDown to popup, which turns the chosen
 * position into a value index, gives it to the chosen menu's setValue and then calls valueChanged
 * to pass it to the parameter. In the other direction updateFromParameter ends in setValue without
 * calling valueChanged. The list owns one reference per item, and items own their sub-menus, so
 * tree operations recurse through the items.
 */
#include "Controls/Merra_COptionMenu.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IOSOptionMenu.h"

namespace Merra {

namespace {

// The pieces between bars: an empty text is one empty piece, a bar at the very end adds none.
std::vector<std::string> splitAtBars(const char* text)
{
    std::vector<std::string> pieces;
    const char* start = text;
    for (;;) {
        const char* bar = std::strchr(start, '|');
        if (!bar) {
            // The loop leaves as soon as nothing follows a bar, so the rest is empty here only
            // when the whole text is. "A||B" gives "A", "" and "B"; "A|" gives just "A".
            if (*start || pieces.empty())
                pieces.emplace_back(start);
            break;
        }
        pieces.emplace_back(start, bar);
        start = bar + 1;
        if (!*start)
            break;
    }
    return pieces;
}

}  // namespace

// Construction ---------------------------------------------------------------------------------

COptionMenu::COptionMenu(const CRect& size, CFrame* frame, CControlListener* listener, int32_t tag,
                         CBitmap* background, CBitmap* pressedBackground, uint32_t style)
    : CParamDisplay(size, frame, background, style), pressedBackground_(pressedBackground)
{
    setListener(listener);
    setTag(tag);
    if (pressedBackground_)
        pressedBackground_->remember();
}

COptionMenu::COptionMenu(const CRect& size, CFrame* frame, Ostra::IPluginParameter* parameter,
                         const char* const* entries, int32_t count)
    : CParamDisplay(size, frame, nullptr, 0)
{
    // A null array gives an empty menu whatever the count, and a null text becomes an entry with
    // an empty title.
    for (int32_t i = 0; entries && i < count; ++i) {
        const char* text = entries[i] ? entries[i] : "";
        if (std::strcmp(text, "-") == 0) {
            auto* separator = new CMenuItem("", CMenuItem::kSeparator);
            separator->setTag(CMenuItem::kSeparatorTag);
            menuItems_.push_back(separator);
        } else {
            menuItems_.push_back(new CMenuItem(text, 0));
        }
    }
    if (parameter)
        setParameter(parameter);
}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other),
      menuItems_(other.menuItems_),
      pressedBackground_(other.pressedBackground_),
      lastButtons_(0),
      entriesPerColumn_(other.entriesPerColumn_),
      pathMode_(other.pathMode_)
{
    // Both lists now point at the same items, so each needs its own reference. A check mark or
    // title changed through one menu shows in the other as well.
    for (CMenuItem* item : menuItems_)
        item->remember();
    if (pressedBackground_)
        pressedBackground_->remember();
}

COptionMenu::~COptionMenu()
{
    // The qualified name makes it plain that no derived replacement runs: the derived part is
    // already gone by now.
    COptionMenu::removeAllEntries();
    if (pressedBackground_)
        pressedBackground_->forget();
}

bool COptionMenu::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "COptionMenu") == 0 || CParamDisplay::isTypeOf(className));
}

// Filling ------------------------------------------------------------------------------------

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t flags)
{
    // Tested before the path mode, so "-" makes a separator in either mode.
    if (title && std::strcmp(title, "-") == 0)
        return addSeparator();
    if (pathMode_)
        return addEntryByPath(title, index, flags);
    return addEntryItem(new CMenuItem(title, flags), index);
}

CMenuItem* COptionMenu::addEntrySubMenu(COptionMenu* subMenu, const char* title)
{
    return addEntryItem(new CMenuItem(title, subMenu, nullptr, 0), -1);
}

CMenuItem* COptionMenu::addEntryItem(CMenuItem* item, int32_t index)
{
    if (!item)
        return nullptr;
    // An index equal to the count is still valid and inserts at the end.
    if (index >= 0 && index <= getNbEntries())
        menuItems_.insert(menuItems_.begin() + index, item);
    else
        menuItems_.push_back(item);
    // The current position does not move with an insertion. A new entry at or before it changes
    // which item is current, so the text is fetched again.
    updateDisplayText();
    return item;
}

CMenuItem* COptionMenu::addEntryByPath(const char* path, int32_t index, int32_t flags)
{
    // Only a path without bars honours the index; with bars the final entry is appended to its
    // sub-menu.
    if (!path || !std::strchr(path, '|'))
        return addEntryItem(new CMenuItem(path, flags), index);
    const std::vector<std::string> parts = splitAtBars(path);
    const bool check = (flags & CMenuItem::kChecked) != 0;
    COptionMenu* level = this;
    // Walks every piece but the last, descending one level each time. For "A|B|C" it finds or
    // makes A, then B inside A, and C is added after the loop. With kChecked the holders on the
    // way are checked too.
    for (size_t p = 0; p + 1 < parts.size(); ++p) {
        CMenuItem* match = level->findItemByTitle(parts[p].c_str());
        if (match) {
            if (check)
                match->setChecked(true);
            // A matching entry that has no sub-menu cannot be descended into, so a second entry
            // with the same title is added to hold the new one.
            if (COptionMenu* subMenu = match->getSubmenu()) {
                level = subMenu;
                continue;
            }
        }
        COptionMenu* subMenu = createSubMenu(getFrame());
        subMenu->setStyle(level->getStyle());
        subMenu->setOptionInt(getOptionInt());
        CMenuItem* holder = level->addEntrySubMenu(subMenu, parts[p].c_str());
        if (check && holder)
            holder->setChecked(true);
        // The holder took its own reference, so the one from creation is dropped. The menu stays
        // alive through the holder, which keeps the level pointer valid.
        subMenu->forget();
        level = subMenu;
    }
    // A path of bars only ("|") has a single piece: it is the entry itself.
    return level->addEntryItem(new CMenuItem(parts.back().c_str(), flags), -1);
}

void COptionMenu::addEntriesFromString(const char* text)
{
    const std::vector<std::string> pieces = splitAtBars(text ? text : "");
    int32_t n = 0;
    for (const std::string& piece : pieces) {
        // The number counts separators too and replaces their usual tag: "A|-|B" tags A with 0,
        // the separator with 1 and B with 2.
        if (CMenuItem* item = addEntry(piece.c_str(), -1, 0))
            item->setTag(n);
        ++n;
    }
}

CMenuItem* COptionMenu::addSeparator()
{
    auto* item = new CMenuItem("", CMenuItem::kSeparator);
    item->setTag(CMenuItem::kSeparatorTag);
    menuItems_.push_back(item);
    return item;
}

CMenuItem* COptionMenu::addSectionTitle()
{
    // A column break is not a separator to isSeparator, so it takes up a value index like an
    // ordinary entry.
    auto* item = new CMenuItem("", CMenuItem::kColumnBreak);
    item->setTag(CMenuItem::kSeparatorTag);
    menuItems_.push_back(item);
    return item;
}

// Reading -----------------------------------------------------------------------------------

CMenuItem* COptionMenu::getCurrent() const { return getEntry(getCurrentIndex(true)); }

int32_t COptionMenu::getCurrentIndex(bool raw) const
{
    if (raw)
        return currentIndex_;
    int32_t separators = 0;
    for (int32_t i = 0; i < int32_t(menuItems_.size()); ++i) {
        // Counts separators up to and including the current position. With A, separator, B, C and
        // C current at position 3, the value index is 3 - 1 = 2.
        if (menuItems_[size_t(i)]->isSeparator())
            ++separators;
        if (i == currentIndex_)
            break;
    }
    return currentIndex_ - separators;
}

CMenuItem* COptionMenu::getEntry(int32_t position) const
{
    if (menuItems_.empty() || position >= int32_t(menuItems_.size()))
        return nullptr;
    return menuItems_[size_t(position <= 0 ? 0 : position)];
}

CMenuItem* COptionMenu::findEntryByTag(int32_t tag) const
{
    for (CMenuItem* item : menuItems_)
        if (item->getTag() == tag)
            return item;
    return nullptr;
}

CMenuItem* COptionMenu::findItemByTitle(const char* title) const
{
    if (!title)
        return nullptr;
    // Compares the pop-up text, not the control's text, and the first of several equal titles
    // wins.
    for (CMenuItem* item : menuItems_)
        if (std::strcmp(item->getTitleText(), title) == 0)
            return item;
    return nullptr;
}

COptionMenu* COptionMenu::getSubMenu(int32_t position) const
{
    CMenuItem* item = getEntry(position);
    return item ? item->getSubmenu() : nullptr;
}

int32_t COptionMenu::getIndexWithoutSeparators(int32_t position) const
{
    // Positions past the end come back unchanged. Otherwise the result is the number of
    // non-separators before the position: for A, separator, B, position 2 gives 1.
    if (position >= int32_t(menuItems_.size()))
        return position;
    int32_t count = 0;
    for (int32_t i = 0; i < position; ++i)
        if (!menuItems_[size_t(i)]->isSeparator())
            ++count;
    return count;
}

COptionMenu* COptionMenu::getMenuForFlatIndex(int32_t id, int32_t& localIndex, int32_t& nextBase)
{
    // The caller sets nextBase to the first id, and it moves on across the recursion. With 3
    // entries here and 2 in the first sub-menu, starting from 0, this menu owns 0 to 2 and the
    // sub-menu 3 to 4, so id 4 gives local index 1 there.
    const int32_t first = nextBase;
    nextBase += getNbEntries();
    if (id >= first && id < nextBase) {
        localIndex = id - first;
        return this;
    }
    for (CMenuItem* item : menuItems_)
        if (COptionMenu* subMenu = item->getSubmenu())
            if (COptionMenu* found = subMenu->getMenuForFlatIndex(id, localIndex, nextBase))
                return found;
    return nullptr;
}

// Selecting and checking ----------------------------------------------------------------------

bool COptionMenu::setCurrentItem(CMenuItem* item)
{
    for (size_t i = 0; i < menuItems_.size(); ++i)
        if (menuItems_[i] == item)
            return setCurrent(int32_t(i), true);
    return false;
}

bool COptionMenu::setCurrent(int32_t index, bool raw)
{
    CMenuItem* item = nullptr;
    if (raw) {
        item = getEntry(index);
        if (!item || item->isSeparator())
            return false;
        currentIndex_ = index;
    } else {
        const int32_t count = int32_t(menuItems_.size());
        int64_t position = index;  // wide: the walk may step past the largest index
        // Each separator met at or before the target pushes the target one further. For A,
        // separator, B, value index 1 starts at position 1, meets the separator and ends at 2,
        // which is B.
        for (int32_t i = 0; i < count && i <= position; ++i)
            if (menuItems_[size_t(i)]->isSeparator())
                ++position;
        // A negative index lands on the last position too, and an empty list gives -1.
        currentIndex_ = position < 0 || position >= count ? count - 1 : int32_t(position);
        item = getEntry(currentIndex_);
    }
    // This toggles rather than sets, so selecting the same entry twice in this style clears its
    // check again.
    if (item && (getStyle() & kCheckStyle))
        item->setChecked(!item->isChecked());
    updateDisplayText();
    setDirty(true);
    return true;
}

bool COptionMenu::findIndexByTitle(const char* title)
{
    CMenuItem* item = findItemByTitle(title);
    return item ? setCurrentItem(item) : false;
}

bool COptionMenu::setCurrentByTag(int32_t tag)
{
    CMenuItem* item = findEntryByTag(tag);
    return item ? setCurrentItem(item) : false;
}

bool COptionMenu::removeEntry(int32_t position)
{
    CMenuItem* item = getEntry(position);
    if (!item) {
        updateDisplayText();
        return false;
    }
    // Positions below 0 remove the first entry, matching what getEntry returned. The item leaves
    // the list before its reference is dropped, so the list never holds a dead pointer.
    menuItems_.erase(menuItems_.begin() + (position <= 0 ? 0 : position));
    item->forget();
    return true;
}

bool COptionMenu::removeAllEntries()
{
    CMenuItemList items;
    // The list is emptied before any item is released, so code run by an item's destruction sees a
    // menu without entries.
    items.swap(menuItems_);
    for (CMenuItem* item : items)
        item->forget();
    displayText_.clear();
    return true;
}

bool COptionMenu::checkEntry(int32_t position, bool checked)
{
    CMenuItem* item = getEntry(position);
    if (!item)
        return false;
    item->setChecked(checked);
    return true;
}

bool COptionMenu::checkEntryAlone(int32_t position)
{
    for (int32_t i = 0; i < int32_t(menuItems_.size()); ++i) {
        CMenuItem* item = menuItems_[size_t(i)];
        item->setChecked(i == position);
        // The sub-menu under the chosen entry keeps its checks. The others get -1, which matches
        // no position and so clears them all the way down.
        if (i != position)
            if (COptionMenu* subMenu = item->getSubmenu())
                subMenu->checkEntryAlone(-1);
    }
    return true;
}

bool COptionMenu::isCheckedEntry(int32_t position) const
{
    CMenuItem* item = getEntry(position);
    return item && item->isChecked();
}

void COptionMenu::uncheckAll()
{
    for (CMenuItem* item : menuItems_) {
        item->setChecked(false);
        if (COptionMenu* subMenu = item->getSubmenu())
            subMenu->uncheckAll();
    }
}

void COptionMenu::setPrefixNumbers(int32_t prefix)
{
    if (prefix >= 0 && prefix <= 4)
        prefixNumbers_ = prefix;
}

COptionMenu* COptionMenu::createSubMenu(CFrame* frame)
{
    // The null array makes the constructor add nothing despite the count of 1. The caller owns the
    // returned reference.
    return new COptionMenu(CRect(), frame, static_cast<Ostra::IPluginParameter*>(nullptr), nullptr, 1);
}

void COptionMenu::updateDisplayText()
{
    // Before any selection the position is -1, which getEntry maps to the first entry, so a filled
    // menu shows that entry's text.
    CMenuItem* item = getEntry(currentIndex_);
    displayText_ = item ? item->getTitle() : "";
}

// The control -------------------------------------------------------------------------------

void COptionMenu::draw(CDrawContext* context)
{
    const float alpha = context->getGlobalAlpha();
    if (!getEnabled())
        context->setGlobalAlpha(0.5f);
    CFrame* frame = getFrame();
    CBitmap* picture = frame && frame->getFocusView() == this ? pressedBackground_ : nullptr;
    drawText(context, displayText_.c_str(), picture);
    context->setGlobalAlpha(alpha);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    // Recorded even when the click is then declined.
    lastButtons_ = buttons;
    if (!(buttons & (kLButton | kRButton | 0x80)))
        return kMouseEventNotHandled;
    if (pressedBackground_)
        setDirty(true);
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    if (!frame)
        return false;
    // Cleared first, so a cancelled pop-up does not leave the previous choice behind.
    lastMenu_ = nullptr;
    lastResult_ = -1;
    IOSOptionMenu* native = frame->createOptionMenu();
    if (!native)
        return false;
    const COptionMenuResult result = native->popup(this);
    bool chosen = false;
    if (result.menu) {
        COptionMenu* chosenMenu = result.menu;
        // The edit is opened and closed on this menu even if the choice was made in a sub-menu,
        // and it encloses both the parameter change and the listener call.
        beginEdit();
        lastMenu_ = chosenMenu;
        // The native result is a raw position, while setValue expects a value index. With A,
        // separator, B, choosing B gives position 2, value index 1, and setCurrent walks back to
        // 2.
        lastResult_ = chosenMenu->getIndexWithoutSeparators(result.index);
        chosenMenu->setValue(float(lastResult_));
        chosenMenu->valueChanged();
        setDirty(true);
        if (CControlListener* listener = chosenMenu->getListener())
            listener->valueChanged(chosenMenu);
        endEdit();
        chosen = true;
    }
    native->forget();
    return chosen;
}

COptionMenu* COptionMenu::getLastResult(int32_t& index) const
{
    if (!lastMenu_) {
        index = -1;
        return nullptr;
    }
    const float value = lastMenu_->getValue();
    // Converting a float outside the integer range is undefined in C++, so NaN, infinities and
    // magnitudes from 2.0e9 give -1.
    index = std::isfinite(value) && std::fabs(value) < 2.0e9f ? int32_t(value) : -1;
    return lastMenu_;
}

void COptionMenu::setValue(float value)
{
    // Computed in single precision, so that 1.98 reaches 2 as it is meant to.
    const float floored = std::floor(value + 0.02f);
    int32_t index = 0;
    // The limits guard the conversion below: 2147483520 is the largest float under 2^31, so values
    // from there up saturate instead of overflowing.
    if (std::isnan(floored))
        index = 0;
    else if (floored >= 2147483520.0f)
        index = INT32_MAX;
    else if (floored <= -2147483648.0f)
        index = INT32_MIN;
    else
        index = int32_t(floored);
    setCurrent(index, false);
    // Runs after setCurrent, so it also overrides a check that the toggling style has just
    // changed.
    if (getStyle() & kMultipleCheckStyle)
        checkEntryAlone(getCurrentIndex(true));
    updateDisplayText();
    CControl::setValue(value);
    setDirty(true);
}

void COptionMenu::valueChanged()
{
    Ostra::IPluginParameter* parameter = getParameter();
    if (!parameter)
        return;
    // The control's value becomes the normalized one here, replacing the index that popup stored,
    // before the parameter and its observers are told.
    const double normalized = parameter->toNormalized(double(getCurrentIndex(false)));
    CControl::setValue(float(normalized));
    parameter->setNormalized(normalized, kEditorOrigin);
    notifyParameterChanged(parameter);
}

void COptionMenu::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // Changes of parameters other than the bound one are ignored.
    if (!parameter || parameter != getParameter())
        return;
    double normalized = parameter->getNormalized();
    if (getSquareLaw())
        normalized = std::sqrt(normalized);
    setValue(float(parameter->fromNormalized(normalized)));
    setDirty(true);
}

}  // namespace Merra
