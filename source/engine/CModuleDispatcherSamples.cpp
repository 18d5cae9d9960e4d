// The oscillators' sample stacks, loaded through the core's sample pool, and the bookkeeping of
// the route-gain entries and send routes.

#include <algorithm>
#include <utility>

#include "CORE/Lock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/CMultiSample.h"
#include "source/files/SampleZoneBuilding.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

// Each load and release in this file passes this same tag to the pool.
constexpr const char* kPoolOwner = "CDispatcher";
constexpr int32_t kStackSlots = 4;
constexpr int32_t kOwnerKindOscillator = 3;
constexpr int32_t kOwnerKindDrumSlot = 4;

// Generator modes a load kind switches to; -1 keeps the mode.
int32_t generatorModeOfKind(int32_t kind)
{
    if (kind == 2)
        return 1;  // sample player
    if (kind == 3)
        return 2;  // granular
    return -1;
}

bool validRouteOwner(int32_t kind, int32_t owner)
{
    if (kind == kOwnerKindOscillator)
        return owner >= 0 && owner < CModuleDispatcher::kNumOscillators;
    if (kind == kOwnerKindDrumSlot)
        return owner >= 0 && owner < CModuleDispatcher::kNumDrumSlots;
    return false;
}

// Treats any kind other than the oscillator's as a drum slot, so validRouteOwner has to be asked
// first.
int32_t routeOwnerSlot(int32_t kind, int32_t owner)
{
    return kind == kOwnerKindOscillator ? owner : CModuleDispatcher::kNumOscillators + owner;
}

// Only oscillators can be loaded into; releaseSample and getStackSample accept the drum
// generator's slot as well.
bool validStackTarget(int32_t slot, int32_t stackSlot)
{
    return slot >= 0 && slot < CModuleDispatcher::kNumOscillators && stackSlot >= 0 && stackSlot < kStackSlots;
}

}  // namespace

// ---- Sample stack ------------------------------------------------------------------------------

Core::CResult CModuleDispatcher::loadSample(int32_t slot, const char* path, int32_t stackSlot, bool forceNew,
                                            int32_t rangeFrom, int32_t rangeTo, int32_t kind)
{
    // The error text prints this with %s, which must not receive a null pointer.
    const char* shown = path ? path : "";
    if (!validStackTarget(slot, stackSlot) || !core_)
        return Core::CResult(1, 0, "cannot load sample %s", shown);
    CSamplePool* pool = core_->getSamplePool();
    CMultiSample* sample = nullptr;
    if (path) {
        // The load runs before installStackSample takes the processing lock, so reading a file
        // does not hold up whoever waits for it. When it fails the method returns early and the
        // slot keeps its present sample.
        SamplePoolEntry* entry = pool->loadSample(path, kPoolOwner, forceNew, rangeFrom, rangeTo);
        if (!entry) {
            // The pool's own error goes to the caller if it reports one; the general message
            // covers a failure it left no result for.
            const Core::CResult last = pool->getLastResult();
            if (last.differs(Core::CResult::ok_result))
                return last;
            return Core::CResult(1, 0, "cannot load sample %s", shown);
        }
        sample = entry->sample;
    }
    // Without a path the slot is cleared, whatever an earlier failed load left in the pool; an
    // emptied slot leaves the generator as it is.
    installStackSample(slot, stackSlot, sample, path ? kind : 0);
    return Core::CResult::ok_result;
}

