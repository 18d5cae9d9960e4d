/*
 * Builds and runs one slot of the drum kit panel: key field, name, waveform, lock button, mute and
 * solo, and the volume, pan and pitch dials. A mouse press goes to the children first; what
 * follows is the slot menu, a linked edit of the same dial in the other selected slots, or a
 * change of the panel's selection list. Selection, lock mask and samples live in the panel, the
 * preset and the kit module, so a change is written there and then announced through the frame.
 * Each slot refreshes its cached state when the message reaches notify(). Dropped audio files fill
 * this slot and the ones after it.
 */
#include "source/editor/drumkit/CDrumKitSlotView.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "CORE/PathUtils.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/GUI_Mixer/CMuteSoloControl.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/drumkit/CDrumKitContainer.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/IDrumKitSequencerCallback.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

// The texts of one slot: key for the key field, label for the name on the slot, menu for the copy
// and swap entries.
struct DrumSlotNames {
    const char* key;
    const char* label;
    const char* menu;
};
// The index is the slot number, in semitones up from C. isBlackDrumKey() relies on this order: 1,
// 3, 6, 8 and 10 are the rows with a sharp.
constexpr DrumSlotNames kDrumSlotNames[CDrumKitSlotView::kNumSlots] = {
    {"C", "Bassdrum", "Slot C (Bassdrum)"},           {"C#", "Rimshot", "Slot C# (Rimshot)"},
    {"D", "Snare 1", "Slot D (Snare 1)"},             {"D#", "Clap", "Slot D# (Clap)"},
    {"E", "Snare 2", "Slot E (Snare 2)"},             {"F", "Percussion 1", "Slot F (Perc.1)"},
    {"F#", "Closed Hihat 1", "Slot F# (Closed HH1)"}, {"G", "Percussion 2", "Slot G (Perc.2)"},
    {"G#", "Closed Hihat 2", "Slot G# (Closed HH2)"}, {"A", "Ride", "Slot A (Ride)"},
    {"A#", "Open Hihat", "Slot A# (Open HH)"},        {"B", "Crash", "Slot B (Crash)"},
};

bool validDrumSlot(int32_t slot) { return slot >= 0 && slot < CDrumKitSlotView::kNumSlots; }

constexpr char kPreviewSetting[] = "PreviewDrumkitSlot_SelectSlot";
constexpr char kLockHint[] = "LOCK sample: It will not be replaced on DRUMKIT-load";

}  // namespace

// These three return an empty string for a slot out of range, never null, so the result can go
// straight into a std::string.
const char* drumSlotKeyName(int32_t slot) { return validDrumSlot(slot) ? kDrumSlotNames[slot].key : ""; }
const char* drumSlotLabel(int32_t slot) { return validDrumSlot(slot) ? kDrumSlotNames[slot].label : ""; }
const char* drumSlotMenuName(int32_t slot) { return validDrumSlot(slot) ? kDrumSlotNames[slot].menu : ""; }
bool isBlackDrumKey(int32_t slot) { return slot == 1 || slot == 3 || slot == 6 || slot == 8 || slot == 10; }

// Only the exact text "true" turns the preview on; any other value counts as off.
bool drumPreviewOnSelect() { return CConfigStore::getValue(kPreviewSetting) == "true"; }

