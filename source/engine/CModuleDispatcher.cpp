/*
 * Owns the sound modules and renders them block by block. In renderBlock, gates, arpeggiators,
 * drum sequencer and modulation matrix run first, the active voices then add into the channel
 * buffers, and the DC filters, effect buses, master volume, master filter and output gain follow.
 * Module changes arrive through the listener callbacks, which edit the generators' route tables
 * and rebuild the routing. Voice data is guarded by the worker lock, taken after the core's
 * processing lock where both are needed. Memory pages for coming voices are queued by the render
 * and made present by the worker thread.
 */
#include "source/engine/CModuleDispatcher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "CORE/CFPUStateGuard.h"
#include "CORE/ThreadFunctions.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/dsp/PeakLevel.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr int32_t kOscillatorRows = 161;

// Retargets every route of the kind to c onto d; a table that already routes to d loses its
// route to c instead. True when a route got a new index.
bool retargetRoutes(route_t* table, int32_t kind, int32_t c, int32_t d)
{
    // Each pass removes the route to c or gives it index d. A table with routes to 0 and 2 loses
    // the one to 0 when 0 is moved onto 2, and the answer is false; with a route to 0 alone that
    // route becomes 2 and the answer is true. Of two routes to c, the first is changed and the
    // second removed.
    bool retargeted = false;
    int32_t position = 0;
    while (findRouteEntryWithIndex(kind, c, table, &position)) {
        if (findRouteEntryWithIndex(kind, d, table)) {
            removeRouteAt(table, position);
        } else {
            table[position].index = d;
            retargeted = true;
        }
    }
    return retargeted;
}

std::string format(const char* pattern, int32_t a, int32_t b)
{
    // Longer results are cut at 255 characters. Both numbers are always passed; a pattern with one
    // placeholder ignores the second, which C permits.
    char text[256];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}

// Null for an index outside the array and for a place that holds no module.
template <typename Module>
CBasicModule* moduleAt(std::unique_ptr<Module>* modules, int32_t count, int32_t i)
{
    return (i >= 0 && i < count) ? modules[i].get() : nullptr;
}

}  // namespace

// The core may be null: each pointer taken from it then falls back to null, and later uses test
// for it. The mixer has to exist before buildModules, since the amplifiers and the drum kit take
// their meter slots from it.
CModuleDispatcher::CModuleDispatcher(CQuorvel* core)
    : CModuleListener(nullptr),
      core_(core),
      pool_(std::make_unique<CVoicePool>(this)),
      worker_(this),
      subBlockCounter_(core ? core->getSubBlockCounter() : nullptr),
      keeper_(core ? core->getUndoManager() : nullptr)
{
    CQuorvelPreset* presets = core ? core->getPresetHolder() : nullptr;
    masterFilter_ = std::make_unique<CMasterFilter>(presets ? presets->masterFilterParams : nullptr);

    fxManager_ = std::make_unique<CFXManager>(core);
    drumKit_ = std::make_unique<CDrumKitModule>(core);
    // Drum voices render a sub-block at a time.
    drumKit_->setMaxBlockSize(CQuorvel::kSubBlockFrames);
    drumKitSequencer_ = std::make_unique<CDrumKitSequencer>(this, core);
    drumKitSequencer_->setSamplePlayer(&drumKit_->getSamplePlayer());
    mixer_ = std::make_unique<CMasterMixer>(presets ? presets->mixerParams : nullptr,
                                            core ? core->getOutputEnables() : nullptr);

    Core::Threads::create_lock(workerLock_);
    Core::Threads::create_lock(routingLock_);
    Core::Threads::create_lock(voicePageLock_);

    if (core)
        fxManager_->setLock(core->getProcessingLock());
    modHandler_ = std::make_unique<CModHandler>(core, &keeper_);
    midiSources_ = std::make_unique<CMidiModSourceController>(subBlockCounter_, core);
    fxManager_->registerSlotGainTargets(modHandler_.get());
    fxManager_->registerBusModules(&keeper_);
    // The voices' default route feeds bus 1, which starts off: on, the instrument sounds.
    keeper_.setModuleActive(fxManager_->getBusModule(1), true);

    // The render stages take arrays of channel pointers, so the storage rows are addressed through
    // this table.
    for (int32_t c = 0; c < kNumChannels; ++c)
        channels_[c] = channelStorage_[c];
    for (int32_t g = 0; g < kNumGeneratorSlots; ++g) {
        slotBuffers_[g][0] = slots_[g].work[0];
        slotBuffers_[g][1] = slots_[g].work[1];
    }
    // Both areas have room per oscillator and per drum slot, not once for the whole kit, because
    // each drum slot has its own route table.
    buildArea_ = os::ZeroPageArray<ProcessingEntry>(size_t(kNumOscillators + kNumDrumSlots) * kRoutingBuildEntries);
    liveBlocks_ = os::ZeroPageArray<ProcessingEntry>(size_t(kNumOscillators + kNumDrumSlots) * kRoutingBlockEntries);
    configureDCFilters();

    buildModules();
    registerStaticModSources();
    registerMMXMidiSources(core_, modHandler_.get(), midiSources_.get());

    // Needs the finished modules: both calls go through filters, oscillators, arpeggiators and
    // envelopes without null checks.
    setSampleRate(kEngineRate);
    setTempo(120.0f);

    ready_ = true;
    rebuildRoutingTable();
    for (double& position : arpBeatPositions_)
        position = 0.0;
    modHandler_->updateStrengthTargets();

    // Best effort: the platform may refuse a raised priority.
    worker_.set_priority(Core::Threads::kThreadPriorityHighest);
    if (core)
        pool_->setLock(core->getProcessingLock());
    // Added last, so activations during construction do not call moduleActivated on a half-built
    // object. That is why the routing table is rebuilt by hand above.
    keeper_.addListener(this);
}

namespace {

// One listener serves all dispatchers of the process, hence the calls that pass *this along. The
// release store and acquire loads make what the listener's owner wrote before installing it
// visible to the reporting threads.
std::atomic<IDispatcherOperationListener*> operationListener{nullptr};

}  // namespace

void CModuleDispatcher::setOperationListener(IDispatcherOperationListener* listener)
{
    operationListener.store(listener, std::memory_order_release);
}

void CModuleDispatcher::tellListener(const char* operation, int32_t a, int32_t b) const
{
    // Loaded once into a local, so a listener removed between the test and the call cannot turn
    // the pointer null here.
    if (IDispatcherOperationListener* listener = operationListener.load(std::memory_order_acquire))
        listener->operationDone(*this, operation, a, b);
}

void CModuleDispatcher::tellRowApplied(int32_t oscillator, int32_t row, voice_t* const* voices, int32_t count) const
{
    if (IDispatcherOperationListener* listener = operationListener.load(std::memory_order_acquire))
        listener->oscillatorRowApplied(*this, oscillator, row, voices, count);
}

CModuleDispatcher::~CModuleDispatcher()
{
    // A job still running ends before anything it could touch goes.
    worker_.stop();
    releaseAllStackSamples();
    // From here on, module changes such as those from removing the effects no longer reach the
    // callbacks, which would rebuild a routing table about to go.
    keeper_.removeListener(this);
    // Nothing is evaluated from here on, and the sources read 0. The matrix frees its records
    // (the created targets and static sources among them) while the modules that offered them
    // still exist.
    modHandler_->releaseRouteTable();
    modHandler_->releaseRecords();
    staticSources_.clear();
    createdTargets_.clear();
    fxManager_->removeAllEffects();
    Core::Threads::destroy_lock(routingLock_);
    Core::Threads::destroy_lock(voicePageLock_);
    Core::Threads::destroy_lock(workerLock_);
    // Told at the end, when the matrix and effects are already emptied: the reference serves to
    // identify this dispatcher, not to read its modules.
    if (IDispatcherOperationListener* listener = operationListener.load(std::memory_order_acquire))
        listener->dispatcherGone(*this);
}

// ---- Construction ---------------------------------------------------------------------------

void CModuleDispatcher::configureDCFilters()
{
    // Only the two filters of the main pair are set up here. The coefficients are worked out last,
    // since cutoff, mode and rate go into them.
    for (int32_t c = 0; c < 2; ++c) {
        CVAOnePoleFilter& filter = dcFilters_[c];
        filter.cutoff = 10.0f;
        filter.setCutoffShift(0.0f);
        filter.resonance = 0.0f;
        filter.setMode(CVAOnePoleFilter::kModeHighPass);
        filter.reset();
        filter.setSampleRate(kEngineRate);
        filter.updateCoefficients();
    }
}

