/*
 * Runs the name field of a macro and holds the helpers it shares with the macro button's holder. A
 * committed name goes through commitName to the preset holder and then as a message to the frame.
 * In the other direction, matrix and preset messages lead to refreshFromPreset, which updates the
 * drag handle, the text and finally the colours. The show-modulation helpers share one table with
 * an entry per source, and the source's callback argument points into that table, so entries must
 * be removed through releaseShowMod.
 */
#include "source/editor/CMakroTextBox.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr uint32_t kSpecialMenuStyle = 1024;
constexpr int32_t kSpecialModeTag = 0;
constexpr char kSpecialModeEntry[] = "Macro Button Special Mode";

// What a source's show-modulation callback flashes. Kept here, not in the C record of the
// source, and dropped when the views it names go.
struct ShowModHighlight {
    Merra::CRect rect;
    Merra::CView* view = nullptr;
};

// The sources keep addresses of entries, so the container must not move them. A std::map leaves
// its other entries in place when one is inserted or erased.
std::map<const mod_source_t*, ShowModHighlight>& showModHighlights()
{
    static std::map<const mod_source_t*, ShowModHighlight> highlights;
    return highlights;
}

// Does nothing when the view is in no frame or its root frame is not a CFrameHack.
void showModHighlight(mod_source_t*, void* argument)
{
    const auto* highlight = static_cast<const ShowModHighlight*>(argument);
    Merra::CView* view = highlight ? highlight->view : nullptr;
    if (auto* frame = view ? dynamic_cast<CFrameHack*>(view->getFrame()) : nullptr)
        frame->addHighlight(highlight->rect, view);
}

}  // namespace

mod_source_t* findMacroSource(CQuorvel* core, int32_t macroIndex)
{
    CModHandler* matrix = core ? core->getModHandler() : nullptr;
    if (!matrix)
        return nullptr;
    // The longest int takes 11 characters, so prefix, number and terminator need 22 bytes at most.
    char name[32];
    std::snprintf(name, sizeof name, "MMX_Macro %i", macroIndex);
    return matrix->findSourceByName(name);
}

void assignShowMod(mod_source_t* source, const Merra::CRect& rect, Merra::CView* view)
{
    if (!source)
        return;
    // Drops an earlier entry of this source first, so the new highlight starts from a fresh one.
    releaseShowMod(source);
    ShowModHighlight& highlight = showModHighlights()[source];
    highlight.rect = rect;
    highlight.view = view;
    source->locateCallback = &showModHighlight;
    source->locateArgument = &highlight;
}

void releaseShowMod(mod_source_t* source)
{
    auto found = showModHighlights().find(source);
    if (found == showModHighlights().end())
        return;
    // Both the function and its argument must match, so a callback that other code has installed
    // since is left in place. The entry is erased last because its address is needed for this
    // comparison. A null source is never in the table and returns above.
    if (source->locateCallback == &showModHighlight && source->locateArgument == &found->second) {
        source->locateCallback = nullptr;
        source->locateArgument = nullptr;
    }
    showModHighlights().erase(found);
}

