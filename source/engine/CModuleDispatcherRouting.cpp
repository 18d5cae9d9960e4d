// The routing compiler: turns the route tables of the oscillators and drum slots into the
// processing entries their voices run.

#include <algorithm>
#include <cstring>

#include "CORE/CFPUStateGuard.h"
#include "CORE/VectorOps.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

// Owners share one numbering, oscillators first and then drum slots: drum slot 2 is owner
// kNumOscillators + 2. The build area, live blocks, entry counts, send targets and route gains are
// indexed by it.
constexpr int32_t kNumOwners = CModuleDispatcher::kNumOscillators + CModuleDispatcher::kNumDrumSlots;
// CModuleDispatcherSamples.cpp defines the same two values for the kind arguments it receives, so
// a change has to be made in both places.
constexpr int32_t kOwnerKindOscillator = 3;
constexpr int32_t kOwnerKindDrumSlot = 4;

bool validModuleIndex(int32_t index, int32_t count) { return index >= 0 && index < count; }

// Whole words ORed without an early exit, so the loop vectorises.
bool isZeroEntry(const ProcessingEntry& entry)
{
    // The words are fetched with memcpy because reading the entry through a uint64_t pointer would
    // break the aliasing rules.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
    uint64_t any = 0;
    for (size_t i = 0; i + sizeof(uint64_t) <= sizeof(ProcessingEntry); i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof(word));
        any |= word;
    }
    // The loop leaves out a tail shorter than eight bytes; this makes sure there is none.
    static_assert(sizeof(ProcessingEntry) % sizeof(uint64_t) == 0);
    return any == 0;
}

// Buses 0..7, or one of the twelve drum output pairs.
bool validOutputTarget(int32_t target)
{
    return (target >= 0 && target < 8) || (target >= kDrumOutputBase && target < kDrumOutputBase + kNumDrumOutputs);
}

// A gain stage's value from a preset: negative or not finite counts as silence.
float sanitisedGain(float gain) { return (gain >= 0.0f && gain <= 3.0e38f) ? gain : 0.0f; }

// No range check here: callers pass a known kind and an index already inside that kind's range.
int32_t ownerSlot(int32_t kind, int32_t index)
{
    return kind == kOwnerKindOscillator ? index : CModuleDispatcher::kNumOscillators + index;
}

}  // namespace

// Live blocks lie kRoutingBlockEntries apart, while the build area has its own stride,
// kRoutingBuildEntries; an offset worked out for one must not be used on the other.
ProcessingEntry* CModuleDispatcher::getRoutingBlock(int32_t owner)
{
    if (owner < 0 || owner >= kNumOwners)
        return nullptr;
    return &liveBlocks_[size_t(owner) * kRoutingBlockEntries];
}

// The leading :: picks the free function; without it this method would call itself without end.
void CModuleDispatcher::applyRouteEntry(route_t* table) { ::applyRouteEntry(table); }

