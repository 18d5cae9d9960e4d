/*
 * Translates between a trigger mode with its selected source and a single menu tag. readState
 * combines the handler's mode and source into the current tag and label, and buildMenu ticks the
 * entry carrying that tag. A choice travels the other way through chooseTag, which splits the tag,
 * writes the parameter and the handler, and reads the state back. While registered with the
 * parameter, the menu also refreshes on changes made elsewhere. One shared item handler paints the
 * entries of all these menus.
 */
#include "source/editor/modmatrix/CTriggerModeContext.h"

#include <cstdio>
#include <cstring>

#include "Controls/Merra_CLookAndFeel.h"
#include "Controls/Merra_CMenuItem.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CTriggerHandler.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

namespace {

constexpr int32_t kParameterOrigin = 4;
constexpr int32_t kCheckedFlag = 4;

}  // namespace

// The handler -----------------------------------------------------------------------------------

CTriggerModeHandler* CTriggerModeHandler::instance()
{
    static CTriggerModeHandler handler;
    return &handler;
}

CLookAndFeel* CTriggerModeHandler::lookAndFeel()
{
    if (!lookAndFeel_)
        lookAndFeel_ = CLookAndFeel::getDefault();
    return lookAndFeel_;
}

void CTriggerModeHandler::drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu* menu)
{
    getDefaultMenuItemHandler()->drawBackground(context, rect, menu);
}

void CTriggerModeHandler::drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                                   CCustomOptionMenu* /*menu*/)
{
    CDefaultCustomHandler::drawLookAndFeelItem(lookAndFeel(), context, rect, item, state);
    // Separators and submenu titles select no mode, so they get no second text.
    if (!item || item->isSeparator() || item->getSubmenu())
        return;
    context->setFont(&kFontOswald, 9.0, 0);
    const CRect text(rect.left + 2.0, rect.top, rect.right - 2.0, rect.bottom);
    context->drawString(item->getTag() == CTriggerModeContext::kAllOscillatorsTag ? "PER VOICE" : "GLOBAL", text, true,
                        kRightText);
}

bool CTriggerModeHandler::measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu* /*menu*/)
{
    lookAndFeel()->getMenuItemSize(item, width, height);
    // Only widths up to 50 grow: 50 becomes 70, while 51 stays 51.
    if (width && *width <= 50)
        *width += 20;
    return false;
}

// The menu --------------------------------------------------------------------------------------

CTriggerModeContext::CTriggerModeContext(const CRect& size, CFrame* frame, Ostra::IPluginParameter* modeParameter_,
                                         CTriggerHandler* triggerHandler_)
    : CCustomOptionMenu(size, frame, nullptr, nullptr, 0),
      modeParameter(modeParameter_),
      triggerHandler(triggerHandler_),
      core(nullptr)
{
    // A parameter of another type leaves the engine null, and buildMenu then lists no single
    // oscillators.
    if (auto* parameter = dynamic_cast<CQuorvelParam*>(modeParameter))
        core = parameter->getCore();
    setItemHandler(CTriggerModeHandler::instance());
    buildMenu();
    installSelectCallback();
    // Without an editor the registration is left to attached; the flag keeps it from happening
    // twice.
    if (modeParameter && getEditor()) {
        registerForParameter(modeParameter);
        registered = true;
    }
    readState();
}

// The registered flag is not copied: the copy starts unregistered and signs up for itself when it
// is attached.
CTriggerModeContext::CTriggerModeContext(const CTriggerModeContext& other)
    : CCustomOptionMenu(other),
      modeParameter(other.modeParameter),
      triggerHandler(other.triggerHandler),
      core(other.core),
      label(other.label),
      currentTag(other.currentTag),
      freeEntry(other.freeEntry),
      voiceEntries(other.voiceEntries)
{
    setOpenContainer(nullptr);
    // The callback captures this, so the copy needs its own; with the original's, a choice would
    // act on the wrong menu.
    installSelectCallback();
}

void CTriggerModeContext::installSelectCallback()
{
    setSelectCallback([this](CMenuItem* item) {
        if (item)
            chooseTag(item->getTag());
    });
}

bool CTriggerModeContext::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CTriggerModeContext") == 0) || CCustomOptionMenu::isTypeOf(className);
}

bool CTriggerModeContext::attached(CView* parent)
{
    const bool result = CCustomOptionMenu::attached(parent);
    if (!registered && modeParameter && getEditor()) {
        registerForParameter(modeParameter);
        registered = true;
    }
    return result;
}

CTriggerModeContext::~CTriggerModeContext()
{
    // The callback holds a plain pointer to this object and must not outlive it into the base
    // destructor.
    setSelectCallback(nullptr);
}

bool CTriggerModeContext::removed(CView* parent)
{
    // Clearing the flag lets a later attached register again.
    if (registered && modeParameter) {
        unregisterForParameter(modeParameter);
        registered = false;
    }
    return CCustomOptionMenu::removed(parent);
}

void CTriggerModeContext::setTarget(CTriggerHandler* handler)
{
    triggerHandler = handler;
    readState();
    removeAllEntries();
    buildMenu();
    setDirty(true);
}

void CTriggerModeContext::setModeParameter(Ostra::IPluginParameter* parameter)
{
    if (parameter == modeParameter)
        return;
    // The old parameter has to be released before its pointer is overwritten.
    if (registered && modeParameter)
        unregisterForParameter(modeParameter);
    registered = false;
    modeParameter = parameter;
    if (auto* quorvelParameter = dynamic_cast<CQuorvelParam*>(modeParameter))
        core = quorvelParameter->getCore();
    if (modeParameter && getEditor()) {
        registerForParameter(modeParameter);
        registered = true;
    }
    // Also fine with a null parameter, since the update reads the handler and ignores its
    // argument.
    updateFromParameter(modeParameter);
}

