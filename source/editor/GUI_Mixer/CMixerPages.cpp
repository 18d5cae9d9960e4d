/*
 * Builds the three mixer pages from the skin's layout and keeps the strips' meters and active
 * states current. While a page is attached, its timer thread posts ticks to the GUI thread, where
 * updateMeters() sends the meter message to the strips. The oscillator and amplifier pages copy
 * the active states from the module keeper and then listen to it, so later changes arrive through
 * moduleActiveChanged(). The drum page has a single master strip instead of the sums: a menu
 * choice goes out through the frame, comes back in notify() and ends in bindMaster(), which moves
 * the fader and the meter to another target.
 */
#include "source/editor/GUI_Mixer/CMixerPages.h"

#include <algorithm>
#include <string>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorStates.h"
#include "source/editor/GUI_Mixer/CSingleMixerContainer.h"
#include "source/editor/GUI_Mixer/CVUSliderCombi.h"
#include "source/editor/GUI_Mixer/MixerMessages.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

// Module kinds as getModuleParameter() takes them; the mixer is asked for as instance 0. The
// oscillator and drum kinds also go to the sum strips as mute kinds, so they have to agree with
// the kinds in CMuteSoloControl.
constexpr int32_t kMixerKind = 11;
constexpr int32_t kOscillatorKind = 3;
constexpr int32_t kDrumKitKind = 4;
constexpr int32_t kNumOscillators = 8;
constexpr int32_t kNumAmps = 4;
constexpr int32_t kNumDrumSlots = 12;
// The master mixer's parameters and the meter channels they feed.
constexpr int32_t kMasterVolume = 0;
constexpr int32_t kOscillatorsVolume = 1;
constexpr int32_t kDrumKitVolume = 2;
constexpr int32_t kMasterChannel = 24;
constexpr int32_t kDrumSumChannel = 25;
constexpr int32_t kOscillatorSumChannel = 26;
// Slot 0 reads channel 12 and slot 11 reads channel 23. That fills the gap between the amplifiers
// on 8 to 11 and the master on 24, so a thirteenth slot would show the master's level.
constexpr int32_t kFirstDrumChannel = 12;
// A drum slot's own row of ten parameters.
constexpr int32_t kDrumVolume = 1;
constexpr int32_t kDrumPan = 2;
constexpr int32_t kDrumGain = 9;

// One choice of the drum page's master menu. The row number is the entry's tag, the argument of
// bindMaster() and the value kept in the editor state, so reordering the rows changes what a
// stored choice means.
struct MasterTarget {
    const char* title;
    int32_t parameter;
    int32_t channel;
};
constexpr MasterTarget kMasterTargets[] = {
    {"OSCS", kOscillatorsVolume, kOscillatorSumChannel},
    {"DRUMS", kDrumKitVolume, kDrumSumChannel},
    {"OUTPUT", kMasterVolume, kMasterChannel},
};
constexpr int32_t kNumMasterTargets = int32_t(sizeof(kMasterTargets) / sizeof(kMasterTargets[0]));

// Precondition: a skin file is loaded before a page is built, as the constructors take every place
// and size from here.
CSkinFile::mixer_layout_t& layout() { return getSkinFile()->mixerLayout; }

CBitmap* skinBitmap(const std::string& path) { return getSkinFile()->getBitmapByPath(path.c_str()); }

}  // namespace

// ---- the shared page ---------------------------------------------------------------------------

CMixerPage::CMixerPage(const CRect& size, CFrame* frame, CQuorvel* core) : CViewContainer(size, frame), core_(core)
{
    setTransparency(true);
}

// A posted tick holds a plain pointer to this page, so the meters have to stop before the members
// go.
CMixerPage::~CMixerPage() { stopMeters(); }

// The timer goes first: a call still running could otherwise post through a hand-over that is
// already revoked.
void CMixerPage::stopMeters()
{
    // Once this returns no timer call runs or comes, and no handed-over tick will run.
    unregisterTimer(this);
    handOver_->revoke();
    // A revoked tick can no longer clear the flag itself. Left set, it would make onTimer() refuse
    // every tick after the page is attached again.
    tickPending_ = false;
}