// Works in two stages: the tables are compiled into buildArea_ and builtRouting_ under the routing
// lock, then copied to the live blocks and slots under the processing lock, which is thus not held
// during the compilation. The routing lock is taken first and the processing lock inside it; code
// that needs both has to keep that order or risk a deadlock.
void CModuleDispatcher::rebuildRoutingTable()
{
    if (!ready_)
        return;
    Core::CFPUStateGuard fpu;
    Core::Threads::ScopedLock routing(&routingLock_);
    tellListener("rebuildRoutingTable");
    prepareUsedFilters();
    prepareRoutedShapers();
    for (int32_t owner = 0; owner < kNumOwners; ++owner) {
        // The count still belongs to the previous build, so exactly the entries that build wrote
        // are cleared. compileRoute relies on this: it sets only the fields a route needs and
        // expects the others, such as target, to be zero.
        Core::zero_sparse(&buildArea_[size_t(owner) * kRoutingBuildEntries],
                          sizeof(ProcessingEntry) * size_t(builtEntriesUsed_[owner]));
        builtEntriesUsed_[owner] = 0;
    }
    // compileRoute sets scratch to 1 for an arpeggiator that an active oscillator uses;
    // refreshArpeggiators then takes it over as hasGenerators.
    for (ArpeggiatorRecord& arp : arpeggiators_)
        arp.scratch = 0;
    // The render reads the slots' routing fields at every note: the rebuild works on copies.
    for (int32_t g = 0; g < kNumGeneratorSlots; ++g)
        builtRouting_[g] = slots_[g];
    std::fill(std::begin(arpeggiatorToStart_), std::end(arpeggiatorToStart_), int8_t(-1));
    normaliseRouteTables();
    compileOscillators();
    compileDrumSlots();
    {
        Core::Threads::ScopedLock processing(core_ ? core_->getProcessingLock() : nullptr);
        // The blocks are published before the matrix rebuilds its table, so by then the targets'
        // values and offsets already point into the live entries. Voices are released last, when
        // slots and arpeggiator records hold the new state.
        publishGeneratorRouting();
        publishRoutingBlocks();
        modHandler_->rebuildRouteTable();
        refreshArpeggiators();
        releaseVoicesOfInactiveGenerators();
    }
}

// Normalising a table moves its records, which a note start on the audio thread reads: only
// between two blocks.
void CModuleDispatcher::normaliseRouteTables()
{
    Core::Threads::ScopedLock processing(core_ ? core_->getProcessingLock() : nullptr);
    for (int32_t i = 0; i < kNumOscillators; ++i)
        if (slots_[i].routeTable)
            applyRouteEntry(slots_[i].routeTable);
    // The drum kit has one table per drum slot. Its routeTable field is no further table, only a
    // pointer to one of these, so it needs no pass of its own.
    for (route_t* table : slots_[kDrumGenerator].drumRouteTables)
        if (table)
            applyRouteEntry(table);
}

void CModuleDispatcher::compileOscillators()
{
    for (int32_t i = 0; i < kNumOscillators; ++i) {
        ProcessingEntry* entries = &buildArea_[size_t(i) * kRoutingBuildEntries];
        const bool active = oscillators_[i]->isActive();
        if (active) {
            // Pitch module 0 is the default; a pitch route found in the table replaces it in
            // compileRoute.
            builtRouting_[i].pitchModule = pitchModules_[0].get();
            builtRouting_[i].pitchIndex = 0;
            entries[0].kind = kEntryOscillator;
            entries[0].index = i;
            entries[0].owner = i;
            entries[0].buffer = slotBuffers_[i];
        }
        // An inactive oscillator is passed through as well, since routeGenerator then marks its
        // targets inactive and empties its shaper mask. It writes no entry, so the count becomes
        // 0.
        const ProcessingEntry* end = routeGenerator(kOwnerKindOscillator, i, active ? &entries[1] : &entries[0], active);
        builtEntriesUsed_[i] = int32_t(end - entries);
        // A pitch entry directly behind the source moves in front of it, so that the voice's pitch
        // is worked out before the oscillator renders: oscillator, pitch, amp becomes pitch,
        // oscillator, amp. renderVoice allows for this when it looks for the source entry.
        if (active && entries[1].kind == kEntryPitch)
            std::swap(entries[0], entries[1]);
    }
}

