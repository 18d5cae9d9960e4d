/*
 * Holds a preset's values and starts its loads. setDataChunk copies the caller's bytes into a
 * request, and runLoadRequest has it loaded on a task thread or, failing that, on the calling one.
 * startedJobs_ counts the background jobs; waitForPendingLoad watches it together with the lock,
 * and the destructor waits that way before it lets go of the object. loadInitPreset sends built-in
 * data through a request too. The rest fills default tables and stores bounded names, some of
 * which are passed on to the modulation handler.
 */
#include "source/presets/CQuorvelPreset.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "CORE/CTaskThread.h"
#include "CORE/ThreadFunctions.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/ArpParameterTable.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/drumkit/DrumSequencerParameterTable.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/parameters/param_descriptor_t.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/ShaperParameterTable.h"
#include "source/engine/trancegate/TranceGateParameterTable.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/LFOParameterTable.h"
#include "source/modmatrix/ModEnvelopeParameterTable.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CorePresetModules.h"
#include "source/engine/CoreNotifications.h"

namespace {

// Every cell at its descriptor's initial value, normalised by the descriptor's range and law.
void fillInitialValues(float* cells, const param_descriptor_t* table, int32_t count)
{
    // Cell k belongs to descriptor k, so both arrays need at least count entries in the same
    // order.
    for (int32_t k = 0; k < count; ++k)
        cells[k] = table[k].toNormalized(table[k].initialValue);
}

// One default route, copied field by field into a route_t by initRouteTable and
// resetDrumSlotRouteTable. In the two tables below, kinds 0, 9 and 10 carry the index -1.
struct DefaultRoute {
    int32_t kind;
    int32_t index;
    uint8_t on;
    float level;
};

// Entries 0..16 of an oscillator's table; 16 ends it.
const DefaultRoute kOscillatorRoutes[17] = {
    {1, 0, 0, 0.0f},   {2, 0, 1, 0.0f},   {9, -1, 1, 0.0f},  {4, 0, 1, 0.0f},   {9, -1, 1, 0.0f},
    {5, 0, 0, 0.0f},   {9, -1, 1, 0.0f},  {11, 0, 0, 0.0f},  {7, 1, 1, 0.2f},   {10, -1, 1, 0.2f},
    {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f},
    {10, -1, 1, 0.2f}, {0, -1, 0, 0.0f},
};

// Entries 0..12 of a drum slot's table; the rest stays zero.
const DefaultRoute kDrumSlotRoutes[13] = {
    {1, 0, 0, 0.0f},   {9, -1, 1, 0.0f},  {9, -1, 1, 0.0f},  {9, -1, 1, 0.0f},  {9, -1, 1, 0.0f},
    {7, 0, 1, 0.2f},   {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f},
    {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f}, {10, -1, 1, 0.2f},
};

}  // namespace

// The reset leaves these to the init preset; without one an instance starts at their tables.
CQuorvelPreset::CQuorvelPreset(CQuorvel* ownerCore) : owner(ownerCore)
{
    Core::Threads::create_lock(lock);
    for (std::string& name : granularEnvelopePresetName)
        name = "Default";
    for (uint8_t& size : granularGridSize)
        size = 16;
    for (float* cells : modEnvParams)
        fillInitialValues(cells, modEnvelopeParameterTable(), kNumModEnvelopeParams);
    for (float* cells : tranceGateParams)
        fillInitialValues(cells, tranceGateParameterTable(), kNumTranceGateParams);
    fillInitialValues(drumSeqParams, drumSequencerParameterTable(), kNumDrumSequencerParams);
}

CQuorvelPreset::~CQuorvelPreset()
{
    // A background job still uses this object and its lock, so the wait has to come before the
    // lock is destroyed.
    waitForPendingLoad();
    Core::Threads::destroy_lock(lock);
}

IPresetModules* CQuorvelPreset::getModuleSet()
{
    // A set installed in modules_ wins. Otherwise one over the owner is made on first use and kept
    // here, so the caller must not delete the result.
    if (modules_)
        return modules_;
    if (!coreModules_)
        coreModules_ = std::make_unique<CorePresetModules>(owner);
    return coreModules_.get();
}