void openMacroSpecialModeMenu(Merra::CCustomOptionMenu*& menu, Merra::CView* view, CQuorvel* core)
{
    Merra::CFrame* frame = view ? view->getFrame() : nullptr;
    if (!frame || !core)
        return;
    if (!menu)
        menu = new Merra::CCustomOptionMenu(Merra::CRect(), frame, nullptr, nullptr, 0);
    // The menu may have been made earlier, as the name field does in its constructor, so it gets
    // the frame the view is in now.
    menu->setFrame(frame);
    Merra::CRect at = view->getViewSize();
    Merra::convertRectToAncestor(frame, view, at);
    // The entries are rebuilt at each opening, so the tick shows the mode as it is now.
    menu->removeAllEntries();
    menu->setStyle(kSpecialMenuStyle);
    Merra::CMenuItem* entry =
        menu->addEntry(kSpecialModeEntry, -1, core->getMacroButtonSpecial() ? Merra::CMenuItem::kChecked : 0);
    // The select callback recognises the entry by this tag.
    entry->setTag(kSpecialModeTag);
    // The menu belongs to the view and goes before it.
    menu->setSelectCallback([core, view](Merra::CMenuItem* chosen) {
        if (!chosen || chosen->getTag() != kSpecialModeTag)
            return;
        // The mode is read again at the moment of choosing, so a change made while the menu was
        // open is not overwritten with an old value.
        core->applyMacroButtonSpecial(!core->getMacroButtonSpecial());
        // Both buttons change their strips.
        if (Merra::CFrame* shown = view->getFrame())
            shown->setDirty(true);
    });
    // The popup opens at the view's rectangle, already converted to frame coordinates above.
    menu->setViewSize(at, false);
    menu->popup();
}

// ---- The name field -------------------------------------------------------------------------------

CMakroTextBox::CMakroTextBox(const Merra::CSkinFile::textbox_item_t& item, Merra::CFrame* frame, CQuorvel* core,
                             int32_t macroIndex)
    : CViewContainer(item.pos, frame, nullptr), core_(core), macroIndex_(macroIndex)
{
    setTransparency(true);
    const double w = item.pos.getWidth(), h = item.pos.getHeight();
    contextMenu_ = new Merra::CCustomOptionMenu(Merra::CRect(), frame, nullptr, nullptr, 0);
    textColour_ = item.font.color;

    // The edit starts kHandleWidth from the left: in a field 100 wide it covers 10 to 100 and
    // leaves the first 10 to the handle.
    nameEdit_ = new Merra::Merra_TextEdit(Merra::CRect(kHandleWidth, 0, w, h), frame, 0, "Macro", nullptr, 0, nullptr);
    nameEdit_->setFont(&Merra::kFontOswald, int32_t(item.font.size));
    nameEdit_->setFontColor(item.font.color);
    nameEdit_->setTextFace(item.font.face);
    nameEdit_->setTransparency(true);
    bindNameEdit();

    // makeDropper reads core_, macroIndex_ and the view size, so these must be set before it is
    // called.
    dropper_ = makeDropper(frame);
    dropper_->setHighlightRect(item.pos);

    // The edit lies over the handle: a click on the name edits it, a drag from the rest of the
    // field drags the macro.
    addView(dropper_);
    addView(nameEdit_);
    // Comes last because it fills in both children.
    refreshFromPreset();
}

CMakroTextBox::CMakroTextBox(const CMakroTextBox& other)
    : CViewContainer(other), core_(other.core_), macroIndex_(other.macroIndex_), knob_(other.knob_),
      isButtonBox_(other.isButtonBox_), textColour_(other.textColour_)
{
    // The copied children stand where the originals stood.
    for (int32_t i = 0; i < other.getNbViews(); ++i) {
        if (other.getView(i) == other.nameEdit_)
            nameEdit_ = dynamic_cast<Merra::Merra_TextEdit*>(getView(i));
        if (other.getView(i) == other.dropper_ && other.dropper_) {
            // A dropper does not copy itself: a plain view stands in its place, and a new handle
            // takes that place.
            Merra::CView* standIn = getView(i);
            dropper_ = makeDropper(other.getFrame());
            dropper_->setHighlightRect(getViewSize());
            addViewBefore(dropper_, standIn);
            removeView(standIn);
        }
    }
    contextMenu_ = new Merra::CCustomOptionMenu(Merra::CRect(), other.getFrame(), nullptr, nullptr, 0);
    contextMenu_->setSelectCallback(other.contextMenu_->getSelectCallback());
    // The commit callback captures this, so the copied edit needs one that names the copy;
    // otherwise a name typed here would not go through this field.
    bindNameEdit();
}