CDrumKitSlotView::CDrumKitSlotView(const CRect& size, CFrame* frame, CQuorvel* core, int32_t slot,
                                   CDrumKitContainer* panel)
    : CViewContainer(size, frame), slot_(slot), core_(core), panel_(panel), kitSaver_(CDrumFileSaver::kDrumKit, core)
{
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    // Without a skin the slot stays empty. This is why the methods below test label_, lock_ and
    // menu_ before they use them.
    if (!skin)
        return;
    createLabelLayerFromSkin("drumkit.slot.labes", this);

    key_ = new CMidiKeyView(skin->getRect("drumkit.slot.key.pos"), frame, slot, core);
    addView(key_);

    const CSkinFile::textbox_item_t box = skin->getTextBox("drumkit.slot.label");
    label_ = new Merra_Label(box.pos, drumSlotLabel(slot));
    label_->setFont(&kFontRoboto, int32_t(box.font.size));
    label_->setFontColor(box.font.color);
    label_->setTextFace(box.font.face);
    label_->setHoriAlign(kLeftText);
    label_->setTransparency(true);
    // Lets a click on the name reach the slot itself, where it selects and previews.
    label_->setMouseEnabled(false);
    addView(label_);

    sample_ = new CDrumKitSampleView(skin->getRect("drumkit.slot.display.pos"), core, slot);
    addView(sample_);

    const CSkinFile::bitmap_item_t lock = skin->getBitmapItem("drumkit.slot.lock");
    lock_ = new Merra_ActionButton(lock.pos, frame, static_cast<CControlListener*>(nullptr), 0,
                                   getCachedBitmap(lock.bitmap_path.c_str()), lock.height_of_one, false, 1.0f);
    lock_->setMode(Merra_ActionButton::kToggle);
    lock_->setHintText(kLockHint);
    lock_->clickCallback = [this](int32_t buttons) { onLockClicked(buttons); };
    // A new preset brings its own lock mask, so the button has the slot read it again. The answer
    // kMessageUnknown leaves the message open to others.
    lock_->messageCallback = [this](CBaseObject*, const char* message) {
        if (message == Notify::PresetChanged)
            notify(this, DrumKitMessage::LockChanged);
        return kMessageUnknown;
    };
    addView(lock_);

    const CRect muteRect = skin->getRect("drumkit.slot.mute.pos");
    const CRect soloRect = skin->getRect("drumkit.slot.solo.pos");
    muteSolo_ = createMuteSoloControl(muteRect, soloRect, core, CMuteSoloControl::kDrumSlotKind, slot);
    muteSolo_->setMuteBitmapFromSkin("drumkit.slot.mute");
    muteSolo_->setSoloBitmapFromSkin("drumkit.slot.solo");
    addView(muteSolo_);

    // A missing core gives null parameters, and the dials are still requested with them.
    auto parameter = [&](int32_t k) {
        return core ? core->getModuleParameter(4, slot, k) : nullptr;
    };
    modable_knob_result_t volume =
        createModableKnobFromSkin(this, "drumkit.slot.dial.volume", core, parameter(1), nullptr, nullptr);
    if (volume.view)
        volume.view->setTag(kDialTag);
    volume_ = volume.dial;
    // The slot number in the tag tells the volume dials of different slots apart.
    if (volume_)
        volume_->setTag(kVolumeTagBase + slot);
    modable_knob_result_t pan = createModableKnobFromSkin(this, "drumkit.slot.dial.pan", core, parameter(2), nullptr, nullptr);
    if (pan.view)
        pan.view->setTag(kDialTag);
    pan_ = pan.dial;

    const CSkinFile::bitmap_item_t pitchItem = skin->getBitmapItem("drumkit.slot.dial.pitch");
    CRect pitchRect = pitchItem.pos;
    // Only the size comes from the skin; the position is replaced before the dial is handed to the
    // factory.
    pitchRect.moveTo(CPoint(8, 8));
    pitch_ = new CDrumKitPitchDial(pitchRect, frame, core, parameter(0), getCachedBitmap(pitchItem.bitmap_path.c_str()),
                                   pitchItem.num_bitmaps, pitchItem.height_of_one);
    // The factory is offered the ready-made pitch dial as its last argument. Getting the same
    // pointer back means that it was used.
    modable_knob_result_t pitch = createModableKnobFromSkin(this, "drumkit.slot.dial.pitch", core, parameter(0), nullptr, pitch_);
    if (pitch.view)
        pitch.view->setTag(kDialTag);
    // An unused dial has no other owner, so it is released here, and the pointer is cleared so
    // that nothing reaches the freed object.
    if (pitch.dial != pitch_) {
        // Without a core parameter the factory builds a plain dial of its own.
        pitch_->forget();
        pitch_ = nullptr;
    }

    // The starting state goes through notify(), so it is set by the same code that handles later
    // changes.
    notify(this, Notify::ConfigChanged);
    // The menu is not added as a child view. This object keeps the reference and releases it in
    // the destructor.
    menu_ = new CCustomOptionMenu(getViewSize(), frame, nullptr, nullptr, 0);
    rebuildMenu();
    notify(this, DrumKitMessage::LockChanged);
    notify(this, Notify::ConfigChanged);
    updateLabelAlpha();
}