int32_t CQuorvelPreset::getEffectiveLoadKind() const
{
    // A request kind of 0 or more overrides the general one: 0 against a loadKind of 1 gives 0. A
    // negative value means that loadKind decides.
    const int32_t kind = requestKind_.load();
    return kind >= 0 ? kind : loadKind.load();
}

// Frees the byte copy, the task record if there is one, and the request itself. Null is accepted.
void CQuorvelPreset::freeRequest(PresetLoadRequest* request)
{
    if (!request)
        return;
    delete[] request->data;
    if (request->job)
        Core::Threads::delete_task_thread(request->job, 1);
    delete request;
}

// The bytes are copied, so the caller may free its buffer on return even while the load runs in
// the background.
bool CQuorvelPreset::setDataChunk(const void* data, int32_t size, bool asynchronous)
{
    auto* request = new (std::nothrow) PresetLoadRequest;
    if (!request)
        return false;
    {
        Core::Threads::ScopedLock guard(&lock);
        request->kind = loadKind.load();
        request->holder = this;
        if (data && size > 0) {
            request->data = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
            if (request->data) {
                std::memcpy(request->data, data, static_cast<size_t>(size));
                request->size = size;
            }
        }
    }
    if (!request->data || request->size == 0) {
        // The request is without data for one of two reasons: the input was empty, which counts as
        // success, or the copy could not be allocated, which does not. It must be worked out
        // before the request is freed.
        const bool empty = size <= 0 || !data;
        freeRequest(request);
        return empty;
    }
    // Kind 1 is loaded on the calling thread even when the caller asks for a background load.
    return runLoadRequest(request, asynchronous && loadKind.load() != 1, {});
}

// Takes over the request; the caller must not use it afterwards. prepared runs once, before the
// load begins, on the calling thread in either case. For a background load true only says that it
// was started; otherwise the load's own result is returned.
bool CQuorvelPreset::runLoadRequest(PresetLoadRequest* request, bool background, const std::function<void()>& prepared)
{
    if (background) {
        auto* task = new (std::nothrow) Core::Threads::CTaskThread;
        if (task) {
            request->job = task;
            // Counted before the thread exists, so waitForPendingLoad cannot see zero while a job
            // is about to begin.
            startedJobs_.fetch_add(1);
            // The job owns nothing but the request: the reader frees the task record itself.
            Core::Threads::run_async_with_arg(
                task, [](void* user) {
                    auto* r = static_cast<PresetLoadRequest*>(user);
                    // The reader frees the task record: not before the starter has looked at it.
                    while (!r->handedOver.load(std::memory_order_acquire))
                        std::this_thread::yield();
                    // Copied out first, because the request may be gone when loadPresetData
                    // returns and the count below still needs the holder.
                    CQuorvelPreset* holder = r->holder;
                    holder->loadPresetData(r);
                    // The job's last use of the holder: with the count back at zero, a waiting
                    // destructor may go on.
                    holder->startedJobs_.fetch_sub(1);
                },
                request);
            const bool started = task->thread != nullptr;
            if (started && prepared)
                prepared();
            // Pairs with the acquire in the job, so what prepared wrote is visible to the load.
            // Once a started job sees this, request and task may be freed at any moment, which is
            // why only the local copy of the thread test is read below.
            request->handedOver.store(true, std::memory_order_release);
            if (started)
                return true;
            // No thread: load here instead.
            startedJobs_.fetch_sub(1);
            Core::Threads::delete_task_thread(task, 1);
            // The record is already deleted; cleared so that freeRequest does not delete it again.
            request->job = nullptr;
        }
    }
    // Reached for a foreground load, and also when the task could not be allocated or its thread
    // did not start.
    if (prepared)
        prepared();
    return loadPresetTree(request);
}