void CModuleDispatcher::compileDrumSlots()
{
    builtDrumKitArpRouted_ = false;
    if (core_)
        for (int32_t n = 0; n < kNumDrumOutputs; ++n)
            core_->setDrumOutputEnabled(n, false);
    GeneratorSlot& drums = slots_[kDrumGenerator];
    const bool active = drumKit_->isActive();
    for (int32_t j = 0; j < kNumDrumSlots; ++j) {
        // routeGenerator takes its table from slots_[kDrumGenerator].routeTable, so that field has
        // to point at this slot's table before the call.
        drums.routeTable = drums.drumRouteTables[j];
        ProcessingEntry* entries = &buildArea_[size_t(kNumOscillators + j) * kRoutingBuildEntries];
        if (active) {
            entries[0].kind = kEntryDrumKit;
            entries[0].index = j;
            entries[0].owner = j;
            entries[0].buffer = slotBuffers_[kDrumGenerator];
        }
        const ProcessingEntry* end = routeGenerator(kOwnerKindDrumSlot, j, active ? &entries[1] : &entries[0], active);
        builtEntriesUsed_[kNumOscillators + j] = int32_t(end - entries);
    }
    // Outside the compilation the drum kit's table is its first slot's.
    drums.routeTable = drums.drumRouteTables[0];
}

// Writes the entries of one table from out onwards and returns the place behind the last one, from
// which the callers compute the used count.
ProcessingEntry* CModuleDispatcher::routeGenerator(int32_t kind, int32_t index, ProcessingEntry* out, bool active)
{
    if (kind != kOwnerKindOscillator && kind != kOwnerKindDrumSlot)
        return out;
    // The owner's targets are first all marked inactive, then attachTarget clears the mark on
    // those a compiled route uses. Doing this before the early returns leaves a generator that is
    // off, or has no table, with none active.
    markSendTargetsUsed(kind, index);
    markRouteGainTargetsUsed(kind, index);
    GeneratorSlot& slot = kind == kOwnerKindOscillator ? slots_[index] : slots_[kDrumGenerator];
    route_t* table = slot.routeTable;
    if (!table)
        return out;
    GeneratorRouting& routing = builtRouting_[kind == kOwnerKindOscillator ? index : kDrumGenerator];
    routing.shaperMask = 0;
    if (!active)
        return out;
    const int32_t owner = ownerSlot(kind, index);
    ProcessingEntry* block = &buildArea_[size_t(owner) * kRoutingBuildEntries];
    // Compiled entries stop before index kMaxCompiledEntries, which publishRoutingBlocks needs for
    // the end marker.
    ProcessingEntry* limit = block + kMaxCompiledEntries;
    bool stripDone = false;
    for (int32_t r = 0; r < kRouteTableUsed && table[r].kind != kRouteEnd; ++r)
        out = compileRoute(table[r], kind, index, routing, out, stripDone, limit);
    return out;
}

