#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/OsVirtualMemory.h"
#include "source/engine/modules/CModuleListener.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRouteTable.h"
#include "source/modmatrix/ModTargetAddressIndex.h"

class CBasicModule;
class CModuleKeeper;
class CQuorvel;
struct voice_t;

namespace Core {
class CDataStore;
namespace Threads {
struct Lock;
}
}  // namespace Core

// A registered source or target of the matrix, in the handler's list.
template <typename Record>
struct ModListEntry {
    uint8_t inactive = 0;  // not offered: its owner is inactive, or an unused slot-strength target
    uint8_t notOwning = 0;  // a second listing of a record another entry owns: not freed here
    Record* record = nullptr;
    std::string groupName;  // the group it was registered under
};

using ModSourceEntry = ModListEntry<mod_source_t>;
using ModTargetEntry = ModListEntry<mod_target_t>;

// A named group of sources or targets: indices into the source or target list.
struct ModGroup {
    static constexpr size_t kNameLength = 255;

    std::string name;
    std::vector<int32_t> members;
};

// The modulation matrix of one instance: the registered sources and targets with their groups,
// 256 slots that each route a source to a target through a strength, a mode, an inertia and a
// response shape, and the route table compiled from the slots.
//
// Threads: registration, slot edits, rebuilds, the stored form and the lookups (which may rebuild
// their index) run on the editor, preset or construction thread, one at a time. The audio thread
// evaluates the published route table (processBlock, processVoice, onVoiceEnd) inside the core's
// processing lock. A rebuild frees the old table under that lock, builds the new one while none
// is published, and publishes it with a release store that the evaluation pairs with an acquire
// load, so an evaluation sees a whole table or none.
class CModHandler : public CModuleListener {
public:
    static constexpr int32_t kNumSlots = kModNumSlots;
    static constexpr int32_t kSlotRoom = kModNumSlots + 2;
    static constexpr int32_t kNumVoices = kModNumVoices;
    static constexpr int32_t kMaxStoredShapePoints = 4096;
    // The addRoute flag every caller passes: reuse a slot of the source without a target, and
    // give a newly routed source the next GUI sort index.
    static constexpr int32_t kAddRouteReuse = 2;

    // Becomes a listener of the keeper; its lock is the core's processing lock.
    CModHandler(CQuorvel* core, CModuleKeeper* keeper);
    ~CModHandler() override;

    CModHandler(const CModHandler&) = delete;
    CModHandler& operator=(const CModHandler&) = delete;

    // ---- Sources and targets --------------------------------------------------------------
    // Adds the record to its list under the group (none: "NO_GROUP"), creating the group when
    // new; the handler owns the record from here on. The entry stays valid while the record is
    // registered.
    ModSourceEntry* registerSource(mod_source_t* source, const char* groupName);
    ModTargetEntry* registerTarget(mod_target_t* target, const char* groupName);
    // The entry that holds this very target.
    ModTargetEntry* findTargetEntry(const mod_target_t* target);
    // Takes the target out of the matrix; the caller keeps and frees the record.
    void removeTarget(mod_target_t* target);
    // Empties every slot routed to the target; the record stays registered.
    void removeRoutesToTarget(mod_target_t* target);
    void removeGroupMember(std::vector<ModGroup>& groups, const std::string& groupName, int32_t listIndex,
                           bool renumber);
    bool isSourceEnabled(const mod_source_t* source) const;
    void setSourceEnabled(mod_source_t* source, bool enabled);
    // The group switch of the matrix page's source rows.
    void setGroupState(mod_source_t* source, bool on) { setSourceEnabled(source, on); }
    // Inactive flags from the owners, target values to 0, visible lists and table rebuilt.
    void refreshActiveFlags();
    void clearTargetValues();
    // Frees every record; the dispatcher runs it before it destroys the handler.
    void releaseRecords();
    // Frees the route table and sets every source's values to 0; the dispatcher runs it when it
    // is destroyed.
    void releaseRouteTable();