Core::CResult CModuleDispatcher::loadUserSample(int32_t slot, int32_t stackSlot, const sample_zone_t* source,
                                                const char* name, bool takeOwnership, int32_t kind)
{
    if (!validStackTarget(slot, stackSlot) || !core_) {
        // Handed-over buffers are ours to free even when nothing is loaded.
        if (source && takeOwnership) {
            // The copy is there because the source is const. It shares the channel buffers, so
            // freeing them through the copy frees what the caller handed over, and the caller must
            // not touch those buffers afterwards.
            sample_zone_t handedOver = *source;
            freeZoneChannels(handedOver);
        }
        return Core::CResult(1, 0, "cannot load user sample");
    }
    // installStackSample takes this lock again while it is held here, so the lock has to let its
    // holder in a second time.
    Core::Threads::ScopedLock processing(core_->getProcessingLock());
    CMultiSample* sample = nullptr;
    if (source)
        if (SamplePoolEntry* entry = core_->getSamplePool()->loadSampleRecord(*source, name, kPoolOwner, takeOwnership))
            sample = entry->sample;
    // A preset whose user sample is missing expects an empty layer: the slot is cleared.
    installStackSample(slot, stackSlot, sample, kind);
    // The slot has been emptied by now, yet the caller still learns that no sample was given.
    if (!source)
        return Core::CResult(1, 0, "cannot load user sample");
    return Core::CResult::ok_result;
}

// Puts a sample, or null for none, into the slot and its oscillator and gives back the reference
// to the previous one. The reference taken by the load passes to the slot.
void CModuleDispatcher::installStackSample(int32_t slot, int32_t stackSlot, CMultiSample* sample, int32_t kind)
{
    Core::Threads::ScopedLock processing(core_->getProcessingLock());
    GeneratorSlot& generator = slots_[slot];
    // Kept until the oscillator has its new sample: the release further down may free the old one,
    // and nothing may still point at it then.
    CMultiSample* old = generator.stackSamples[stackSlot];
    generator.stackSamples[stackSlot] = sample;
    COscillator* oscillator = oscillators_[slot].get();
    oscillator->setStackSample(stackSlot, sample);
    if (const int32_t mode = generatorModeOfKind(kind); mode >= 0)
        oscillator->setGeneratorMode(mode);
    // Loading the sample a slot already holds took a second reference; one goes back here.
    if (old)
        core_->getSamplePool()->releaseSample(old, kPoolOwner);
    {
        // The worker runs the same rebuild under its own lock.
        Core::Threads::ScopedLock worker(&workerLock_);
        // The worker lock is taken inside the processing lock; taking them the other way round
        // elsewhere could deadlock.
        oscillator->rebuildVoiceWave();
    }
    core_->setEngineBusy(false);
}

void CModuleDispatcher::releaseSample(int32_t slot, int32_t stackSlot)
{
    if (slot < 0 || slot >= kNumGeneratorSlots || !core_)
        return;
    // The stack index is clamped, not refused: 7 releases slot 3 and -1 releases slot 0.
    // getStackSample returns null for both.
    stackSlot = std::clamp(stackSlot, 0, kStackSlots - 1);
    Core::Threads::ScopedLock processing(core_->getProcessingLock());
    CMultiSample* sample = slots_[slot].stackSamples[stackSlot];
    // Slot and oscillator both drop the pointer before the pool may free the sample.
    slots_[slot].stackSamples[stackSlot] = nullptr;
    if (slot < kNumOscillators)
        oscillators_[slot]->setStackSample(stackSlot, nullptr);
    if (sample)
        core_->getSamplePool()->releaseSample(sample, kPoolOwner);
}

// Null means either an empty slot or an index out of range. No reference is taken for the caller,
// so the pointer holds only as long as the slot keeps the sample.
CMultiSample* CModuleDispatcher::getStackSample(int32_t slot, int32_t stackSlot) const
{
    if (slot < 0 || slot >= kNumGeneratorSlots || stackSlot < 0 || stackSlot >= kStackSlots)
        return nullptr;
    return slots_[slot].stackSamples[stackSlot];
}

void CModuleDispatcher::compactStackSamples(int32_t slot)
{
    if (slot < 0 || slot >= kNumOscillators || !core_)
        return;
    Core::Threads::ScopedLock processing(core_->getProcessingLock());
    // The oscillator's own pass: each filled slot moves down by one over an empty one.
    CMultiSample** samples = slots_[slot].stackSamples;
    // One pass, one step each: A, empty, B, C becomes A, B, C, empty, but empty, empty, A, empty
    // becomes empty, A, empty, empty. Only the slot's pointers move and no reference changes, so
    // the oscillator has to make the same pass for the two lists to agree.
    for (int32_t to = 0; to + 1 < kStackSlots; ++to)
        if (samples[to + 1] && !samples[to])
            std::swap(samples[to], samples[to + 1]);
}

