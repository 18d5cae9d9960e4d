/*
 * Builds the arpeggiator page: a tab view with a panel for each of the first eight arpeggiator
 * modules. Controls with a parameter work through it, while the key range, fixed note and mode
 * lock write to the arpeggiator directly. Mode and key range changes arrive in valueChanged, which
 * stores them, reports old and new values for undo and applies the key range; notify carries
 * settings the other way, back into the controls. applyModeRules runs after building, after a mode
 * change and after a notification, so strum and octave shift follow the mode.
 */
#include "source/editor/arp/CARPContainer.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorStates.h"
#include "source/editor/arp/ArpPanelControls.h"
#include "source/editor/arp/CArpPatternControl.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/editor/widgets/CTextLabel2.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kMenuStyle = 0x400;
// The number is the arpeggiator's index counted from 0, so the third panel uses
// ARP_2_STRUM_VISIBLE.
constexpr const char kStrumState[] = "ARP_%i_STRUM_VISIBLE";
constexpr const char kLockHint[] = "LOCK MODE DURING ARP-PRESET LOAD";

// Parameter numbers of an arpeggiator's host parameters.
enum ArpPanelParameter : int32_t {
    // These go to getModuleParam as they stand, so the gaps at 4, 6 and 7 have to stay: closing
    // them would bind controls to other parameters.
    kSpeedParameter = 0,
    kOctavesParameter = 1,
    kGateParameter = 2,
    kLengthParameter = 3,
    kModeParameter = 5,
    kVeloModeParameter = 8,
    kEnabledParameter = 9,
    kVeloAmountParameter = 10,
    kHumanizeParameter = 11,
    kShiftParameter = 12,
    kStrumParameter = 13,
};

const char* const kOctaveNames[] = {"1 octave", "2 octave", "3 octave", "4 octave"};
const char* const kOctaveShiftNames[] = {"-12", "0", "+12"};

struct FixedNoteEntry {
    const char* title;  // null: a separator
    int32_t tag;
};
// The tags are handed to setFixedNote unchanged: 0 for off, a note number 12 apart for each octave
// (48, 60, 72), or one of the arpeggiator's chord constants.
const FixedNoteEntry kFixedNoteEntries[] = {
    {"OFF", 0},
    {"C2 (default)\nC2", 60},
    {"C3", 72},
    {"C1", 48},
    {nullptr, 0},
    {"Chord Detection\nChord Det.", CPatternArpeggiator::kFixedChord},
    {"Chord Detection with min/maj scale\nChord Det. +", CPatternArpeggiator::kFixedChordScale},
};

// Null without a frame, and also when the frame's editor is of another class.
CQuorvelEditor* editorOf(CFrame* frame) { return frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr; }

// A pull-down styled from its text-box item: transparent, the editor font at the item's size.
void styleMenu(CCustomOptionMenu* menu, const CSkinFile::textbox_item_t& item)
{
    menu->setTransparency(true);
    menu->setFont(&kFontOswald, int32_t(item.font.size));
    menu->setFontColor(item.font.color);
    menu->setTextFace(item.font.face);
    menu->setStyle(kMenuStyle);
}

// Keeps the size and drops the position, for a view inside a container that already sits there:
// (100, 50, 300, 80) becomes (0, 0, 200, 30).
CRect atOrigin(const CRect& rect) { return CRect(0, 0, rect.getWidth(), rect.getHeight()); }

}  // namespace

