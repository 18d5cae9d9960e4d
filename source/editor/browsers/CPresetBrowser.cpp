/*
 * Runs a strip that shows the current preset's name and lets the user step through, pick, save,
 * rename and delete presets. Child controls report to valueChanged, and clicks no child takes fall
 * to onMouseDown; both can lead to showPresetMenu, which passes the chosen item's tag to carryOut.
 * The name field is shared with the kind: linkKindDisplay lends it as the kind's display, and
 * unlinkKindDisplay takes it back before the field dies or the kind changes. The kind is not owned
 * and may die first, so getPresetInterface yields null once its life token has expired.
 */
#include "source/editor/browsers/CPresetBrowser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/PathUtils.h"
#include "CORE/Shell.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/presets/CFileNameParts.h"
#include "source/editor/presets/CPresetInterface.h"

namespace Notify {
// Visible to other source files because the header's extern declaration comes first; a const at
// namespace scope would otherwise be local to this one.
const char PresetFolderChanged[] = "PresetFolderChanged@";
}  // namespace Notify

namespace {

// The platform's command line holds no more.
constexpr size_t kMaxFolderCommandLine = 511;
// Corner brackets of the name frame.
constexpr int kNameBracketX = 10;
constexpr int kNameBracketY = 7;

// Gives null for a null kind and for a kind that is not a CPresetInterface. The display pointer,
// the life token and the extra menu entries are reached through this cast, so a plain kind simply
// goes without them.
CPresetInterface* asPresetInterface(IPresetBrowserInterface* kind)
{
    return dynamic_cast<CPresetInterface*>(kind);
}

// The first extension of the kind's file type, or none.
std::string firstExtensionOf(IPresetBrowserInterface* kind)
{
    const Merra::CFileSelector::file_type_t* type = kind->getFileType();
    return type ? type->getExtension(0) : "";
}

}  // namespace

void* CPresetBrowser::CInfo::build()
{
    // The constructor takes its own copy of this info, so the info may be changed or dropped
    // afterwards.
    object = new CPresetBrowser(*this);
    return object;
}

CPresetBrowser::CPresetBrowser(const CInfo& info)
    : Merra::CViewContainer(Merra::CRect(info.left, info.top, info.right, info.bottom), info.frame, nullptr),
      info_(info),
      style_(info.tag)
{
    // The copied info may still name a browser built earlier from the same CInfo.
    info_.object = nullptr;
    setTag(info.tag);
    setTransparency(true);
    // Starts with an empty rectangle, no listener and no entries; showPresetMenu fills these in at
    // every opening.
    menu_ = new Merra::COptionMenu(Merra::CRect(), info.frame, nullptr, 0);
    buildChildren();
    // Must follow buildChildren, because linking lends nameField_ to the kind and writes the
    // preset name into it.
    setPresetInterface(info.presetInterface);
    setDirty(true);
}

