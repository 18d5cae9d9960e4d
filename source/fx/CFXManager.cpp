/*
 * Keeps the effect buses with their slots, routes, editors and block buffers, and works out in
 * which order the buses run and how their audio is aligned in time. Voices and other feeders write
 * into the per-bus buffers, which marks the bus as used. A change of route, activity, bypass or
 * effect leads to a new bus order or new latency sums, from which the delay lines are set and the
 * owner is told of a new total. Operations such as setBusRoute and removeEffect hold lock_
 * meanwhile, and the helpers they call take it again, so it must be re-entrant. Teardown empties
 * the slots before it drops the buffers.
 */
#include "source/fx/CFXManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/fx/CFXBusModule.h"
#include "source/fx/FXBusViews.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/IFXEditor.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

void addInto(float* destination, const float* source, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        destination[i] += source[i];
}

void zero(float* channel, int32_t frames)
{
    if (channel)
        std::memset(channel, 0, sizeof(float) * size_t(frames));
}

// The block buffers: six a bus, two a send and two a route.
constexpr size_t kNumBlockBuffers = size_t(CFXManager::kNumBuses) * 6 + size_t(CFXManager::kNumSends) * 2 +
                                    size_t(CFXManager::kNumRoutes) * 2;

// Hands out consecutive buffers of one block each, cache-line aligned; null for no frames.
class BlockBufferCarver {
public:
    // The memory must hold floatsFor(frames) floats. With no frames the stride is 0, which take()
    // reads as the sign to hand out null pointers.
    BlockBufferCarver(float* memory, int32_t frames)
        : next_(memory), stride_(frames > 0 ? (size_t(frames) + 15) / 16 * 16 : 0)
    {
    }
    // Rounds each buffer up to a multiple of 16 floats, which is 64 bytes: 100 frames take 112
    // floats, 64 frames stay 64.
    static size_t floatsFor(int32_t frames) { return kNumBlockBuffers * ((size_t(frames) + 15) / 16 * 16); }
    float* take()
    {
        if (stride_ == 0)
            return nullptr;
        // Nothing checks for the end of the memory here, so the number of take() calls in
        // allocateBuffers has to agree with kNumBlockBuffers. A new buffer per bus, send or route
        // must be added to both.
        float* buffer = next_;
        next_ += stride_;
        return buffer;
    }

private:
    float* next_;
    size_t stride_;
};

// The closing null lets a caller of getBusNameTable walk the table without knowing its size.
const char* const kBusNames[] = {"Master FX", "FX 1", "FX 2", "FX 3", "FX4", "FX5", "Send FX Bus", "Send FX Rack",
                                 nullptr};
// Has no closing null; getBusName checks the bus number before it indexes.
const char* const kBusShortNames[] = {"MASTER FX", "FX1", "FX2", "FX3", "FX4", "FX5", "SEND FX", "FX7"};

// Hops after which a walk along the routes counts as a loop.
constexpr int32_t kMaxRouteHops = 99;
// The samples a bus module clears of its input pair (one sub-block).
constexpr int32_t kClearedInputFrames = 64;

}  // namespace

const char* const* CFXManager::getBusNameTable() { return kBusNames; }

const char* CFXManager::getBusName(int32_t bus) { return isBus(bus) ? kBusShortNames[bus] : ""; }

// Each record is set up by initBus before anything derived from the records is computed. Bus 5 is
// the exception among the routes: initBus sends it to the master bus like the others, so its main
// output route has to be written afterwards, and updateBusOrder comes last because it reads the
// routes.
CFXManager::CFXManager(CQuorvel* owner)
    // Default-initialised, not zero-filled first: the delay rings stay untouched until used.
    : owner_(owner), buses_(std::make_unique_for_overwrite<FXBusRecord[]>(kNumBuses)),
      routes_(std::make_unique_for_overwrite<FXRouteRecord[]>(kNumRoutes))
{
    for (int32_t b = 0; b < kNumBuses; ++b)
        initBus(b);
    buses_[5].route = kMainOutput;
    blockSize_ = kBlockFrames;
    allocateBuffers(blockSize_);
    updateBusOrder();
}