// Builds all modules first and enrols them afterwards, because filters and amplifiers are linked
// to envelopes that must exist by then. Enrolling puts a module under the keeper, which reports
// its activation, and offers its targets and sources to the modulation matrix.
void CModuleDispatcher::buildModules()
{
    buildOscillators();
    buildDrumKit();
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    for (int32_t k = 0; k < 4; ++k) {
        ampEnvelopes_[k] =
            std::make_unique<CAnalogEnvelope>(k, subBlockCounter_, presets ? presets->analogEnvParams[k] : nullptr);
        ampEnvelopes_[k]->setName("AMP %i", k + 1);
    }
    for (int32_t k = 0; k < 4; ++k) {
        // Instances 4..7 of the envelope type, named after the filter they drive.
        filterEnvelopes_[k] = std::make_unique<CFilterEnvelope>(4 + k, subBlockCounter_,
                                                                presets ? presets->analogEnvParams[4 + k] : nullptr);
        filterEnvelopes_[k]->setName("FILTER %i", k + 1);
    }
    for (int32_t k = 0; k < 4; ++k) {
        filters_[k] = std::make_unique<CFilterModule>(k, presets ? presets->filterParams[k] : nullptr, core_);
        filters_[k]->setLinkedModule(filterEnvelopes_[k].get());
    }
    for (int32_t k = 0; k < 4; ++k) {
        amps_[k] = std::make_unique<CAmpModule>(presets ? presets->ampParams[k] : nullptr, k, core_);
        // The four amplifiers take meter slots 8 to 11; the drum kit's begin at 12, as set in
        // buildDrumKit.
        amps_[k]->setLevelAccumulator(mixer_->getMeterSlot(8 + k));
        amps_[k]->setLinkedModule(ampEnvelopes_[k].get());
    }
    for (int32_t k = 0; k < kNumArpeggiators; ++k) {
        arpeggiatorModules_[k] = std::make_unique<CPatternArpeggiator>(
            core_, this, k, core_ ? core_->getProcessingLock() : nullptr, presets ? presets->arpParams[k] : nullptr);
        arpeggiatorModules_[k]->setSpeedIndex(4);
        arpeggiatorModules_[k]->getPattern().countPostsIn(arpPosts_);
    }
    for (int32_t k = 0; k < 8; ++k) {
        pitchModules_[k] =
            std::make_unique<CPitchModule>(core_, k, subBlockCounter_, presets ? presets->pitchParams[k] : nullptr);
        // Its pitch envelope takes its initial shape here; otherwise every voice starts bent.
        pitchModules_[k]->resetToDefaults();
    }
    buildLFOs();
    for (int32_t k = 0; k < 4; ++k) {
        shapers_[k] = std::make_unique<CShaperModule>(k, presets ? presets->shaperParams[k] : nullptr,
                                                      presets ? presets->shaperModelNames[k] : nullptr);
        shapers_[k]->invalidateSettings();
    }
    for (int32_t k = 0; k < 8; ++k) {
        modEnvelopes_[k] =
            std::make_unique<CModEnvelope>(k, subBlockCounter_, presets ? presets->modEnvParams[k] : nullptr, this);
        modEnvelopes_[k]->setHeldNotes(this);
    }
    for (int32_t k = 0; k < 8; ++k) {
        tranceGates_[k] =
            std::make_unique<CTranceGateModule>(k, presets ? presets->tranceGateParams[k] : nullptr, core_);
        tranceGates_[k]->setTempo(tempo_);
        // All gates count their posts in the same counter, so the audio thread tests one number
        // instead of asking eight gates; takePostedGatePatterns empties it.
        tranceGates_[k]->countPostsIn(gatePosts_);
        // Gate k owns bit kGateBitShift + k of the word whose low bits belong to the oscillators.
        // renderBlock shifts the low bits out and visits only the gates that are on.
        tranceGates_[k]->keepActiveIn(activeModules_, 1u << (kGateBitShift + k));
    }

    auto enrol = [this](auto* modules, int32_t count) {
        for (int32_t k = 0; k < count; ++k) {
            keeper_.addModule(modules[k].get());
            modules[k]->registerAtModMatrix(modHandler_.get());
        }
    };
    // Envelopes first: a filter or amplifier activates its linked envelope.
    enrol(ampEnvelopes_, 4);
    enrol(filterEnvelopes_, 4);
    enrol(filters_, 4);
    // The master filter gets its place in the matrix only; it is not added to the keeper here, so
    // this step brings no activation callbacks for it.
    masterFilter_->registerAtModMatrix(modHandler_.get());
    enrol(amps_, 4);
    enrol(arpeggiatorModules_, kNumArpeggiators);
    enrol(pitchModules_, 8);
    enrol(lfos_, 4);
    enrol(shapers_, 4);
    enrol(modEnvelopes_, 8);
    for (auto& envelope : modEnvelopes_)
        for (int32_t row = 0; row < CModEnvelope::kNumParams; ++row)
            envelope->onParameterChanged(row);
    enrol(tranceGates_, 8);
    mixer_->registerNames(modHandler_.get());
    drumKitSequencer_->registerAtModMatrix(modHandler_.get());
    if (core_)
        core_->registerMacroModTargets(modHandler_.get());
    applyAllModuleRows();
}

void CModuleDispatcher::buildOscillators()
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    for (int32_t i = 0; i < kNumOscillators; ++i) {
        // Slot and oscillator both point at the preset holder's parameter and route rows instead
        // of copying them, so the holder has to stay alive as long as they are used.
        GeneratorSlot& slot = slots_[i];
        slot.parameters = presets ? presets->oscParams[i] : nullptr;
        slot.routeTable = presets ? presets->oscRouteTable[i] : nullptr;
        oscillators_[i] = std::make_unique<COscillator>(i, subBlockCounter_, slot.parameters, this);
        // Bit i follows the on state of oscillator i; the render loops walk these bits instead of
        // asking every oscillator.
        oscillators_[i]->keepActiveIn(activeModules_, 1u << i);
        oscillators_[i]->setServices(core_);
        slot.oscillator = oscillators_[i].get();
        // The first oscillator sounds from the start; the others get their voice memory when
        // they are activated.
        if (i == 0)
            oscillators_[i]->prepareVoices();
        for (int32_t layer = 0; layer < 4; ++layer)
            slot.layers[layer].layerIndex = layer;
        keeper_.addModule(oscillators_[i].get());
        oscillators_[i]->registerAtModMatrix(modHandler_.get());
        // Comes after the oscillator is built, because the group texts are made from its name.
        createOscillatorTargets(i);
    }
}

void CModuleDispatcher::buildDrumKit()
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    GeneratorSlot& slot = slots_[kDrumGenerator];
    for (int32_t d = 0; d < kNumDrumSlots; ++d)
        slot.drumRouteTables[d] = presets ? presets->drumRouteTable[d] : nullptr;
    // The kit fills one generator slot but has a route table per drum slot; the slot's general
    // pointer starts at the first of them.
    slot.routeTable = slot.drumRouteTables[0];
    slot.drumKit = drumKit_.get();
    drumKit_->setSlotMeters(mixer_->getMeterSlot(12));
    drumKit_->setActive(true);
    drumKit_->setSequencer(drumKitSequencer_.get());
    keeper_.addModule(drumKit_.get());
    drumKit_->setParamValues(presets ? &presets->drumKitParams[0][0] : nullptr);
    drumKit_->registerAtModMatrix(modHandler_.get());
    drumKit_->applyAllParameters();
    for (int32_t d = 0; d < kNumDrumSlots; ++d)
        createDrumSlotTargets(d);
}

// Makes a per-voice target whose value and offsets both point at the one shared array, so these
// targets have no storage of their own. The record is freed by the matrix; createdTargets_ only
// remembers the pointer. When creation fails the caller stores null, so users of the send and gain
// tables have to expect it.
mod_target_t* CModuleDispatcher::createSharedTarget(CBasicModule* owner, const char* name, const char* displayName,
                                                    const char* group)
{
    mod_target_t* target = createModTarget(owner, name, displayName, sharedTargetValue_, nullptr, 0, 100, nullptr);
    if (!target)
        return nullptr;
    target->offsets = sharedTargetValue_;
    target->perVoice = 1;
    modHandler_->registerTarget(target, group);
    createdTargets_.push_back(target);
    return target;
}