// Shares the kind but does not link to it: the kind's display stays on whichever field it had,
// until setPresetInterface is called on the copy. When the copy dies, unlinkKindDisplay therefore
// leaves the original's link alone.
CPresetBrowser::CPresetBrowser(const CPresetBrowser& other)
    : Merra::CViewContainer(other),
      CControlListener(other),
      info_(other.info_),
      presetInterface_(other.presetInterface_),
      kindLife_(other.kindLife_),
      kindHasLife_(other.kindHasLife_),
      style_(other.style_)
{
    menu_ = new Merra::COptionMenu(Merra::CRect(), other.getFrame(), nullptr, 0);
    // The container copied the children in order: the same places hold this copy's own.
    for (int32_t i = 0; i < other.getNbViews() && i < getNbViews(); ++i) {
        // The button and field pointers are found by position: if the original's child 2 is its
        // menu button, this copy's child 2 becomes menuButton_. A role the original lacks stays
        // null here.
        Merra::CView* theirs = other.getView(i);
        Merra::CView* mine = getView(i);
        if (theirs == other.prevButton_)
            prevButton_ = static_cast<Merra::Merra_ActionButton*>(mine);
        else if (theirs == other.nextButton_)
            nextButton_ = static_cast<Merra::Merra_ActionButton*>(mine);
        else if (theirs == other.menuButton_)
            menuButton_ = static_cast<Merra::Merra_ActionButton*>(mine);
        else if (theirs == other.nameField_)
            nameField_ = static_cast<Merra::Merra_TextEdit*>(mine);
    }
    // Presses and edits on the copy must reach the copy's valueChanged, which compares the sender
    // with its own pointers.
    for (Merra::CControl* control :
         {static_cast<Merra::CControl*>(prevButton_), static_cast<Merra::CControl*>(nextButton_),
          static_cast<Merra::CControl*>(menuButton_), static_cast<Merra::CControl*>(nameField_)})
        if (control)
            control->setListener(this);
    // A copied display starts at the framework's size; the name keeps the skin's.
    if (nameField_ && other.nameField_)
        nameField_->setFont(other.nameField_->getFont(), other.nameField_->getFontSize());
}

CPresetBrowser::~CPresetBrowser()
{
    // Done while nameField_ still exists, so that the kind is not left with a pointer to a field
    // about to be destroyed.
    unlinkKindDisplay();
    // A rename still being typed ends as the field goes, and must not report to this browser.
    for (Merra::CControl* control :
         {static_cast<Merra::CControl*>(prevButton_), static_cast<Merra::CControl*>(nextButton_),
          static_cast<Merra::CControl*>(menuButton_), static_cast<Merra::CControl*>(nameField_)})
        if (control)
            control->setListener(nullptr);
    // The menu is not a child, so the container does not release it; this object gives up its own
    // reference here.
    if (menu_) {
        menu_->setFrame(nullptr);
        menu_->forget();
        menu_ = nullptr;
    }
}

// The bitmap must not be null; buildChildren checks that first. It holds two button states stacked
// vertically, so a bitmap 48 high gives states of 24, and callers pass a rectangle of half the
// bitmap's height to match.
Merra::Merra_ActionButton* CPresetBrowser::makeButton(const Merra::CRect& rect, Merra::CBitmap* bitmap)
{
    const int32_t stateHeight = int32_t(bitmap->getHeight() / 2.0);
    auto* button = new Merra::Merra_ActionButton(rect, getFrame(), this, 0, bitmap, stateHeight, false, 1.0f);
    button->setMode(Merra::Merra_ActionButton::kMomentary);
    button->setAlpha(1.0f);
    button->setMouseableArea(Merra::CRect(rect.left + info_.hitInsetX, rect.top + info_.hitInsetY,
                                          rect.right - info_.hitInsetX, rect.bottom - info_.hitInsetY));
    addView(button);
    return button;
}

