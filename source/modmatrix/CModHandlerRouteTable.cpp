#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CORE/Lock.h"
#include "platform/os/OsVirtualMemory.h"
#include "source/modmatrix/ModGroupOrder.h"
#include "source/modmatrix/ModNames.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

bool isEmptyRecord(const char* name) { return std::strcmp(name, "empty") == 0; }


// The slot m of a name printed as "MMX_SLOT_%i_STRENGTH" for m in 0..255, exactly as printed
// (no sign, no leading zero); -1 for any other name.
int32_t strengthSlotOfName(const char* name)
{
    static constexpr char kPrefix[] = "MMX_SLOT_";
    static constexpr char kSuffix[] = "_STRENGTH";
    // Every target's name comes here at each route rebuild; most differ at the first letter.
    if (name[0] != kPrefix[0] || std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return -1;
    const char* digits = name + sizeof kPrefix - 1;
    int32_t slot = 0;
    int32_t count = 0;
    for (; digits[count] >= '0' && digits[count] <= '9' && count < 4; ++count)
        slot = slot * 10 + (digits[count] - '0');
    if (count == 0 || count > 3 || (count > 1 && digits[0] == '0') || slot >= kModNumSlots)
        return -1;
    return std::strcmp(digits + count, kSuffix) == 0 ? slot : -1;
}

// The groups in their rule's order: every name's place is read once, then the same stable sort
// runs over the places (the rule asked for every pair it compared read both names again).
template <typename Place, typename GoesBefore>
void sortGroupsByPlace(std::vector<ModGroup>& groups, Place (*placeOf)(const std::string&), GoesBefore goesBefore)
{
    std::vector<std::pair<Place, size_t>> places;
    places.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i)
        places.emplace_back(placeOf(groups[i].name), i);
    stableInsertionSort(places, [&](const std::pair<Place, size_t>& a, const std::pair<Place, size_t>& b) {
        return goesBefore(a.first, b.first);
    });
    // Moved into place by swaps: the groups keep the vector they are in. Position i takes the
    // group first at places[i].second; one that an earlier swap moved is followed to where it went.
    for (size_t i = 0; i < places.size(); ++i) {
        size_t from = places[i].second;
        while (from < i)
            from = places[from].second;
        std::swap(groups[i], groups[from]);
    }
}

// The groups of all with their active members, in the order of all. Every refresh after a load
// rebuilds them: the groups come from the last rebuild and the spares it left, so their names'
// and members' storage is reused instead of allocated again for each.
template <typename Entries>
void refillVisibleGroups(std::vector<ModGroup>& visible, const std::vector<ModGroup>& all, const Entries& entries,
                         std::vector<ModGroup>& spare)
{
    spare.reserve(spare.size() + visible.size() + 1);
    for (ModGroup& group : visible)
        spare.push_back(std::move(group));
    visible.clear();
    visible.reserve(all.size());
    for (const ModGroup& group : all) {
        if (spare.empty())
            spare.emplace_back();
        ModGroup& copy = spare.back();
        copy.members.clear();
        for (int32_t member : group.members)
            if (member >= 0 && member < static_cast<int32_t>(entries.size()) && !entries[member]->inactive)
                copy.members.push_back(member);
        if (copy.members.empty())
            continue;
        copy.name = group.name;
        visible.push_back(std::move(copy));
        spare.pop_back();
    }
}

}  // namespace

bool isModRouteAllowed(const mod_slot_t* slot, const mod_source_t* source, const mod_target_t* target)
{
    if (slot && target == slot->strengthTarget)
        return false;
    if (source && target && source->moduleKind == kModKindMacro && target->moduleKind() == kModKindMacro &&
        source->parameterId == target->parameterId())
        return false;
    return true;
}