void CModuleDispatcher::createOscillatorTargets(int32_t o)
{
    // Internal names count from 0 and displayed ones from 1: for the first oscillator's third send
    // they are "OSC0_RT_SFX2" and "OSC1 Send3 Strength".
    CBasicModule* owner = oscillators_[o].get();
    const std::string sendGroup = std::string(owner->getName()) + "|Send FX";
    const std::string gainGroup = std::string(owner->getName()) + "|Route Gain";
    for (int32_t m = 0; m < kNumSendTargets; ++m)
        sendTargets_[o][m] = createSharedTarget(owner, format("OSC%i_RT_SFX%i", o, m).c_str(),
                                                format("OSC%i Send%i Strength", o + 1, m + 1).c_str(), sendGroup.c_str());
    for (int32_t m = 0; m < kNumRouteGains; ++m) {
        // Route gains are lettered for display: m = 1 gives "GAIN-B", with the entry id 101.
        char display[64];
        std::snprintf(display, sizeof(display), "OSC%i GAIN-%c", o + 1, char('A' + m));
        RouteGainEntry& entry = routeGains_[o][m];
        entry.id = 100 + m;
        entry.used = false;
        entry.target = createSharedTarget(owner, format("OSC%i_RT_GAIN%i", o, m).c_str(), display, gainGroup.c_str());
    }
}

void CModuleDispatcher::createDrumSlotTargets(int32_t d)
{
    // The tables of sends and route gains hold the oscillators first and the drum slots after
    // them; getSendTarget and getRouteGainEntry expect the same numbering.
    const int32_t owner = kNumOscillators + d;
    for (int32_t m = 0; m < kNumSendTargets; ++m) {
        // The "%s" is still open at this point: makeModName takes the texts by reference together
        // with the slot number before they are used. Unlike the oscillators' internal names, these
        // count from 1.
        std::string name = "MMX_DRUM_%s_SFX_str" + std::to_string(m + 1);
        std::string display = "DRM %s Send " + std::to_string(m + 1) + " Strength";
        std::string group;
        CDrumKitModule::makeModName(name, display, group, d);
        sendTargets_[owner][m] = createSharedTarget(drumKit_.get(), name.c_str(), display.c_str(), group.c_str());
    }
    for (int32_t m = 0; m < kNumRouteGains; ++m) {
        std::string name = "MMX_DRUM_%s_GAIN_" + std::to_string(m + 1);
        std::string display = std::string("DRM %s Route GAIN-") + char('A' + m);
        std::string group;
        CDrumKitModule::makeModName(name, display, group, d);
        RouteGainEntry& entry = routeGains_[owner][m];
        entry.id = 100 + m;
        entry.used = false;
        entry.target = createSharedTarget(drumKit_.get(), name.c_str(), display.c_str(), group.c_str());
    }
}

void CModuleDispatcher::registerStaticModSources()
{
    struct StaticSource {
        const char* name;
        const char* displayName;
    } const sources[] = {{"MMX_STATIC_100", "Static 1"}, {"MMX_STATIC_50", "Static 0.5"}};
    for (size_t k = 0; k < std::size(sources); ++k) {
        const StaticSource& s = sources[k];
        // Both read 1.0: "Static 0.5" has always given the same value as "Static 1". Each
        // instance has its own values: releasing the matrix sets them to 0.
        staticSourceValues_[k] = 1.0f;
        // The source reads its value through a pointer into this object's array, so the matrix has
        // to let go of it before the array does.
        mod_source_t* source =
            createModSource(nullptr, s.name, s.displayName, &staticSourceValues_[k], nullptr, 0, 0, nullptr);
        if (!source)
            continue;
        modHandler_->registerSource(source, "Math");
        staticSources_.push_back(source);
    }
}

// ---- Worker ---------------------------------------------------------------------------------

void CModuleDispatcher::onThreadMessage(int32_t job, int32_t /*argument*/)
{
    // Page work is handled ahead of the job counters, so they count table jobs alone, and it does
    // no arithmetic that would need the floating-point guard.
    if (job == kPageJob) {
        populateVoicePages();
        return;
    }
    Core::CFPUStateGuard fpu;
    workJobsStarted_.fetch_add(1);
    if (job != kWorkJob)
        return;
    // A load under way writes what the rebuild reads: the job ends at once.
    if (!(core_ && core_->isEngineBusy()))
        rebuildActiveOscillators();
    workJobsDone_.fetch_add(1);
    // Pairs with the acquire load in waitForWorkerToSettle: whoever sees the flag also sees
    // everything the job wrote.
    workerIdle_.store(true, std::memory_order_release);
}

void CModuleDispatcher::rebuildActiveOscillators()
{
    // The lock is taken per voice, not for the whole job, so that the voice renders, which
    // exclude the rebuild, wait for one voice's step at most.
    for (auto& oscillator : oscillators_) {
        bool active = false;
        {
            // Held for the test only. rebuildVoiceWave receives the lock and takes it itself, so
            // holding it across that call would ask for it twice.
            Core::Threads::ScopedLock guard(&workerLock_);
            active = oscillator->isActive();
        }
        if (active)
            oscillator->rebuildVoiceWave(&workerLock_);
    }
}

// Polls up to 2000 times with a 1 ms sleep, so it gives up after roughly two seconds or somewhat
// more. It then returns without saying whether the worker settled.
void CModuleDispatcher::waitForWorkerToSettle()
{
    for (int32_t waited = 0; waited < 2000 && !workerIdle_.load(std::memory_order_acquire); ++waited)
        Core::Threads::sleep_ms(1);
}

// Collects frames until a wake is due, then rebuilds on the calling thread if an active oscillator
// has work. Because it counts frames and not time, the same notes get their rebuild at the same
// place in each render.
void CModuleDispatcher::runTableWorkWhenDue(int32_t frames)
{
    framesSinceWake_ += frames;
    if (framesSinceWake_ < kFramesPerWake)
        return;
    framesSinceWake_ = 0;
    bool work = false;
    // active &= active - 1 clears the lowest set bit: 0101 visits oscillator 0, becomes 0100,
    // visits 2 and becomes 0. The other mask loops work alike; this one also ends at the first
    // oscillator with work.
    for (uint32_t active = activeOscillators(); active != 0 && !work; active &= active - 1)
        work = oscillators_[std::countr_zero(active)]->hasBackgroundWork();
    if (!work)
        return;
    // The rebuild runs here, at a frame the render counts, not on the worker thread: a result
    // that landed whenever the worker got a core made two renders of the same notes differ.
    // An edit holding the worker lock puts the job off to the next sub-block; the render never
    // waits for it.
    if (!Core::Threads::try_lock(workerLock_)) {
        // Keeps the count at the threshold, so the very next call is due again instead of waiting
        // for a full interval.
        framesSinceWake_ = kFramesPerWake;
        return;
    }
    ++workTriggers_;
    // No lock is passed here, in contrast to the worker's path: this thread already holds it for
    // the whole round.
    if (!(core_ && core_->isEngineBusy()))
        for (auto& oscillator : oscillators_)
            if (oscillator->isActive())
                oscillator->rebuildVoiceWave();
    Core::Threads::unlock(workerLock_);
    workJobsDone_.fetch_add(1);
}

