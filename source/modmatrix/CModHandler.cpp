/*
 * Keeps the matrix's registered sources and targets, the groups that refer to them by list index,
 * and the lookups by pointer and by address. A record's index enters its group just before its
 * entry joins the list, so groups and lists must change together, and a removal renumbers the
 * indices behind it. The handler registers its own records first, at construction. Edits to slots
 * and flags end in compileAndPublish, which puts them into the route table. Teardown takes that
 * table down under the lock before it frees records, and from then on removeTarget does nothing.
 */
#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CORE/Lock.h"
#include "CORE/VectorOps.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/modmatrix/ModNames.h"

namespace {

const char kNoGroup[] = "NO_GROUP";
const char kSlotGroup[] = "Mod Matrix Slot";

template <typename Record>
std::unique_ptr<ModListEntry<Record>> makeEntry(Record* record, const std::string& groupName)
{
    // The entry copies the group name and only points at the record, so destroying an entry never
    // frees its record.
    auto entry = std::make_unique<ModListEntry<Record>>();
    // A record without an owner starts as active, since there is no module to ask.
    entry->inactive = (record->owner && !record->owner->isActive()) ? 1 : 0;
    entry->record = record;
    entry->groupName = groupName;
    return entry;
}

// The group of that name (first 64 characters), appended when new; returns its name.
const std::string& joinGroup(std::vector<ModGroup>& groups, const char* groupName, int32_t listIndex)
{
    // The returned name lives inside the vector and is valid only until the groups next change;
    // makeEntry copies it straight away.
    const char* name = groupName ? groupName : kNoGroup;
    const auto named = [name](const ModGroup& g) { return modNamesEqual(g.name.c_str(), name); };
    // A module registers its members in a run: the newest group is nearly always the one. Names
    // are unique, so it is also the first match.
    auto found = !groups.empty() && named(groups.back()) ? groups.end() - 1
                                                         : std::find_if(groups.begin(), groups.end(), named);
    if (found == groups.end()) {
        // A new group keeps at most kNameLength characters of the name.
        groups.push_back({std::string(name).substr(0, ModGroup::kNameLength), {}});
        found = groups.end() - 1;
    }
    found->members.push_back(listIndex);
    return found->name;
}

// Most targets' values live in zero pages that only a route writes (an oscillator's rows): a
// clear leaves those pages unwritten.
void clearValues(float* values, bool perVoice)
{
    // A target that is not per voice has a single float, so clearing kNumVoices of them would
    // write past its storage.
    if (values)
        Core::zero_sparse(values, sizeof(float) * size_t(perVoice ? CModHandler::kNumVoices : 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and teardown

CModHandler::CModHandler(CQuorvel* core, CModuleKeeper* keeper)
    : CModuleListener(keeper), lock_(core ? core->getProcessingLock() : nullptr), core_(core)
{
    for (int32_t i = 0; i < kNumSlots; ++i) {
        // Each shape is handed its own row of the handler's shape table memory.
        shapes_[i] = std::make_unique<CModMatrixShapeEnv>();
        shapes_[i]->setTable(shapeTables_[i]);
    }
    createOwnRecords();
}

CModHandler::~CModHandler()
{
    freeRouteTable();
    freeRecords();
    listsReleased_ = true;
}

// Runs on empty lists, so the "empty" source and target both get index 0 and the strength target
// of slot i gets target index i + 1.
void CModHandler::createOwnRecords()
{
    emptySource_ = createModSource(nullptr, "empty", "---", nullptr, nullptr, 0, 0, nullptr);
    emptySource_->enabled = 0;
    registerSource(emptySource_, kNoGroup);

    emptyTarget_ = createModTarget(nullptr, "empty", "---", &emptyValue_, nullptr, 0, 0, nullptr);
    emptyTarget_->offsets = &emptyValue_;
    registerTarget(emptyTarget_, kNoGroup);

    strengthTargets_.reserve(kNumSlots);
    for (int32_t i = 0; i < kNumSlots; ++i) {
        char name[64];
        char displayName[64];
        // The internal name counts from 0 and the shown one from 1: slot 0 is MMX_SLOT_0_STRENGTH
        // and reads "Slot 1 Strength".
        std::snprintf(name, sizeof(name), "MMX_SLOT_%i_STRENGTH", i);
        std::snprintf(displayName, sizeof(displayName), "Slot %i Strength", i + 1);
        // Its shown name becomes the routed slot's label (254 characters at most).
        mod_target_t* target = createModTarget(nullptr, name, displayName, strengthValueStorage_[i], this, i, i,
                                               &CModHandler::slotStrengthTargetCallback, {.displayRoom = 254});
        // Offsets use the second half of the strength memory: slot 3 has its values in row 3 and
        // its offsets in row 256 + 3 = 259.
        target->offsets = strengthOffsetStorage_[i];
        target->perVoice = 1;
        target->defaultSlotMode = 1;
        target->setModuleKind(kModKindSlotStrength);
        // Set after registering, because makeEntry has just derived the flag from the owner and
        // would overwrite an earlier choice.
        registerTarget(target, kSlotGroup)->inactive = 1;
        strengthTargets_.push_back(target);
    }
}

void CModHandler::freeRouteTable()
{
    // Evaluation runs inside the same lock, so once it is held no evaluation is still reading the
    // table, and later ones find none.
    Core::Threads::ScopedLock guard(lock_);
    std::unique_ptr<mod_route_table_t> retired(routeTable_.exchange(nullptr, std::memory_order_acq_rel));
    // One table is kept for the next rebuild. If a spare is already there, the retired table is
    // deleted on return, before the guard releases the lock.
    if (retired && !spareRouteTable_)
        spareRouteTable_ = std::move(retired);
}

void CModHandler::freeRecords()
{
    // A record listed twice has one owning entry; skipping the others keeps it from being freed
    // twice.
    for (const auto& entry : sources_)
        if (!entry->notOwning)
            safeFree(entry->record);
    for (const auto& entry : targets_)
        if (!entry->notOwning)
            safeFree(entry->record);
    sources_.clear();
    targets_.clear();
    targetEntries_.clear();
    targetsByAddress_.clear();
    // The address index was just emptied, so it must not pass for current.
    addressIndexChanges_ = kIndexStale;
    strengthTargets_.clear();
    allSourceGroups_.clear();
    visibleSourceGroups_.clear();
    allTargetGroups_.clear();
    visibleTargetGroups_.clear();
    spareGroups_.clear();
    emptySource_ = nullptr;
    emptyTarget_ = nullptr;
}

void CModHandler::releaseRecords()
{
    // The table goes first, so that no evaluation can reach a record while it is being freed. The
    // destructor repeats both steps, which then find nothing left.
    freeRouteTable();
    freeRecords();
    // The slots would point at freed records.
    clearWrittenSlots();
    slotCount_ = 0;
    listsReleased_ = true;
}

// ---------------------------------------------------------------------------------------------
// Registration and removal

ModSourceEntry* CModHandler::registerSource(mod_source_t* source, const char* groupName)
{
    if (!source)
        return nullptr;
    // The size before the append is the position the new entry will take, which is what the group
    // has to store.
    const auto index = static_cast<int32_t>(sources_.size());
    const std::string& group = joinGroup(allSourceGroups_, groupName, index);
    sources_.push_back(makeEntry(source, group));
    return sources_.back().get();
}

ModTargetEntry* CModHandler::registerTarget(mod_target_t* target, const char* groupName)
{
    if (!target)
        return nullptr;
    const auto index = static_cast<int32_t>(targets_.size());
    const std::string& group = joinGroup(allTargetGroups_, groupName, index);
    targets_.push_back(makeEntry(target, group));
    target->core = core_;
    ModTargetEntry* entry = targets_.back().get();
    targetEntries_.emplace(target, entry);  // a second listing keeps the first as the found one
    ++target->listings_;
    // Appended last: an earlier target at the same address stays the found one.
    if (addressIndexChanges_ != kIndexStale)
        targetsByAddress_.add(target);
    return entry;
}

const ModTargetAddressIndex& CModHandler::addressIndex() const
{
    // The count is read before the walk and stored after it, so an address change in between
    // leaves the index stale and the next lookup rebuilds it.
    const uint64_t changes = modTargetAddressChanges();
    if (addressIndexChanges_ != changes) {
        targetsByAddress_.reset(targets_.size());
        for (const auto& entry : targets_)
            targetsByAddress_.add(entry->record);
        addressIndexChanges_ = changes;
    }
    return targetsByAddress_;
}

ModTargetEntry* CModHandler::findTargetEntry(const mod_target_t* target)
{
    // Looks up the pointer's value without dereferencing it, so an unregistered target simply
    // gives null.
    auto found = targetEntries_.find(target);
    return found == targetEntries_.end() ? nullptr : found->second;
}

ModSourceEntry* CModHandler::getSourceEntry(int32_t index) const
{
    return (index >= 0 && index < getNumSources()) ? sources_[index].get() : nullptr;
}

ModTargetEntry* CModHandler::getTargetEntry(int32_t index) const
{
    return (index >= 0 && index < getNumTargets()) ? targets_[index].get() : nullptr;
}

mod_target_t* CModHandler::getStrengthTarget(int32_t i) const
{
    // The list is empty once the records are released, so each index then gives null.
    return (i >= 0 && i < static_cast<int32_t>(strengthTargets_.size())) ? strengthTargets_[i] : nullptr;
}

void CModHandler::removeGroupMember(std::vector<ModGroup>& groups, const std::string& groupName, int32_t listIndex,
                                    bool renumber)
{
    auto group = std::find_if(groups.begin(), groups.end(), [&](const ModGroup& g) {
        return modNamesEqual(g.name.c_str(), groupName.c_str());
    });
    if (group != groups.end()) {
        auto member = std::find(group->members.begin(), group->members.end(), listIndex);
        if (member != group->members.end())
            group->members.erase(member);
        if (group->members.empty()) {
            const std::string emptied = group->name;
            auto whole = std::find_if(groups.begin(), groups.end(), [&](const ModGroup& g) { return g.name == emptied; });
            groups.erase(whole);
        }
    }
    if (!renumber)
        return;
    // List indices are shared by all groups, so every group is adjusted, not just the one that
    // lost a member. Removing index 5 turns a group holding 4, 6 and 9 into 4, 5 and 8.
    for (ModGroup& g : groups)
        for (int32_t& m : g.members)
            if (m > listIndex)
                --m;
}

void CModHandler::removeTarget(mod_target_t* target)
{
    // After a release the target may already be freed, so this returns before anything reads it.
    if (listsReleased_)
        return;
    // Evaluation must not write into the target while it is being taken out; the routes come back
    // with compileAndPublish at the end.
    freeRouteTable();
    // Only the target end is cleared: the slot keeps its source.
    for (int32_t i = 0; i < slotCount_; ++i)
        if (slots_[i].target == target)
            slots_[i].target = nullptr;
    // By identity: another target may carry the same name. A target listed twice leaves both
    // lists.
    for (int32_t j = getNumTargets() - 1; j >= 0; --j) {
        if (targets_[j]->record != target)
            continue;
        // Must come before the erase, which destroys the entry that holds this group name. Walking
        // from the end keeps the indices still to be visited valid.
        removeGroupMember(allTargetGroups_, targets_[j]->groupName, j, true);
        targets_.erase(targets_.begin() + j);
        --target->listings_;
    }
    targetEntries_.erase(target);
    // A later target at the same address may be the one found now.
    addressIndexChanges_ = kIndexStale;
    compileAndPublish();
}

void CModHandler::removeRoutesToTarget(mod_target_t* target)
{
    if (!target)
        return;
    // Without a matching slot the published table stays as it is and no rebuild runs.
    bool changed = false;
    for (int32_t i = 0; i < slotCount_; ++i) {
        if (slots_[i].target != target)
            continue;
        // Both ends are cleared, unlike in removeTarget, so findFreeSlot can offer the slot again.
        slots_[i].source = nullptr;
        slots_[i].target = nullptr;
        changed = true;
    }
    if (changed)
        compileAndPublish();
}

bool CModHandler::isSourceEnabled(const mod_source_t* source) const { return source && source->enabled != 0; }

void CModHandler::setSourceEnabled(mod_source_t* source, bool enabled)
{
    if (!source)
        return;
    // A rebuild follows even when the flag already had this value.
    source->enabled = enabled ? 1 : 0;
    compileAndPublish();
}

void CModHandler::refreshActiveFlags()
{
    // Entries without an owner keep their flag, here and in the target loop; updateStrengthTargets
    // decides afterwards which slot-strength targets are offered.
    for (const auto& entry : sources_)
        if (CBasicModule* owner = entry->record->owner)
            entry->inactive = owner->isActive() ? 0 : 1;
    for (const auto& entry : targets_) {
        mod_target_t* target = entry->record;
        clearValues(target->values, target->perVoice);
        clearValues(target->offsets, target->perVoice);
        if (target->owner)
            entry->inactive = target->owner->isActive() ? 0 : 1;
    }
    updateStrengthTargets();
    compileAndPublish();
    sortTargetGroupMembers();
    sortSourceGroupMembers();
}

// Leaves the offsets and the inactive flags alone and does not rebuild, unlike refreshActiveFlags.
void CModHandler::clearTargetValues()
{
    for (const auto& entry : targets_)
        clearValues(entry->record->values, entry->record->perVoice);
}