// An open popup is closed before the menu is released, because its select callback holds a plain
// pointer to this slot.
CDrumKitSlotView::~CDrumKitSlotView()
{
    if (menu_) {
        if (menu_->getOpenContainer())
            menu_->closePopup();
        menu_->forget();
    }
}

bool CDrumKitSlotView::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitSlotView" || CViewContainer::isTypeOf(className);
}

// One bit per slot, shared by the whole kit: a mask of 5 locks slots 0 and 2. Without a preset
// nothing counts as locked.
int32_t CDrumKitSlotView::lockMask() const
{
    CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr;
    return preset ? preset->drumSlotLockMask : 0;
}

// Bits outside the kit's slots are dropped. The message is needed because one call can change the
// bits of other slots, whose buttons have to follow.
void CDrumKitSlotView::setLockMask(int32_t mask)
{
    if (CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr)
        preset->setDrumKitState(mask & kAllLocked);
    notifyFrame(this, DrumKitMessage::LockChanged);
}

// Expects the button to hold its new value already. Starting from the current mask keeps the other
// slots' locks: on slot 3, locking adds 8 to the mask and unlocking takes it away.
void CDrumKitSlotView::onLockClicked(int32_t buttons)
{
    int32_t mask = lockMask();
    if (lock_->getValue() != 0.0f)
        mask |= 1 << slot_;
    else
        mask &= ~(1 << slot_);
    if (buttons == kRButton) {
        // Solo the slot for the next kit load: every other slot keeps its sample.
        mask = kAllLocked & ~(1 << slot_);
        // The click may have switched the button on, while this slot is the one left unlocked.
        lock_->setValue(0.0f);
    }
    setLockMask(mask);
}

void CDrumKitSlotView::applyLockMask()
{
    if (lock_) {
        // With a mask of 10, slot 3 gives 10 >> 3 = 1 and shows as locked; slot 2 gives 2, whose
        // lowest bit is 0.
        lock_->setValue((lockMask() >> slot_) & 1 ? 1.0f : 0.0f);
        lock_->setDirty(true);
    }
}

void CDrumKitSlotView::updateLabelAlpha()
{
    if (!label_)
        return;
    CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr;
    float* const* pair = nullptr;
    int32_t length = 0, rate = 0;
    if (kit)
        kit->getSlotSampleInfo(slot_, &pair, &length, &rate);
    CColor colour = label_->getFontColor();
    // The same test for a present sample as in readDrumSlotSample(), so the name dims exactly when
    // the waveform is empty.
    colour.alpha = pair && pair[0] && length > 0 ? 255 : 110;
    label_->setFontColor(colour);
    label_->setDirty(true);
}

void CDrumKitSlotView::readPreviewSetting() { previewOnSelect_ = drumPreviewOnSelect(); }

// The trigger view hears of the slot before the core plays it. Either may be missing without
// stopping the other.
void CDrumKitSlotView::previewSlot()
{
    if (triggerView_)
        triggerView_->slotTriggered(slot_);
    if (core_)
        core_->previewDrumSlot(slot_);
}

CMessageResult CDrumKitSlotView::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::DrumSamplesChanged || message == Notify::PresetChanged) {
        updateLabelAlpha();
    } else if (message == DrumKitMessage::SlotSelectionChanged) {
        // The slot that sent the message becomes the primary one. That can be a slot which a
        // control-click has just taken out of the selection, so primary_ and selected_ are
        // independent.
        primary_ = sender == this;
        selected_ = panel_ && panel_->isSelected(this);
        if (isVisible())
            setDirty(true);
    } else if (message == Notify::ConfigChanged) {
        readPreviewSetting();
    } else if (message == Notify::SET_SEQUENCER_MIDI_VIEW) {
        triggerView_ = dynamic_cast<IDrumKitSequencerTriggerCallback*>(sender);
    } else if (message == DrumKitMessage::LockChanged) {
        applyLockMask();
    }
    return CViewContainer::notify(sender, message);
}