void CFXManager::initBus(int32_t b)
{
    noteLayoutChange();
    FXBusRecord& bus = buses_[b];
    bus.index = b;
    bus.route = b == 0 ? kMainOutput : 0;
    bus.active = b == 0;
    if (b == kSendRack) {
        bus.module = std::make_unique<CFXSendBusDMYModule>("SEND_RACK", kModuleSendFX, 0, this);
        for (int32_t k = 0; k < kNumSends; ++k) {
            // Sends count from 0 as indices but from 1 in their names, so k = 0 is shown as S1.
            bus.sendModules[k] = std::make_unique<CFXSendBusModule>("SFX%i", kModuleSendFX, k, this);
            bus.sendModules[k]->setName("S%i", k + 1);
        }
        bus.active = true;
        return;
    }
    auto module = std::make_unique<CFXBusModule>("FX%i", b == 6 ? kModuleSendFX : kModuleFX, b, this);
    if (b == 0)
        module->setName("MST.FX");
    else if (b == 6)
        module->setName("Send FX Bus");
    else
        module->setName("FX%i", b);
    if (b == 6)
        bus.active = true;
    // Only the module's own flag: nothing routes into a bus yet, and the core is still being
    // built, so neither re-routing nor the auxiliary outputs apply.
    module->CBasicModule::setActive(bus.active);
    bus.module = std::move(module);
}

CFXManager::~CFXManager() { tearDown(); }

// This is the full teardown and not a reset: the block buffers are gone afterwards and closing_
// stays set. The destructor then finds tornDown_ set and does nothing more.
void CFXManager::removeAllEffects() { tearDown(); }

void CFXManager::tearDown()
{
    if (tornDown_)
        return;
    // Has to be set before the first removal. It keeps removeEffect from recomputing delays for
    // buses that are being emptied, and keeps takeEffectOut from calling the keeper.
    closing_ = true;
    for (int32_t b = 0; b < kNumBuses; ++b) {
        for (int32_t s = 0; s < kNumSlots; ++s)
            removeEffect(b, s);
    }
    // The modules stay until the manager goes: the keeper and the matrix may still name them.
    for (int32_t b = 0; b < kNumBuses; ++b) {
        FXBusRecord& bus = buses_[b];
        bus.inputDelay.setDelay(0);
        bus.alignDelay.setDelay(0);
        bus.directDelay.setDelay(0);
    }
    {
        // Zero frames turn the buffer pointers into null, so the lock keeps other holders of lock_
        // from seeing them half replaced.
        Core::Threads::ScopedLock guard(lock_);
        allocateBuffers(0);
    }
    tornDown_ = true;
}

// Replaces the one memory block behind the bus, send and route buffers and cuts it up anew.
// Pointers handed out earlier are invalid from then on. With zero frames the memory is released
// and the pointers become null, while blockSize_ keeps its last value, so code that uses a buffer
// must test the pointer and not just the size.
void CFXManager::allocateBuffers(int32_t frames)
{
    noteLayoutChange();
    bufferMemory_ = frames > 0 ? os::ZeroPageArray<float>(BlockBufferCarver::floatsFor(frames)) : os::ZeroPageArray<float>();
    BlockBufferCarver buffers(bufferMemory_.get(), frames);
    for (int32_t b = 0; b < kNumBuses; ++b) {
        FXBusRecord& bus = buses_[b];
        for (float** field : {&bus.workLeft, &bus.workRight, &bus.inputLeft, &bus.inputRight, &bus.directLeft,
                              &bus.directRight})
            *field = buffers.take();
        // The pair arrays repeat the channel pointers for callers that want a float**, so they
        // must be refreshed together with them.
        bus.inputPair[0] = bus.inputLeft;
        bus.inputPair[1] = bus.inputRight;
        bus.directPair[0] = bus.directLeft;
        bus.directPair[1] = bus.directRight;
    }
    for (auto& send : sendInputs_)
        for (float*& channel : send)
            channel = buffers.take();
    for (int32_t r = 0; r < kNumRoutes; ++r) {
        FXRouteRecord& route = routes_[r];
        route.left = buffers.take();
        route.right = buffers.take();
        route.pair[0] = route.left;
        route.pair[1] = route.right;
    }
    blockSize_ = frames > 0 ? frames : blockSize_;
}