// Turns one route into no entry, one entry, or two when the first send or output also brings the
// strip. Routes with an unusable index are mostly dropped, while arpeggiator and pitch indexes are
// clamped.
ProcessingEntry* CModuleDispatcher::compileRoute(const route_t& route, int32_t kind, int32_t owner,
                                                 GeneratorRouting& routing, ProcessingEntry* out, bool& stripDone,
                                                 ProcessingEntry* limit)
{
    const bool oscillator = kind == kOwnerKindOscillator;
    const int32_t generator = oscillator ? owner : kDrumGenerator;
    // Returns null once the block is full; the route is then left out and the callers skip the
    // fields they would have filled.
    auto emit = [&](int32_t entryKind, int32_t entryIndex) -> ProcessingEntry* {
        if (out >= limit)
            return nullptr;
        ProcessingEntry* entry = out++;
        entry->kind = entryKind;
        entry->index = entryIndex;
        entry->owner = owner;
        entry->buffer = slotBuffers_[generator];
        return entry;
    };
    // The strip comes once per table, ahead of the first send or output, so later ones take the
    // buffer it has already processed.
    auto emitStrip = [&]() {
        if (!stripDone && emit(oscillator ? kEntryOscillatorStrip : kEntryDrumKitStrip, owner))
            stripDone = true;
    };
    switch (route.kind) {
    case kRouteArpeggiator: {
        routing.arpOn = route.flag.on != 0;
        const int32_t a = std::clamp(route.index, 0, kNumArpeggiators - 1);
        if (route.flag.on) {
            if (oscillator) {
                routing.arpIndex = a;
                arpeggiators_[a].scratch = 1;
                // Only an arpeggiator not yet running is noted for a start; a running one keeps
                // its playback through the rebuild.
                if (!arpeggiators_[a].active)
                    arpeggiatorToStart_[generator] = int8_t(a);
            } else {
                builtDrumKitArpRouted_ = true;
            }
        }
        break;
    }
    case kRoutePitch: {
        // Index 9 becomes module 7 here, where a filter route with index 9 would be dropped. The
        // entry is written for a route that is off too: runEntry checks pitchAssigned.
        const int32_t p = std::clamp(route.index, 0, 7);
        if (emit(kEntryPitch, p)) {
            routing.pitchModule = pitchModules_[p].get();
            routing.pitchAssigned = route.flag.on != 0;
            routing.pitchIndex = p;
        }
        break;
    }
    case kRouteFilter:
        if (validModuleIndex(route.index, 4) && route.flag.on)
            emit(kEntryFilter, route.index);
        break;
    case kRouteAmp:
        if (validModuleIndex(route.index, 4))
            if (ProcessingEntry* entry = emit(kEntryAmp, route.index)) {
                // Oscillator generators meter into the mixer's slots 0..7.
                float* meter = kind == kOwnerKindOscillator && owner < kNumOscillators ? mixer_->getMeterSlot(owner)
                                                                                       : channelMeters_[ownerSlot(kind, owner)];
                // A meter slot is a pair of neighbouring floats, left then right.
                entry->leftMeter = meter;
                entry->rightMeter = meter + 1;
            }
        break;
    case kRouteSend: {
        // One index past the send targets is accepted: kNumSendTargets itself compiles to busKind
        // 0, which renderSendEntry feeds into bus 6, and it has no modulation target.
        if (!validModuleIndex(route.index, kNumSendTargets + 1))
            break;
        emitStrip();
        if (ProcessingEntry* entry = emit(kEntrySend, route.index == kNumSendTargets ? 0 : route.index)) {
            entry->enabled = route.flag.on;
            entry->busKind = route.index == kNumSendTargets ? 0 : 1;
            // The entry points at the level inside the route record, so a level change is heard
            // without a rebuild. Moving or removing the record does need one.
            entry->routeGain = &route.level;
            entry->smoothedGain = route.level;
            if (route.index != kNumSendTargets)
                attachTarget(*entry, getSendTarget(ownerSlot(kind, owner), route.index));
        }
        break;
    }
    case kRouteOutput:
    case kRouteDefaultOutput: {
        // The index matters only while the route is on. A route that is off still compiles, to the
        // default bus with enabled at 0.
        if (route.flag.on && !validOutputTarget(route.index))
            break;
        emitStrip();
        const int32_t target = route.flag.on ? route.index : kDefaultOutputBus;
        if (ProcessingEntry* entry = emit(kEntryOutput, target)) {
            entry->enabled = route.flag.on;
            if (target >= kDrumOutputBase && core_)
                core_->setDrumOutputEnabled(target - kDrumOutputBase, true);
        }
        break;
    }
    case kRouteShaper:
        if (route.flag.on && validModuleIndex(route.index, 4)) {
            // One bit per shaper: routes to shapers 0 and 2 give mask 5. startShapers reads it at
            // note start.
            routing.shaperMask = uint8_t(routing.shaperMask | (1u << route.index));
            emit(kEntryShaper, route.index);
        }
        break;
    case kRouteTranceGate:
        // The gate's state is tested here and not while rendering, so switching a gate on takes
        // effect with the next rebuild.
        if (route.flag.on && validModuleIndex(route.index, 8) && tranceGates_[route.index]->isActive())
            emit(kEntryTranceGate, route.index);
        break;
    case kRouteGain:
        if (ProcessingEntry* entry = emit(kEntryGain, 0)) {
            // A NaN fails the comparisons in sanitisedGain and becomes 0. The smoothed value
            // starts on the target, so a rebuild causes no ramp up from 0.
            entry->targetGain = sanitisedGain(route.flag.gain);
            entry->smoothedGain = entry->targetGain;
            if (route.gainId > 0)
                attachTarget(*entry, setSendRouteActive(kind, owner, int32_t(route.gainId), true));
        }
        break;
    default:
        break;
    }
    return out;
}