// Polls until no background job is counted and the lock is free. It must not be called from a
// background job of this holder: that job's own count would keep it waiting for ever.
void CQuorvelPreset::waitForPendingLoad()
{
    for (;;) {
        if (startedJobs_.load() == 0 && Core::Threads::try_lock(lock)) {
            // Looked at again under the lock, since a job may have been started between the first
            // look and getting the lock.
            const bool idle = startedJobs_.load() == 0;
            Core::Threads::unlock(lock);
            if (idle)
                return;
        }
        Core::Threads::sleep_ms(kPendingLoadPollMs);
    }
}

namespace {

// One per thread, so a mark set by the loading thread does not show on the others.
thread_local const CQuorvelPreset* tLoadingHolder = nullptr;

}  // namespace

// Remembers the mark it replaces and the destructor puts it back, so marks can be nested: A, then
// B inside it, then A again. They have to end in reverse order, as scoped objects do.
CQuorvelPreset::LoadThreadMark::LoadThreadMark(const CQuorvelPreset* holder) : previous_(tLoadingHolder)
{
    tLoadingHolder = holder;
}

CQuorvelPreset::LoadThreadMark::~LoadThreadMark() { tLoadingHolder = previous_; }

bool CQuorvelPreset::isLoadingOnThisThread() const { return tLoadingHolder == this; }

void CQuorvelPreset::notifyChanged()
{
    // Silent while loadInitPreset holds refreshes back; that method refreshes the owner itself,
    // once, at its end.
    if (owner && !suppressRefresh)
        owner->refreshAfterPresetChange(0);
}

// Builds the init preset in memory and loads it on the calling thread. When no data can be built
// the load, the name and the controller map are skipped, but the origin is still cleared and the
// owner refreshed.
void CQuorvelPreset::loadInitPreset()
{
    initPresetLoading = true;
    suppressRefresh = true;
    // Clears the first 8 of the 16 bytes that getGeneratorByte reaches.
    std::memset(generatorBytes, 0, 8);
    uint64_t size = 0;
    uint8_t* data = buildInitPresetData(&size, false);
    // The request keeps its size as an int32, so a larger block could not be described.
    if (data && size > 0 && size <= static_cast<uint64_t>(INT32_MAX)) {
        // Put back afterwards: a preset load refused by the version check lands here from
        // inside its own load.
        const int32_t outerKind = loadKind.exchange(0);
        PresetLoadRequest* request = nullptr;
        {
            Core::Threads::ScopedLock guard(&lock);
            request = new (std::nothrow) PresetLoadRequest;
            if (request) {
                // 0 at this point, from the exchange above.
                request->kind = loadKind.load();
                request->holder = this;
                request->data = new (std::nothrow) uint8_t[size];
                if (request->data) {
                    std::memcpy(request->data, data, size);
                    request->size = static_cast<int32_t>(size);
                }
            }
        }
        if (request && request->data && request->size > 0)
            loadPresetData(request);
        else
            freeRequest(request);
        // Set after the load, so that this name stands whatever the data held.
        setPresetName("Init Preset");
        if (owner) {
            if (CMidi2ParameterHandler* map = owner->getMidiControllerMap())
                map->loadMapXml(CConfigStore::getValue("DefaultMCA"));
            owner->notify(Notify::MIDI_AssignmentChanged);
        }
        loadKind.store(outerKind);
    }
    // The request was given its own copy, so the built data is freed here; delete[] accepts null.
    delete[] data;
    presetOrigin.clear();
    suppressRefresh = false;
    initPresetLoading = false;
    if (owner)
        owner->refreshAfterPresetChange(0);
}

// ---- Setters ----------------------------------------------------------------------------------

namespace {

// Copies at most N - 1 bytes and zeroes the rest, so the field always ends in a zero and keeps
// nothing of a longer text before it: with N = 8, "abcdefghij" becomes "abcdefg". Null empties the
// field. The text must not lie inside the field, as memcpy does not allow an overlap.
template <size_t N>
void copyField(char (&field)[N], const char* text)
{
    const size_t length = text ? strnlen(text, N - 1) : 0;
    if (length)
        std::memcpy(field, text, length);
    std::memset(field + length, 0, N - length);
}

bool validLayer(int32_t osc, int32_t layer) { return osc >= 0 && osc < 8 && layer >= 0 && layer < 4; }

}  // namespace