void CModuleDispatcher::releaseAllStackSamples()
{
    if (!core_)
        return;
    // Covers the drum generator's slot too. Each pointer is cleared as its reference goes back, so
    // a second call finds nothing to release.
    for (int32_t g = 0; g < kNumGeneratorSlots; ++g)
        for (int32_t n = 0; n < kStackSlots; ++n) {
            CMultiSample* sample = slots_[g].stackSamples[n];
            if (!sample)
                continue;
            // The oscillator lets go first: the release may free the sample.
            if (g < kNumOscillators && oscillators_[g])
                oscillators_[g]->setStackSample(n, nullptr);
            slots_[g].stackSamples[n] = nullptr;
            core_->getSamplePool()->releaseSample(sample, kPoolOwner);
        }
}

// ---- Route-gain entries and send routes ----------------------------------------------------------

mod_target_t* CModuleDispatcher::allocateSendRoute(int32_t kind, int32_t owner, int64_t* id)
{
    // Set first, so that a bad owner or a full table leaves 0. setSendRouteActive accepts ids from
    // 100 up, so 0 names no entry.
    if (id)
        *id = 0;
    if (!validRouteOwner(kind, owner))
        return nullptr;
    // The first free entry is taken. Its target may still have matrix routes from an earlier use,
    // unless updateSendRoute was told to clear them.
    for (RouteGainEntry& entry : routeGains_[routeOwnerSlot(kind, owner)])
        if (!entry.used) {
            entry.used = true;
            if (id)
                *id = entry.id;
            return entry.target;
        }
    return nullptr;
}

// Frees the entry with this id for allocateSendRoute. With clearRoutes the modulation aimed at its
// target goes too; without it those routes stay. An unknown id changes nothing.
void CModuleDispatcher::updateSendRoute(int32_t kind, int32_t owner, int64_t id, bool clearRoutes)
{
    if (!validRouteOwner(kind, owner))
        return;
    for (RouteGainEntry& entry : routeGains_[routeOwnerSlot(kind, owner)]) {
        if (entry.id != id)
            continue;
        entry.used = false;
        if (clearRoutes && entry.target) {
            modHandler_->removeRoutesToTarget(entry.target);
            if (ModTargetEntry* listed = modHandler_->findTargetEntry(entry.target))
                listed->inactive = 1;
        }
        return;
    }
}

void CModuleDispatcher::resetSendRoutes(int32_t kind, int32_t owner, bool mark)
{
    if (!validRouteOwner(kind, owner))
        return;
    for (RouteGainEntry& entry : routeGains_[routeOwnerSlot(kind, owner)]) {
        // Not final for gain routes still in the table: the next rebuild sets the flag again
        // through setSendRouteActive. Matrix routes to the target are kept here, unlike in
        // updateSendRoute.
        entry.used = false;
        if (mark && entry.target)
            if (ModTargetEntry* listed = modHandler_->findTargetEntry(entry.target))
                listed->inactive = 1;
    }
}

mod_target_t* CModuleDispatcher::getSendTarget(int32_t kind, int32_t owner, int32_t n)
{
    if (!validRouteOwner(kind, owner))
        return nullptr;
    // The two-argument form expects the combined owner number, not an index within a kind.
    return getSendTarget(routeOwnerSlot(kind, owner), n);
}

void CModuleDispatcher::removeSendFromAllRoutes(int32_t send)
{
    {
        Core::Threads::ScopedLock routing(&routingLock_);
        for (int32_t i = 0; i < kNumOscillators; ++i)
            if (slots_[i].routeTable)
                retireSendRoutes(slots_[i].routeTable, send);
        for (route_t* table : slots_[kDrumGenerator].drumRouteTables)
            if (table)
                retireSendRoutes(table, send);
    }
    // The rebuild takes the routing lock itself, so the block above has to end first. It must
    // follow the change because live send entries point into the route records.
    rebuildRoutingTable();
}