void CTriggerModeContext::readState()
{
    if (!triggerHandler) {
        label.clear();
        currentTag = 0;
        return;
    }
    char text[CTriggerHandler::kLabelCapacity + 16] = {};
    triggerHandler->getModeLabel(text);
    label = text;
    const int32_t mode = triggerHandler->getTriggerMode();
    const int32_t selected = triggerHandler->getSelectedSource();
    // A negative source means all oscillators: -1 gives tag 1000, while source 2 gives 1003.
    if (mode == kModulationMode_Oscillator)
        currentTag = selected < 0 ? kAllOscillatorsTag : kFirstOscillatorTag + selected;
    else if (mode == kModulationMode_Drums)
        // The voice variant offers mode 5 as "First Note", tagged with the mode itself.
        currentTag = voiceEntries ? int32_t(kModulationMode_Drums) : kFirstDrumTag + selected;
    else if (mode == kModulationMode_Free)
        currentTag = kFreeTag;
    else
        currentTag = mode;
}

void CTriggerModeContext::addTagged(const char* title, int32_t tag)
{
    if (CMenuItem* item = addEntry(title, -1, tag == currentTag ? kCheckedFlag : 0))
        item->setTag(tag);
}

void CTriggerModeContext::buildMenu()
{
    if (voiceEntries) {
        addTagged("First Note", kModulationMode_Drums);
        addTagged("Last Note", kModulationMode_LastNote);
        addTagged("VOICE", kAllOscillatorsTag);
        addTagged("Global First Note", kModulationMode_FirstNote);
    } else {
        addTagged("First MIDI Note", kModulationMode_FirstNote);
        addTagged("Last MIDI Note", kModulationMode_LastNote);
        // From here on, a bar in a title separates submenu and entry: "OSC|OSC 2" appears as OSC 2
        // under OSC.
        enablePathEntries();
        addTagged("Arpeggiators", kModulationMode_Arpeggiators);
        addTagged("Drum SQ", kModulationMode_DrumSequencer);
        addTagged("OSC|All OSCs", kAllOscillatorsTag);
        if (CMenuItem* separator = addEntry("OSC|-"))
            separator->setIsSeparator(true);
        char title[128];
        for (int32_t i = 0; i < CTriggerHandler::kNumOscillators; ++i) {
            COscillator* oscillator = core ? core->getOscillator(i) : nullptr;
            // Inactive oscillators are left out without renumbering: if only indices 0 and 2 are
            // active, the menu shows OSC 1 and OSC 3 with tags 1001 and 1003.
            if (!oscillator || !oscillator->isActive())
                continue;
            std::snprintf(title, sizeof title, "OSC|OSC %d", int(i + 1));
            const std::string& name = core->getPresetHolder()->oscName[i];
            // Adding 4 skips the "OSC|" prefix, so a name equal to the default is not repeated. A
            // third oscillator called Bass becomes "OSC|OSC 3(Bass)"; longer names are cut to the
            // buffer.
            if (!name.empty() && name != title + 4)
                std::snprintf(title, sizeof title, "OSC|OSC %d(%s)", int(i + 1), name.c_str());
            addTagged(title, kFirstOscillatorTag + i);
        }
        // Slots are listed from last to first, but each tag still follows its slot number.
        for (int32_t slot = CTriggerHandler::kNumDrumSlots - 1; slot >= 0; --slot) {
            std::snprintf(title, sizeof title, "Drums|%s", CDrumKitModule::getDrumSlotName(slot));
            addTagged(title, kFirstDrumTag + slot);
        }
    }
    // Position 0 puts this entry at the top, whereas the -1 used by addTagged appends.
    if (freeEntry)
        if (CMenuItem* item = addEntry("FREE", 0, currentTag == kFreeTag ? kCheckedFlag : 0))
            item->setTag(kFreeTag);
}

void CTriggerModeContext::chooseTag(int32_t tag)
{
    int32_t mode = 0;
    // -1 is taken, as it selects all oscillators, so "none" needs a value of its own.
    int32_t selection = -2;  // none
    // Free has to be tested first, because its tag 3000 would also pass the drum test. Of the
    // rest, tags below 1000 are modes themselves, 1000 to 1999 are oscillators and higher ones are
    // drum slots: 1003 selects source 2, and 2004 selects slot 3.
    if (freeEntry && tag == kFreeTag) {
        mode = kModulationMode_Free;
    } else if (tag > 1999) {
        mode = kModulationMode_Drums;
        selection = tag - kFirstDrumTag;
    } else if (tag < 1000) {
        mode = tag;
    } else {
        mode = kModulationMode_Oscillator;
        selection = tag - kFirstOscillatorTag;
    }
    if (modeParameter)
        modeParameter->setNormalized(modeParameter->toNormalized(double(mode)), kParameterOrigin);
    if (triggerHandler && selection != -2)
        triggerHandler->selectSource(selection);
    // Read again after the selection: an update triggered by the mode write alone would still have
    // seen the previous source.
    updateFromParameter(modeParameter);
}

void CTriggerModeContext::updateFromParameter(Ostra::IPluginParameter* /*parameter*/)
{
    readState();
    setDirty(true);
}

bool CTriggerModeContext::popup()
{
    // The old entries go first, or they would appear twice. The state is read before building,
    // because addTagged compares each tag with the current one to set the tick.
    removeAllEntries();
    readState();
    buildMenu();
    return CCustomOptionMenu::popup();
}

void CTriggerModeContext::draw(CDrawContext* context)
{
    drawText(context, label.c_str());
    setDirty(false);
}

}  // namespace Merra