void CDrumKitSlotView::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    CViewContainer::drawBackgroundRect(context, rect);
    // Starts at 0, 0 because the background is painted in the slot's own coordinates, unlike the
    // drop highlight in drawRect(), which uses getViewSize().
    const CRect r(0, 0, getViewSize().getWidth(), getViewSize().getHeight());
    if (primary_) {
        context->setLineWidth(1);
        context->setFillColor(CColor(255, 255, 255, 5));
        context->setFrameColor(CColor(255, 255, 255, 20));
        // On the pixel centres, so the one-pixel frame stays crisp and whole.
        context->drawRect(CRect(0.5, 0.5, r.right - 0.5, r.bottom - 0.5), kDrawFilledAndStroked);
    }
    if (selected_) {
        // Left to right: the gradient runs along its rectangle's top edge.
        context->fillRectLinearGradient(CRect(r.left, r.top, r.right, r.top), CColor(255, 255, 255, 10),
                                        CColor(255, 255, 255, 80), 1.0);
        context->drawRect(r, kDrawFilled);
    }
}

void CDrumKitSlotView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // The children are painted first, so the drop highlight lies over them.
    CViewContainer::drawRect(context, updateRect);
    if (!dragHover_)
        return;
    const CRect saved = context->getClipRectLocal();
    CRect clip = updateRect;
    // The highlight stays within both the update area and the clip already in force, and that clip
    // is put back afterwards.
    clip.bound(saved);
    context->setClipRect(clip);
    context->setLineWidth(3);
    context->setFillColor(CColor(214, 145, 70, 100));
    context->setFrameColor(CColor(214, 145, 70, 255));
    context->drawRect(getViewSize(), kDrawFilledAndStroked);
    context->setClipRect(saved);
}

// The children get the press first, and their answer decides the rest. A right click that no child
// took opens the menu and leaves the selection alone. A press on a knob of a selected slot starts
// a linked edit and keeps the selection as well. Any other press changes the selection.
CMouseEventResult CDrumKitSlotView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult childAnswer = CViewContainer::onMouseDown(where, buttons);
    const bool childTook = childAnswer != kMouseEventNotHandled;
    if ((buttons & kRButton) && !childTook) {
        if (menu_ && getFrame()) {
            const CPoint mouse = getFrame()->getCurrentMouseLocation();
            menu_->setFrame(getFrame());
            // One pixel at the mouse, so the popup opens there and not at the slot's corner. The
            // frame is set by hand because the menu was never added to a view.
            menu_->setViewSize(CRect(mouse.x, mouse.y, mouse.x + 1, mouse.y + 1), false);
            // Built afresh for each opening: the entries depend on the number of selected slots
            // and on whether the current kit can be saved.
            rebuildMenu();
            menu_->popup();
        }
        return kMouseEventHandled;
    }
    CView* under = getViewAt(where, true);
    if (selected_ && panel_ && under && under->isTypeOf("Merra_AnimKnob")) {
        // A linked edit: the same knob of every other selected slot follows by the same amount.
        auto* knob = static_cast<CControl*>(under);
        Ostra::IPluginParameter* own = knob->getParameter();
        int32_t k = -1;
        // Finds which slot parameter the knob shows by comparing pointers. If none matches, k
        // stays -1 and only the knob itself moves.
        for (int32_t i = 0; own && core_ && i < CDrumKitModule::kNumSlotParams; ++i)
            if (core_->getModuleParameter(4, slot_, i) == own)
                k = i;
        linked_.fill({});
        if (k >= 0) {
            for (CDrumKitSlotView* other : panel_->getSelection()) {
                if (other == this || !other)
                    continue;
                const int32_t s = other->getSlotIndex();
                Ostra::IPluginParameter* p = core_->getModuleParameter(4, s, k);
                // Remembers where each follower stood at the press; valueChanged() adds the knob's
                // movement to it.
                if (p && validDrumSlot(s))
                    linked_[size_t(s)] = {p, float(p->getNormalized())};
            }
            knobStart_ = knob->getValue();
            // A second button pressed during the drag comes through here again, with this slot
            // already installed as the listener. Saving it as the original would make
            // valueChanged() call itself without end.
            if (linkedKnob_ != knob) {
                linkedKnob_ = knob;
                knobListener_ = knob->getListener();
            }
            knob->setListener(this);
        }
    } else if (panel_) {
        // A reference to the panel's own list, so the edits below change the selection for all
        // slots.
        std::vector<CDrumKitSlotView*>& list = panel_->getSelection();
        const auto found = std::find(list.begin(), list.end(), this);
        // The frame hands control with the left button on as the middle button.
        if ((buttons & kControl) || (buttons & kMButton)) {
            if (found != list.end())
                list.erase(found);
            else
                list.push_back(this);
        } else if (buttons & kShift) {
            if (list.empty()) {
                list.push_back(this);
            } else {
                int32_t from = list.front()->getSlotIndex();
                int32_t to = slot_;
                // The list is in click order, not sorted. With 9 and then 0 selected, a
                // shift-click on 4 lies below the first entry, so the range runs between 4 and the
                // last entry, 0. The loop's min and max turn that into 0 to 4.
                if (to < from)
                    from = slot_, to = list.back()->getSlotIndex();
                // Cleared only now, since the range was read from its first and last entries.
                list.clear();
                for (int32_t s = std::min(from, to); s <= std::max(from, to); ++s)
                    if (CDrumKitSlotView* view = panel_->getSlotView(s))
                        list.push_back(view);
            }
        } else {
            list.assign(1, this);
        }
        // Makes every slot that receives it compare itself with the new list, including those that
        // just left it.
        notifyFrame(this, DrumKitMessage::SlotSelectionChanged);
        setDirty(true);
    }
    notifyFrame(this, Notify::DrumKitSlotChanged);
    // A child that took the press is left to do its own preview, as the key field does; otherwise
    // the sample would be triggered twice.
    if (!childTook && previewOnSelect_)
        previewSlot();
    return childTook ? childAnswer : kMouseEventHandled;
}