// Called by renderBlock once the voices are rendered and while the worker lock is still held. A
// new burst of voices is planned for at once; otherwise the plan is looked at again every
// kFramesPerReplan frames.
void CModuleDispatcher::planVoicePagesWhenDue(int32_t frames)
{
    // The burst is kept in lastBurst_, because the later checks ask what a repeat of it would
    // need.
    if (const CVoicePool::Burst burst = pool_->takeBurst(); burst.handedOut > 0) {
        lastBurst_ = burst;
        // What sounds now is resident already.
        for (int32_t i = 0; i < pool_->getActiveCount(); ++i)
            markVoicePlanned(pool_->getActiveVoice(i)->poolPosition);
        planVoicePages();
        planWaveCachePages();
        return;
    }
    // A burst like the last one would steal: each voice released since may send one of them to
    // a reserve voice never planned. Looked at now and then: releases come long before the
    // next burst.
    framesSinceReplan_ += frames;
    if (framesSinceReplan_ < kFramesPerReplan)
        return;
    framesSinceReplan_ = 0;
    // With 80 voices, 64 of them free ones, the reserve is positions 64 to 79, the low 16 bits of
    // the second word. Once all of those are planned there is nothing left to look for, and the
    // question to the pool is skipped.
    constexpr uint64_t kReserveBits = (uint64_t(1) << CVoicePool::kNumReserveVoices) - 1;
    static_assert(CVoicePool::kNumFreeVoices == 64 && CVoicePool::kNumVoices == 80, "the reserve is word 1's low bits");
    if (lastBurst_.handedOut > 0 && (plannedVoices_[1].load(std::memory_order_relaxed) & kReserveBits) != kReserveBits &&
        pool_->wouldSteal(lastBurst_.handedOut))
        planVoicePages();
}

// True only for the first marking of a position since the bits were last cleared. Position 70 is
// bit 6 of word 1. Test and set are two separate steps, which fits the single render thread that
// calls it.
bool CModuleDispatcher::markVoicePlanned(int32_t position)
{
    std::atomic<uint64_t>& word = plannedVoices_[position / 64];
    const uint64_t bit = uint64_t(1) << (position % 64);
    if (word.load(std::memory_order_relaxed) & bit)
        return false;
    word.fetch_or(bit, std::memory_order_relaxed);
    return true;
}

// Asks the pool which voices a burst like the last one would take next. For each one not planned
// yet, it has every active oscillator name the memory that voice would touch, and queues those
// ranges for the worker.
void CModuleDispatcher::planVoicePages()
{
    int32_t next[kNumVoices];
    const int32_t count = pool_->nextVoicesToHandOut(lastBurst_, next);
    // Read before the ranges are worked out and sent along with them: if forgetVoicePages moves
    // the epoch on meanwhile, the worker recognises the requests as outdated.
    const uint32_t epoch = voicePageEpoch_.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = next[i];
        if (!markVoicePlanned(p))
            continue;
        for (uint32_t active = activeOscillators(); active != 0; active &= active - 1) {
            VoicePageRange ranges[COscillator::kSlotsPerVoice + COscillator::kGroups];
            const int32_t n = oscillators_[std::countr_zero(active)]->voicePagesLike(p, pool_->getVoice(p), ranges,
                                                                                     int32_t(std::size(ranges)));
            queueVoicePages(ranges, n, epoch);
        }
    }
}

void CModuleDispatcher::planWaveCachePages()
{
    // These ranges have no planned bits, so every burst asks the active oscillators for them
    // again.
    const uint32_t epoch = voicePageEpoch_.load(std::memory_order_relaxed);
    for (uint32_t active = activeOscillators(); active != 0; active &= active - 1) {
        VoicePageRange ranges[COscillator::kNumVoices];
        const int32_t n =
            oscillators_[std::countr_zero(active)]->waveCachePagesAhead(ranges, int32_t(std::size(ranges)));
        queueVoicePages(ranges, n, epoch);
    }
}

void CModuleDispatcher::queueVoicePages(const VoicePageRange* ranges, int32_t count, uint32_t epoch)
{
    for (int32_t r = 0; r < count; ++r)
        // A full queue drops the rest: those pages fault in where they are first used.
        if (voicePageRequests_->push({ranges[r], epoch}))
            voicePagesQueued_.fetch_add(1, std::memory_order_relaxed);
}

void CModuleDispatcher::wakeVoicePageWorkWhenDue(int32_t frames)
{
    // With nothing queued the frame count stands still. Otherwise the worker is triggered once per
    // kFramesPerPageWake frames, so that requests gather instead of waking it every sub-block.
    if (voicePagesQueued_.load(std::memory_order_relaxed) == 0)
        return;
    framesSincePageWake_ += frames;
    if (framesSincePageWake_ < kFramesPerPageWake)
        return;
    framesSincePageWake_ = 0;
    worker_.trigger(kPageJob);
}

void CModuleDispatcher::populateVoicePages()
{
    VoicePageRequest request;
    // The limit is tested before the pop: the other way round, the last round would take a request
    // out of the queue and drop it unhandled.
    for (int32_t done = 0; done < kPageRangesPerWake && voicePageRequests_->pop(request); ++done) {
        {
            // Held across both the epoch test and the page access, so forgetVoicePages cannot
            // return while a range it is about to make outdated is still being touched. It waits
            // for one range at most.
            Core::Threads::ScopedLock guard(&voicePageLock_);
            const bool current = request.epoch == voicePageEpoch_.load(std::memory_order_relaxed);
            const auto how =
                request.range.forWriting ? os::PagePopulation::kForWriting : os::PagePopulation::kForReading;
            // The skipped count takes in both outdated requests and those the platform did not
            // fulfil.
            if (current && os::populatePages(request.range.start, request.range.bytes, how))
                voicePagesPopulated_.fetch_add(1);
            else
                voicePagesSkipped_.fetch_add(1);
        }
        // Counted out once done, so that none waiting means all made present.
        voicePagesQueued_.fetch_sub(1, std::memory_order_release);
    }
}

// Has to run before an oscillator's voice memory is released or replaced. Once the epoch has moved
// under the lock, requests queued earlier no longer touch memory.
void CModuleDispatcher::forgetVoicePages()
{
    {
        Core::Threads::ScopedLock guard(&voicePageLock_);
        voicePageEpoch_.fetch_add(1, std::memory_order_relaxed);
    }
    // With the marks gone, each voice is planned anew against the changed oscillators.
    for (std::atomic<uint64_t>& word : plannedVoices_)
        word.store(0, std::memory_order_relaxed);
}

// ---- Render step ----------------------------------------------------------------------------

void CModuleDispatcher::lockWorkerForVoices()
{
    // Tries first, only so that a render which has to wait can be counted; the second call then
    // blocks until the lock is free.
    if (!Core::Threads::try_lock(workerLock_)) {
        rendersThatWaitedForWorker_.fetch_add(1, std::memory_order_relaxed);
        Core::Threads::lock(workerLock_);
    }
}

void CModuleDispatcher::takePostedGatePatterns()
{
    // Mostly nothing was posted. A post counted after this exchange is taken now or by the
    // next block.
    if (gatePosts_.load(std::memory_order_relaxed) == 0 || gatePosts_.exchange(0, std::memory_order_acquire) == 0)
        return;
    // The shared counter says that something was posted but not by which gate, so each gate is
    // asked for both kinds of post.
    for (auto& gate : tranceGates_)
        if (gate) {
            gate->takePostedPattern();
            gate->takePostedKeyRange();
        }
}