// Places the arrows first, then the menu button, then the name field, since each later step reads
// the positions of the earlier ones.
void CPresetBrowser::buildChildren()
{
    const double x = info_.arrowOffsetX, y = info_.arrowOffsetY;
    double arrowsWidth = 0;
    // The arrows come as a pair: with one bitmap missing neither is made, arrowsWidth stays 0 and
    // the name field is not shortened for them.
    if (info_.leftArrow && info_.rightArrow) {
        const double leftWidth = info_.leftArrow->getWidth();
        const double rightWidth = info_.rightArrow->getWidth();
        prevButton_ = makeButton(Merra::CRect(x, y, x + leftWidth, y + info_.leftArrow->getHeight() / 2.0),
                                 info_.leftArrow);
        // With x = 4, a left arrow 12 wide and no rightArrowOffset, the right arrow starts at 4 +
        // 0 + 13 = 17.
        const double nextX = x + info_.rightArrowOffset + std::trunc(leftWidth + 1);
        nextButton_ = makeButton(
            Merra::CRect(nextX, y, nextX + rightWidth, y + info_.rightArrow->getHeight() / 2.0), info_.rightArrow);
        // Two arrows 12 wide give trunc(12 + 1 + 13) = 26. The rightArrowOffset is not part of
        // this sum, so it moves the right arrow without moving the menu button.
        arrowsWidth = std::trunc(rightWidth + 1 + std::trunc(leftWidth + 1));
    }
    if (info_.contextButton) {
        // At the left, the button starts at 2 plus contextOffset, whatever the arrows' position.
        // Otherwise it follows the arrows: x = 4 and arrowsWidth = 26 put it at 30 plus
        // contextOffset.
        const double menuX = ((style_ & kBrowserMenuAtLeft) ? 2 : x + arrowsWidth) + info_.contextOffset;
        menuButton_ = makeButton(Merra::CRect(menuX, y, menuX + info_.contextButton->getWidth(),
                                              y + info_.contextButton->getHeight() / 2.0),
                                 info_.contextButton);
    }
    // Leaves nameField_ null, which is why the other methods test it before use.
    if (style_ & kBrowserNoNameField)
        return;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const int32_t fontSize = skin ? skin->labelFontSize : 0;
    Merra::Merra_TextEdit::CInfo field;
    field.left = 0;
    field.top = 0;
    field.right = getViewSize().getWidth();
    field.bottom = getViewSize().getHeight();
    // The name takes the room left of the arrows: a left arrow starting at 120 ends the field at
    // 118. A menu button at the left that ends at 18 makes the field start at 21.
    if (prevButton_)
        field.right = prevButton_->getViewSize().left - 2;
    if (menuButton_ && (style_ & kBrowserMenuAtLeft))
        field.left = menuButton_->getViewSize().right + 3;
    field.interactive = true;
    field.fontSize = fontSize;
    nameField_ = new Merra::Merra_TextEdit(field);
    Merra::Merra_TextEdit::applyDefaultStyle(nameField_);
    nameField_->setListener(this);
    // Under this tag valueChanged ignores the field's changes; carryOut switches the tag when a
    // rename begins.
    nameField_->setTag(kNameTag);
    nameField_->setFont(&Merra::kFontOswald, fontSize);
    if (skin)
        nameField_->setFontColor(skin->kDisplayTextColor);
    addView(nameField_);
}

// A kind with a life token counts as gone once the token expires. A kind without one counts as
// alive for as long as the pointer is set, so its owner must keep it alive or call
// setPresetInterface with null before deleting it.
bool CPresetBrowser::kindAlive() const
{
    return presetInterface_ && (!kindHasLife_ || !kindLife_.expired());
}

void CPresetBrowser::setPresetInterface(IPresetBrowserInterface* presetInterface)
{
    // Has to run while presetInterface_ and kindLife_ still describe the old kind; after the
    // assignments below, the old kind could no longer be reached to clear its display.
    unlinkKindDisplay();
    presetInterface_ = presetInterface;
    CPresetInterface* kind = asPresetInterface(presetInterface);
    // Recorded separately because an empty weak_ptr also reads as expired: without the flag, a
    // kind that offers no token would look dead. A null kind leaves the name field's text as it
    // was.
    kindHasLife_ = kind != nullptr;
    kindLife_ = kind ? kind->getLifeToken() : std::weak_ptr<const bool>();
    linkKindDisplay();
}

void CPresetBrowser::linkKindDisplay()
{
    if (!kindAlive())
        return;
    // The display is a single pointer, so with several browsers on one kind the last one linked
    // holds it.
    if (CPresetInterface* kind = asPresetInterface(presetInterface_))
        kind->display = nameField_;
    // Kinds without a display pointer get their name shown here as well.
    if (nameField_)
        nameField_->setText(presetInterface_->getCurrentPresetName());
}

