/*
 * Builds the wheels, keyboard, source handles and lock buttons from skin entries and two constant
 * tables. The builders in keyboardarea create each view, configure it and add it to the frame; the
 * two editor methods at the end call them with the editor as listener and store the pointers they
 * need in pages. Some code picks table rows by position, so the order of both tables matters. The
 * frame must exist before either builder runs, since it is used unchecked.
 */
#include "source/editor/KeyboardArea.h"

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinViewFactories.h"

// ---- Wheels ------------------------------------------------------------------------------------

CPitchBendWheel::CPitchBendWheel(const Merra::CSkinFile::bitmap_item_t& item, CControlListener* listener,
                                 int32_t tag)
    : Merra_AnimKnob(item.pos, nullptr, listener, tag, item.num_bitmaps, item.height_of_one,
                     Merra::getCachedBitmap(item.bitmap_path.c_str()), Merra::CPoint(), nullptr)
{
    setCircularHit(false);
}

Merra::CMouseEventResult CPitchBendWheel::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    if (buttons & Merra::kMButton)
        return Merra::kMouseEventHandled;
    return Merra_AnimKnob::onMouseDown(where, buttons);
}

Merra::CMouseEventResult CPitchBendWheel::onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    // The base class handles the release first, so the centre set below is the last value written.
    // Its result is dropped: both paths report the release as handled.
    Merra_AnimKnob::onMouseUp(where, buttons);
    if (!springBack)
        return Merra::kMouseEventHandled;
    setValue(0.5f);
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    setDirty(true);
    return Merra::kMouseEventHandled;
}

namespace keyboardarea {

// The row order is the order in which handles are added and indexed in Views. The last column
// picks the handle's class: -1 gives a plain one, and 0 or more a remappable one. The aftertouch
// value 24948 is 0x6174, far above the MIDI controller numbers 0 to 127, so it cannot be mistaken
// for one.
const HandleRow kHandles[kHandleCount] = {
    {"MMX_MIDI_PITCHBEND", "main.mod.pitchbend", "PITCH", -1},
    {"MMX_MIDI_CC1", "main.mod.modwheel", "MOD.", -1},
    {"MMX_MIDI_VELO", "main.mod.velocity", "VELOCITY", -1},
    {"MMX_MIDI_KEY", "main.mod.keytrack", "KEYTRACK", -1},
    {"MMX_MIDI_AFTERTOUCH", "main.mod.aftertouch", "AFTERTOUCH", 24948},  // 'at'
    {"MMX_MIDI_CC2", "main.mod.breath", "BREATH CTRL.", 2},
    {"MMX_MIDI_CC11", "main.mod.exprpedal", "EXPR. PEDAL", 11},
    {"MMX_MIDI_CC64", "main.mod.sustpedal", "SUST. PEDAL", 64},
    {"MMX_MATH_RND", "main.mod.random", "RANDOM", -1},
};

// createLockButtons takes the buttons by index (0 shuffle, 1 master volume, 2 master filter), so
// reordering these rows would store them under the wrong names.
const LockRow kLocks[kLockCount] = {
    {"main.button.lockshuffle", "Lock Shuffle"},
    {"main.button.lockmastervolume", "Lock Master Volume"},
    {"main.button.lockmasterfilter", "Lock Master Filter"},
};

// Only fills the record and creates no view; buildKeyboardArea makes the keyboard from it. The
// core is passed on as it is, null included.
Merra::CMidiKeys::CInfo keyboardInfo(CQuorvel* core)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    Merra::CMidiKeys::CInfo info;
    info.id = kKeyboardId;
    info.rect = skin->getRect("keys.pos");
    info.core = core;
    info.heightOfOne = skin->getInt("keys.height_of_one");
    info.normal = skin->getBitmap("keys.normal.bitmap_path");
    info.pressed = skin->getBitmap("keys.pressed.bitmap_path");
    info.pressed2 = skin->getBitmap("keys.pressed2.bitmap_path");
    info.numKeys = skin->getInt("keys.num_key");
    info.startKey = skin->getInt("keys.start_key");
    // These three pictures are named by fixed paths, unlike the pressed and normal ones, whose
    // paths come from skin keys.
    const char* const grey[3] = {"editor/keyboard/Keys1_grey.png", "editor/keyboard/Keys2_grey.png",
                                 "editor/keyboard/Keys3_grey.png"};
    for (int32_t k = 0; k < 3; ++k)
        info.grey[k] = Merra::getCachedBitmap(grey[k]);
    return info;
}