// Produces one block of at most kMaxBlockFrames frames. The order of the stages is part of the
// sound: note sources and modulation come before the voices, the effects after the DC stage, and
// the master volume and filter after the effects.
void CModuleDispatcher::renderBlock(float** destinations, int32_t n)
{
    // A length outside the range is dropped whole: no time advances and the destinations are not
    // written.
    if (n <= 0 || n > kMaxBlockFrames)
        return;
    totalFrames_ += n;
    for (uint32_t gates = activeModules_.load() >> kGateBitShift; gates != 0; gates &= gates - 1)
        tranceGates_[std::countr_zero(gates)]->process(n);
    // While the countdown runs, the matrix gets an extra pass with zero frames ahead of the
    // arpeggiators. A countdown of 100 with blocks of 64 frames gives two such passes: 100 becomes
    // 36, then -28, and a negative count means off.
    if (firstKeyCountdown_ >= 0) {
        modHandler_->processBlock(0);
        firstKeyCountdown_ -= n;
    }
    // The arpeggiators and the sequencer can start voices, so they run before the matrix pass and
    // before the active voices are counted below.
    processArpeggiators(n);
    drumKitSequencer_->process(n);
    modHandler_->processBlock(n);
    if (subBlockCounter_)
        subBlockCopy_ = *subBlockCounter_;

    // Bit p: output pair p is on; the main pair always is.
    const uint32_t enabled = core_ ? core_->getOutputEnableMask() : 1u;
    // Voices start before this point; without one, nothing adds into the main pair before the
    // DC stage, which then writes it whole.
    const bool voicesActive = pool_->getActiveCount() > 0;
    zeroOutputs(n, enabled, voicesActive);

    // Runs whether or not a voice sounds, so the oscillators' time and their envelope sequencers
    // keep going through silence.
    for (uint32_t active = activeOscillators(); active != 0; active &= active - 1) {
        COscillator& oscillator = *oscillators_[std::countr_zero(active)];
        oscillator.advanceVariationTime();
        oscillator.envSequencer->process(n);
    }
    if (voicesActive) {
        // The oscillators' setters on other threads write what the voices read under the worker
        // lock; a render that finds one holding it waits for it, and is counted.
        lockWorkerForVoices();
        resolveVoiceSources(n);
        for (int32_t i = 0; i < pool_->getActiveCount(); ++i) {
            voice_t* voice = pool_->getActiveVoice(i);
            renderVoice(voice, n);
            voice->age += n;
            // Cleared only after the voice has been rendered: until then getVoiceStates applies
            // modulation to it even when the values look unchanged.
            voice->startedThisBlock = 0;
            voice->fresh = 0;
        }
        planVoicePagesWhenDue(n);
        Core::Threads::unlock(workerLock_);
    }

    // An idle engine's DC stage holds one value per main channel. It is written only where a
    // stage reads the main pair before the master filter hands out its kept block again.
    float steadyMain[2];
    bool mainUnwritten =
        !voicesActive && CVAOnePoleFilter::holdsSilentPair(dcFilters_[0], dcFilters_[1], n, steadyMain[0], steadyMain[1]);
    // Fills the main pair the first time a stage needs it and does nothing after that. Without
    // active voices zeroOutputs leaves the pair alone, so a new stage that reads channels 0 and 1
    // before the master filter must call this first or it reads samples left from an earlier
    // block.
    auto writeMainPair = [&] {
        if (!mainUnwritten)
            return;
        std::fill_n(channels_[0], n, steadyMain[0]);
        std::fill_n(channels_[1], n, steadyMain[1]);
        mainUnwritten = false;
    };
    if (!mainUnwritten)
        runDCStage(n, voicesActive);
    runAuxDCStage(n, enabled);

    // The effects get the beat position of the block's first frame; it is advanced only after they
    // have run.
    fxManager_->setRunState(drumKitSequencer_->isPlaying() ? 1 : 0, globalBeatPosition_);
    if (!fxManager_->leavesChannelsAlone(n))
        writeMainPair();
    fxManager_->processBuses(channels_, n);
    const double beats = double(n) * beatsPerSample_;
    // This position stands still while no key is held, whereas the global one always advances.
    if (heldKeyCount_ > 0)
        heldKeyBeatPosition_ += beats;
    globalBeatPosition_ += beats;

    if (mixer_->stepMasterVolume()) {
        writeMainPair();
        mixer_->applyMasterVolume(channels_, n);
    }
    float filterGain = 1.0f;
    // Over steady input the filter may hand out its kept block, which makes filling the main pair
    // unnecessary. If it cannot, the pair is written and filtered as usual. In both cases true
    // means that filterGain is still to be applied, which writeDestinations does in its single
    // pass.
    bool filterScales = mainUnwritten && masterFilter_->repeatsForSteadyInput(channels_, n, steadyMain, filterGain);
    if (!filterScales) {
        writeMainPair();
        filterScales = masterFilter_->processBeforeGain(channels_, n, filterGain);
    }
    // The peaks are found while the output is written and then handed to the meters, so the meter
    // step has to come after writeDestinations.
    float mainPeaks[2] = {};
    writeDestinations(destinations, n, enabled, filterScales ? &filterGain : nullptr, mainPeaks);
    mixer_->processMeters(channels_, n, mainPeaks);
    pool_->collectFinishedVoices(0, -1, nullptr);
    // Placed after the voices' section because it tries for the same worker lock, which the render
    // has released by now.
    runTableWorkWhenDue(n);
    wakeVoicePageWorkWhenDue(n);
}

void CModuleDispatcher::zeroOutputs(int32_t frames, uint32_t enabled, bool mainPairFed)
{
    const size_t bytes = sizeof(float) * size_t(frames);
    if (mainPairFed) {
        std::memset(channels_[0], 0, bytes);
        std::memset(channels_[1], 0, bytes);
    }
    // Voices add into the buffers, so each auxiliary pair that is on starts from zero. Pair p uses
    // channels 2p and 2p + 1: the mask 0101 clears channels 4 and 5, as bit 0 is the main pair and
    // is handled above.
    for (uint32_t aux = enabled & ~1u; aux != 0; aux &= aux - 1) {
        const int32_t p = std::countr_zero(aux);
        std::memset(channels_[2 * p], 0, bytes);
        std::memset(channels_[2 * p + 1], 0, bytes);
    }
}

void CModuleDispatcher::runDCStage(int32_t frames, bool mainPairFed)
{
    // A fed pair is filtered in place. The silent variant writes both channels whole, which is
    // needed because they were not zeroed for this block.
    if (mainPairFed)
        CVAOnePoleFilter::processPair(dcFilters_[0], dcFilters_[1], channels_[0], channels_[1], frames);
    else
        CVAOnePoleFilter::processSilentPair(dcFilters_[0], dcFilters_[1], channels_[0], channels_[1], frames);
}

void CModuleDispatcher::runAuxDCStage(int32_t frames, uint32_t enabled)
{
    for (uint32_t aux = enabled & ~1u; aux != 0; aux &= aux - 1) {
        const int32_t p = std::countr_zero(aux);
        dcFilters_[2 * p].processBlock(channels_[2 * p], frames);
        dcFilters_[2 * p + 1].processBlock(channels_[2 * p + 1], frames);
    }
    // A pair that is off starts again from rest when it comes back. Only a pair that ran since
    // its last reset can hold a state; plain stores: the array holds this very class.
    for (uint32_t stale = auxDCRunning_ & ~enabled; stale != 0; stale &= stale - 1) {
        const int32_t p = std::countr_zero(stale);
        dcFilters_[2 * p].CVAOnePoleFilter::reset();
        dcFilters_[2 * p + 1].CVAOnePoleFilter::reset();
    }
    auxDCRunning_ = enabled & ~1u;
}

namespace {

// channel[i] *= filterGain (none: left as it is), destination[i] = channel[i] * masterGain and
// the peak of the channel for the meters, in one pass; the products are those of separate
// passes, and the largest magnitude does not depend on the order it is taken in.
template <bool kFilterGain, bool kWrite>
float finishMainChannel(float* channel, float* destination, float filterGain, float masterGain, int32_t frames)
{
    // Works on four samples at a time. memcpy moves them in and out because the buffers are plain
    // floats with no promise of vector alignment.
    const peaklevel::Lanes filter = {filterGain, filterGain, filterGain, filterGain};
    const peaklevel::Lanes master = {masterGain, masterGain, masterGain, masterGain};
    peaklevel::Lanes peaks = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        peaklevel::Lanes x;
        std::memcpy(&x, channel + i, sizeof(x));
        if constexpr (kFilterGain) {
            x *= filter;
            std::memcpy(channel + i, &x, sizeof(x));
        }
        // The peak is taken after the filter gain and before the master gain, so the meters do not
        // move with the latter.
        peaks = peaklevel::withMagnitude(peaks, x);
        if constexpr (kWrite) {
            const peaklevel::Lanes y = x * master;
            std::memcpy(destination + i, &y, sizeof(y));
        }
    }
    float peak = peaklevel::largestLane(peaks);
    // Handles the last zero to three frames: of 10 frames, 8 go through the vector loop and 2
    // through this one, which carries the peak on.
    for (; i < frames; ++i) {
        float x = channel[i];
        if constexpr (kFilterGain) {
            x *= filterGain;
            channel[i] = x;
        }
        peak = peaklevel::withMagnitude(peak, x);
        if constexpr (kWrite)
            destination[i] = x * masterGain;
    }
    return peak;
}