void CPresetBrowser::unlinkKindDisplay()
{
    if (!kindAlive() || !nameField_)
        return;
    CPresetInterface* kind = asPresetInterface(presetInterface_);
    // Another browser may have linked its own field to the same kind since; its link must survive
    // this one's end.
    if (kind && kind->display == nameField_)
        kind->display = nullptr;
}

void CPresetBrowser::setNameFont(Merra::CFontDesc* font, int32_t size)
{
    if (nameField_)
        nameField_->setFont(font, size);
}

void CPresetBrowser::setNameColor(const Merra::CColor& colour)
{
    if (nameField_)
        nameField_->setFontColor(colour);
}

void CPresetBrowser::setNameTextStyle(int32_t style)
{
    if (nameField_)
        nameField_->setTextFace(style);
}

// This getter and the three below answer null, 0 or a default colour when there is no name field.
// A caller that must tell that from a real setting asks getNameField.
Merra::CFontDesc* CPresetBrowser::getNameFont() const
{
    return nameField_ ? nameField_->getFont() : nullptr;
}

int32_t CPresetBrowser::getNameFontSize() const
{
    return nameField_ ? nameField_->getFontSize() : 0;
}

Merra::CColor CPresetBrowser::getNameColor() const
{
    return nameField_ ? nameField_->getFontColor() : Merra::CColor();
}

int32_t CPresetBrowser::getNameTextStyle() const
{
    return nameField_ ? nameField_->getTextFace() : 0;
}

Merra::CMessageResult CPresetBrowser::notify(Merra::CBaseObject* sender, const char* message)
{
    // The kind hears the message first, with this browser as the sender; the result returned is
    // the container's.
    if (IPresetBrowserInterface* kind = getPresetInterface())
        kind->notify(this, message);
    return Merra::CViewContainer::notify(sender, message);
}

bool CPresetBrowser::removed(Merra::CView* parent)
{
    // The menu is no child, so the container would not detach it. showPresetMenu sets the frame
    // again at each opening.
    if (menu_)
        menu_->setFrame(nullptr);
    return Merra::CViewContainer::removed(parent);
}

Merra::CMouseEventResult CPresetBrowser::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    // Children go first, so the arrows, the menu button and the name field can take a click before
    // it is considered for the menu.
    const Merra::CMouseEventResult children = Merra::CViewContainer::onMouseDown(where, buttons);
    if (children == Merra::kMouseEventHandled || children == Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        return children;
    // Children are placed relative to this view: a click at (110, 25) on a strip at (100, 20) is
    // tested against the field as (10, 5).
    const Merra::CPoint local(where.x - getViewSize().left, where.y - getViewSize().top);
    // Without a name field the whole strip counts as the name.
    const bool onName = !nameField_ || nameField_->hitTest(local, buttons);
    // A right click opens the menu anywhere on the strip, a left click only over the name and only
    // in the menu-at-left style.
    const bool opens = (buttons & Merra::kRButton) ||
                       (onName && (buttons & Merra::kLButton) && (style_ & kBrowserMenuAtLeft));
    if (!opens || !getPresetInterface())
        return Merra::kMouseEventNotHandled;
    // False means that a split menu shows the presets here; its commands belong to the menu
    // button.
    showPresetMenu(false);
    setDirty(true);
    return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CPresetBrowser::drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect)
{
    // The container paints first, or its background would cover the brackets.
    Merra::CViewContainer::drawBackgroundRect(context, rect);
    if (!(style_ & kBrowserNameFrame) || !nameField_)
        return;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    context->setFrameColor(skin ? skin->kDisplayColor4 : Merra::CColor());
    context->setLineWidth(1);
    Merra::drawCornerBrackets(context, nameField_->getViewSize(), kNameBracketX, kNameBracketY);
}

bool CPresetBrowser::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CPresetBrowser") == 0 || Merra::CViewContainer::isTypeOf(className);
}