// The building order matters. The display comes before the strip, the pattern buttons and the
// strum state that use it, and applyModeRules comes last because it touches controls from several
// steps. Callbacks capture this or the display, so neither may go away before the buttons do.
CArpContainer::CArpContainer(const CRect& size, CFrame* frame, CQuorvel* core_, int32_t index_,
                             CViewContainer* browserContainer)
    : CViewContainer(size, frame, nullptr), core(core_), index(index_), presetInterface(index_, core_)
{
    // 1.-2.
    setTransparency(true);
    CSkinFile* skin = getSkinFile();
    // Null without a core or when the slot holds another class; the controls below then start from
    // mode 0 and the full key range.
    CPatternArpeggiator* arp = arpeggiator();
    createLabelLayerFromSkin("center.arp.labels", this);

    // 3. On/off.
    onOffButton = createModTargetButtonFromSkin("center.arp.onoff", frame, parameter(kEnabledParameter));
    addView(onOffButton);

    // 4.-5. The display and the strip above it.
    display = createArpPatternDisplay(frame, core, index, this);
    patternControl = new CArpPatternControl("center.arp.display.pattern_control", frame, core, index, display);
    addView(patternControl);

    // 6. Shift and transpose.
    struct PatternButton {
        const char* key;
        const char* text;
        uint32_t glyph;
        bool shift;
        int32_t amount;
    };
    // A null text makes the loop take the glyph. The flag picks what the amount means: steps to
    // shift the pattern by when true, semitones to transpose it by when false, so 12 is an octave.
    const PatternButton buttons[] = {
        {"center.arp.display.pitch_up", "+1", 0, false, 1},
        {"center.arp.display.pitch_down", "-1", 0, false, -1},
        {"center.arp.display.one_left", nullptr, 0xE75D, true, -1},
        {"center.arp.display.one_right", nullptr, 0xE75E, true, 1},
        {"center.arp.display.variation_up", nullptr, 0xE75F, false, 12},
        {"center.arp.display.variation_down", nullptr, 0xE75C, false, -12},
    };
    for (const PatternButton& b : buttons) {
        auto* button = b.text ? new CArpSimplebutton(b.key, frame, b.text) : new CArpSimplebutton(b.key, frame, b.glyph);
        // The callback runs long after this constructor has returned and its local table is gone,
        // so it captures copies of the values and not the entry b.
        CPatternArpDisplay* shown = display;
        const bool shift = b.shift;
        const int32_t amount = b.amount;
        button->setCallback([shown, shift, amount] {
            if (!shown)
                return;
            if (shift)
                shown->shiftPattern(amount);
            else
                shown->transposePattern(amount);
        });
        // The amounts 12 and -12 occur once each in the table and serve to recognise the two
        // octave buttons, which are kept as members.
        if (b.amount == 12)
            octaveUp = button;
        else if (b.amount == -12)
            octaveDown = button;
        addView(button);
    }

    // 7. Strum edit, kept per arpeggiator with the editor's states.
    strumButton = new CArpSimplebuttonHoverText("center.arp.display.show_strum", frame, "Strum", "Strum Edit");
    // Replaces the momentary mode set by the button's constructor. In toggle mode the callback
    // runs for switching off too, which the stored state depends on.
    strumButton->setMode(Merra_ActionButton::kToggle);
    strumButton->setCallback([this] {
        // The press has already been handled when the callback runs, so this is the new state.
        const int32_t on = strumButton->isOn() ? 1 : 0;
        if (display)
            display->strumEditMode = on != 0;
        storeEditorState(editorOf(getFrame()), &on, kStrumState, int(index));
        if (display)
            display->setDirty(true);
    });
    int32_t strumVisible = 0;
    restoreEditorState(editorOf(frame), &strumVisible, kStrumState, int(index));
    if (display)
        display->strumEditMode = strumVisible != 0;
    // setOn does not run the callback, which only a mouse press does; that is why the display's
    // flag is set separately above.
    strumButton->setOn(strumVisible != 0);
    addView(strumButton);

    // 8.-9. Octave shift, for chords.
    octaveShiftLabel = createTextLabel2(skin->getTextBox("center.arp.display.octave_shift_label"), "Oct. Shift:");
    addView(octaveShiftLabel);
    octaveShiftMenu = new CArpSimpleOptionMenu("center.arp.display.octave_shift", frame, parameter(kShiftParameter));
    for (const char* name : kOctaveShiftNames)
        octaveShiftMenu->addEntry(name);
    // The constructor got the parameter while the menu was still empty; it is set again now that
    // the three entries exist.
    octaveShiftMenu->setParameter(parameter(kShiftParameter));
    addView(octaveShiftMenu);

    // 10. Mode: "Poly" and "Chords" set apart; the entries' tags are the modes.
    const CSkinFile::textbox_item_t modeItem = skin->getTextBox("center.arp.pldn.mode");
    modeMenu = new CCustomOptionMenu(modeItem.pos, frame, nullptr, nullptr, 0);
    styleMenu(modeMenu, modeItem);
    const char* const* modeNames = getArpModeNames();
    for (int32_t i = 0; i < getArpModeCount(); ++i) {
        // The separators come before Poly and before Chords. The mode is read back from an entry's
        // tag, so the separators cannot shift it.
        if (i == kPolyMode || i == kChordsMode)
            modeMenu->addSeparator();
        if (CMenuItem* item = modeMenu->addEntry(modeNames[i]))
            item->setTag(i);
    }
    modeMenu->setParameter(parameter(kModeParameter));
    // valueChanged tells the mode menu and the two key selectors apart by this tag.
    modeMenu->setTag(kModeTag);
    modeMenu->setListener(this);
    modeMenu->setValue(float(arp ? arp->keySettings().playMode.load() : 0));
    addView(modeMenu);

    // 11. Speed: straight, dotted and triplet divisions in three columns.
    const CSkinFile::textbox_item_t speedItem = skin->getTextBox("center.arp.pldn.speed");
    auto* speed = new CCustomOptionMenuModable(speedItem.pos, frame, parameter(kSpeedParameter), getArpSpeedNames(),
                                               getArpSpeedCount());
    styleMenu(speed, speedItem);
    // A third of the entries for each column. The division drops a remainder, so the table of
    // speeds fills three columns evenly only with a multiple of 3.
    speed->setOptionInt(getArpSpeedCount() / 3);
    addView(speed);

    // 12. Octaves.
    const CSkinFile::textbox_item_t octavesItem = skin->getTextBox("center.arp.pldn.octaves");
    auto* octaves = new CCustomOptionMenuModable(octavesItem.pos, frame, parameter(kOctavesParameter), kOctaveNames,
                                                 int32_t(std::size(kOctaveNames)));
    styleMenu(octaves, octavesItem);
    addView(octaves);

    // 13. Fixed note: straight to the arpeggiator, no parameter and no undo.
    const CSkinFile::textbox_item_t fixedItem = skin->getTextBox("center.arp.pldn.fixed_note");
    fixedNoteMenu = new CCustomOptionMenu(fixedItem.pos, frame, nullptr, nullptr, 0);
    styleMenu(fixedNoteMenu, fixedItem);
    for (const FixedNoteEntry& entry : kFixedNoteEntries) {
        if (!entry.title) {
            fixedNoteMenu->addSeparator();
            continue;
        }
        if (CMenuItem* item = fixedNoteMenu->addEntry(entry.title))
            item->setTag(entry.tag);
    }
    // The arpeggiator is looked up at each selection instead of being captured, so the callback
    // holds no pointer to an engine object.
    fixedNoteMenu->setSelectCallback([this](CMenuItem* item) {
        if (CPatternArpeggiator* a = arpeggiator(); a && item)
            a->setFixedNote(item->getTag());
    });
    if (arp)
        fixedNoteMenu->setCurrentByTag(arp->getFixedNote());
    addView(fixedNoteMenu);

    // 14. Lock the mode while an arp preset loads.
    lockButton = createActionButtonFromSkin("center.arp.lock", frame);
    lockButton->setHintText(kLockHint);
    // The lock is held as 1 or 0 and read back against 0.5.
    lockButton->setValue(arp && arp->getLockMode() ? 1.0f : 0.0f);
    Merra_ActionButton* lock = lockButton;
    lockButton->clickCallback = [this, lock](int32_t) {
        if (CPatternArpeggiator* a = arpeggiator())
            a->setLockMode(lock->getValue() > 0.5f);
    };
    // The lock is no parameter, so nothing else here brings the button up to date when a preset
    // changes it.
    lockButton->messageCallback = [this, lock](CBaseObject*, const char* message) -> CMessageResult {
        if (message == Notify::PresetChanged)
            if (CPatternArpeggiator* a = arpeggiator())
                lock->setValue(a->getLockMode() ? 1.0f : 0.0f);
        // Returned even after the button was updated, so the message is not reported as handled.
        return kMessageUnknown;
    };
    addView(lockButton);

    // 15. Velocity mode.
    const CSkinFile::textbox_item_t veloItem = skin->getTextBox("center.arp.pldn.velomode");
    auto* velocityMode = new CCustomOptionMenu(veloItem.pos, frame, nullptr, getArpVelocityModeNames(),
                                               getArpVelocityModeCount());
    styleMenu(velocityMode, veloItem);
    velocityMode->setParameter(parameter(kVeloModeParameter));
    addView(velocityMode);

    // 16.-17. The key range.
    const auto keySelector = [this, skin](const char* key, int32_t tag, int32_t note) {
        // Shared by both ends of the range; the tag tells valueChanged which end moved, and this
        // panel is the listener.
        auto* selector = new CMidiKeySelector(skin->getTextBox(key), tag, note, this);
        addView(selector);
        return selector;
    };
    startKey = keySelector("center.arp.pldn.startnote", kStartTag, arp ? arp->keySettings().lowestKey.load() : 0);
    // 0 to 127 is the whole MIDI key range, used when there is no arpeggiator to ask.
    endKey = keySelector("center.arp.pldn.endnote", kEndTag, arp ? arp->keySettings().highestKey.load() : 127);

    // 18. Dials.
    strumDial = createModableKnobFromSkin(this, "center.arp.dial.strum", core, parameter(kStrumParameter), nullptr,
                                          nullptr).dial;
    createModableKnobFromSkin(this, "center.arp.dial.humanize", core, parameter(kHumanizeParameter), nullptr, nullptr);
    // Shuffle is a global parameter and takes no arpeggiator index, so the dial on each panel
    // moves the same value.
    createModableKnobFromSkin(this, "center.arp.dial.shuffle", core,
                              core ? core->getModuleParam(kParamKindGlobal, 0, 0) : nullptr, nullptr, nullptr);
    // Snapping belongs to Merra_AnimKnob, so a dial of another class is left as it was built. The
    // snap point is the middle of the range.
    if (auto* gate = dynamic_cast<Merra_AnimKnob*>(
            createModableKnobFromSkin(this, "center.arp.dial.gate", core, parameter(kGateParameter), nullptr, nullptr)
                .dial)) {
        gate->setSnapValue(0.5f);
        gate->setSnapEnabled(true);
    }
    if (auto* length = dynamic_cast<Merra_AnimKnob*>(createModableKnobFromSkin(this, "center.arp.dial.length", core,
                                                                                 parameter(kLengthParameter), nullptr,
                                                                                 nullptr)
                                                         .dial)) {
        length->setStepped(true);
        length->setStepCount(31);
    }
    createModableKnobFromSkin(this, "center.arp.dial.veloamount", core, parameter(kVeloAmountParameter), nullptr,
                              nullptr);

    // 19. The preset line, at the origin of its container.
    CSkinFile::browserinfo_item_t item = skin->getBrowserInfo("center.arp.browser");
    // createArpPage has already placed the surrounding container at the skin's position; keeping
    // it here as well would offset the browser twice.
    item.pos = atOrigin(item.pos);
    if (CPresetBrowser* browser = createPresetBrowser(item, frame, &presetInterface, kPresetBrowserStyle)) {
        // With no container to take the browser, its reference is released here, as nobody else
        // would do it.
        if (browserContainer)
            browserContainer->addView(browser);
        else
            browser->forget();
    }

    // 20. After the strum state: a mode without strum switches it off again.
    applyModeRules();
}