    // ---- Route table ----------------------------------------------------------------------
    void rebuildRouteTable();
    // Every published route's running state (its smoothed values) starts again from 0.
    void resetSourceStates();
    // Which slot-strength targets are offered, and the visible groups.
    void updateStrengthTargets();
    // Places a stored slot description in a new slot; -1, with nothing changed, when no
    // slot-strength target is free.
    int32_t assignSlotFromRecord(const mod_slot_description_t& description);
    void relabelStrengthTargets();
    static void assignTargetNodes(mod_route_table_t* table);
    // The table evaluation would take now; none while a rebuild runs.
    const mod_route_table_t* getRouteTable() const { return routeTable_.load(std::memory_order_acquire); }

    bool getBypass() const { return bypass_.load(std::memory_order_relaxed) != 0; }
    void setBypass(bool on) { bypass_.store(on ? 1 : 0, std::memory_order_relaxed); }

    // ---- Evaluation (audio thread) --------------------------------------------------------
    // Runs the routed sources' block callbacks (none for 0 frames) and writes every route's
    // sum into its targets.
    void processBlock(int32_t frames);
    // A starting voice's routes at once, without inertia.
    void processVoice(voice_t* voice, int32_t triggerArgument);
    // The voice pool calls it for every voice it takes back.
    void onVoiceEnd(voice_t* voice);

    // ---- Slots -----------------------------------------------------------------------------
    int32_t getNumSlots() const { return slotCount_; }
    // Any record 0..255, in use or not; null outside.
    mod_slot_t* getSlot(int32_t index);
    const mod_slot_t* getSlot(int32_t index) const;
    // The first slot in use with neither source nor target; the count when there is none.
    int32_t findFreeSlot() const;
    // Switching a slot off takes its modulation out of its target at once.
    void setSlotState(int32_t slot, bool on);
    void setSlotStrength(int32_t slot, float strength);
    int32_t getSlotMode(int32_t slot) const;
    // A changed mode clears the target's arrays and rebuilds; the same mode changes nothing.
    void setSlotMode(int32_t slot, int32_t mode);
    void setSlotInertia(int32_t slot, float inertia);
    // The change callback of every slot-strength target.
    static void slotStrengthTargetCallback(mod_target_t* target);
    // Empties the matrix without rebuilding; the caller rebuilds.
    void clearAllSlots();
    mod_source_t* findSourceByName(const char* name) const;
    // The name printed into 256 characters, then as findSourceByName.
    mod_source_t* findSourceByFormat(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Never the "empty" target.
    mod_target_t* findTargetByName(const char* name) const;
    // The first target of that module parameter.
    mod_target_t* findTarget(int32_t moduleKind, int32_t moduleIndex, int32_t parameterId) const;
    // found[k] as findTarget of parameter firstParameterId + k, for count parameters, in one pass.
    void findTargets(int32_t moduleKind, int32_t moduleIndex, int32_t firstParameterId, int32_t count,
                     mod_target_t** found) const;
    // The first record of the module whose name differs from the old one's in at most one
    // position (the instance digit); null when none does.
    mod_source_t* findReplacementSource(const mod_source_t* old, const CBasicModule* module) const;
    mod_target_t* findReplacementTarget(const mod_target_t* old, const CBasicModule* module) const;

    // ---- Slot editing (editor or preset thread) -------------------------------------------
    // A slot index at or beyond the count appends a slot (nothing when all 256 are in use); a
    // list index of -1 clears that end of the slot.
    void setSlotSource(int32_t slot, int32_t sourceIndex);
    // Also takes the target's default mode.
    void setSlotTarget(int32_t slot, int32_t targetIndex);
    // Routes the source to the target (none: the "empty" target) in a new slot, or with
    // kAddRouteReuse in the source's slot that has no target yet.
    void addRoute(mod_source_t* source, mod_target_t* target, int32_t flags);
    // The slots behind it move down one place; their target's values are released.
    void removeSlot(int32_t slot, bool updateLists);
    // Set by editor code right before it edits the matrix (a drop, a route removed from a
    // control's menu); addRoute and removeSlot clear it.
    void setEditorEdit(bool on) { editorEdit_ = on; }
    bool isEditorEdit() const { return editorEdit_; }

    // ---- Module-listener reactions ------------------------------------------------------------
    // No slot keeps a source or target of a module that is gone or inactive; a module whose
    // settings move to another instance takes its routes along.
    void moduleActivated(CBasicModule* module, const char* label) override;
    void moduleRemoved(CBasicModule* module, const char* label) override;
    void moduleDeactivated(CBasicModule* module, const char* label) override;
    void moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* label) override;
    // Orders the targets of the effect-bus groups; the effect host calls it after it has
    // registered or removed an effect's targets.
    void sortGroupTargets();