void CPresetBrowser::valueChanged(Merra::CControl* control)
{
    if (!control)
        return;
    if (control == prevButton_ || control == nextButton_) {
        // The arrows act when the value rises above 0.5, the menu button when it falls below. One
        // push of a momentary button changes the value both ways, so each half must be filtered or
        // a push would act twice.
        if (control->getValue() > 0.5f && getPresetInterface())
            stepPreset(control == nextButton_);
        return;
    }
    if (control == menuButton_) {
        if (control->getValue() < 0.5f)
            showPresetMenu(true);
        return;
    }
    // Edits count as a rename only under kRenameTag, set by carryOut.
    if (control == nameField_ && nameField_->getTag() == kRenameTag) {
        IPresetBrowserInterface* kind = getPresetInterface();
        // A copy, so that both calls below get the same text even if the kind rewrites the field
        // in between. Empty text renames nothing.
        const std::string typed = nameField_->getText();
        if (!kind || typed.empty())
            return;
        kind->renamePreset(typed.c_str());
        kind->setCurrentPresetName(typed.c_str());
    }
}

void CPresetBrowser::stepPreset(bool forward)
{
    IPresetBrowserInterface* kind = getPresetInterface();
    if (!kind)
        return;
    // Rescanning may renumber the presets, so the current index and the count are read after it.
    kind->rescanPresets();
    const int32_t current = kind->getCurrentIndex();
    std::vector<int32_t> order;
    const int32_t count = kind->getNumPresets();
    // Pass 0 collects entries with a group, pass 1 those without, the same order the menu shows.
    // If entries 1 and 3 of four are grouped, the order is 1, 3, 0, 2: forward from 3 goes to 0,
    // and forward from 2 wraps to 1.
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < count; ++i) {
            const preset_entry_t* entry = kind->getPresetEntry(i);
            if (entry && entry->group.has_value() == (pass == 0))
                order.push_back(i);
        }
    const auto found = std::find(order.begin(), order.end(), current);
    // A current preset that is not in the list gives -1, from which a forward step lands on the
    // first place and a backward step on the last.
    int32_t position = found == order.end() ? -1 : int32_t(found - order.begin());
    const int32_t size = int32_t(order.size());
    if (forward) {
        position = position + 1 >= size ? 0 : position + 1;
    } else {
        position = position - 1 < 0 ? size - 1 : position - 1;
    }
    // An empty order gives -1, which still goes to loadPreset, so a kind must accept an index that
    // stands for no preset.
    const int32_t target = size > 0 ? order[size_t(position)] : -1;
    kind->loadPreset(target);
    showLoadedName(target);
    setDirty(true);
}

void CPresetBrowser::showLoadedName(int32_t index)
{
    IPresetBrowserInterface* kind = getPresetInterface();
    const preset_entry_t* entry = kind ? kind->getPresetEntry(index) : nullptr;
    if (!entry)
        return;
    // A copy, because the entry belongs to the kind, which is about to be called.
    const std::string name = entry->name;
    kind->setCurrentPresetName(name.c_str());
    if (Merra::CFrame* frame = getFrame())
        frame->setHintText(name.c_str());
}

