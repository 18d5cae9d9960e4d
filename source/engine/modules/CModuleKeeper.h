#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "CORE/RelaxedAtomic.h"
#include "source/engine/modules/ModuleType.h"
#include "source/presets/CUndoManager.h"

class CBasicModule;
class CModuleListener;
class CQuorvel;

namespace Core {
class CDataStore;
}

// The registry of one instance's synthesis modules, one row per module type. It records which
// modules of a row are active, keeps the active ones packed at the front when one is removed,
// adds and removes modules with undo and redo, tells its listeners about every change, and
// stores the active flags in the preset tree ("keeper/%s", "ModuleState_%i").
//
// The modules run on the editor's thread or a preset-loading thread, without a lock of their own;
// the active flags are whole-value atomics, and a load mutes only its own thread's announcements.
// The one step that touches what the audio thread renders (an oscillator's link and voices)
// takes the core's processing lock.
//
// The listener list has a lock: a load announces activations on its job while the editor's views
// join and leave on the GUI thread. It is never held during a call, so a listener's call may take
// other locks. removeListener returns only once no call to that listener runs on another thread
// (one on its own thread goes on), so whoever removes a listener must not hold a lock that the
// listener's call may wait for; a view called off the GUI thread hands its work to the GUI loop
// instead of taking the frame lock, which its destruction holds.
class CModuleKeeper : public IUndoAbleObject {
public:
    static constexpr int32_t kActionAddModule = 10000;
    static constexpr int32_t kActionRemoveModule = 10001;

    // Takes the core from the undo manager's owner.
    explicit CModuleKeeper(CUndoManager* undoManager);
    // Clears the keeper of every listener still registered; modules and listeners stay.
    ~CModuleKeeper();

    CModuleKeeper(const CModuleKeeper&) = delete;
    CModuleKeeper& operator=(const CModuleKeeper&) = delete;

    // Appends the module to its type's row, active only when its index is 0. Tells no listener.
    void addModule(CBasicModule* module);
    // Sets the flag of the module's entry, and of its linked module's entries, announcing each;
    // nothing when the module is not registered.
    void setModuleActive(CBasicModule* module, bool active);

    int32_t getModuleCount(int32_t type) const;
    void getModules(int32_t type, std::vector<CBasicModule*>& list) const;
    CBasicModule* getModule(int32_t type, int32_t position) const;
    void getActiveModules(int32_t type, std::vector<CBasicModule*>& list) const;
    int32_t countActiveModules(int32_t type) const;
    int32_t countInactiveModules(int32_t type) const;

    // Resets and activates the row's first inactive module (and its linked module); null when
    // there is none.
    CBasicModule* activateFirstInactive(int32_t type);

    void addListener(CModuleListener* listener);
    void removeListener(CModuleListener* listener);
    // A copy: the list may change on another thread meanwhile.
    std::vector<CModuleListener*> getListeners() const;

    // Record the undo step of an addition or removal; the editor then activates or deactivates.
    void addModuleWithUndo(int32_t type);
    void removeModuleWithUndo(int32_t type, int32_t position);
    // Removes the module at the position from the active set; its active successors move their
    // settings down by one. A module that cannot be removed, or a position outside the row,
    // changes nothing and is not announced.
    void deactivateModule(int32_t type, int32_t position);

    // Replays an addition or removal step.
    void applyUndoAction(undo_step_t* step, bool redo);
    void restoreStep(undo_step_t* step, bool redo) override { applyUndoAction(step, redo); }
    // The manager frees the step's data itself.
    void freeStepData(undo_step_t* /*step*/) override {}

    // Write and read the stored active flags of every row that holds a module; a row without a
    // stored name that holds one throws std::logic_error("Invalid Module Type"). Loading tells
    // no listener.
    void saveModuleStates(Core::CDataStore* store);
    void loadModuleStates(Core::CDataStore* store);
    // The first count stored flags of one type as 1 or 0 bytes, without touching a module;
    // position 0 always reads 1, a missing key 0.
    void readStoredModuleState(Core::CDataStore* store, int32_t type, uint8_t* flags, int32_t count);

    CQuorvel* getCore() const { return core_; }

private:
    // The flag is read on the GUI thread while a load's job writes it.
    struct ModuleEntry {
        Core::RelaxedAtomic<bool> active;
        CBasicModule* module;
    };
    struct ModuleTypeRow {
        int32_t count = 0;
        std::vector<ModuleEntry> entries;
    };

    const ModuleTypeRow* row(int32_t type) const;
    ModuleTypeRow* row(int32_t type);
    void setEntry(ModuleEntry& entry, bool active);
    // Sets every entry of the module in its own row, announcing each change.
    void setEntriesOf(CBasicModule* module, bool active);
    void prepareOscillatorRemoval(CBasicModule* module);

    // Each announcement walks the list as it was when it started, skipping listeners removed
    // meanwhile; a listener added meanwhile hears the next one.
    template <typename Call>
    void announce(Call call);
    void announceActivated(CBasicModule* module, bool active);

    // One call to a listener in progress, on the announcing thread's stack while it runs.
    struct RunningCall {
        CModuleListener* listener;
        std::thread::id thread;
        RunningCall* next;
    };
    class CallScope;
    // Both under listenersLock_.
    bool isListed(const CModuleListener* listener) const;
    bool isCalledElsewhere(const CModuleListener* listener) const;

    ModuleTypeRow rows_[kNumModuleTypes];
    mutable std::mutex listenersLock_;  // the list and the running calls; never held in a call
    std::condition_variable callEnded_;
    std::vector<CModuleListener*> listeners_;
    RunningCall* runningCalls_ = nullptr;
    CQuorvel* core_;
};