namespace {

// The wheel comes back attached to no frame; the caller has to add it.
CPitchBendWheel* makeWheel(const char* key, CControlListener* listener, int32_t tag, float value)
{
    auto* wheel = new CPitchBendWheel(Merra::getSkinFile()->getBitmapItem(key), listener, tag);
    // Set before it joins the frame, so that it opens where it was instead of gliding there.
    wheel->setValue(value);
    return wheel;
}

}  // namespace

// Views holds plain pointers and frees nothing. The frame and the skin are used without a check,
// while the core may be null.
Views buildKeyboardArea(Merra::CFrame* frame, CQuorvel* core, CControlListener* listener, float modWheel,
                        float pitchWheel)
{
    Views views;
    views.pitchWheel = makeWheel("main.pitchwheel", listener, kPitchWheelTag, pitchWheel);
    // Set for the pitch wheel only; the modulation wheel keeps the default false and stays where
    // it is released.
    views.pitchWheel->springBack = true;
    frame->addView(views.pitchWheel);
    views.modWheel = makeWheel("main.modwheel", listener, kModWheelTag, modWheel);
    frame->addView(views.modWheel);

    Merra::CMidiKeys::CInfo info = keyboardInfo(core);
    views.keyboard = info.create();
    frame->addView(views.keyboard);

    // A missing core and a core without a matrix end the same way: all nine handles are still
    // made, with null sources.
    CModHandler* matrix = core ? core->getModHandler() : nullptr;
    for (int32_t i = 0; i < kHandleCount; ++i) {
        const HandleRow& row = kHandles[i];
        mod_source_t* source = matrix ? matrix->findSourceByName(row.source) : nullptr;
        // Rows 4 to 7 (24948, 2, 11 and 64) get the remappable class and the other five the plain
        // one. The test is for a negative number, so a row with controller 0 would count as
        // remappable.
        Merra::CModulationSourceDropper* handle =
            row.remapController < 0
                ? new Merra::CModulationSourceDropper(row.skinKey, frame, core, source, true)
                : new Merra::CModulationSourceDropper_Remap(row.skinKey, frame, core, source, row.remapController);
        // Row 1 is the modulation wheel's (MMX_MIDI_CC1). It is a plain handle that shows the
        // remap state all the same. The test goes by position, so a row inserted above it would
        // move this setting to another handle.
        if (i == 1)
            handle->setShowRemapState(true);
        handle->setText(row.caption);
        frame->addView(handle);
        views.handles[size_t(i)] = handle;
    }
    return views;
}

std::array<Merra::Merra_ActionButton*, kLockCount> buildLockButtons(Merra::CFrame* frame, CControlListener* listener)
{
    std::array<Merra::Merra_ActionButton*, kLockCount> buttons{};
    for (int32_t i = 0; i < kLockCount; ++i) {
        Merra::Merra_ActionButton* button =
            Merra::createActionButton(Merra::getSkinFile()->getBitmapItem(kLocks[i].skinKey), nullptr, nullptr);
        // A lock stays on until clicked again.
        button->setMode(Merra::Merra_ActionButton::kToggle);
        button->setHintText(kLocks[i].hint);
        frame->addView(button);
        // Attached last, so the set-up steps above run without the editor listening.
        button->setListener(listener);
        buttons[size_t(i)] = button;
    }
    return buttons;
}

}  // namespace keyboardarea

// ---- The editor's builders -----------------------------------------------------------------------

void CQuorvelEditor::createKeyboardArea(CQuorvel* core, Merra::CFrame* frame)
{
    // The modulation value goes before the pitch value, although the pitch wheel is built first.
    // Both are floats, so swapping them would compile and open each wheel at the other's position.
    const keyboardarea::Views views =
        keyboardarea::buildKeyboardArea(frame, core, this, getModWheelDisplay(), getPitchBendDisplay());
    // Only the wheels and the keyboard are kept; the handle pointers are dropped with the local
    // Views.
    pages.pitchWheel = views.pitchWheel;
    pages.modWheel = views.modWheel;
    pages.keyboard = views.keyboard;
}

void CQuorvelEditor::createLockButtons(Merra::CFrame* frame, CQuorvel* /*core*/)
{
    const auto buttons = keyboardarea::buildLockButtons(frame, this);
    pages.lockShuffle = buttons[0];
    pages.lockMasterVolume = buttons[1];
    pages.lockMasterFilter = buttons[2];
    // Called once all three pointers are in pages, not button by button.
    applyLockButtons();
}