// Creates one modulation target for each slot of each bus. A target points straight at the slot's
// modAmount and modOffset cells, which works because the bus array is allocated once and not
// moved. A null handler is stored and registers nothing.
void CFXManager::registerSlotGainTargets(CModHandler* handler)
{
    modHandler_ = handler;
    if (!handler)
        return;
    for (int32_t b = 0; b < kNumBuses; ++b) {
        FXBusRecord& bus = buses_[b];
        for (int32_t s = 0; s < kNumSlots; ++s) {
            char key[mod_target_t::kNameCapacity];
            char label[mod_target_t::kDisplayNameCapacity];
            // The key counts slots from 0 and the label from 1: the first slot of bus 2 has the
            // key fx_mmx_bus2_slot0_gain and the label "Slot 1 gain".
            std::snprintf(key, sizeof(key), "fx_mmx_bus%i_slot%i_gain", b, s);
            std::snprintf(label, sizeof(label), "Slot %i gain", s + 1);
            // No owner: the entry's inactive flag follows the slot's content, not a module.
            mod_target_t* target = createModTarget(nullptr, key, label, &bus.modAmount[s], nullptr, -1, s, nullptr);
            if (!target)
                continue;
            target->offsets = &bus.modOffset[s];
            target->setModuleAddress(kModuleSendFX, b, s);
            target->perVoice = 0;
            // The entry starts out inactive whatever the slot holds at this moment.
            if (ModTargetEntry* entry = handler->registerTarget(target, kBusNames[b]))
                entry->inactive = 1;
            bus.gainTargets[s] = target;
        }
    }
}

// Hands buses 0 to 4 and the single sends to the keeper as plain pointers; the bus records go on
// owning the modules. Bus 5 is switched on here without being added. The keeper is remembered even
// when null, which is why takeEffectOut tests it before use.
void CFXManager::registerBusModules(CModuleKeeper* keeper)
{
    keeper_ = keeper;
    FXBusRecord& bus5 = buses_[5];
    bus5.active = true;
    // Calls the base class version on purpose: the override would go through setBusActive, with
    // its clearing of the input and its update of the auxiliary outputs.
    bus5.module->CBasicModule::setActive(true);
    updateLatencyCompensation();
    if (!keeper)
        return;
    for (int32_t b = 0; b < 5; ++b)
        keeper->addModule(buses_[b].module.get());
    for (auto& send : buses_[kSendRack].sendModules)
        keeper->addModule(send.get());
}

void CFXManager::setRunState(int32_t state, double beatPosition)
{
    runState_ = uint8_t(state);
    runningBeatPosition_ = beatPosition;
}

// ---- Buffers ----------------------------------------------------------------------------------

float** CFXManager::getBusInputBuffer(int32_t bus)
{
    if (!isBus(bus))
        return nullptr;
    // Asking for the buffer already counts as feeding the bus, because the caller writes only
    // after this returns. Ask for it only when there is something to write. After teardown the
    // returned pair holds two null channels.
    buses_[bus].inputUsed = true;
    busFedSincePass_ = true;
    return buses_[bus].inputPair;
}

float** CFXManager::getSendInputBuffer(int32_t send)
{
    if (send < 0 || send >= kNumSends)
        return nullptr;
    sendsUsed_ = true;
    return sendInputs_[send];
}

// Adds to what is already in the direct buffers, so several voices can share a bus within a block.
// A block longer than the buffers is dropped whole and not cut short, and after teardown the null
// buffer makes the call do nothing.
void CFXManager::mixVoiceIntoBus(int32_t bus, float** voice, int32_t frames)
{
    if (!isBus(bus) || frames > blockSize_ || !buses_[bus].directLeft)
        return;
    FXBusRecord& record = buses_[bus];
    record.directUsed = true;
    busFedSincePass_ = true;
    addInto(record.directLeft, voice[0], frames);
    addInto(record.directRight, voice[1], frames);
}

// ---- Slot and bus accessors -------------------------------------------------------------------

FXBusRecord* CFXManager::getBusRecord(int32_t bus) { return isBus(bus) ? &buses_[bus] : nullptr; }