// Without the split style the menu holds commands, a separator and presets, whatever onlyCommands
// says. With it, onlyCommands chooses between commands alone and presets alone.
void CPresetBrowser::showPresetMenu(bool onlyCommands)
{
    IPresetBrowserInterface* kind = getPresetInterface();
    if (!kind || !menu_)
        return;
    // Comes before any index, count or entry is read, so the tags given below match the fresh
    // list.
    kind->rescanPresets();
    menu_->removeAllEntries();
    menu_->setFrame(getFrame());
    // The menu is not a child of this view, so its place is converted to the frame's coordinates.
    Merra::CRect place = getViewSize();
    Merra::convertRectToAncestor(getFrame(), this, place);
    menu_->setViewSize(place, false);
    menu_->setOptionInt(kEntriesPerColumn);
    menu_->setStyle(Merra::kMultipleCheckStyle);
    menu_->setListener(this);
    const int32_t flags = kind->getMenuFlags();
    const int32_t current = kind->getCurrentIndex();
    const bool split = (style_ & kBrowserSplitMenu) != 0;
    if (!split || onlyCommands)
        addCommands(flags, current);
    if (!split) {
        menu_->addSeparator();
        addPresets(current);
    } else if (!onlyCommands) {
        addPresets(current);
    }
    if (!menu_->popup())
        return;
    int32_t index = -1;
    // A grouped preset sits in a submenu, so the choice is read from the menu that received it,
    // not from menu_. The item's tag decides what happens; index is not used further.
    Merra::COptionMenu* chosenMenu = menu_->getLastResult(index);
    Merra::CMenuItem* item = chosenMenu ? chosenMenu->getCurrent() : nullptr;
    if (item)
        carryOut(item->getTag());
}

void CPresetBrowser::addCommands(int32_t flags, int32_t current)
{
    // Save, Delete and Rename act on the current preset and are greyed when there is none; Save as
    // needs none and stays enabled.
    const int32_t needsCurrent = current < 0 ? Merra::CMenuItem::kDisabled : 0;
    const auto add = [this](const char* title, int32_t tag, int32_t itemFlags) {
        if (Merra::CMenuItem* item = menu_->addEntry(title, -1, itemFlags))
            item->setTag(tag);
    };
    if (!(flags & kPresetMenuNoSave)) {
        add("Save Preset", kTagSave, needsCurrent);
        add("Save Preset as..", kTagSaveAs, 0);
    }
    if (flags & kPresetMenuEdit) {
        menu_->addSeparator();
        add("Delete Preset", kTagDelete, needsCurrent);
        add("Rename Preset", kTagRename, needsCurrent);
    }
    // Folder and factory commands share one section; the factory command brings its own separator
    // when the folder command is absent.
    if (flags & kPresetMenuFolder) {
        menu_->addSeparator();
        add("Go to Preset folder", kTagOpenFolder, 0);
        if (flags & kPresetMenuFactory)
            add("Restore Factory Presets", kTagFactory, 0);
    } else if (flags & kPresetMenuFactory) {
        menu_->addSeparator();
        add("Restore Factory Presets", kTagFactory, 0);
    }
    if (flags & kPresetMenuDefault) {
        menu_->addSeparator();
        add("Default Settings", kTagDefault, current == -1 ? Merra::CMenuItem::kChecked : 0);
    }
    if (CPresetInterface* kind = asPresetInterface(presetInterface_)) {
        // The tag carries the entry's position: the third entry, i = 2, gets 100002, which
        // carryOut turns back into 2. An entry without an isEnabled callback is enabled; otherwise
        // the callback is asked at each opening.
        for (size_t i = 0; i < kind->menuEntries.size(); ++i) {
            const PresetMenuEntry& entry = kind->menuEntries[i];
            const bool enabled = !entry.isEnabled || entry.isEnabled();
            Merra::CMenuItem* item =
                menu_->addEntry(entry.label.c_str(), entry.position, enabled ? 0 : Merra::CMenuItem::kDisabled);
            if (item)
                item->setTag(kTagFirstMenuEntry + int32_t(i));
        }
    }
}