void* mod_route_table_t::operator new(size_t bytes)
{
    void* block = os::reserveZeroPages(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* mod_route_table_t::operator new(size_t bytes, const std::nothrow_t&) noexcept
{
    return os::reserveZeroPages(bytes);
}

void mod_route_table_t::operator delete(void* block, size_t bytes) { os::releaseZeroPages(block, bytes); }

void mod_route_table_t::clearUsed()
{
    // Routes, routed sources and nodes are filled from the front, at most one per route, and
    // both lists end in a null entry.
    const size_t used = size_t(std::clamp(routeCount, 0, kRouteRoom));
    std::memset(static_cast<void*>(routes), 0, used * sizeof(routes[0]));
    std::memset(static_cast<void*>(routedSources), 0, std::min(used + 1, size_t(kRouteRoom)) * sizeof(routedSources[0]));
    std::memset(static_cast<void*>(nodes), 0, used * sizeof(nodes[0]));
    std::memset(static_cast<void*>(nodeList), 0, (used + 1) * sizeof(nodeList[0]));
    routeCount = 0;
}

void CModHandler::rebuildRouteTable()
{
    updateStrengthTargets();
    compileAndPublish();
}

void CModHandler::resetSourceStates()
{
    // The evaluation writes these states; it runs inside the same lock.
    Core::Threads::ScopedLock guard(lock_);
    mod_route_table_t* table = routeTable_.load(std::memory_order_acquire);
    if (!table)
        return;
    for (int32_t r = 0; r < table->routeCount; ++r)
        fillRelaxed(table->routes[r].smoothing, 0.0f, kNumVoices + 1);
}

void CModHandler::compileAndPublish()
{
    freeRouteTable();
    relabelStrengthTargets();
    mod_route_table_t* table = takeEmptyRouteTable();
    if (!table)
        return;
    compileSlots(table);
    for (int32_t r = 0, n = 0; r < table->routeCount; ++r) {
        mod_source_t* source = table->routes[r].source;
        if (!source->blockCallback || std::find(table->routedSources, table->routedSources + n, source) !=
                                          table->routedSources + n)
            continue;
        table->routedSources[n++] = source;
    }
    assignTargetNodes(table);
    // Everything above is written before the reference; the evaluation's acquire load sees it.
    routeTable_.store(table, std::memory_order_release);
}

mod_route_table_t* CModHandler::takeEmptyRouteTable()
{
    mod_route_table_t* spare = nullptr;
    {
        Core::Threads::ScopedLock guard(lock_);
        spare = spareRouteTable_.release();
    }
    // Zeroed as a new one: the evaluation starts from silent smoothing and accumulators.
    if (spare) {
        spare->clearUsed();
        return spare;
    }
    return new (std::nothrow) mod_route_table_t;
}

void CModHandler::compileSlots(mod_route_table_t* table)
{
    for (int32_t i = 0; i < slotCount_; ++i) {
        mod_slot_t& slot = slots_[i];
        // A slot on an "empty" record is shown but never compiled, and leaves its target alone
        // (the "empty" source is disabled as well, so this comes first); so does a record
        // without values, which has nothing to route.
        if ((slot.source && (isEmptyRecord(slot.source->name) || !slot.source->values)) ||
            (slot.target && (isEmptyRecord(slot.target->name) || !slot.target->values)))
            continue;
        const bool acting = slot.source && slot.target && slot.state != 0 && slot.source->enabled != 0;
        if (!acting) {
            if (mod_target_t* target = slot.target) {
                zeroTargetArrays(target);
                if (target->changeCallback)
                    target->changeCallback(target);
            }
            continue;
        }
        mod_route_t& route = table->routes[table->routeCount++];
        route.sourcePerVoice = slot.source->perVoice;
        route.targetPerVoice = slot.target->perVoice;
        route.kind = (route.sourcePerVoice ? 1 : 0) + (route.targetPerVoice ? 2 : 0);
        route.mode = slot.mode;
        route.source = slot.source;
        route.target = slot.target;
        route.lagFactor = &slot.lagFactor;
        route.effectiveStrength = slot.effectiveStrength;
        route.shape = slot.shape;
    }
}

void CModHandler::assignTargetNodes(mod_route_table_t* table)
{
    int32_t numNodes = 0;
    auto findNode = [&](const mod_target_t* target, int32_t mode) -> mod_target_node_t* {
        for (int32_t n = 0; n < numNodes; ++n)
            if (table->nodes[n].target == target && table->nodes[n].mode == mode)
                return &table->nodes[n];
        return nullptr;
    };
    for (int32_t r = 0; r < table->routeCount; ++r) {
        mod_route_t& route = table->routes[r];
        if (findNode(route.target, route.mode))
            continue;
        mod_target_node_t& node = table->nodes[numNodes];
        node.laterNode = 0;
        node.target = route.target;
        node.mode = route.mode;
        table->nodeList[numNodes++] = &node;
    }
    table->nodeList[numNodes] = nullptr;
    for (int32_t n = 0; n < numNodes; ++n)
        for (int32_t later = n + 1; later < numNodes; ++later)
            if (table->nodes[later].target == table->nodes[n].target)
                table->nodes[later].laterNode = 1;
    for (int32_t r = 0; r < table->routeCount; ++r)
        table->routes[r].nodeAccumulator = findNode(table->routes[r].target, table->routes[r].mode)->accumulator;
}

void CModHandler::relabelStrengthTargets()
{
    // A strength target that lost its slot would still point into the record that moved into
    // that slot's place: it writes into its own storage again until a slot takes it.
    for (size_t k = 0; k < strengthTargets_.size(); ++k) {
        strengthTargets_[k]->values = strengthValueStorage_[k];
        strengthTargets_[k]->offsets = strengthOffsetStorage_[k];
    }
    for (int32_t i = 0; i < slotCount_; ++i) {
        mod_slot_t& slot = slots_[i];
        mod_target_t* strength = slot.strengthTarget;
        if (!strength)
            continue;
        strength->values = slot.strengthModulation;
        strength->offsets = slot.strengthOffset;
        // Its callback recomputes the slot of this index, wherever removals moved the slot.
        strength->kindArgument = i;
        if (!slot.source || !slot.target)
            continue;
        char label[512];
        std::snprintf(label, sizeof(label), "GROUP %s -> %s", slot.source->displayName,
                      slot.target->displayName.c_str());
        // The shown name keeps 254 characters (its room); longer labels are cut.
        strength->displayName.assign(label);
        strength->perVoice = slot.target->perVoice;
    }
}

void CModHandler::updateStrengthTargets()
{
    if (listsReleased_)
        return;
    // The first entry named (or aliased) after each slot's strength, found in one pass over the
    // targets instead of one search per slot. The pass ends once every slot has its entry: no
    // later target can be the first of one, and the handler's own strength targets come right
    // after "empty", ahead of the thousands of module targets.
    int32_t firstEntry[kNumSlots];
    std::fill(std::begin(firstEntry), std::end(firstEntry), -1);
    int32_t slotsFound = 0;
    for (int32_t j = 0; j < getNumTargets() && slotsFound < kNumSlots; ++j) {
        const mod_target_t* record = targets_[j]->record;
        for (const char* name : {record->name.c_str(), record->aliasName.c_str()}) {
            const int32_t m = strengthSlotOfName(name);
            if (m >= 0 && firstEntry[m] < 0) {
                firstEntry[m] = j;
                ++slotsFound;
            }
        }
    }
    for (int32_t m = 0; m < kNumSlots; ++m) {
        const int32_t j = firstEntry[m];
        if (j > 0) {
            const bool routed = m < slotCount_ && slots_[m].source && slots_[m].target;
            targets_[j]->inactive = routed ? 0 : 1;
        }
    }
    rebuildVisibleGroups();
}

void CModHandler::rebuildVisibleGroups()
{
    refillVisibleGroups(visibleSourceGroups_, allSourceGroups_, sources_, spareGroups_);
    sortGroupsByPlace(visibleSourceGroups_, sourceGroupPlace, [](int a, int b) { return a < b; });
    refillVisibleGroups(visibleTargetGroups_, allTargetGroups_, targets_, spareGroups_);
    sortGroupsByPlace(visibleTargetGroups_, targetGroupPlace,
                      [](const TargetGroupPlace& a, const TargetGroupPlace& b) { return targetGroupGoesBefore(a, b); });
}

int32_t CModHandler::assignSlotFromRecord(const mod_slot_description_t& description)
{
    if (listsReleased_ || slotCount_ >= kNumSlots)
        return -1;
    freeRouteTable();
    const int32_t n = placeSlotFromRecord(description);
    compileAndPublish();
    return n;
}

int32_t CModHandler::placeSlotFromRecord(const mod_slot_description_t& description)
{
    if (listsReleased_)
        return -1;
    const int32_t n = appendSlot();
    if (n < 0)
        return -1;
    mod_slot_t& slot = slots_[n];
    slot.source = description.source;
    slot.curve = description.curve;
    slot.target = description.target ? description.target : emptyTarget_;
    storeRelaxed(slot.strength, description.strength <= -1.0f ? -1.0f : std::min(description.strength, 1.0f));
    slot.state = description.state;
    slot.mode = description.mode;
    setSlotInertia(n, description.inertia);
    computeEffectiveStrengths(n);
    // A slot on its own strength would feed itself.
    if (slot.target == slot.strengthTarget) {
        slot.source = nullptr;
        slot.target = nullptr;
    }
    if (slot.source)
        takeSource(slot.source);
    return n;
}