CMouseEventResult CDrumKitSlotView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    // The container goes first, so a value that the knob changes on release still reaches the
    // linked slots before the listener is put back.
    const CMouseEventResult answer = CViewContainer::onMouseUp(where, buttons);
    // The link lasts until none of the three buttons is reported as held.
    if (!(buttons & (kLButton | kRButton | kMButton))) {
        linked_.fill({});
        if (linkedKnob_) {
            linkedKnob_->setListener(knobListener_);
            linkedKnob_ = nullptr;
            knobListener_ = nullptr;
        }
    }
    return answer;
}

// Stands in as the knob's listener during a linked edit and passes each change on to the original
// one.
void CDrumKitSlotView::valueChanged(CControl* control)
{
    if (control && control == linkedKnob_) {
        // Measured from the press, not from the last change, so the slots keep their distance
        // after hitting a limit. A follower that began at 0.9 stops at 1.0 for +0.3, and is at
        // 0.95 when the knob returns to +0.05.
        const float delta = control->getValue() - knobStart_;
        for (const LinkedParameter& p : linked_)
            if (p.parameter)
                p.parameter->setNormalized(std::clamp(p.start + delta, 0.0f, 1.0f), 4);
        if (knobListener_)
            knobListener_->valueChanged(control);
    }
}

void CDrumKitSlotView::rebuildMenu()
{
    if (!menu_)
        return;
    menu_->removeAllEntries();
    menu_->setSelectCallback([this](CMenuItem* item) { onMenuChoice(item); });
    menu_->addEntry("Lock All")->setTag(kLockAllTag);
    menu_->addEntry("Unlock All")->setTag(kUnlockAllTag);
    menu_->addSeparator();
    CMenuItem* save = menu_->addEntry("Save Drumkit");
    save->setTag(kSaveKitTag);
    save->setEnabled(kitSaver_.canSaveCurrent());
    menu_->addEntry("Save Drumkit as..")->setTag(kSaveKitAsTag);
    for (int32_t i = kNumSlots - 1; i >= 0; --i) {
        CMenuItem* copy = menu_->addEntryByPath((std::string("Copy sample to|") + drumSlotMenuName(i)).c_str());
        CMenuItem* swap = menu_->addEntryByPath((std::string("Swap sample with|") + drumSlotMenuName(i)).c_str());
        // The tag carries the target slot: a swap with slot 5 is kSwapTagBase + 5, and
        // onMenuChoice() subtracts the base again.
        for (auto [item, tag] : {std::pair{copy, kCopyTagBase + i}, std::pair{swap, kSwapTagBase + i}}) {
            if (!item)
                continue;
            item->setTag(tag);
            // Copying or swapping a slot with itself is shown but cannot be chosen.
            item->setEnabled(i != slot_);
        }
    }
    menu_->addSeparator();
    menu_->addEntry("remove sample")->setTag(kRemoveSampleTag);
    // Swapping needs exactly two selected slots. This slot need not be one of them.
    if (panel_ && panel_->getSelection().size() == 2) {
        menu_->addSeparator();
        menu_->addEntry("swap slot samples")->setTag(kSwapSelectedTag);
    }
}