bool CMixerPage::attached(CView* parent)
{
    const bool result = CViewContainer::attached(parent);
    // Set before the timer starts, so that the first call already finds a frame to ask.
    polledFrame_ = getFrame();
    registerTimer(this, kMeterIntervalMs, true);
    return result;
}

bool CMixerPage::removed(CView* parent)
{
    // The timer thread reads polledFrame_ and handOver_, so both may change only after it has
    // stopped. The new hand-over replaces the revoked one for a later attached().
    stopMeters();
    polledFrame_ = nullptr;
    handOver_ = std::make_unique<GuiHandOver>();
    return CViewContainer::removed(parent);
}

void CMixerPage::onTimer(int32_t /*elapsedMs*/)
{
    // A page on a hidden tab wakes nobody: its meters are read again once it shows.
    if (!tryIsShown())
        return;
    // exchange() returns the old value, so true means a tick is already waiting. If the GUI thread
    // is busy for 50 ms, about ten timer calls leave one tick, not ten.
    if (!tickPending_.exchange(true))
        handOver_->post([this] {
            // Cleared before the update, not after it, so that a timer call during a long update
            // can already queue the next tick.
            tickPending_ = false;
            updateMeters();
        });
}

// Runs on the timer thread. It must not wait for the frame lock: stopMeters() waits for a running
// timer call, and if the GUI thread held the lock meanwhile, both would stand still.
bool CMixerPage::tryIsShown() const
{
    if (hidden_.knownHidden())
        return false;
    // An atomic copy, so the timer thread does not touch the view's own frame pointer while the
    // GUI thread attaches or removes the page.
    CFrame* frame = polledFrame_.load();
    // The tree changes under the frame lock; a pass that finds it taken skips this tick.
    if (!frame || !frame->tryLock())
        return false;
    // Needs the lock, because the answer depends on the page's place in the view tree.
    const bool shown = hidden_.checkOrRest(*this);
    frame->unlock();
    return shown;
}

void CMixerPage::updateMeters()
{
    // Asked again here, since the page may have been hidden between the posting of the tick and
    // its run.
    if (!isVisibleInHierarchy())
        return;
    for (CSingleMixerContainer* strip : channels_)
        if (strip->isVisibleInHierarchy())
            strip->notify(nullptr, Notify::UpdateVU);
    for (CSingleMixerContainer* strip : fixed_)
        strip->notify(nullptr, Notify::UpdateVU);
    setDirty(true);
}

CSingleMixerContainer* CMixerPage::addChannelStrip(const CRect& rect)
{
    auto* strip = new CSingleMixerContainer(rect, getFrame());
    channels_.push_back(strip);
    return strip;
}

CSingleMixerContainer* CMixerPage::addFixedStrip(const CRect& rect, const std::string& backgroundPath)
{
    auto* strip = new CSingleMixerContainer(rect, getFrame());
    strip->setBackground(skinBitmap(backgroundPath));
    fixed_.push_back(strip);
    return strip;
}

void CMixerPage::addSumsAndMaster(const std::array<const CSkinFile::mixerslot_item_t*, 3>& places)
{
    // What a strip shows and controls, apart from its place. The entries pair by position with the
    // places passed in, so both have to run oscillators, drums, master.
    struct Sum {
        const CSkinFile::mixerslot_item_t* parts;
        int32_t channel;
        int32_t parameter;
        int32_t muteKind;
    };
    CSkinFile::mixer_layout_t& l = layout();
    // The master's mute kind 0 is neither oscillator nor drum, so its strip gets no mute and solo
    // buttons.
    const Sum sums[3] = {{&l.osc_osc_master, kOscillatorSumChannel, kOscillatorsVolume, kOscillatorKind},
                         {&l.osc_drums_master, kDrumSumChannel, kDrumKitVolume, kDrumKitKind},
                         {&l.osc_master, kMasterChannel, kMasterVolume, 0}};
    for (size_t k = 0; k < 3; ++k) {
        // The rectangle and background come from the page's own item, while labels, button places
        // and fader come from the shared parts.
        CSingleMixerContainer* strip = addFixedStrip(places[k]->pos, places[k]->bitmap_path);
        strip->buildSumStrip(core_, *sums[k].parts, sums[k].channel, sums[k].parameter, sums[k].muteKind, true);
        addView(strip);
    }
}

