#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "source/engine/modules/CBasicModule.h"
#include "source/fx/CFXManager.h"
#include "source/modmatrix/ModGroupOrder.h"

namespace {

// Positions at which two names differ, up to the end of the longer one (a position past the end
// of a name holds 0); counting stops at 2, which no longer matches.
int32_t differingPositions(const char* a, const char* b, size_t capacity)
{
    const size_t la = strnlen(a, capacity);
    const size_t lb = strnlen(b, capacity);
    int32_t differing = 0;
    for (size_t i = 0; i < std::max(la, lb) && differing < 2; ++i) {
        const char ca = i < la ? a[i] : '\0';
        const char cb = i < lb ? b[i] : '\0';
        if (ca != cb)
            ++differing;
    }
    return differing;
}

template <typename Entries, typename Record>
Record* replacementIn(const Entries& entries, const Record* old, const CBasicModule* module, size_t capacity)
{
    if (!old || !module)
        return nullptr;
    for (const auto& entry : entries)
        if (entry->record->owner == module && differingPositions(entry->record->name, old->name, capacity) < 2)
            return entry->record;
    return nullptr;
}

// The number a slot display name carries after its first character ("S12 ..." gives 12); 0
// when no digit follows.
long numberAfterFirstCharacter(const char* name) { return name[0] ? std::strtol(name + 1, nullptr, 10) : 0; }

// Whether the source or the target of one of the slots has an owner the test picks.
template <typename OwnerTest>
bool anySlotOwnedBy(const mod_slot_t* slots, int32_t count, OwnerTest picked)
{
    for (int32_t i = 0; i < count; ++i)
        if ((slots[i].source && picked(slots[i].source->owner)) || (slots[i].target && picked(slots[i].target->owner)))
            return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Replacement lookups

mod_source_t* CModHandler::findReplacementSource(const mod_source_t* old, const CBasicModule* module) const
{
    return replacementIn(sources_, old, module, mod_source_t::kNameCapacity);
}

mod_target_t* CModHandler::findReplacementTarget(const mod_target_t* old, const CBasicModule* module) const
{
    return replacementIn(targets_, old, module, mod_target_t::kNameCapacity);
}

// ---------------------------------------------------------------------------------------------
// Module-listener reactions

void CModHandler::setOwnedEntriesInactive(const CBasicModule* module, uint8_t inactive)
{
    for (const auto& entry : sources_)
        if (entry->record->owner == module)
            entry->inactive = inactive;
    for (const auto& entry : targets_)
        if (entry->record->owner == module)
            entry->inactive = inactive;
}

void CModHandler::moduleActivated(CBasicModule* module, const char* /*label*/)
{
    if (!module || listsReleased_)
        return;
    // Routes dropped at deactivation do not come back.
    setOwnedEntriesInactive(module, 0);
    updateStrengthTargets();
}

void CModHandler::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    if (!module || listsReleased_)
        return;
    setOwnedEntriesInactive(module, 1);
    updateStrengthTargets();
    // Every inactive module, not only this one.
    dropSlotsOf(nullptr);
}

void CModHandler::moduleRemoved(CBasicModule* module, const char* /*label*/)
{
    if (!module || listsReleased_)
        return;
    dropSlotsOf(module);
}

void CModHandler::dropSlotsOf(const CBasicModule* module)
{
    auto gone = [module](CBasicModule* owner) {
        return owner && (module ? owner == module : !owner->isActive());
    };
    if (!anySlotOwnedBy(slots_, slotCount_, gone))
        return;
    freeRouteTable();
    DroppedTargets dropped;
    for (int32_t i = 0; i < slotCount_; ++i) {
        mod_slot_t& slot = slots_[i];
        if (slot.source && gone(slot.source->owner))
            slot.source = nullptr;
        if (slot.target && gone(slot.target->owner)) {
            dropped.add(slot.target);
            slot.target = nullptr;
        }
    }
    rebuildRouteTable();
    releaseDroppedTargets(dropped);
}

void CModHandler::moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* /*label*/)
{
    if (!source || source == destination || listsReleased_)
        return;
    const auto ownedBySource = [source](const CBasicModule* owner) { return owner == source; };
    if (!anySlotOwnedBy(slots_, slotCount_, ownedBySource))
        return;
    // The published routes would keep writing into the module whose settings moved away.
    freeRouteTable();
    DroppedTargets dropped;
    for (int32_t i = 0; i < slotCount_; ++i) {
        mod_slot_t& slot = slots_[i];
        if (slot.source && slot.source->owner == source)
            slot.source = findReplacementSource(slot.source, destination);
        if (slot.target && slot.target->owner == source) {
            dropped.add(slot.target);
            slot.target = findReplacementTarget(slot.target, destination);
        }
    }
    compileAndPublish();
    releaseDroppedTargets(dropped);
}

void CModHandler::DroppedTargets::add(mod_target_t* target)
{
    if (std::find(targets, targets + count, target) == targets + count && count < kNumSlots)
        targets[count++] = target;
}

// A module that comes back must not find the last sums of its lost routes in its targets.
void CModHandler::releaseDroppedTargets(const DroppedTargets& dropped)
{
    for (int32_t i = 0; i < dropped.count; ++i)
        releaseTarget(dropped.targets[i]);
}

// ---------------------------------------------------------------------------------------------
// Effect-bus groups

void CModHandler::sortGroupTargets()
{
    if (listsReleased_)
        return;
    const int32_t numTargets = getNumTargets();
    auto goesBefore = [this, numTargets](int32_t a, int32_t b) {
        if (a >= 0 && b >= 0 && a < numTargets && b < numTargets) {
            const char* nameA = targets_[a]->record->displayName;
            const char* nameB = targets_[b]->record->displayName;
            if (nameA[0] == 'S' && nameB[0] == 'S')
                return numberAfterFirstCharacter(nameA) < numberAfterFirstCharacter(nameB);
        }
        return a < b;
    };
    for (const char* const* bus = CFXManager::getBusNameTable(); *bus; ++bus) {
        auto group = std::find_if(allTargetGroups_.begin(), allTargetGroups_.end(),
                                  [bus](const ModGroup& g) { return g.name == *bus; });
        if (group != allTargetGroups_.end())
            stableInsertionSort(group->members, goesBefore);
    }
    updateStrengthTargets();
}