    // ---- Groups and lists ------------------------------------------------------------------
    int32_t getNumSourceGroups() const { return static_cast<int32_t>(visibleSourceGroups_.size()); }
    const ModGroup* getSourceGroupByIndex(int32_t g) const;
    int32_t getSourceGroupSize(int32_t g) const;
    mod_source_t* getGroupSource(int32_t g, int32_t m) const;
    const char* getGroupSourceDisplayName(int32_t g, int32_t m) const;
    int32_t getGroupSourceIndex(int32_t g, int32_t m) const;
    int32_t getNumTargetGroups() const { return static_cast<int32_t>(visibleTargetGroups_.size()); }
    const ModGroup* getTargetGroup(int32_t g) const;
    int32_t getTargetGroupSize(int32_t g) const;
    mod_target_t* getGroupTarget(int32_t g, int32_t m) const;
    const char* getGroupTargetDisplayName(int32_t g, int32_t m) const;
    int32_t getGroupTargetIndex(int32_t g, int32_t m) const;
    int32_t findSourceIndexByName(const char* name) const;
    int32_t findTargetIndexByName(const char* name) const;
    void sortSourceGroupMembers();
    void sortTargetGroupMembers();
    // The menus' member order.
    void sortSourceGroups() { sortSourceGroupMembers(); }
    void sortTargetGroups() { sortTargetGroupMembers(); }
    void renameOscillatorGroups(const char* prefix, const char* suffix);

    int32_t getNumSources() const { return static_cast<int32_t>(sources_.size()); }
    int32_t getNumTargets() const { return static_cast<int32_t>(targets_.size()); }
    ModSourceEntry* getSourceEntry(int32_t index) const;
    ModTargetEntry* getTargetEntry(int32_t index) const;
    const std::vector<ModGroup>& getAllSourceGroups() const { return allSourceGroups_; }
    const std::vector<ModGroup>& getAllTargetGroups() const { return allTargetGroups_; }
    mod_source_t* getEmptySource() const { return emptySource_; }
    mod_target_t* getEmptyTarget() const { return emptyTarget_; }
    mod_target_t* getStrengthTarget(int32_t i) const;
    // Response shape i of the 256; null outside.
    CModMatrixShapeEnv* getShape(int32_t i) const { return i >= 0 && i < kNumSlots ? shapes_[i].get() : nullptr; }

    // ---- Stored form in the preset tree ("mod matrix") -------------------------------------
    void writeStoredForm(Core::CDataStore* store);
    void readStoredForm(Core::CDataStore* store);

private:
    // Targets that lost their slots in one reaction, each once.
    struct DroppedTargets {
        mod_target_t* targets[kModNumSlots];
        int32_t count = 0;
        void add(mod_target_t* target);
    };

    void freeRouteTable();
    // The lookup index, rebuilt first when stale.
    const ModTargetAddressIndex& addressIndex() const;
    // A rebuild without the visible-list refresh.
    void compileAndPublish();
    // The spare table or a new one, zeroed; null when none can be had.
    mod_route_table_t* takeEmptyRouteTable();
    void compileSlots(mod_route_table_t* table);
    mod_target_t* firstFreeStrengthTarget() const;
    CModMatrixShapeEnv* firstFreeShape() const;
    static void resetShape(CModMatrixShapeEnv* shape);
    // Before the first write to a slot, or a pointer handed out that may write it.
    void markSlotWritten(int32_t slot);
    void clearWrittenSlots();
    // A new slot at the count; -1 when every slot is in use.
    int32_t appendSlot();
    // assignSlotFromRecord without the table: the route table must be unpublished meanwhile.
    int32_t placeSlotFromRecord(const mod_slot_description_t& description);
    bool canEditSlot(int32_t slot) const;
    int32_t slotForEdit(int32_t slot);
    // The published routes freed and the slot made ready as slotForEdit does; when that fails
    // (-1), the routes are published again at once.
    int32_t beginSlotEdit(int32_t slot);
    static void takeSource(mod_source_t* source);
    static void releaseSource(mod_source_t* source);
    static void zeroTargetArrays(mod_target_t* target);
    // Peaks and both arrays to 0, then the change callback, under the handler lock.
    void releaseTarget(mod_target_t* target);
    void setOwnedEntriesInactive(const CBasicModule* module, uint8_t inactive);
    // Empties the slot ends owned by the module (none: by any inactive module), then rebuilds.
    void dropSlotsOf(const CBasicModule* module);
    void releaseDroppedTargets(const DroppedTargets& dropped);
    void computeEffectiveStrengths(int32_t slot);
    void createOwnRecords();
    void freeRecords();
    void rebuildVisibleGroups();
    void readStoredSlot(Core::CDataStore* store, int32_t i);
    void writeStoredSlot(Core::CDataStore* store, int32_t i);