// Turns the chosen tag back into an action. Entries that change samples run on to the message at
// the end; locking, saving and unknown tags return before it. Without a kit module no entry does
// anything, locking included.
void CDrumKitSlotView::onMenuChoice(CMenuItem* item)
{
    CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr;
    if (!item || !kit)
        return;
    const int32_t tag = item->getTag();
    if (tag == kRemoveSampleTag) {
        kit->clearSlot(slot_);
    } else if (tag >= kSwapTagBase && tag < kSwapTagBase + kNumSlots) {
        kit->swapSlots(slot_, tag - kSwapTagBase);
    } else if (tag >= kCopyTagBase && tag < kCopyTagBase + kNumSlots) {
        kit->copySlot(slot_, tag - kCopyTagBase);
    } else if (tag == kSwapSelectedTag) {
        // Counted again here, because the two entries are indexed directly below.
        if (!panel_ || panel_->getSelection().size() != 2)
            return;
        kit->swapSlots(panel_->getSelection()[0]->getSlotIndex(), panel_->getSelection()[1]->getSlotIndex());
    } else if (tag == kLockAllTag || tag == kUnlockAllTag) {
        setLockMask(tag == kLockAllTag ? kAllLocked : 0);
        return;
    } else if (tag == kSaveKitTag) {
        kitSaver_.saveCurrent(this);
        return;
    } else if (tag == kSaveKitAsTag) {
        kitSaver_.save(this, nullptr);
        return;
    } else {
        return;
    }
    // Makes names, key fields and waveforms read the kit again.
    notifyFrame(this, Notify::DrumSamplesChanged);
}

void CDrumKitSlotView::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    // Only files that the slot accepts light it up; other drags go to the container. onDragLeave()
    // uses dragHover_ to tell which of the two it has to end.
    if (CDragContainer::matchFileExtension(drag, kDropExtensions, false, false)) {
        dragHover_ = true;
        setDirty(true);
        return;
    }
    CViewContainer::onDragEnter(drag, where);
}

void CDrumKitSlotView::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    if (dragHover_) {
        dragHover_ = false;
        setDirty(true);
        return;
    }
    CViewContainer::onDragLeave(drag, where);
}

// Puts the dropped files into consecutive slots, beginning with this one. Returning false leaves
// the drop to someone else.
bool CDrumKitSlotView::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (!drag)
        return false;
    if (!CDragContainer::matchFileExtension(drag, kDropExtensions, false, false))
        return CViewContainer::onDrop(drag, where);
    // A kit file is the editor's to load.
    if (CDragContainer::matchFileExtension(drag, "qvdk", false, false))
        return false;
    CDrumKitModule* kit = core_ ? core_->getDrumKitModule() : nullptr;
    int32_t loaded = 0;
    int32_t size = 0, type = 0;
    // Stops at the last slot: three files dropped on slot 10 fill 10 and 11, and the third is
    // ignored.
    for (void* item = drag->first(size, type); item && slot_ + loaded < kNumSlots; item = drag->next(size, type)) {
        if (type != kDragFilePath && type != kDragText && type != kDragInternalText)
            continue;
        // The item is copied by its stated size, so it need not end in a zero byte, and a negative
        // size counts as 0. The next line cuts the text at the first zero byte, if there is one.
        std::string path(static_cast<const char*>(item), size_t(std::max(size, 0)));
        path.resize(std::strlen(path.c_str()));
        std::string regionFile;
        // Dragged text may describe a region of the host instead of a plain path; the audio file
        // it names then takes the place of the text.
        if (type != kDragFilePath && parseHostRegionDrag(path.c_str(), regionFile, nullptr, nullptr))
            path = regionFile;
        // A skipped item uses up no slot, so the accepted files stay next to each other.
        if (path.empty() || !Core::has_extension(path.c_str(), "wav|aif|aiff"))
            continue;
        if (kit)
            kit->loadDroppedFile(slot_ + loaded, path.c_str());
        ++loaded;
    }
    // Sent once after the loop, so the views refresh a single time however many files were
    // dropped.
    notifyFrame(this, Notify::DrumSamplesChanged);
    return true;
}

}  // namespace Merra