// Rebuilds the mask from the effect pointers, one bit a slot: effects in slots 0 and 2 give 1 + 4
// = 5. It must run after each change of such a pointer. The mask is a uint8_t and has room for
// eight slots.
void CFXManager::refreshOccupiedSlots(int32_t bus)
{
    if (!isBus(bus))
        return;
    FXBusRecord& record = buses_[bus];
    record.occupiedSlots = 0;
    for (int32_t s = 0; s < kNumSlots; ++s)
        if (record.slots[s].effect)
            record.occupiedSlots = uint8_t(record.occupiedSlots | (1u << s));
    noteLayoutChange();
}

FXSlotRecord* CFXManager::getSlotRecord(int32_t bus, int32_t slot)
{
    return validSlot(bus, slot) ? &buses_[bus].slots[slot] : nullptr;
}

CInsertFX* CFXManager::getEffect(int32_t bus, int32_t slot) const
{
    return validSlot(bus, slot) ? buses_[bus].slots[slot].effect : nullptr;
}

bool CFXManager::isSlotUsed(int32_t bus, int32_t slot) const
{
    return validSlot(bus, slot) && buses_[bus].slots[slot].effectId != -1;
}

float* CFXManager::getSlotGainCell(int32_t bus, int32_t slot)
{
    return validSlot(bus, slot) ? &buses_[bus].slots[slot].gain : nullptr;
}

float CFXManager::getSlotGain(int32_t bus, int32_t slot) const
{
    return validSlot(bus, slot) ? buses_[bus].slots[slot].gain : 0.0f;
}

void CFXManager::setSlotGain(int32_t bus, int32_t slot, float gain)
{
    if (float* cell = getSlotGainCell(bus, slot))
        *cell = gain;
}

bool CFXManager::isSlotBypassed(int32_t bus, int32_t slot) const
{
    return validSlot(bus, slot) && buses_[bus].slots[slot].bypass;
}

char* CFXManager::getSlotPresetName(int32_t bus, int32_t slot)
{
    return validSlot(bus, slot) ? buses_[bus].slots[slot].presetName : nullptr;
}

int32_t CFXManager::getCurrentEditorSlot(int32_t bus) const
{
    return isBus(bus) ? buses_[bus].currentEditorSlot : -1;
}

// When several slots are marked visible the lowest one wins; -1 stands for none.
int32_t CFXManager::getVisibleEditorSlot(int32_t bus) const
{
    if (!isBus(bus))
        return -1;
    for (int32_t s = 0; s < kNumSlots; ++s)
        if (buses_[bus].slots[s].editorVisible)
            return s;
    return -1;
}

CBasicModule* CFXManager::getBusModule(int32_t bus) const { return isBus(bus) ? buses_[bus].module.get() : nullptr; }

CFXSendBusModule* CFXManager::getSendModule(int32_t send) const
{
    return send >= 0 && send < kNumSends ? buses_[kSendRack].sendModules[send].get() : nullptr;
}

bool CFXManager::isBusInSendMode(int32_t bus) const { return bus >= 1 && bus < kNumBuses && buses_[bus].sendMode; }

bool CFXManager::isBusBypassed(int32_t bus) const { return isBus(bus) && buses_[bus].bypass; }

// ---- Operations -------------------------------------------------------------------------------

void CFXManager::setSlotBypass(int32_t bus, int32_t slot, bool bypass)
{
    if (!validSlot(bus, slot))
        return;
    Core::Threads::ScopedLock guard(lock_);
    FXSlotRecord& record = buses_[bus].slots[slot];
    // An empty slot keeps its flag as it was. The effect must get its bypass before the latency is
    // summed below, since updateBusLatency asks the effect and not the slot: bypassing an effect
    // of 64 samples takes 64 off the bus.
    if (record.effect) {
        record.effect->setBypass(bypass);
        record.bypass = bypass;
    }
    updateBusLatency(bus);
    updateLatencyCompensation();
}

void CFXManager::setBusBypass(int32_t bus, bool bypass)
{
    if (!isBus(bus))
        return;
    Core::Threads::ScopedLock guard(lock_);
    FXBusRecord& record = buses_[bus];
    // Only the step from bypassed to not bypassed clears anything. Going into bypass, or setting
    // the same state again, stores the flag and leaves the lines and effects alone. The bus
    // latency is not touched either way.
    const bool leaving = record.bypass && !bypass;
    record.bypass = bypass;
    if (!leaving)
        return;
    // What the lines and effects held is from before the bypass; it would sound stale.
    record.inputDelay.clear();
    record.alignDelay.clear();
    record.directDelay.clear();
    for (FXSlotRecord& slot : record.slots)
        if (slot.effect)
            slot.effect->reset();
}