// Callers must check the result: it is null without a core and when the object at this index is of
// another class.
CPatternArpeggiator* CArpContainer::arpeggiator() const
{
    return core ? dynamic_cast<CPatternArpeggiator*>(core->getArpeggiator(index)) : nullptr;
}

Ostra::IPluginParameter* CArpContainer::parameter(int32_t number) const
{
    return core ? core->getModuleParam(kParamKindArpeggiator, index, number) : nullptr;
}

// Poly allows strum but hides the octave shift, Chords allows strum and shows the shift, and other
// modes have neither. Repeated calls give the same result, so it can run after any change.
void CArpContainer::applyModeRules()
{
    CPatternArpeggiator* arp = arpeggiator();
    const int32_t mode = arp ? arp->keySettings().playMode.load() : 0;
    const bool chords = mode == kChordsMode;
    const bool strum = mode == kPolyMode || mode == kChordsMode;
    if (octaveShiftLabel)
        octaveShiftLabel->setVisible(chords);
    if (octaveShiftMenu)
        octaveShiftMenu->setVisible(chords);
    if (strumButton) {
        strumButton->setEnabled(strum);
        // This runs no callback, so the display's flag is cleared separately below and the stored
        // editor state keeps its value.
        if (!strum)
            strumButton->setOn(false);
        strumButton->setDirty(true);
    }
    if (strumDial) {
        strumDial->setEnabled(strum);
        strumDial->setDirty(true);
    }
    // Repaints the display only when strum editing was really on.
    if (!strum && display && display->strumEditMode) {
        display->strumEditMode = false;
        display->setDirty(true);
    }
}