void CQuorvelPreset::setPresetName(const char* text) { copyField(presetName, text); }
void CQuorvelPreset::setTagList(const char* text) { copyField(tagList, text); }
void CQuorvelPreset::setComment(const char* text) { copyField(comment, text); }
void CQuorvelPreset::setArtist(const char* text) { copyField(artist, text); }

void CQuorvelPreset::setOscFlag(uint8_t value, int32_t osc, int32_t layer)
{
    if (osc < 0 || osc >= 8)
        return;
    // Layer -1 stands for all layers of the oscillator; any other value outside 0..3 changes
    // nothing.
    if (layer == -1) {
        for (bool& flag : contentMissing[osc])
            flag = value != 0;
    } else if (validLayer(osc, layer)) {
        contentMissing[osc][layer] = value != 0;
    }
}

bool CQuorvelPreset::getOscFlag(int32_t osc, int32_t layer) const
{
    // The -1 of setOscFlag has no meaning here: it fails the range test and reads as false.
    return validLayer(osc, layer) && contentMissing[osc][layer];
}

void CQuorvelPreset::setOscSampleName(int32_t osc, const char* text)
{
    if (osc >= 0 && osc < 8)
        oscSampleName[osc] = text ? text : "";
}

void CQuorvelPreset::clearOscFileName(int32_t osc, int32_t layer)
{
    if (validLayer(osc, layer))
        oscFileName[osc][layer].clear();
}

void CQuorvelPreset::setOscName(int32_t osc, const char* text)
{
    if (osc >= 0 && osc < 8)
        oscName[osc] = text ? text : "";
}

bool CQuorvelPreset::hasCustomSample(int32_t osc, int32_t layer) const
{
    return validLayer(osc, layer) && customSample[osc][layer];
}

uint8_t CQuorvelPreset::getGeneratorByte(int32_t index) const
{
    // An index outside 0..15 reads as 0, and the setter ignores it.
    return index >= 0 && index < 16 ? generatorBytes[index] : 0;
}

void CQuorvelPreset::setGeneratorByte(int32_t index, uint8_t value)
{
    if (index >= 0 && index < 16)
        generatorBytes[index] = value;
}

// setOscName only stores the text; the modulation handler's groups take the new name when this is
// called. Without a handler nothing happens.
void CQuorvelPreset::formatOscLabel(int32_t osc)
{
    if (osc < 0 || osc >= 8)
        return;
    std::string label;
    std::string suffix;
    oscLabelParts(osc, &label, &suffix);
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    if (CModHandler* handler = dispatcher ? dispatcher->getModHandler() : nullptr)
        handler->renameOscillatorGroups(label.c_str(), suffix.c_str());
}

// Oscillator 0 named "Bass" gives the label "OSC 1" and the suffix "-Bass". An empty name, or one
// equal to the label, gives an empty suffix, so the label is not shown twice. At most 253 bytes of
// the name are used.
void CQuorvelPreset::oscLabelParts(int32_t osc, std::string* label, std::string* suffix) const
{
    *label = "OSC " + std::to_string(osc + 1);
    suffix->clear();
    const std::string& name = oscName[osc];
    if (!name.empty() && name != *label) {
        suffix->assign(1, '-');
        suffix->append(name, 0, 253);
    }
}

void CQuorvelPreset::setArpQuantize(int32_t value)
{
    // The field keeps the value as given and only the modules get it clamped: 7 is stored as 7 and
    // sent as 3.
    arpQuantize = value;
    IPresetModules* modules = getModuleSet();
    for (int32_t arp = 0; arp < 8; ++arp)
        modules->setArpQuantize(arp, std::clamp(value, 0, 3));
}

CModHandler* CQuorvelPreset::getModHandler() const
{
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    return dispatcher ? dispatcher->getModHandler() : nullptr;
}