// Accepts a bus, an auxiliary output or the main output, and turns a route that would close a loop
// into one to the main output. Bus order and latencies depend on the route, so both follow under
// the same lock.
void CFXManager::setBusRoute(int32_t bus, int32_t target)
{
    if (!isBus(bus))
        return;
    if (bus == 0) {
        target = kMainOutput;
    } else {
        // A stored or mistyped value names no target; such a bus feeds the master bus.
        if (target != kMainOutput && !isBus(target) && !isAuxTarget(target))
            target = 0;
        if (isBus(target)) {
            int32_t current = target;
            // Follows the existing routes from the target. If bus 2 already feeds bus 3 and bus 3
            // is now to feed bus 2, the walk goes from 2 to 3, meets the bus being routed and
            // falls back to the main output. A bus routed to itself is caught at the first hop.
            for (int32_t hops = 1;; ++hops) {
                if (hops > kMaxRouteHops || current == bus) {
                    target = kMainOutput;
                    break;
                }
                current = buses_[current].route;
                if (!isBus(current))
                    break;
            }
        }
    }
    {
        Core::Threads::ScopedLock guard(lock_);
        buses_[bus].route = target;
        updateBusOrder();
        updateLatencyCompensation();
    }
    updateAuxOutputs();
}

// Enables an auxiliary output as long as at least one bus is routed to it, whether that bus is
// active or not. Route values are ten times the output number, while the owner counts from 0:
// route 30 is AUX 3 and index 2.
void CFXManager::updateAuxOutputs()
{
    if (!owner_)
        return;
    for (int32_t a = 1; a <= 4; ++a) {
        bool used = false;
        for (int32_t b = 0; b < kNumBuses; ++b)
            used = used || buses_[b].route == 10 * a;
        owner_->setAuxOutputEnabled(a - 1, used);
    }
}

void CFXManager::getRouteTargetName(int32_t target, char* text, size_t capacity)
{
    if (!text || capacity == 0)
        return;
    switch (target) {
    case kMainOutput:
        std::snprintf(text, capacity, "MAIN OUTPUT");
        break;
    case 0:
        std::snprintf(text, capacity, "MASTER FX");
        break;
    case 10:
    case 20:
    case 30:
    case 40:
        std::snprintf(text, capacity, "AUX %i", target / 10);
        break;
    // Takes whatever is left, so a value that names no bus is printed as an FX number too.
    default:
        std::snprintf(text, capacity, "FX%i", target);
        break;
    }
}

// Setting a view only stores it. Setting null also detaches the editors of the bus, which must not
// go on using a view that is gone.
void CFXManager::setListView(int32_t bus, Merra::CViewContainer* view)
{
    if (!isBus(bus))
        return;
    buses_[bus].listView = view;
    if (view)
        return;
    for (FXSlotRecord& slot : buses_[bus].slots)
        if (slot.effect)
            slot.effect->detachEditor();
}

void CFXManager::selectEditorSlot(int32_t bus, int32_t slot)
{
    if (!isBus(bus) || slot >= kNumSlots)
        return;
    FXBusRecord& record = buses_[bus];
    FXBusViews::Lock frameLock(record.listView);
    // A negative slot only forgets the current one; the visible flags and the attached editors
    // stay as they are.
    if (slot < 0) {
        record.currentEditorSlot = -1;
        return;
    }
    CInsertFX* effect = record.slots[slot].effect;
    if (!effect)
        return;
    // The old editors must leave the view and the view be emptied before the new editor attaches,
    // otherwise the clearing would hit the editor just shown.
    clearEditorView(record, slot, record.listView);
    record.slots[slot].editorVisible = true;
    effect->attachEditorContext(record.listView);
    record.currentEditorSlot = slot;
    FXBusViews::editorShown(record.listView);
}