void CMixerPage::applyActiveModules(int32_t moduleType)
{
    // Without a core or a keeper the list stays empty, and every channel strip is then set
    // inactive.
    std::vector<CBasicModule*> active;
    if (core_)
        if (CModuleKeeper* keeper = core_->getModuleKeeper())
            keeper->getActiveModules(moduleType, active);
    for (CSingleMixerContainer* strip : channels_) {
        const bool on = std::any_of(active.begin(), active.end(),
                                    [strip](CBasicModule* module) { return module->getIndex() == strip->getIndex(); });
        strip->setActive(on);
    }
}

void CMixerPage::moduleActiveChanged(CBasicModule* module, int32_t moduleType, bool active)
{
    // The listener is told about modules of other types too, and indexes repeat between types:
    // without this test, amplifier 2 would also switch the strip of oscillator 2.
    if (!module || module->getModuleType() != moduleType)
        return;
    for (CSingleMixerContainer* strip : channels_)
        if (strip->getIndex() == module->getIndex())
            strip->setActive(active);
}

// ---- the oscillator page -----------------------------------------------------------------------

CGeneratorMixerContainer::CGeneratorMixerContainer(const CRect& size, CFrame* frame, CQuorvel* core)
    : CMixerPage(size, frame, core), CModuleListener(nullptr)
{
    CSkinFile::mixer_layout_t& l = layout();
    for (int32_t i = 0; i < kNumOscillators; ++i) {
        CSingleMixerContainer* strip = addChannelStrip(CSingleMixerContainer::stripRect(l.osc_channel, i));
        // Sets the strip's background itself, unlike the amplifier and drum recipes, whose
        // backgrounds their pages set.
        strip->buildOscillatorStrip(core, i);
        addView(strip);
    }
    // Has to follow the loop: it walks channels_, and setActive() reaches only the children a
    // strip already has.
    applyActiveModules(kModuleOscillator);

    // On this page places and parts are the same three items.
    addSumsAndMaster({&l.osc_osc_master, &l.osc_drums_master, &l.osc_master});
    // Last: another thread may call it from here on.
    startListening(core ? core->getModuleKeeper() : nullptr);
}

void CGeneratorMixerContainer::moduleActivated(CBasicModule* module, const char* /*label*/)
{
    moduleActiveChanged(module, kModuleOscillator, true);
}

void CGeneratorMixerContainer::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    moduleActiveChanged(module, kModuleOscillator, false);
}

// ---- the amplifier page ------------------------------------------------------------------------

CAMPMixerContainer::CAMPMixerContainer(const CRect& size, CFrame* frame, CQuorvel* core)
    : CMixerPage(size, frame, core), CModuleListener(nullptr)
{
    CSkinFile::mixer_layout_t& l = layout();
    CBitmap* background = skinBitmap(l.amps_channel.bitmap_path);
    for (int32_t i = 0; i < kNumAmps; ++i) {
        CSingleMixerContainer* strip = addChannelStrip(CSingleMixerContainer::stripRect(l.amps_channel, i));
        strip->buildAmpStrip(core, i);
        strip->setBackground(background);
        addView(strip);
    }
    applyActiveModules(kModuleAmp);

    // Places and backgrounds of the amplifier page's own, the parts of the oscillator page's.
    addSumsAndMaster({&l.amps_osc_master, &l.amps_drums_master, &l.amps_master});
    // Last: another thread may call it from here on.
    startListening(core ? core->getModuleKeeper() : nullptr);
}

void CAMPMixerContainer::moduleActivated(CBasicModule* module, const char* /*label*/)
{
    moduleActiveChanged(module, kModuleAmp, true);
}

void CAMPMixerContainer::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    moduleActiveChanged(module, kModuleAmp, false);
}

// ---- the drum page -------------------------------------------------------------------------------