void CQuorvelPreset::setMacroName(int32_t index, const char* text)
{
    if (index < 0 || index >= kNumMacros)
        return;
    CModHandler* handler = getModHandler();
    // The lookup numbers macro targets from 1, hence index + 1.
    storeMacroName(index, text, handler, handler ? handler->findTarget(kModKindMacro, 0, index + 1) : nullptr);
}

void CQuorvelPreset::setMacroNames(const std::string (&names)[kNumMacros])
{
    // The macro targets are found in one pass over the matrix's targets instead of one each.
    CModHandler* handler = getModHandler();
    // Starts as nulls: without a handler, or for a macro whose target is not found, the target's
    // name is simply left out below.
    mod_target_t* targets[kNumMacros] = {};
    if (handler)
        handler->findTargets(kModKindMacro, 0, 1, kNumMacros, targets);
    for (int32_t i = 0; i < kNumMacros; ++i)
        storeMacroName(i, names[i].c_str(), handler, targets[i]);
}

// Keeps the plain name in macroNames and gives the matching source and target a numbered one.
// Indexes 0 to 2 read "Macro 1" to "Macro 3" and the count starts again after them, so index 3
// named "Wah" reads "MacroBtn 1: Wah". Both setters make sure that the index is in range.
void CQuorvelPreset::storeMacroName(int32_t index, const char* text, CModHandler* handler, mod_target_t* target)
{
    // The temporary string cuts the text to 253 bytes and also allows it to point at this very
    // field. Null is stored as an empty name.
    copyField(macroNames[index], text ? std::string(text).substr(0, 253).c_str() : "");
    char display[300];
    if (index < 3)
        std::snprintf(display, sizeof display, "Macro %i: %s", index + 1, macroNames[index]);
    else
        std::snprintf(display, sizeof display, "MacroBtn %i: %s", index - 2, macroNames[index]);
    if (!handler)
        return;
    char sourceName[32];
    // Source names count from 0 while targets count from 1: index 3 is source "MMX_Macro 3" but
    // target 4.
    std::snprintf(sourceName, sizeof sourceName, "MMX_Macro %i", index);
    if (mod_source_t* source = handler->findSourceByName(sourceName))
        copyField(source->displayName, display);
    if (target)
        target->displayName.assign(display);
}

// Each bit resets one part: 2 the stored fields, 4 the pitch envelopes, 8 the modulation slots.
// Bits combine, so 6 does the first two. Bits 4 and 8 do nothing without a dispatcher, and the
// origin is cleared whatever the flags.
void CQuorvelPreset::reset(int32_t flags)
{
    if (flags & 2)
        resetFields();
    CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
    if ((flags & 4) && dispatcher) {
        for (int32_t i = 0; i < 8; ++i) {
            CPitchModule* pitch = dispatcher->getPitchModule(i);
            // The first missing module ends the loop, so modules after a gap are not reset.
            if (!pitch)
                break;
            libFX::CNPointEnvelope& envelope = pitch->getEnvelope();
            // Leaves the envelope with a start level of 0.5 and a single point of the same level
            // at 500 ms.
            envelope.clearPoints();
            envelope.startLevel = 0.5f;
            envelope.updateAllPoints();
            libFX::NPoint point;
            point.timeMs = 500.0;
            point.level = 0.5f;
            envelope.insertPoint(-1, point);
        }
    }
    if ((flags & 8) && dispatcher) {
        if (CModHandler* handler = dispatcher->getModHandler()) {
            handler->clearAllSlots();
            // The published routes still name the old slots' sources and targets.
            handler->rebuildRouteTable();
        }
    }
    presetOrigin.clear();
}