// The same for both main channels in one loop, each written: the usual case.
template <bool kFilterGain>
void finishMainPair(float* const* channels, float* const* destinations, float filterGain, float masterGain,
                    int32_t frames, float* peaks)
{
    const peaklevel::Lanes filter = {filterGain, filterGain, filterGain, filterGain};
    const peaklevel::Lanes master = {masterGain, masterGain, masterGain, masterGain};
    peaklevel::Lanes peaksLeft = {0.0f, 0.0f, 0.0f, 0.0f};
    peaklevel::Lanes peaksRight = peaksLeft;
    float* left = channels[0];
    float* right = channels[1];
    float* toLeft = destinations[0];
    float* toRight = destinations[1];
    int32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        peaklevel::Lanes x;
        peaklevel::Lanes y;
        std::memcpy(&x, left + i, sizeof(x));
        std::memcpy(&y, right + i, sizeof(y));
        if constexpr (kFilterGain) {
            x *= filter;
            y *= filter;
            // Written back as well as sent on, since the meters are given channels_ after this and
            // should see the filtered signal.
            std::memcpy(left + i, &x, sizeof(x));
            std::memcpy(right + i, &y, sizeof(y));
        }
        peaksLeft = peaklevel::withMagnitude(peaksLeft, x);
        peaksRight = peaklevel::withMagnitude(peaksRight, y);
        x *= master;
        y *= master;
        std::memcpy(toLeft + i, &x, sizeof(x));
        std::memcpy(toRight + i, &y, sizeof(y));
    }
    peaks[0] = peaklevel::largestLane(peaksLeft);
    peaks[1] = peaklevel::largestLane(peaksRight);
    // Leftover frames, with the same operations in the same order as the vector loop and the peaks
    // continued from it.
    for (; i < frames; ++i)
        for (int32_t c = 0; c < 2; ++c) {
            float x = channels[c][i];
            if constexpr (kFilterGain) {
                x *= filterGain;
                channels[c][i] = x;
            }
            peaks[c] = peaklevel::withMagnitude(peaks[c], x);
            destinations[c][i] = x * masterGain;
        }
}

float finishMainChannel(float* channel, float* destination, const float* filterGain, float masterGain,
                        int32_t frames)
{
    // Turns the two run-time choices into one of four template instances, so the sample loops
    // carry no tests. The 1.0 passed without a filter gain is not used.
    if (filterGain)
        return destination ? finishMainChannel<true, true>(channel, destination, *filterGain, masterGain, frames)
                           : finishMainChannel<true, false>(channel, destination, *filterGain, masterGain, frames);
    return destination ? finishMainChannel<false, true>(channel, destination, 1.0f, masterGain, frames)
                       : finishMainChannel<false, false>(channel, destination, 1.0f, masterGain, frames);
}

}  // namespace

// Applies the gains still due and returns the main channels' peaks. A destination may be null: the
// main channel is then still filtered and measured, only not copied out.
void CModuleDispatcher::writeDestinations(float** destinations, int32_t frames, uint32_t enabled,
                                          const float* filterGain, float* mainPeaks)
{
    const float gain = core_ ? core_->getMasterGain() : 1.0f;
    // Both main channels in one loop where both are written; a left-out one on its own.
    if (destinations[0] && destinations[1] && filterGain)
        finishFilteredMainPair(destinations, frames, *filterGain, gain, mainPeaks);
    else if (destinations[0] && destinations[1])
        finishMainPair<false>(channels_, destinations, 1.0f, gain, frames, mainPeaks);
    else {
        mainPeaks[0] = finishMainChannel(channels_[0], destinations[0], filterGain, gain, frames);
        mainPeaks[1] = finishMainChannel(channels_[1], destinations[1], filterGain, gain, frames);
    }
    // Auxiliary pairs get the master gain alone; the filter gain and the peaks belong to the main
    // pair.
    for (uint32_t aux = enabled & ~1u; aux != 0; aux &= aux - 1) {
        const int32_t p = std::countr_zero(aux);
        for (int32_t c = 2 * p; c < 2 * p + 2; ++c) {
            float* destination = destinations[c];
            if (!destination)
                continue;
            const float* channel = channels_[c];
            for (int32_t i = 0; i < frames; ++i)
                destination[i] = channel[i] * gain;
        }
    }
}

void CModuleDispatcher::finishFilteredMainPair(float** destinations, int32_t frames, float filterGain,
                                               float masterGain, float* mainPeaks)
{
    // A number for the block the master filter handed out. When block, gains and length equal
    // those kept, the finished samples and peaks are copied instead of being worked out again.
    const uint64_t filterBlock = masterFilter_->getHandedOutBlock();
    if (repeatedOutput_.repeats(filterBlock, filterGain, masterGain, frames)) {
        repeatedOutput_.writeTo(channels_, destinations, mainPeaks);
        return;
    }
    finishMainPair<true>(channels_, destinations, filterGain, masterGain, frames, mainPeaks);
    // Zero stands for a block that cannot come again, so its result is not kept.
    if (filterBlock != 0)
        repeatedOutput_.keep(filterBlock, filterGain, masterGain, channels_, destinations, mainPeaks, frames);
}

// ---- Rate, tempo, resets --------------------------------------------------------------------

void CModuleDispatcher::setSampleRate(float rate)
{
    engineRate_ = rate;
    // The work buffers, the channels and the scratch area are emptied so that no samples made at
    // the old rate are heard at the new one.
    for (GeneratorSlot& slot : slots_)
        std::memset(slot.work, 0, sizeof(slot.work));
    std::memset(channelStorage_, 0, sizeof(channelStorage_));
    std::memset(scratch_, 0, sizeof(scratch_));
    for (auto& filter : filters_)
        filter->setSampleRate(rate);
    for (auto& oscillator : oscillators_)
        oscillator->setSampleRate(rate);
    for (auto& amp : amps_)
        amp->setSampleRate(rate);
    // The arpeggiators re-time their steps; the pitch modules have no rate of their own.
    for (auto& arp : arpeggiatorModules_)
        arp->setSampleRate(rate);
    libFX::CMultiSlotSamplePlayer& player = drumKit_->getSamplePlayer();
    player.setSampleRate(rate);
    // The frames in 4 ms plus one, truncated: at 44100 that is 176.4 + 1, so 177.
    player.setVoicesPerSlot(static_cast<int32_t>(4.0 * double(rate) * 0.001 + 1.0));
    drumKitSequencer_->setSampleRate(rate);
    // At 120 bpm and a rate of 44100 a beat lasts 0.5 s or 22050 frames, so each frame advances by
    // 1/22050 of a beat. setTempo uses the same formula, so both have to change together.
    beatsPerSample_ = 1.0 / (60.0 / double(tempo_) * double(rate));
    applyModulatorTempo(tempo_);
}

void CModuleDispatcher::setTempo(float bpm)
{
    // The negated comparison also catches NaN, which compares false with everything. Zero or
    // infinity would spoil the division below, so the old tempo stays in force.
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return;
    for (auto& arp : arpeggiatorModules_)
        arp->setTempo(bpm);
    for (auto& gate : tranceGates_)
        gate->setTempo(bpm);
    for (auto& oscillator : oscillators_)
        oscillator->setModulatorsTempo(bpm);
    fxManager_->setTempo(bpm);
    tempo_ = bpm;
    beatsPerSample_ = 1.0 / (60.0 / double(bpm) * double(engineRate_));
    applyModulatorTempo(bpm);
}

// The part that setSampleRate and setTempo have in common, so the modulators are timed again
// whichever of the two changed.
void CModuleDispatcher::applyModulatorTempo(float bpm)
{
    setLFOsTempo(bpm);
    drumKitSequencer_->setTempo(bpm);
    for (auto& envelope : modEnvelopes_)
        envelope->setTempo(bpm);
    for (auto& pitch : pitchModules_)
        pitch->setEnvelopeTempo(bpm);
}