void CArpContainer::valueChanged(CControl* control)
{
    CPatternArpeggiator* arp = arpeggiator();
    if (!control || !arp || !core)
        return;
    ArpKeySetting& settings = arp->keySettings();
    // Taken before the switch changes anything, since undo needs both sides. The order of the four
    // values must match the second array below; syncTrigger is carried along although no case here
    // changes it.
    const int32_t old[4] = {settings.lowestKey, settings.highestKey, settings.playMode, settings.syncTrigger};
    switch (control->getTag()) {
    case kModeTag:
        // With no current entry the mode stays as it was; the rules are applied again all the
        // same.
        if (CMenuItem* current = modeMenu->getCurrent())
            settings.playMode = current->getTag();
        applyModeRules();
        break;
    case kStartTag:
        settings.lowestKey = startKey->getNote();
        break;
    case kEndTag:
        settings.highestKey = endKey->getNote();
        break;
    default:
        break;
    }
    const int32_t now[4] = {settings.lowestKey, settings.highestKey, settings.playMode, settings.syncTrigger};
    if (CUndoHandler* undo = core->getUndoHandler())
        undo->arpSettingsChanged(index, old, now);
    // Comes after the new keys are stored, so that the engine works with the changed range.
    core->applyArpKeyRange(index);
}