    std::atomic<mod_route_table_t*> routeTable_{nullptr};
    // The last table taken down, filled again by the next rebuild: a load rebuilds several times,
    // and each fresh table was another 190 KB to fault in and zero.
    std::unique_ptr<mod_route_table_t> spareRouteTable_;
    Core::Threads::Lock* lock_;
    std::vector<std::unique_ptr<ModSourceEntry>> sources_;
    std::vector<std::unique_ptr<ModTargetEntry>> targets_;
    // Each registered target's first entry: preset loads look up thousands of targets.
    std::unordered_map<const mod_target_t*, ModTargetEntry*> targetEntries_;
    // The first target in list order at each module address, as findTarget's walk would find it;
    // views look up thousands of them. Rebuilt when stale: after a removal, or when a registered
    // target's address changed since it was built.
    static constexpr uint64_t kIndexStale = ~uint64_t(0);
    mutable ModTargetAddressIndex targetsByAddress_;
    mutable uint64_t addressIndexChanges_ = kIndexStale;  // the change count the index reflects
    std::vector<mod_target_t*> strengthTargets_;
    std::vector<ModGroup> allSourceGroups_;
    std::vector<ModGroup> visibleSourceGroups_;
    std::vector<ModGroup> allTargetGroups_;
    std::vector<ModGroup> visibleTargetGroups_;
    // Groups a rebuild left out, kept with their storage for the next rebuild that shows more.
    std::vector<ModGroup> spareGroups_;
    // The slots (about 260 KB) live in fresh zero pages: only those a preset or an edit reached
    // become resident. Every slot from slotsWritten_ on holds zero bytes only, so clearing them
    // all writes no more than that.
    os::ZeroPageArray<mod_slot_t> slotMemory_{size_t(kSlotRoom)};
    mod_slot_t* const slots_ = slotMemory_.get();
    std::atomic<int32_t> slotsWritten_{0};
    int32_t slotCount_ = 0;
    CQuorvel* core_;
    std::atomic<uint8_t> bypass_{0};
    bool listsReleased_ = false;
    bool editorEdit_ = false;
    mod_target_t* emptyTarget_ = nullptr;
    mod_source_t* emptySource_ = nullptr;
    float emptyValue_ = 0.0f;  // both arrays of the "empty" target; stays 0
    std::unique_ptr<CModMatrixShapeEnv> shapes_[kNumSlots];
    // The shape tables and strength values (about 700 KB) live in fresh zero pages: only the
    // pages of slots in use become resident.
    os::ZeroPageArray<float> shapeTableMemory_{size_t(kNumSlots) * CModMatrixShapeEnv::kTableSize};
    os::ZeroPageArray<float> strengthMemory_{size_t(2 * kNumSlots) * kNumVoices};
    float (*const shapeTables_)[CModMatrixShapeEnv::kTableSize] =
        reinterpret_cast<float (*)[CModMatrixShapeEnv::kTableSize]>(shapeTableMemory_.get());
    float (*const strengthValueStorage_)[kNumVoices] = reinterpret_cast<float (*)[kNumVoices]>(strengthMemory_.get());
    float (*const strengthOffsetStorage_)[kNumVoices] = strengthValueStorage_ + kNumSlots;
};

// Whether a route may be made: a slot cannot modulate its own strength, a macro not itself.
bool isModRouteAllowed(const mod_slot_t* slot, const mod_source_t* source, const mod_target_t* target);