// Uses presetInterface_ unchecked: showPresetMenu has already made sure the kind is alive.
void CPresetBrowser::addPresets(int32_t current)
{
    IPresetBrowserInterface* kind = presetInterface_;
    const int32_t count = kind->getNumPresets();
    for (int32_t i = 0; i < count; ++i) {
        const preset_entry_t* entry = kind->getPresetEntry(i);
        if (!entry || !entry->group)
            continue;
        // Group "Bass" and name "Deep" give "Bass|Deep", which puts the preset in a submenu named
        // after its group.
        const std::string path = *entry->group + "|" + entry->name;
        if (Merra::CMenuItem* item =
                menu_->addEntryByPath(path.c_str(), -1, i == current ? Merra::CMenuItem::kChecked : 0))
            item->setTag(i);
    }
    // Counts ungrouped presets only, so the number shown can differ from the tag: if entry 1 of
    // three is grouped, entries 0 and 2 read "1 - " and "2 - " but keep the tags 0 and 2.
    int32_t number = 0;
    for (int32_t i = 0; i < count; ++i) {
        const preset_entry_t* entry = kind->getPresetEntry(i);
        if (!entry || entry->group)
            continue;
        const std::string text = std::to_string(++number) + " - " + entry->name;
        // Not through the menu's text rule: a preset named "-" is a preset, not a separator.
        if (Merra::CMenuItem* item = menu_->addEntryItem(
                new Merra::CMenuItem(text.c_str(), i == current ? Merra::CMenuItem::kChecked : 0), -1))
            item->setTag(i);
    }
}

// Tells three ranges of tags apart: named commands from 65535 to 65541, the kind's own entries
// from 100000, and the rest as preset indices. A preset index must stay below kTagSave to be
// recognised as one.
void CPresetBrowser::carryOut(int32_t tag)
{
    IPresetBrowserInterface* kind = getPresetInterface();
    if (!kind)
        return;
    const int32_t current = kind->getCurrentIndex();
    switch (tag) {
    case kTagSave:
        if (const char* name = kind->getPresetName(current)) {
            const std::string copy = name;  // the save rescans the list
            savePresetTo(copy.c_str(), true);
        }
        return;
    case kTagSaveAs:
        savePresetAsDialog();
        return;
    case kTagDelete:
        kind->deletePreset(current, this);
        return;
    case kTagRename:
        if (nameField_) {
            // The tag changes before editing starts, so that the edit's end is taken as a rename
            // by valueChanged.
            nameField_->setTag(kRenameTag);
            const Merra::CRect& field = nameField_->getViewSize();
            // A double click is played to the field, two units inside its corner, so the rename
            // starts as if the user had clicked there.
            Merra::CPoint inside(field.left + 2, field.top + 2);
            nameField_->onMouseDown(inside, Merra::kLButton | Merra::kDoubleClick);
        }
        return;
    case kTagOpenFolder:
        openPresetFolder();
        return;
    case kTagFactory:
        kind->restoreFactoryPresets(this);
        if (Merra::CFrame* frame = getFrame())
            frame->notify(this, Notify::PresetFolderChanged);
        return;
    case kTagDefault:
        kind->loadDefaultSettings();
        return;
    default:
        break;
    }
    if (tag >= kTagFirstMenuEntry) {
        CPresetInterface* withEntries = asPresetInterface(kind);
        const size_t i = size_t(tag - kTagFirstMenuEntry);
        // The entry list is checked again, as it belongs to the kind and may have changed since
        // the menu was built.
        if (withEntries && i < withEntries->menuEntries.size() && withEntries->menuEntries[i].onSelect) {
            // A copy: the callback may add entries.
            const std::function<void()> onSelect = withEntries->menuEntries[i].onSelect;
            onSelect();
        }
        return;
    }
    kind->loadPreset(tag);
    showLoadedName(tag);
    setDirty(true);
    if (Merra::CFrame* frame = getFrame())
        frame->setDirty(true);
}