CDrumKitMixerContainer::CDrumKitMixerContainer(const CRect& size, CFrame* frame, CQuorvel* core)
    : CMixerPage(size, frame, core), editor_(frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr)
{
    CSkinFile::mixer_layout_t& l = layout();
    // Gives null without a core; the strip then leaves out the knob concerned.
    auto parameter = [core](int32_t slot, int32_t index) {
        return core ? core->getModuleParameter(kDrumKitKind, slot, index) : nullptr;
    };
    for (int32_t i = 0; i < kNumDrumSlots; ++i) {
        CSingleMixerContainer* strip = addChannelStrip(CSingleMixerContainer::stripRect(l.drums_channel, i));
        // The recipe takes pan, gain, volume, which are parameters 2, 9 and 1 of the slot. Slot 3
        // meters on channel 12 + 3 = 15.
        strip->buildDrumSlotStrip(core, i, parameter(i, kDrumPan), parameter(i, kDrumGain), parameter(i, kDrumVolume),
                                  kFirstDrumChannel + i);
        strip->setBackground(skinBitmap(l.drums_channel.bitmap_path));
        addView(strip);
    }

    // Placed by the drum page's item but built from the oscillator page's master parts, without
    // labels or mute buttons. It has to come before bindMaster(), which gives up without a fader.
    master_ = addFixedStrip(l.drums_master.pos, l.drums_master.bitmap_path);
    master_->buildSumStrip(core, l.osc_master, kMasterChannel, kMasterVolume, 0, false);
    addView(master_);

    masterMenu_ = createCustomOptionMenu(l.drums_master.textbox, frame, nullptr, nullptr, 0);
    // The tag repeats the row number, so notify() can read the target from the entry without
    // comparing titles.
    for (int32_t t = 0; t < kNumMasterTargets; ++t)
        masterMenu_->addEntry(kMasterTargets[t].title)->setTag(t);
    masterMenu_->setValue(0.0f);
    masterMenu_->setListener(this);
    // valueChanged() knows the menu by this tag.
    masterMenu_->setTag(kMasterMenuTag);
    master_->addView(masterMenu_);

    int32_t stored = 0;
    restoreEditorState(editor(), &stored, "%s", kMasterStateName);
    // A stored number may not fit the table: with three targets, 3 or -1 falls back to 0, the
    // oscillator sum.
    if (stored < 0 || stored >= kNumMasterTargets)
        stored = 0;
    masterMenu_->setValue(float(stored));
    // The strip follows the restored choice at once, not only after the next one.
    bindMaster(stored);
}

// The editor found at construction wins. If there was none, the frame the page is in now is asked,
// so the choice can still be stored later.
CQuorvelEditor* CDrumKitMixerContainer::editor() const
{
    if (editor_)
        return editor_;
    CFrame* frame = getFrame();
    return frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
}

// Checks everything before it changes anything, so a false result leaves the fader and the meter
// on the previous target. Target 1, for example, selects mixer parameter 2 and meter channel 25.
bool CDrumKitMixerContainer::bindMaster(int32_t target)
{
    if (target < 0 || target >= kNumMasterTargets || !core_ || !master_ || !master_->getFader())
        return false;
    Ostra::IPluginParameter* parameter = core_->getModuleParameter(kMixerKind, 0, kMasterTargets[target].parameter);
    if (!parameter)
        return false;
    // The meter and the fader move together; otherwise the strip would show one target's level
    // beside another's volume.
    master_->setMeterChannel(kMasterTargets[target].channel);
    CVUSliderCombi* fader = master_->getFader();
    fader->setParameter(parameter);
    // Takes over the new target's present value, as the fader still stands where the old target
    // left it.
    fader->updateFromParameter(parameter);
    return true;
}

void CDrumKitMixerContainer::valueChanged(CControl* control)
{
    // Does not bind here: the menu travels as the sender, and notify() reads the choice from it.
    if (control && control->getTag() == kMasterMenuTag)
        notifyFrame(control, Notify::MasterTargetChanged);
}

CMessageResult CDrumKitMixerContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::MasterTargetChanged) {
        // A sender that is no option menu, or has no current entry, changes nothing; the message
        // still goes on to the children.
        auto* menu = dynamic_cast<COptionMenu*>(sender);
        if (CMenuItem* entry = menu ? menu->getCurrent() : nullptr) {
            const int32_t target = entry->getTag();
            if (target >= 0 && target < kNumMasterTargets) {
                // The sender need not be this page's own menu, so masterMenu_ is set to the same
                // choice.
                masterMenu_->setValue(float(target));
                bindMaster(target);
                storeEditorState(editor(), &target, "%s", kMasterStateName);
            }
        }
    }
    return CViewContainer::notify(sender, message);
}

}  // namespace Merra