CMessageResult CArpContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ARPChanged || message == Notify::PresetChanged) {
        // The arpeggiator is the source here and the controls follow it, after a preset load or a
        // change made elsewhere.
        if (CPatternArpeggiator* arp = arpeggiator()) {
            const ArpKeySetting& settings = arp->keySettings();
            if (startKey)
                startKey->setNote(settings.lowestKey);
            if (endKey)
                endKey->setNote(settings.highestKey);
            if (modeMenu)
                modeMenu->setValue(float(settings.playMode));
            if (fixedNoteMenu) {
                fixedNoteMenu->setCurrentByTag(arp->getFixedNote());
                fixedNoteMenu->setDirty(true);
            }
        }
        // Runs without an arpeggiator too, which counts as mode 0.
        applyModeRules();
    }
    // The base class gets the message whether or not it was used above.
    return CViewContainer::notify(sender, message);
}

// ---- The page ---------------------------------------------------------------------------------

CARPContainer::CARPContainer(const CRect& size, CFrame* frame, CQuorvel* core_)
    : CViewContainer(size, frame, nullptr), core(core_)
{
    setTransparency(true);
}

void CARPContainer::setVisible(bool visible)
{
    setVisibleRecursive(visible, false);
    // Only showing the page records it; a page being hidden must not overwrite the stored tab.
    if (!visible)
        return;
    const int32_t tab = kMainTab;
    storeEditorState(editorOf(getFrame()), &tab, "ACTIVE_MAIN_TAB");
}