// Brings the engine to rest: voices, held notes, mono voices, chord and arpeggiator state all go,
// while parameters and routes stay. The processing lock is taken before the worker lock, the same
// order as in deactivateOscillator; the opposite order in one place could deadlock with the other.
void CModuleDispatcher::reset()
{
    Core::Threads::ScopedLock guard(core_ ? core_->getProcessingLock() : nullptr);
    // The worker's table rebuild reads the oscillators' voice records that the note-offs below clear.
    Core::Threads::ScopedLock worker(&workerLock_);
    masterFilter_->updateFilter();
    displayedVoices_ = 0;
    displayedPoolCount_ = 0;
    dcFilters_[0].reset();
    dcFilters_[1].reset();
    pool_->reset();
    if (core_)
        core_->getChordTracker()->reset();
    heldKeyCount_ = 0;
    sortedStale_ = true;
    std::memset(deferredArpRelease_, 0, sizeof(deferredArpRelease_));
    std::memset(heldBySustain, 0, sizeof(heldBySustain));
    // These are pointers to pool voices, which the reset of the pool has just taken back.
    for (GeneratorSlot& slot : slots_)
        std::fill(std::begin(slot.monoVoices), std::end(slot.monoVoices), nullptr);
    // Negative switches off the extra matrix pass in renderBlock.
    firstKeyCountdown_ = -1;
    pool_->reset();
    tracker_.clear();
    drumKitSequencer_->resetPlayCounter();
    for (int32_t a = 0; a < kNumArpeggiators; ++a)
        voiceModules_->arpResetPlayback(a);
    for (auto& pitch : pitchModules_)
        pitch->resetVoiceList();
    for (auto& oscillator : oscillators_) {
        oscillator->clearActiveVoices();
        // A load resets before its tree and again when it applies the tree's voice limit; no
        // voice starts in between, so the second finds every oscillator at rest.
        if (oscillator->voicesAtRest())
            continue;
        for (int32_t v = 0; v < kNumVoices; ++v)
            oscillator->noteOff(v);
    }
}

void CModuleDispatcher::resetVoicesAndNotes()
{
    // reset does not clear the key displays itself, so a caller that wants the shown keys gone as
    // well has to come through here.
    std::memset(keyDisplay_, 0, sizeof(keyDisplay_));
    std::memset(globalKeyDisplay_, 0, sizeof(globalKeyDisplay_));
    reset();
}

// A change of the limit ends whatever sounds, because the reset follows each time, even when the
// number is the same.
void CModuleDispatcher::setVoiceLimit(int32_t n)
{
    pool_->setVoiceLimit(n);
    voiceLimit_ = n;
    reset();
}


bool CModuleDispatcher::coreIsLoading() const { return core_ && core_->isLoading(); }

// ---- Accessors ------------------------------------------------------------------------------

CBasicModule* CModuleDispatcher::getArpeggiatorModule(int32_t i) { return moduleAt(arpeggiatorModules_, 8, i); }
CBasicModule* CModuleDispatcher::getTranceGate(int32_t i) { return moduleAt(tranceGates_, 8, i); }
CMMX_LFO* CModuleDispatcher::getLFO(int32_t i) { return (i >= 0 && i < 4) ? lfos_[i].get() : nullptr; }

GeneratorSlot* CModuleDispatcher::getGeneratorSlot(int32_t slot)
{
    return (slot >= 0 && slot < kNumGeneratorSlots) ? &slots_[slot] : nullptr;
}

int32_t CModuleDispatcher::getGeneratorPlayIndex(int32_t slot)
{
    // -1 stands for a slot that does not exist.
    const GeneratorSlot* s = getGeneratorSlot(slot);
    return s ? s->lastVoice : -1;
}

int32_t CModuleDispatcher::getMonoFlag(int32_t slot) const
{
    return slot >= 0 && slot < kNumGeneratorSlots ? slots_[slot].monoPriority.load() : 0;
}

void CModuleDispatcher::setMonoFlag(int32_t slot, int32_t value)
{
    GeneratorSlot* s = getGeneratorSlot(slot);
    if (!s)
        return;
    // A single voice of the old priority would otherwise hold a key the new one passes over.
    if (s->monoPriority != value && s->maxVoices == 1)
        pool_->stopVoicesOfOwner(slot);
    s->monoPriority = value;
}

int32_t CModuleDispatcher::getMaxVoices(int32_t slot) const
{
    return slot >= 0 && slot < kNumGeneratorSlots ? slots_[slot].maxVoices.load() : 0;
}

void CModuleDispatcher::setMaxVoices(int32_t slot, int32_t value)
{
    if (GeneratorSlot* s = getGeneratorSlot(slot))
        s->maxVoices = value;
}

float CModuleDispatcher::getVoiceVelocity(int32_t position)
{
    const voice_t* voice = pool_->getVoice(position);
    return voice ? voice->velocity : 0.0f;
}

voice_t* const* CModuleDispatcher::getVoiceList() { return pool_->getActiveList().items; }

ArpeggiatorRecord* CModuleDispatcher::getArpeggiator(int32_t index)
{
    return (index >= 0 && index < kNumArpeggiators) ? &arpeggiators_[index] : nullptr;
}

bool CModuleDispatcher::isArpeggiatorActive(int32_t index) const
{
    return index >= 0 && index < kNumArpeggiators && arpeggiators_[index].active != 0;
}

mod_target_t* CModuleDispatcher::getSendTarget(int32_t owner, int32_t send)
{
    // Owners are the oscillators followed by the drum slots, so drum slot d is kNumOscillators +
    // d. The entry itself can also be null if its target could not be created.
    if (owner < 0 || owner >= kNumOscillators + kNumDrumSlots || send < 0 || send >= kNumSendTargets)
        return nullptr;
    return sendTargets_[owner][send];
}

RouteGainEntry* CModuleDispatcher::getRouteGainEntry(int32_t owner, int32_t route)
{
    if (owner < 0 || owner >= kNumOscillators + kNumDrumSlots || route < 0 || route >= kNumRouteGains)
        return nullptr;
    return &routeGains_[owner][route];
}

void CModuleDispatcher::stopVoicesOfGenerator(int32_t slot) { pool_->stopVoicesOfOwner(slot); }

// The caller provides room for 128 numbers. An unknown slot reads as no key down, so the caller
// needs no check of its own.
void CModuleDispatcher::getKeyStates(int32_t index, int32_t* keys) const
{
    if (index < 0 || index >= kNumGeneratorSlots) {
        std::memset(keys, 0, sizeof(int32_t) * 128);
        return;
    }
    std::memcpy(keys, keyDisplay_[index], sizeof(keyDisplay_[index]));
}

void CModuleDispatcher::updateDisplayedVoiceCount()
{
    const int32_t active = pool_->getActiveCount();
    // The voices are counted again only when the number of active ones has changed, which keeps
    // the usual call down to one comparison.
    if (active == displayedPoolCount_)
        return;
    displayedPoolCount_ = active;
    int32_t count = 0;
    for (int32_t i = 0; i < active; ++i) {
        const voice_t* voice = pool_->getActiveVoice(i);
        // An oscillator voice counts with all its channels, a drum voice as one: a voice of 7
        // channels and a drum voice show as 8.
        COscillator* oscillator = voice->drumVoice ? nullptr : getOscillator(voice->generator);
        count += oscillator ? oscillator->countVoiceChannels(voice) : 1;
    }
    displayedVoices_ = count;
}

// ---- Module listener ------------------------------------------------------------------------

template <typename Visit>
void CModuleDispatcher::forEachRouteTable(bool withDrumSlots, Visit visit)
{
    // Tables of oscillators that are off are passed over, whereas the drum slots' tables are
    // visited without such a test. Callers leave the drum slots out through the flag.
    for (int32_t i = 0; i < kNumOscillators; ++i)
        if (oscillators_[i]->isActive() && slots_[i].routeTable)
            visit(slots_[i].routeTable);
    if (!withDrumSlots)
        return;
    for (route_t* table : slots_[kDrumGenerator].drumRouteTables)
        if (table)
            visit(table);
}

void CModuleDispatcher::markRoutedModules(int32_t kind, bool used[4])
{
    // Only sets flags and clears none, so a caller can fill some in beforehand. A table ends at
    // its end marker or after kRouteTableUsed entries, and the index check keeps a route from
    // writing past the four flags.
    forEachRouteTable(true, [&](const route_t* table) {
        for (int32_t r = 0; r < kRouteTableUsed && table[r].kind != kRouteEnd; ++r)
            if (table[r].kind == kind && table[r].flag.on && table[r].index >= 0 && table[r].index < 4)
                used[table[r].index] = true;
    });
}

void CModuleDispatcher::prepareUsedFilters()
{
    // A filter gets its banks when it is on or when a generator routes to it, so the flags start
    // from the on states. Shapers below go by the routes alone.
    bool used[4] = {};
    for (int32_t k = 0; k < 4; ++k)
        used[k] = filters_[k]->isActive();
    markRoutedModules(kRouteFilter, used);
    for (int32_t k = 0; k < 4; ++k)
        if (used[k])
            filters_[k]->prepareBanks();
}