CMakroTextBox::~CMakroTextBox()
{
    if (contextMenu_) {
        // The callback captures this field, so it goes before the popup is closed.
        contextMenu_->setSelectCallback({});
        contextMenu_->closePopup();
        contextMenu_->forget();
    }
    // The highlight names this area's views, which go with it.
    if (!dropper_)
        return;
    // The source is read from the dropper, which is still alive here because the base class
    // releases the children after this body. A source without an entry is left unchanged.
    if (mod_source_t* source = dropper_->getModSource())
        releaseShowMod(source);
}

Merra::CModulationSourceDropper* CMakroTextBox::makeDropper(Merra::CFrame* frame)
{
    // The handle covers the whole field in the field's own coordinates.
    const Merra::CRect whole(0, 0, getViewSize().getWidth(), getViewSize().getHeight());
    auto* dropper = new Merra::CModulationSourceDropper(whole, frame, core_, findMacroSource(core_, macroIndex_), true);
    dropper->setTransparency(true);
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // The font comes from the first dial's skin entry for every macro index, so the handles look
    // alike.
    const Merra::CSkinFile::font_item_t font = skin->getFont("macros.macrodial1.textbox", ".font");
    dropper->setFont(font.color, font.size, font.face);
    dropper->setShowIcon(true, skin->getInt("macros.mmxdrop.icon_size"));
    dropper->setText("");
    return dropper;
}

void CMakroTextBox::bindNameEdit()
{
    if (nameEdit_)
        nameEdit_->setCommitCallback([this](const char* text, Merra::Merra_TextEdit*) { commitName(text); });
}

bool CMakroTextBox::isTypeOf(const char* className) const
{
    // Compares the text of the name, and leaves null or another name to the base class.
    return (className && std::strcmp(className, "CMakroTextBox") == 0) || CViewContainer::isTypeOf(className);
}

void CMakroTextBox::commitName(const char* text)
{
    if (core_)
        core_->getPresetHolder()->setMacroName(macroIndex_, text);
    // Sent even when there is no core and nothing was stored.
    notifyFrame(this, Notify::MacroNameChanged);
}

void CMakroTextBox::applyColours()
{
    // A missing handle counts as unused.
    const bool used = dropper_ && dropper_->isInUse();
    Merra::CColor colour = textColour_;
    // Only the alpha changes, on a local copy, so textColour_ keeps the skin's colour for the next
    // call. Unused, the name gets alpha 127 and the knob 0.7.
    colour.alpha = used ? kUsedAlpha : kUnusedAlpha;
    if (nameEdit_) {
        nameEdit_->setFontColor(colour);
        nameEdit_->setDirty(true);
    }
    if (knob_)
        knob_->setDialAlpha(used ? kUsedDialAlpha : kUnusedDialAlpha);
}

void CMakroTextBox::refreshFromPreset()
{
    // The handle's in-use flag first: the colours follow it.
    if (dropper_)
        dropper_->notify(this, Notify::ModMatrixModified);
    // The preset's name array is read for indices 0 to 4 only; for another index the edit keeps
    // its text.
    if (nameEdit_ && core_ && macroIndex_ >= 0 && macroIndex_ < 5)
        nameEdit_->setText(core_->getPresetHolder()->macroNames[macroIndex_]);
    applyColours();
}

Merra::CMessageResult CMakroTextBox::notify(Merra::CBaseObject* sender, const char* message)
{
    // Compares pointers, not text, so a sender must pass the Notify constants themselves.
    if (message == Notify::ModMatrixModified || message == Notify::PresetChanged)
        refreshFromPreset();
    return CViewContainer::notify(sender, message);
}

Merra::CMouseEventResult CMakroTextBox::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    // In a dial's field the right click goes on to the children.
    if (buttons == Merra::kRButton && isButtonBox_) {
        handle_context();
        return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return CViewContainer::onMouseDown(where, buttons);
}

void CMakroTextBox::handle_context() { openMacroSpecialModeMenu(contextMenu_, this, core_); }