void CARPContainer::refreshActiveArpDisplay()
{
    if (!tabView)
        return;
    const int32_t active = tabView->getSelected();
    CArpContainer* panel = getPanel(active);
    // Only the selected panel is refreshed, and only while the page can be seen, so hidden
    // displays cost nothing.
    if (!panel || !isVisibleInHierarchy())
        return;
    if (CPatternArpDisplay* display = panel->getDisplay()) {
        // The tick is compared around the update, so the display is repainted only when the
        // position has moved; a standing arpeggiator causes no painting.
        const double before = display->getCurrentTick();
        display->updateCurrentTick();
        if (display->getCurrentTick() != before)
            display->setDirty(true);
    }
    if (CArpPatternControl* strip = panel->getPatternControl())
        strip->refresh();
}

CViewContainer* createArpPage(CFrame* frame, CQuorvel* core)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::tabs_item_t item = skin->getTabsItem("center.arp.container");
    auto* page = new CARPContainer(item.pos, frame, core);

    // Without a core or keeper the list stays empty and the page is still returned, with a tab
    // view but no panels.
    std::vector<CBasicModule*> modules;
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleArpeggiator, modules);

    // The page itself sits at the skin's position, so the tab view inside it starts at 0, 0.
    const CRect tabRect = atOrigin(item.pos);
    auto* tabs = new CDynamicTabView(tabRect, item.tabs_pos, frame, core, kModuleArpeggiator, 32);
    tabs->setTabsItem(item);
    tabs->setDefaultTabWidth(item.default_tab_width);
    tabs->setBackground(skin->getBitmap("center.arp.bitmap_path"));
    tabs->setTransparency(true);
    page->addView(tabs);
    page->tabView = tabs;

    const double barHeight = item.tabs_pos.getHeight();
    // The panel is as high as the area less the tab bar, moved down by 1: an area of 400 with a
    // bar of 30 gives 1 to 371, a height of 370.
    const CRect panelRect(0, 1, tabRect.getWidth(), tabRect.getHeight() - barHeight + 1);
    CModHandler* handler = core ? core->getModHandler() : nullptr;
    // The position in this list is also the index the panel uses to find its arpeggiator and
    // parameters, so the keeper's order has to match the core's numbering.
    for (size_t i = 0; i < modules.size() && i < 8; ++i) {
        const int32_t tab = tabs->addModuleTab(modules[i], 0);
        // The preset line gets a container of its own, added to the page and not to the panel;
        // addTabPageView below makes it known to the tab.
        auto* browserContainer = new CViewContainer(skin->getRect("center.arp.browser.pos"), frame, nullptr);
        browserContainer->setTransparency(true);
        auto* panel = new CArpContainer(panelRect, frame, core, int32_t(i), browserContainer);
        page->panels[i] = panel;
        tabs->addViewToTab(tab, panel);
        char sourceName[32];
        // A fallback counted from 1, so the first panel has PARP_key_1; a pattern arpeggiator
        // writes its own name over it, within the same 32 bytes.
        std::snprintf(sourceName, sizeof sourceName, "PARP_key_%d", int(i) + 1);
        if (auto* arp = dynamic_cast<CPatternArpeggiator*>(modules[i]))
            arp->makeKeyParamName(sourceName, int32_t(sizeof sourceName));
        // The tab gets the modulation source of that name, or null when there is no modulation
        // handler.
        tabs->setTabObject(tab, handler ? handler->findSourceByName(sourceName) : nullptr);
        tabs->addTabPageView(tab, browserContainer);
        tabs->setTransparency(true);
        page->addView(browserContainer);
    }
    // Done once, after the loop has added all the tabs.
    tabs->updateTabBar();
    tabs->setStateName("ACTIVE_ARP");
    return page;
}

}  // namespace Merra

Merra::CViewContainer* CreateArpGUIModule(Merra::CViewContainer* container, CQuorvel* core)
{
    // The container only supplies the frame and may be null; the new page is not added to it,
    // which is left to the caller.
    return Merra::createArpPage(container ? container->getFrame() : nullptr, core);
}