void CFXManager::clearEditorView(FXBusRecord& record, int32_t slot, Merra::CViewContainer* view)
{
    for (int32_t s = 0; s < kNumSlots; ++s) {
        if (s == slot)
            continue;
        record.slots[s].editorVisible = false;
        if (CInsertFX* other = record.slots[s].effect)
            if (IFXEditor* editor = other->getEditor())
                editor->detachFromContainer();
    }
    // An editor already in the view would take the view's emptying for being shown still and
    // be lost for good.
    CInsertFX* effect = record.slots[slot].effect;
    if (IFXEditor* editor = effect ? effect->getEditor() : nullptr)
        if (view && editor->getContainer() == view)
            editor->detachFromContainer();
    FXBusViews::clear(view);
}

void CFXManager::closeAllEditors()
{
    for (int32_t b = 0; b < kNumBuses; ++b) {
        buses_[b].listView = nullptr;
        for (FXSlotRecord& slot : buses_[b].slots)
            if (slot.effect)
                slot.effect->detachEditor();
    }
}

void CFXManager::refreshEditors()
{
    for (int32_t b = 0; b < kNumBuses; ++b)
        for (FXSlotRecord& slot : buses_[b].slots)
            if (slot.effect)
                slot.effect->rebuildEditor();
}

// Finds the effect that owns a parameter by comparing pointers, not names. Each result pointer may
// be null, and none is written unless the parameter is found.
bool CFXManager::findEffectParameter(const Ostra::ParameterProperty* property, int32_t* bus, int32_t* slot,
                                     int32_t* effectId) const
{
    if (!property)
        return false;
    for (int32_t b = 0; b < kNumBuses; ++b)
        for (int32_t s = 0; s < kNumSlots; ++s) {
            const FXSlotRecord& record = buses_[b].slots[s];
            if (!record.effect)
                continue;
            const int32_t count = record.effect->getParameterCount();
            for (int32_t p = 0; p < count; ++p)
                if (record.effect->getProperty(p) == property) {
                    if (bus)
                        *bus = b;
                    if (slot)
                        *slot = s;
                    if (effectId)
                        *effectId = record.effectId;
                    return true;
                }
        }
    return false;
}

Ostra::ParameterProperty* CFXManager::getEffectParameter(int32_t bus, int32_t slot, int32_t effectId,
                                                         const char* key) const
{
    if (!validSlot(bus, slot) || !key)
        return nullptr;
    const FXSlotRecord& record = buses_[bus].slots[slot];
    // The slot may meanwhile hold another kind of effect with a parameter of the same name.
    // Comparing the id keeps a reference to the former one from landing there.
    if (record.effectId != effectId || !record.effect)
        return nullptr;
    const int32_t count = record.effect->getParameterCount();
    for (int32_t p = 0; p < count; ++p) {
        Ostra::ParameterProperty* property = record.effect->getProperty(p);
        if (property && std::strcmp(property->getInternalNameText(), key) == 0)
            return property;
    }
    return nullptr;
}

void CFXManager::removeEffect(int32_t bus, int32_t slot)
{
    if (!validSlot(bus, slot))
        return;
    Core::Threads::ScopedLock guard(lock_);
    takeEffectOut(bus, slot);
    if (!closing_)
        updateBusDelays(bus);
}

void CFXManager::updateBusDelays(int32_t bus)
{
    Core::Threads::ScopedLock guard(lock_);
    updateBusLatency(bus);
    updateLatencyCompensation();
}

// Empties a slot and tells whether it held an effect; gain and bypass go back to their defaults
// even if it did not. The caller holds lock_ and brings the latencies up to date afterwards, as
// removeEffect does.
bool CFXManager::takeEffectOut(int32_t bus, int32_t slot)
{
    FXBusRecord& record = buses_[bus];
    FXSlotRecord& entry = record.slots[slot];
    entry.bypass = false;
    entry.gain = 0.5f;
    CInsertFX* effect = entry.effect;
    if (effect) {
        // The targets have to go while the effect is still alive, since they are looked up with
        // it.
        unregisterSlotTargets(bus, slot, effect);
        std::snprintf(entry.presetName, sizeof(entry.presetName), "---");
        // The pointer is cleared before the mask is rebuilt, because the mask is read from the
        // pointers. The local copy keeps the effect reachable until it is released below.
        entry.effect = nullptr;
        refreshOccupiedSlots(bus);
        entry.editorVisible = false;
        if (record.currentEditorSlot == slot)
            record.currentEditorSlot = -1;
        {
            // Processing lock first, then the frame lock, as every path here takes them.
            FXBusViews::Lock frameLock(record.listView);
            removeSideChainUser(effect);
            effect->detachEditor();
            effect->forget();  // the slot held the one reference
        }
        // A send without an effect is switched off as a module as well. Other buses stay active
        // when they lose an effect.
        if (bus == kSendRack && !closing_ && keeper_)
            keeper_->setModuleActive(record.sendModules[slot].get(), false);
    }
    // Moves on to a slot whose editor is still marked visible, or to -1 if there is none.
    record.currentEditorSlot = getVisibleEditorSlot(bus);
    return effect != nullptr;
}