// With useCurrentEntry, path is a preset name: the current entry's name means its own file,
// another name means a file in that entry's folder. With no current entry the bare name goes to
// the kind as relative. Without useCurrentEntry, path is a full file path and the preset's name is
// its title.
void CPresetBrowser::savePresetTo(const char* path, bool useCurrentEntry)
{
    IPresetBrowserInterface* kind = getPresetInterface();
    if (!kind || !path)
        return;
    // Own copy, since the text may belong to the kind, which is called several times below.
    const std::string given = path;
    const preset_entry_t* entry = kind->getPresetEntry(kind->getCurrentIndex());
    std::string target = given;
    bool relative = useCurrentEntry;
    // A name stays whole: "Lead.y" is that preset's name, not "Lead" with an extension.
    std::string newName = relative ? given : Core::get_file_title_str(given.c_str());
    if (useCurrentEntry && entry) {
        if (given == entry->name) {
            target = entry->path;
        } else {
            target = Core::get_file_directory_str(entry->path.c_str()) + given + "." + firstExtensionOf(kind);
            Core::convert_slashes_str(0, &target);
        }
        newName = given;
        relative = false;
    }
    // Asked before anything is changed, so a refusal leaves the current name and the file as they
    // were.
    if (!kind->confirmOverwrite(target.c_str(), relative, this))
        return;
    kind->setCurrentPresetName(newName.c_str());
    if (!kind->savePreset(target.c_str(), relative)) {
        Merra::CFrame* frame = getFrame();
        (void)Core::message_box(frame ? frame->getParentWindow() : nullptr, 0, "Error!",
                                "Some error occurred while saving Preset!\n%s", target.c_str());
    }
    // Takes the same target and relative flag as the save, so the kind looks for the file under
    // the path it was given.
    kind->selectPreset(target.c_str(), relative);
}

void CPresetBrowser::savePresetAsDialog()
{
    IPresetBrowserInterface* kind = getPresetInterface();
    if (!kind)
        return;
    const Merra::CFileSelector::file_type_t* type = kind->getFileType();
    Merra::CFileSelector selector(getFrame());
    if (type)
        selector.addFileType(*type);
    selector.setTitle("Save Preset as...");
    // The last preset's path supplies both the starting folder and a file name; without one the
    // dialog starts in the kind's folder.
    const char* last = kind->getLastPresetPath();
    if (last && *last) {
        const CFileNameParts parts(last);
        selector.setInitialPath(parts.folder.c_str(), true);
        selector.setDefaultFileName(parts.title.c_str());
    } else {
        selector.setInitialPath(kind->getPresetFolder(), true);
    }
    // Runs after the last path is handled, so the current preset's name, if any, replaces the file
    // name taken from there.
    const char* currentName = kind->getCurrentPresetName();
    if (currentName && *currentName)
        selector.setDefaultFileName(currentName);
    if (!selector.run(0))
        return;
    std::vector<std::string> paths;
    selector.getSelectedPaths(paths);
    if (paths.empty() || paths[0].empty())
        return;
    std::string chosen = paths[0];
    // The file type may give its extension with or without the dot: "abc" and ".abc" both become
    // ".abc" here.
    std::string dotExtension = firstExtensionOf(kind);
    if (dotExtension.empty() || dotExtension[0] != '.')
        dotExtension.insert(0, ".");
    // Typing "Deep" yields "Deep.abc", while "Deep.abc" is kept and does not get the extension
    // twice.
    if (!Core::has_extension(chosen.c_str(), dotExtension.c_str()))
        chosen += dotExtension;
    Core::convert_slashes_str(0, &chosen);
    // False because the dialog returns a full path, not the name of a preset in the list.
    savePresetTo(chosen.c_str(), false);
}

void CPresetBrowser::openPresetFolder()
{
    IPresetBrowserInterface* kind = getPresetInterface();
    if (!kind)
        return;
    std::string folder = kind->getPresetFolder();
    Core::add_trailing_slash(folder);
    Core::convert_slashes_str(0, &folder);
    // "explorer " takes 9 of the 511 characters, so a folder of up to 502, trailing slash
    // included, can be opened.
    const std::string commandLine = "explorer " + folder;
    // Longer than the platform takes: opening some other, cut folder would be worse than none.
    if (commandLine.size() > kMaxFolderCommandLine)
        return;
    (void)Core::run_command_line(commandLine.c_str());
}