// Works on this object's stored values alone; the engine's modules and the modulation handler are
// not touched.
void CQuorvelPreset::resetFields()
{
    setPresetName("init preset");
    setTagList(nullptr);
    setComment(nullptr);
    setArtist(nullptr);
    for (float* cells : oscParams)
        fillInitialValues(cells, OscillatorParameterTable, kNumOscillatorParameters);
    // Only the first oscillator sounds in a fresh holder.
    for (int32_t i = 1; i < 4; ++i)
        oscParams[i][0] = 0.0f;
    // Has to come before initRouteTable, which does not write every field and relies on zeros in
    // the rest.
    std::memset(oscRouteTable, 0, sizeof(oscRouteTable));
    for (int32_t i = 0; i < 8; ++i)
        initRouteTable(i);
    for (int32_t slot = 0; slot < 12; ++slot)
        resetDrumSlotRouteTable(slot);
    for (int32_t i = 0; i < 4; ++i) {
        // Amp envelopes take sources 0 to 3 and filter envelopes 4 to 7, the same split as
        // analogEnvParams, filled further down.
        ampEnvelopeSource[i] = i;
        filterEnvelopeSource[i] = 4 + i;
    }
    for (ArpKeySetting& setting : arpKeySettings)
        setting = ArpKeySetting{};
    fillInitialValues(mixerParams, CMasterMixer::descriptorTable(), CMasterMixer::kNumParams);
    fillInitialValues(masterFilterParams, CMasterFilter::descriptorTable(), CMasterFilter::kNumParams);
    for (int32_t i = 0; i < 4; ++i) {
        fillInitialValues(ampParams[i], CAmpModule::descriptorTable(), CAmpModule::kNumParams);
        fillInitialValues(filterParams[i], CFilterModule::getDescriptors(), CFilterModule::kNumParameters);
        fillInitialValues(analogEnvParams[i], CAnalogEnvelope::descriptorTable(), CAnalogEnvelopeBase::kNumParams);
        fillInitialValues(analogEnvParams[4 + i], CFilterEnvelope::descriptorTable(), CAnalogEnvelopeBase::kNumParams);
    }
    for (float* cells : pitchParams)
        fillInitialValues(cells, CPitchModule::descriptorTable(), CPitchModule::kNumParams);
    for (float* cells : arpParams)
        fillInitialValues(cells, arpParameterTable(), kNumArpParams);
    for (float* cells : lfoParams)
        fillInitialValues(cells, lfoParameterTable(), kNumLFOParams);
    for (float* cells : shaperParams)
        fillInitialValues(cells, shaperParameterTable(), kNumShaperParams);
    for (float* cells : drumKitParams)
        fillInitialValues(cells, CDrumKitModule::descriptorTable(), CDrumKitModule::kNumSlotParams);
}

void CQuorvelPreset::setShaperCurveName(int32_t shaper, const char* name)
{
    if (shaper < 0 || shaper >= 4)
        return;
    char* slot = shaperModelNames[shaper];
    const size_t length = name ? strnlen(name, sizeof shaperModelNames[0] - 1) : 0;
    // memmove allows the name to point into the slot itself. Longer names are cut to the slot's
    // size less one, null leaves an empty name, and bytes after the terminator keep their old
    // content, unlike in copyField.
    if (length)
        std::memmove(slot, name, length);
    slot[length] = 0;
}

// Writes kind and index of entries 0 to 16 but not every flag and level: entries 5 and 16 keep
// their flag, and entries 0 to 7 and 16 their level. The result therefore depends on what the
// table held before. The oscillator must be 0 to 7.
void CQuorvelPreset::initRouteTable(int32_t oscillator)
{
    route_t* table = oscRouteTable[oscillator];
    for (int32_t i = 0; i < 17; ++i) {
        table[i].kind = kOscillatorRoutes[i].kind;
        table[i].index = kOscillatorRoutes[i].index;
        if (i < 16 && i != 5)
            table[i].flag.on = kOscillatorRoutes[i].on;
        if (i >= 8 && i < 16)
            table[i].level = kOscillatorRoutes[i].level;
    }
}

// Clears the whole table itself, so the result is the same whatever it held before. The slot must
// be 0 to 11.
void CQuorvelPreset::resetDrumSlotRouteTable(int32_t slot)
{
    route_t* table = drumRouteTable[slot];
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    for (int32_t i = 0; i < 13; ++i) {
        table[i].kind = kDrumSlotRoutes[i].kind;
        table[i].index = kDrumSlotRoutes[i].index;
        table[i].flag.on = kDrumSlotRoutes[i].on;
        table[i].level = kDrumSlotRoutes[i].level;
    }
}