void CModuleDispatcher::attachTarget(ProcessingEntry& entry, mod_target_t* target)
{
    entry.target = target;
    if (!target)
        return;
    if (ModTargetEntry* listed = modHandler_->findTargetEntry(target))
        listed->inactive = 0;
}

void CModuleDispatcher::publishGeneratorRouting()
{
    // Only the GeneratorRouting part is written back. The rest of a live slot may have changed
    // since its working copy was taken and stays as it is.
    for (int32_t g = 0; g < kNumGeneratorSlots; ++g)
        static_cast<GeneratorRouting&>(slots_[g]) = builtRouting_[g];
    drumKitArpRouted_ = builtDrumKitArpRouted_;
    for (int32_t g = 0; g < kNumOscillators; ++g) {
        const int32_t a = arpeggiatorToStart_[g];
        if (a < 0)
            continue;
        // The oscillator's own voices stop first, because the keys still held are now handed to
        // the arpeggiator to play.
        pool_->stopVoicesOfOwner(g);
        for (int32_t i = 0; i < heldKeyCount_; ++i)
            voiceModules_->arpNoteOn(a, heldKeys_[i].key, heldKeys_[i].velocity, 0);
    }
}

void CModuleDispatcher::publishRoutingBlocks()
{
    for (int32_t owner = 0; owner < kNumOwners; ++owner) {
        const ProcessingEntry* built = &buildArea_[size_t(owner) * kRoutingBuildEntries];
        ProcessingEntry* live = getRoutingBlock(owner);
        // A copy of the built entries; all-zero ones are cleared sparsely, and entries that
        // neither block ever wrote are left unread, so live pages that never held an entry stay
        // untouched. The end marker is the only other entry ever written.
        const int32_t used = std::min(std::max(builtEntriesUsed_[owner], liveEntriesUsed_[owner]), kMaxCompiledEntries);
        // The larger of the old and new counts was needed above: if 9 entries were live and 6 are
        // built, entries 6 to 8 are all zero in the build area and get cleared here.
        liveEntriesUsed_[owner] = builtEntriesUsed_[owner];
        for (int32_t e = 0; e < used; ++e) {
            if (isZeroEntry(built[e]))
                Core::zero_sparse(&live[e], sizeof(ProcessingEntry));
            else
                std::memcpy(static_cast<void*>(&live[e]), &built[e], sizeof(ProcessingEntry));
        }
        // The marker sits behind the last place a route can fill, so even a full block ends.
        live[kMaxCompiledEntries].kind = kEntryEnd;
        // The matrix writes a target's per-voice values into the entry the voices run.
        for (int32_t e = 0; e < kMaxCompiledEntries && live[e].kind != kEntryEnd; ++e)
            if (live[e].target) {
                live[e].target->values = live[e].amount;
                live[e].target->offsets = live[e].offset;
            }
    }
}

void CModuleDispatcher::refreshArpeggiators()
{
    for (int32_t a = 0; a < kNumArpeggiators; ++a) {
        ArpeggiatorRecord& arp = arpeggiators_[a];
        // The active flag set below is what the next compilation reads when it decides whether an
        // arpeggiator has to be started.
        arp.hasGenerators = arp.scratch;
        if (arpeggiatorModules_[a]->isActive()) {
            arp.active = 1;
        } else {
            arp.active = 0;
            voiceModules_->arpResetPlayback(a);
        }
    }
}