// A shaper that is on but that no generator routes through is neither started nor rendered.
void CModuleDispatcher::prepareRoutedShapers()
{
    bool used[4] = {};
    markRoutedModules(kRouteShaper, used);
    for (int32_t k = 0; k < 4; ++k)
        if (used[k])
            shapers_[k]->prepareVoices();
}

void CModuleDispatcher::moduleActivated(CBasicModule* module, const char* /*label*/)
{
    tellListener("moduleActivated", module->getModuleType(), module->getIndex());
    if (module->getModuleType() == kModuleOscillator) {
        // Keeps a table rebuild and the voice renders away while the oscillator's voice memory is
        // set up; the page requests made for the old layout are dropped first.
        Core::Threads::ScopedLock guard(&workerLock_);
        forgetVoicePages();
        if (COscillator* oscillator = getOscillator(module->getIndex()))
            oscillator->prepareVoices();
        // Switched on only after the voices are prepared, so that no render finds an active
        // oscillator without its memory.
        module->setActive(true);
    }
    // A load switches many modules in a row, so single changes do not rebuild the table while it
    // runs.
    if (!coreIsLoading())
        rebuildRoutingTable();
}

void CModuleDispatcher::deactivateOscillator(COscillator* oscillator)
{
    // Render steps that come meanwhile render silence instead of waiting on the lock.
    if (core_)
        core_->setEngineBusy(true);
    Core::Threads::ScopedLock processing(core_ ? core_->getProcessingLock() : nullptr);
    Core::Threads::ScopedLock worker(&workerLock_);
    // The flag is needed only while waiting for the locks; with both held they keep the render out
    // themselves.
    if (core_)
        core_->setEngineBusy(false);
    // The order matters: the voices stop while their players still exist, pending page requests
    // are cancelled, and only then are the players released and the oscillator switched off.
    pool_->stopVoicesOfOwner(oscillator->getIndex());
    forgetVoicePages();
    oscillator->releaseVoicePlayers();
    oscillator->setActive(false);
    oscillator->unlinkModulator();
}

void CModuleDispatcher::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    tellListener("moduleDeactivated", module->getModuleType(), module->getIndex());
    if (module->getModuleType() == kModuleOscillator) {
        deactivateOscillator(static_cast<COscillator*>(module));
    } else if (module->getModuleType() == kModuleFX) {
        const int32_t bus = module->getIndex();
        bool retired = false;
        // Goes through every oscillator's table, also those of oscillators that are off, so that
        // none still points at the bus when it is switched on later. Because |= evaluates its
        // right side each time, a hit in one table does not end the search in the others.
        for (int32_t i = 0; i < kNumOscillators; ++i)
            if (slots_[i].routeTable)
                retired |= retireOutputRoutes(slots_[i].routeTable, bus);
        for (route_t* table : slots_[kDrumGenerator].drumRouteTables)
            if (table)
                retired |= retireOutputRoutes(table, bus);
        // Done even during a load, unlike the rebuild below, since the current routing would
        // otherwise keep feeding the bus that has gone.
        if (retired)
            rebuildRoutingTable();
    }
    if (!coreIsLoading())
        rebuildRoutingTable();
}

// Applies a modulated parameter to the voices that need it: compares each voice's two values with
// those last applied, records the new ones and passes all changed voices on in one call. If
// oscillator 2 modulates oscillator 0, the voices of 0 are searched but the parameter is applied
// to 2.
void CModuleDispatcher::getVoiceStates(int32_t oscillator, int32_t parameter, const float* valuesA, float* appliedA,
                                       const float* valuesB, float* appliedB)
{
    COscillator* applied = getOscillator(oscillator);
    if (!applied || !valuesA || !appliedA || !valuesB || !appliedB)
        return;
    // A modulating oscillator renders with the voices of the oscillator it modulates.
    const int32_t owner = applied->modTarget >= 0 ? applied->modTarget : oscillator;
    voice_t* changed[kNumVoices];
    int32_t count = 0;
    for (int32_t i = 0; i < pool_->getActiveCount() && count < kNumVoices; ++i) {
        voice_t* voice = pool_->getActiveVoice(i);
        if (!voice || voice->drumVoice || voice->generator != owner)
            continue;
        // All four arrays are indexed by pool position, so they need room for kNumVoices values
        // each.
        const int32_t v = voice->poolPosition;
        if (valuesA[v] == appliedA[v] && valuesB[v] == appliedB[v] && !voice->startedThisBlock)
            continue;
        appliedA[v] = valuesA[v];
        appliedB[v] = valuesB[v];
        changed[count++] = voice;
    }
    if (count == 0)
        return;
    // Raised around this call alone, so the oscillator can tell a modulated value from an edit.
    applied->applyingModulation = 1;
    applied->applyParameter(parameter, changed, count);
    applied->applyingModulation = 0;
}

// Moves the routes from one module to another of its type. Types that have no route kind end at
// the check below and leave the tables as they are.
void CModuleDispatcher::moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* /*label*/)
{
    tellListener("moduleReplaced", source->getIndex(), destination->getIndex());
    const int32_t type = source->getModuleType();
    const int32_t kind = routeKindOfModuleType(type);
    if (kind == kRouteEnd)
        return;
    const int32_t c = source->getIndex();
    const int32_t d = destination->getIndex();
    bool retargeted = false;
    // The drum slots' tables are left out when an arpeggiator is replaced. The |= makes one
    // changed table enough for a rebuild while still visiting all of them.
    forEachRouteTable(type != kModuleArpeggiator,
                      [&](route_t* table) { retargeted |= retargetRoutes(table, kind, c, d); });
    if (retargeted)
        rebuildRoutingTable();
}

void CModuleDispatcher::moduleRemoved(CBasicModule* module, const char* label)
{
    tellListener("moduleRemoved", module->getModuleType(), module->getIndex());
    std::vector<CBasicModule*> active;
    keeper_.getActiveModules(module->getModuleType(), active);
    // The first other active module of the type inherits the routes, through moduleReplaced. If
    // none is active, the routes stay as they were.
    for (CBasicModule* remaining : active)
        if (remaining != module) {
            moduleReplaced(module, remaining, label);
            return;
        }
}

// The modules' side of a voice's end: the MIDI sources, the oscillator, every active amplifier,
// filter, analogue envelope and pitch module, and the modulation envelopes that the voice's
// and LFOs that the voice's generator or drum slot triggers.
void CVoicePool::finishVoice(CModuleDispatcher* dispatcher, int32_t position)
{
    if (!dispatcher || position < 0 || position >= kNumVoices)
        return;
    // Cleared along with the note of the MIDI sources, so the next note given this position does
    // not start as one held by the pedal.
    dispatcher->heldBySustain[position] = 0;
    dispatcher->midiSources_->setVoiceNote(position, -1);
    dispatcher->tellListener("finishVoice", position);
    const voice_t* voice = dispatcher->pool_->getVoice(position);
    // A drum voice belongs to the kit and has no oscillator to leave.
    if (!voice->drumVoice)
        if (COscillator* oscillator = dispatcher->getOscillator(voice->generator))
            oscillator->removeActiveVoice(position);
    // A drum voice triggers by its drum slot, any other by its generator.
    const int32_t trigger = voice->drumVoice ? ((voice->key % 12) + 12) % 12 : voice->generator;
    // The drum slot is the key within its octave: key 38 gives 2, and the second modulo keeps
    // negative keys in range, so -1 gives 11. Envelopes that are off or not triggered by this slot
    // or generator are passed over.
    for (auto& envelope : dispatcher->modEnvelopes_)
        if (envelope->isActive() && envelope->isSourceEnabled(voice->drumVoice != 0, trigger))
            envelope->removeActiveVoice(position);
    dispatcher->finishLFOVoice(voice->drumVoice != 0, trigger, position);
    // Asks only active modules to drop the voice. It goes to all of them whatever the voice's
    // route was, so no record is needed here of which ones it passed through.
    auto leave = [position](CBasicModule* module) {
        if (module->isActive())
            module->removeActiveVoice(position);
    };
    for (int32_t k = 0; k < 4; ++k) {
        leave(dispatcher->amps_[k].get());
        leave(dispatcher->filters_[k].get());
        leave(dispatcher->ampEnvelopes_[k].get());
        leave(dispatcher->filterEnvelopes_[k].get());
    }
    for (auto& pitch : dispatcher->pitchModules_)
        leave(pitch.get());
}