// ---- Bus modules ------------------------------------------------------------------------------

void CFXManager::clearBusInput(int32_t bus)
{
    if (!isBus(bus))
        return;
    noteLayoutChange();
    // A smaller block limits the clearing, so it cannot run past the buffer: with 32 frames a
    // block only 32 are zeroed. After teardown the channels are null and zero() skips them.
    const int32_t frames = std::min(kClearedInputFrames, blockSize_);
    zero(buses_[bus].inputLeft, frames);
    zero(buses_[bus].inputRight, frames);
}

// Switches a bus on or off and clears the start of its input so that nothing old is heard. When it
// goes off, the buses that feed it are routed elsewhere, as their audio would otherwise end in a
// bus that no longer counts. Switching it on again does not bring the former routes back.
void CFXManager::setBusActive(int32_t bus, bool active)
{
    if (!isBus(bus))
        return;
    {
        Core::Threads::ScopedLock guard(lock_);
        buses_[bus].active = active;
        clearBusInput(bus);
        if (!active) {
            for (int32_t i = 0; i < kNumBuses; ++i) {
                if (i == bus || buses_[i].route != bus)
                    continue;
                // Bus 0 normally ends at the main output; the master bus is then the fallback,
                // unless bus 0's own chain leads back to bus i.
                bool loops = i == 0;
                int32_t current = 0;
                for (int32_t step = 0; !loops && step < kMaxRouteHops; ++step) {
                    current = buses_[current].route;
                    if (!isBus(current))
                        break;
                    if (current == i || step == kMaxRouteHops - 1)
                        loops = true;
                }
                // With bus 1 feeding bus 2 and bus 2 going off, the walk leaves bus 0 for the main
                // output at once, finds no loop, and bus 1 now feeds the master bus.
                buses_[i].route = loops ? kMainOutput : 0;
                updateBusOrder();
                updateLatencyCompensation();
            }
        }
        updateBusOrder();
        updateLatencyCompensation();
    }
    updateAuxOutputs();
}

// ---- Bus order and latency compensation ---------------------------------------------------------

const FXRouteRecord* CFXManager::getRouteRecord(int32_t route) const
{
    return route >= 0 && route < kNumRoutes ? &routes_[route] : nullptr;
}

// Only stores the sum for this bus. The delays of all buses depend on it, so
// updateLatencyCompensation has to follow, as in updateBusDelays.
void CFXManager::updateBusLatency(int32_t bus)
{
    if (!isBus(bus))
        return;
    int32_t sum = 0;
    // By the effect's own bypass, which follows the slot's except after a load: a stored
    // bypass reaches the slot only, and the effect counts until the next bypass change.
    for (const FXSlotRecord& slot : buses_[bus].slots)
        if (slot.effect && !slot.effect->getBypass())
            sum += slot.effect->getLatency();
    buses_[bus].latency = sum;
}