void CModuleDispatcher::releaseVoicesOfInactiveGenerators()
{
    // The list ends with a null pointer, hence one place more than there are voices.
    voice_t* found[kNumVoices + 1];
    pool_->findVoicesOfIdleArpeggiators(found);
    for (int32_t i = 0; found[i]; ++i) {
        voice_t* voice = found[i];
        voice->releaseFrame = 0;
        voice->released = 1;
        releaseNote(voice, 0, 0, -1);
        pool_->markVoiceFinished(voice->poolPosition);
        setKeyDisplayState(voice->playedKey, 0.0f, voice->arpIndex);
    }
    for (int32_t i = 0; i < pool_->getActiveCount(); ++i) {
        voice_t* voice = pool_->getActiveVoice(i);
        // This also passes over the voices released just above, so none is released twice. Unlike
        // those, the voices below are released but not marked finished.
        if (voice->finished || voice->released)
            continue;
        const bool inactive = voice->drumVoice ? !drumKit_->isActive()
                                               : !(getOscillator(voice->generator) && getOscillator(voice->generator)->isActive());
        if (!inactive)
            continue;
        voice->releaseFrame = 0;
        voice->released = 1;
        releaseNote(voice, 0, 0, -1);
        setKeyDisplayState(voice->playedKey, 0.0f, -1);
    }
}

// ---- Route-gain and send targets ------------------------------------------------------------

mod_target_t* CModuleDispatcher::setSendRouteActive(int32_t kind, int32_t owner, int32_t id, bool used)
{
    // Ids start at 100: id 103 is entry 3. The target is returned so that compileRoute can attach
    // it to the gain entry.
    if ((kind != kOwnerKindOscillator && kind != kOwnerKindDrumSlot) || id < 100 || id >= 100 + kNumRouteGains)
        return nullptr;
    if (owner < 0 || owner >= (kind == kOwnerKindOscillator ? kNumOscillators : kNumDrumSlots))
        return nullptr;
    RouteGainEntry& entry = routeGains_[ownerSlot(kind, owner)][id - 100];
    entry.used = used;
    return entry.target;
}

// Flags the owner's listed send targets as inactive; the routes compiled afterwards clear the flag
// on theirs.
void CModuleDispatcher::markSendTargetsUsed(int32_t kind, int32_t owner)
{
    if ((kind != kOwnerKindOscillator && kind != kOwnerKindDrumSlot) || owner < 0 ||
        owner >= (kind == kOwnerKindOscillator ? kNumOscillators : kNumDrumSlots))
        return;
    for (mod_target_t* target : sendTargets_[ownerSlot(kind, owner)])
        if (ModTargetEntry* listed = target ? modHandler_->findTargetEntry(target) : nullptr)
            listed->inactive = 1;
}

void CModuleDispatcher::markRouteGainTargetsUsed(int32_t kind, int32_t owner)
{
    if ((kind != kOwnerKindOscillator && kind != kOwnerKindDrumSlot) || owner < 0 ||
        owner >= (kind == kOwnerKindOscillator ? kNumOscillators : kNumDrumSlots))
        return;
    // Only the matrix listing changes; the used flags, which say whether an entry is taken, stay.
    for (RouteGainEntry& entry : routeGains_[ownerSlot(kind, owner)])
        if (ModTargetEntry* listed = entry.target ? modHandler_->findTargetEntry(entry.target) : nullptr)
            listed->inactive = 1;
}

const float* CModuleDispatcher::getChannelMeter(int32_t owner)
{
    if (owner < 0 || owner >= kNumOscillators + kNumDrumSlots)
        return nullptr;
    // Same choice as for an amplifier entry in compileRoute, so the reader gets the floats that
    // renderAmpEntry adds to.
    return owner < kNumOscillators ? mixer_->getMeterSlot(owner) : channelMeters_[owner];
}