void CFXManager::updateBusOrder()
{
    Core::Threads::ScopedLock guard(lock_);
    noteLayoutChange();
    // A bus runs once every bus routed into it has run, so its input is complete; among the
    // buses free to run the lower number goes first, and the master bus always runs last.
    bool placed[kNumBuses] = {};
    int32_t count = 0;
    // If bus 2 feeds bus 1 and the rest feed the master bus, bus 1 has to wait: bus 2 gets depth
    // 0, bus 1 depth 1, then come 3, 4 and so on, with bus 0 at the end.
    while (count < kNumBuses - 1) {
        int32_t next = -1;
        for (int32_t b = 1; b < kNumBuses && next < 0; ++b) {
            if (placed[b])
                continue;
            bool free = true;
            for (int32_t feeder = 1; feeder < kNumBuses && free; ++feeder)
                free = placed[feeder] || feeder == b || buses_[feeder].route != b;
            if (free)
                next = b;
        }
        // Routes never form a loop; should one appear, bus number order breaks it.
        for (int32_t b = 1; b < kNumBuses && next < 0; ++b)
            if (!placed[b])
                next = b;
        placed[next] = true;
        buses_[next].depth = count;
        order_[count++] = next;
    }
    buses_[0].depth = count;
    order_[count] = 0;
}

// Computes for each destination, the buses and the output, the largest latency with which audio
// arrives there, and delays the faster sources to match the slowest. Example: buses 1 and 2 with
// 100 and 30 samples feed the master bus, which adds 10. Audio arrives at the master bus after
// 100, bus 2 is aligned by 70, and the output latency is 110.
void CFXManager::updateLatencyCompensation()
{
    noteLayoutChange();
    constexpr int32_t kDestinations = kNumBuses + 1;
    int32_t arrive[kDestinations] = {};
    int32_t sources[kDestinations][kNumBuses] = {};
    int32_t sourceCount[kDestinations] = {};
    for (int32_t p = 0; p < kNumBuses; ++p) {
        const FXBusRecord& bus = buses_[p];
        // Inactive buses are no sources and keep their former delays. Bus 5 counts even while it
        // is inactive.
        if (!bus.active && p != 5)
            continue;
        int32_t d = destinationOfRoute(bus.route);
        // Each bus is entered under one destination only, so kNumBuses places a row are enough.
        sources[d][sourceCount[d]++] = p;
        int32_t c = bus.latency;
        arrive[d] = std::max(arrive[d], c);
        // Bounded: a route chain visits each bus at most once.
        for (int32_t hops = 0; d < kNumBuses && hops < kNumBuses; ++hops) {
            // Carries the latency of this source on through the buses behind it, so an arrival
            // further down includes the whole path and does not depend on the order in which the
            // sources are visited.
            c += buses_[d].latency;
            d = destinationOfRoute(buses_[d].route);
            arrive[d] = std::max(arrive[d], c);
        }
    }
    int32_t total[kDestinations] = {};
    for (int32_t k = 0; k < kNumBuses; ++k) {
        total[k] = arrive[k] + buses_[k].latency;
        buses_[k].arrive = arrive[k];
    }
    total[kOutputDestination] = arrive[kOutputDestination];
    // A lone source gets its delays too, so one left alone drops an alignment it no longer needs.
    for (int32_t d = 0; d < kDestinations; ++d) {
        if (sourceCount[d] == 0)
            continue;
        int32_t slowest = 0;
        for (int32_t i = 0; i < sourceCount[d]; ++i)
            slowest = std::max(slowest, total[sources[d][i]]);
        for (int32_t i = 0; i < sourceCount[d]; ++i) {
            FXBusRecord& source = buses_[sources[d][i]];
            source.alignment = slowest - total[sources[d][i]];
            // The bus's own input waits for the slowest audio routed into it; alignDelay then
            // makes up the difference to the other sources of the same destination.
            source.inputDelay.setDelay(arrive[sources[d][i]]);
            source.alignDelay.setDelay(source.alignment);
        }
    }
    setOutputLatency(arrive[kOutputDestination]);
}

void CFXManager::setOutputLatency(int32_t samples)
{
    noteLayoutChange();
    // The delays below are set on every call, but the owner hears only of a real change. Callers
    // such as setBusRoute still hold lock_ when effectLatencyChanged runs.
    const bool changed = samples != outputLatency_;
    outputLatency_ = samples;
    const int32_t delay = samples > 0 ? samples : 0;
    for (int32_t b = 0; b < kSendRack; ++b)
        buses_[b].directDelay.setDelay(delay);
    for (int32_t r = 0; r < kNumRoutes; ++r) {
        routes_[r].delay.setDelay(delay);
        routes_[r].latency = samples;
    }
    // The host compensates for what the effects delay.
    if (changed && owner_)
        owner_->effectLatencyChanged();
}
