/*
 * Activation, removal and loading write their flags through setEntry and then report the change
 * through announce, which calls a snapshot of the listeners one at a time. Removal copies settings
 * towards the front of a row instead of moving pointers, so a module keeps the position addModule
 * gave it. Undo steps are byte buffers built and decoded here: type and position, followed for a
 * removal by a copy of the whole preset. Saving and loading walk the rows in type order, and a
 * thread-local mark silences announcements on the loading thread. listenersLock_ covers the list
 * and the chain of running calls, not the rows.
 */
#include "source/engine/modules/CModuleKeeper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "CORE/Lock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleListener.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/StoredValue.h"

namespace {

const char kLabelAdded[] = "Added";
const char kLabelNull[] = "NULL";

// saveModuleStates and loadModuleStates come here only for rows that hold a module, so a type
// without a stored name does not matter while its row is empty.
const char* storedNameOrThrow(int32_t type)
{
    const char* name = getModuleTypeStoredName(type);
    if (!name)
        throw std::logic_error("Invalid Module Type");
    return name;
}

// The longest result, for -2147483648, is 23 characters and a terminator, so 32 bytes never cut a
// key short.
void formatStateKey(char (&key)[32], int32_t position)
{
    std::snprintf(key, sizeof(key), "ModuleState_%i", position);
}

int32_t readInt32(const uint8_t* bytes) { return static_cast<int32_t>(Core::read_le32(bytes)); }

void writeInt32(uint8_t* bytes, int32_t value) { Core::write_le32(bytes, static_cast<uint32_t>(value)); }

// The stored flag of one position of the current "keeper/%s" folder: missing, wrongly sized or
// 0 reads inactive.
bool readStoredFlag(Core::CDataStore* store, int32_t position)
{
    char key[32];
    formatStateKey(key, position);
    int32_t value = 0;
    return getStoredInt(store, key, &value) && value != 0;
}

// The keeper whose stored states this thread is loading: its own changes are not announced, while
// an edit on another thread meanwhile is.
thread_local const CModuleKeeper* keeperLoadingOnThisThread = nullptr;

}  // namespace

CModuleKeeper::CModuleKeeper(CUndoManager* manager) : core_(manager ? manager->getCore() : nullptr)
{
    // The member is inherited, so it cannot be set in the initializer list. With a null manager
    // core_ is null too, which is why each use of core_ tests it first.
    undoManager = manager;
}

CModuleKeeper::~CModuleKeeper()
{
    std::lock_guard<std::mutex> guard(listenersLock_);
    // A listener may be listed here while its keeper_ names another keeper, because addListener
    // adopts only those without one. Such a listener keeps its pointer.
    for (CModuleListener* listener : listeners_)
        if (listener->keeper_ == this)
            listener->keeper_ = nullptr;
}

// The range check for types that come from callers, modules or undo data; null means there is no
// such row.
const CModuleKeeper::ModuleTypeRow* CModuleKeeper::row(int32_t type) const
{
    return (type >= 0 && type < kNumModuleTypes) ? &rows_[type] : nullptr;
}

CModuleKeeper::ModuleTypeRow* CModuleKeeper::row(int32_t type)
{
    return (type >= 0 && type < kNumModuleTypes) ? &rows_[type] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Registration and queries

void CModuleKeeper::addModule(CBasicModule* module)
{
    if (!module)
        return;
    ModuleTypeRow* target = row(module->getModuleType());
    if (!target)
        return;
    // Goes by the module's own index, not by its place in the row, which is simply the order of
    // the addModule calls.
    const bool active = module->getIndex() == 0;
    target->entries.push_back({active, module});
    module->setActive(active);
    target->count = static_cast<int32_t>(target->entries.size());
}

int32_t CModuleKeeper::getModuleCount(int32_t type) const
{
    const ModuleTypeRow* r = row(type);
    return r ? r->count : 0;
}

// Appends to the list without clearing it, so a caller can gather several types in one vector.
void CModuleKeeper::getModules(int32_t type, std::vector<CBasicModule*>& list) const
{
    if (const ModuleTypeRow* r = row(type))
        for (const ModuleEntry& entry : r->entries)
            list.push_back(entry.module);
}

CBasicModule* CModuleKeeper::getModule(int32_t type, int32_t position) const
{
    const ModuleTypeRow* r = row(type);
    // An empty row gives null even for position 0; the undo labels rely on that to fall back to a
    // general text.
    if (!r || position < 0 || position >= static_cast<int32_t>(r->entries.size()))
        return nullptr;
    return r->entries[position].module;
}

void CModuleKeeper::getActiveModules(int32_t type, std::vector<CBasicModule*>& list) const
{
    if (const ModuleTypeRow* r = row(type))
        for (const ModuleEntry& entry : r->entries)
            if (entry.active)
                list.push_back(entry.module);
}

int32_t CModuleKeeper::countActiveModules(int32_t type) const
{
    const ModuleTypeRow* r = row(type);
    if (!r)
        return 0;
    return static_cast<int32_t>(
        std::count_if(r->entries.begin(), r->entries.end(), [](const ModuleEntry& e) { return e.active; }));
}

int32_t CModuleKeeper::countInactiveModules(int32_t type) const { return getModuleCount(type) - countActiveModules(type); }

// ---------------------------------------------------------------------------------------------
// Listeners

void CModuleKeeper::addListener(CModuleListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::mutex> guard(listenersLock_);
    // Adding a listener twice leaves one entry, so it hears each announcement once.
    if (!isListed(listener))
        listeners_.push_back(listener);
    // A listener added directly must still leave the list when it goes.
    if (!listener->keeper_)
        listener->keeper_ = this;
}

void CModuleKeeper::removeListener(CModuleListener* listener)
{
    // A unique_lock, because the wait below must release the mutex: a finishing call needs it to
    // unlink itself.
    std::unique_lock<std::mutex> guard(listenersLock_);
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end())
        return;
    // Taken off the list before waiting. announce checks the list again under this lock, so no new
    // call to the listener can start while the running ones drain.
    listeners_.erase(found);
    if (listener->keeper_ == this)
        listener->keeper_ = nullptr;
    // The caller may destroy it next.
    callEnded_.wait(guard, [this, listener] { return !isCalledElsewhere(listener); });
}

std::vector<CModuleListener*> CModuleKeeper::getListeners() const
{
    std::lock_guard<std::mutex> guard(listenersLock_);
    return listeners_;
}

bool CModuleKeeper::isListed(const CModuleListener* listener) const
{
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

bool CModuleKeeper::isCalledElsewhere(const CModuleListener* listener) const
{
    const std::thread::id self = std::this_thread::get_id();
    // Calls on the asking thread do not count: a listener that removes itself from within its own
    // call would otherwise wait for itself for ever.
    for (const RunningCall* call = runningCalls_; call; call = call->next)
        if (call->listener == listener && call->thread != self)
            return true;
    return false;
}

// Linked into the running calls for its lifetime, so that a call that throws leaves no entry.
class CModuleKeeper::CallScope {
public:
    // The caller must hold listenersLock_ here, whereas the destructor takes it itself. The caller
    // therefore has to unlock between the two, or the destructor would deadlock.
    CallScope(CModuleKeeper& keeper, RunningCall& running) : keeper_(keeper), running_(running)
    {
        running_.next = keeper_.runningCalls_;
        keeper_.runningCalls_ = &running_;
    }
    ~CallScope()
    {
        {
            std::lock_guard<std::mutex> guard(keeper_.listenersLock_);
            // Calls end in any order across threads: unlink this one wherever it sits.
            RunningCall** link = &keeper_.runningCalls_;
            // link points at the pointer to an entry, so the head needs no special case: with C,
            // B, A chained, ending B makes C's next point to A. The constructor linked the entry,
            // so the search always finds it.
            while (*link != &running_)
                link = &(*link)->next;
            *link = running_.next;
        }
        // Wakes every waiter, since several threads may be removing different listeners, each with
        // its own condition to test again.
        keeper_.callEnded_.notify_all();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    CModuleKeeper& keeper_;
    RunningCall& running_;
};

template <typename Call>
void CModuleKeeper::announce(Call call)
{
    // Compared with this keeper, so a load in one instance does not silence another keeper that
    // changes on the same thread.
    if (keeperLoadingOnThisThread == this)
        return;
    // Walking a copy lets a listener add or remove listeners during its call without invalidating
    // the loop.
    std::vector<CModuleListener*> snapshot;
    {
        std::lock_guard<std::mutex> guard(listenersLock_);
        snapshot = listeners_;
    }
    const std::thread::id self = std::this_thread::get_id();
    for (CModuleListener* listener : snapshot) {
        // Declared before the scope that links it, so it is destroyed after being unlinked.
        RunningCall running{listener, self, nullptr};
        std::unique_lock<std::mutex> guard(listenersLock_);
        if (!isListed(listener))
            continue;
        // Linked under the same hold of the lock as the check above. A thread removing this
        // listener either erases it before the check, and it is skipped, or finds the call in the
        // chain and waits for it.
        const CallScope scope(*this, running);
        guard.unlock();
        call(listener);
    }
}

void CModuleKeeper::announceActivated(CBasicModule* module, bool active)
{
    if (active)
        announce([module](CModuleListener* l) { l->moduleActivated(module, kLabelAdded); });
    else
        announce([module](CModuleListener* l) { l->moduleDeactivated(module, kLabelNull); });
}

// ---------------------------------------------------------------------------------------------
// Activation and removal

void CModuleKeeper::setEntry(ModuleEntry& entry, bool active)
{
    // Both flags must change together: the queries read the entry's, while saveModuleStates asks
    // the module.
    entry.active = active;
    entry.module->setActive(active);
}

// Does not follow the module's own link, so two modules linked to each other cannot recurse.
void CModuleKeeper::setEntriesOf(CBasicModule* module, bool active)
{
    ModuleTypeRow* r = row(module->getModuleType());
    if (!r)
        return;
    for (ModuleEntry& entry : r->entries) {
        if (entry.module != module)
            continue;
        setEntry(entry, active);
        announceActivated(module, active);
    }
}

void CModuleKeeper::setModuleActive(CBasicModule* module, bool active)
{
    if (!module)
        return;
    ModuleTypeRow* r = row(module->getModuleType());
    if (!r)
        return;
    auto found = std::find_if(r->entries.begin(), r->entries.end(),
                              [module](const ModuleEntry& e) { return e.module == module; });
    if (found == r->entries.end())
        return;
    // Announced even when the flag already had this value; listeners must accept repeats.
    setEntry(*found, active);
    announceActivated(module, active);
    if (CBasicModule* linked = module->getLinkedModule())
        setEntriesOf(linked, active);
}

CBasicModule* CModuleKeeper::activateFirstInactive(int32_t type)
{
    ModuleTypeRow* r = row(type);
    if (!r)
        return nullptr;
    auto found =
        std::find_if(r->entries.begin(), r->entries.end(), [](const ModuleEntry& e) { return !e.active; });
    if (found == r->entries.end())
        return nullptr;
    CBasicModule* module = found->module;
    // Reset before the flag is set and announced, so listeners meet the module with its defaults
    // in place.
    module->resetToDefaults();
    setEntry(*found, true);
    announceActivated(module, true);
    if (CBasicModule* linked = module->getLinkedModule()) {
        linked->resetToDefaults();
        setEntriesOf(linked, true);
    }
    return module;
}

void CModuleKeeper::prepareOscillatorRemoval(CBasicModule* module)
{
    auto* oscillator = dynamic_cast<COscillator*>(module);
    if (!oscillator)
        return;
    // One hold of the lock covers both steps, so the audio thread cannot render between the
    // unlinking and the stopping of the voices.
    Core::Threads::ScopedLock guard(core_ ? core_->getProcessingLock() : nullptr);
    COscillator::unlinkModulator(oscillator);
    if (CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr)
        dispatcher->stopVoicesOfGenerator(oscillator->getIndex());
}

void CModuleKeeper::deactivateModule(int32_t type, int32_t position)
{
    ModuleTypeRow* r = row(type);
    if (!r || position < 0 || position >= static_cast<int32_t>(r->entries.size()))
        return;
    CBasicModule* removed = r->entries[position].module;
    // Asked first: a module that stays must keep its routes and settings, so it is neither
    // announced as removed nor does it pass its settings on.
    if (!removed->canRemove())
        return;

    if (type == kModuleOscillator)
        prepareOscillatorRemoval(removed);
    // Sent before any settings move, while the removed module still holds its own.
    announce([removed](CModuleListener* l) { l->moduleRemoved(removed, kLabelNull); });

    int32_t finalPosition = position;
    const int32_t count = static_cast<int32_t>(r->entries.size());
    // With A, B, C active and D inactive, removing position 0 copies B into A and C into B, then
    // stops at C because D is inactive; finalPosition is 2 and C is switched off. Going front to
    // back reads each module before its successor's settings overwrite it. In a full row the loop
    // runs out with finalPosition at the last entry.
    for (int32_t i = position; i < count - 1; ++i) {
        ModuleEntry& current = r->entries[i];
        if (!current.active)
            break;
        ModuleEntry& next = r->entries[i + 1];
        setEntry(current, next.active);
        if (!next.active) {
            finalPosition = i;
            break;
        }
        current.module->copyFrom(next.module);
        finalPosition = i + 1;
        CBasicModule* source = next.module;
        CBasicModule* destination = current.module;
        announce([source, destination](CModuleListener* l) { l->moduleReplaced(source, destination, kLabelNull); });
    }

    ModuleEntry& last = r->entries[finalPosition];
    setEntry(last, false);
    CBasicModule* deactivated = last.module;
    announceActivated(deactivated, false);
    // The link followed is that of the entry left over at the end, not of the module the caller
    // named, since that one may now carry its successor's settings.
    if (CBasicModule* linked = deactivated->getLinkedModule())
        setEntriesOf(linked, false);
}

// ---------------------------------------------------------------------------------------------
// Undo

void CModuleKeeper::addModuleWithUndo(int32_t type)
{
    ModuleTypeRow* r = row(type);
    if (!r)
        return;
    int32_t position = 0;
    // The same search as activateFirstInactive, so the step names the slot the addition will fill.
    // It must run before the activation, which would move the result on by one.
    for (int32_t i = 0; i < static_cast<int32_t>(r->entries.size()); ++i)
        if (!r->entries[i].active) {
            position = i;
            break;
        }
    std::string label = "Add Module";
    if (CBasicModule* module = getModule(type, position))
        label = std::string("Add ") + module->getName();
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, 8));
    if (!data)
        return;
    writeInt32(data, type);
    writeInt32(data + 4, position);
    CUndoManager::createStep(this, kActionAddModule, data, 8, label.c_str());
}

void CModuleKeeper::removeModuleWithUndo(int32_t type, int32_t position)
{
    if (!row(type))
        return;
    void* blob = nullptr;
    uint32_t blobSize = 0;
    // The whole preset is captured, because removal overwrites the settings of the modules it
    // shifts; this has to happen before deactivateModule.
    if (CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr)
        presets->writePresetData(&blob, &blobSize);
    // The limit keeps 12 + blobSize within int32_t. A 100-byte preset makes a 112-byte step;
    // without a usable preset the step holds just its 12-byte header.
    if (!blob || blobSize > static_cast<uint32_t>(INT32_MAX - 12))
        blobSize = 0;
    const int32_t size = 12 + static_cast<int32_t>(blobSize);
    auto* data = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, size));
    if (!data)
        return;
    writeInt32(data, type);
    writeInt32(data + 4, position);
    writeInt32(data + 8, static_cast<int32_t>(blobSize));
    if (blobSize)
        std::memcpy(data + 12, blob, blobSize);
    std::string label = "Remove Module";
    if (CBasicModule* module = getModule(type, position))
        label = std::string("Remove ") + module->getName();
    CUndoManager::createStep(this, kActionRemoveModule, data, size, label.c_str());
}

void CModuleKeeper::applyUndoAction(undo_step_t* step, bool redo)
{
    if (!step || !step->data || step->size < 8)
        return;
    const int32_t type = readInt32(step->data);
    const int32_t position = readInt32(step->data + 4);
    if (step->kind == kActionAddModule) {
        // Redo lets the row choose its first inactive slot; only undo needs the recorded position.
        if (redo)
            activateFirstInactive(type);
        else
            deactivateModule(type, position);
    } else if (step->kind == kActionRemoveModule) {
        // Redo needs no preset data, so it returns before the third integer is read.
        if (redo) {
            deactivateModule(type, position);
            return;
        }
        if (step->size < 12)
            return;
        const int32_t blobSize = readInt32(step->data + 8);
        // The stored size must fit behind the 12-byte header: a 112-byte step admits 0 to 100.
        if (blobSize < 0 || blobSize > step->size - 12)
            return;
        if (CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr)
            presets->setDataChunk(step->data + 12, blobSize, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Stored flags

void CModuleKeeper::saveModuleStates(Core::CDataStore* store)
{
    if (!store)
        return;
    for (int32_t type = 0; type < kNumModuleTypes; ++type) {
        const ModuleTypeRow& r = rows_[type];
        if (r.entries.empty())
            continue;
        // Selects the folder that the keys below are written to, so it must come before them. A
        // type without a name throws here, after earlier rows have been written.
        store->set_folder("keeper/%s", storedNameOrThrow(type));
        for (int32_t i = 0; i < static_cast<int32_t>(r.entries.size()); ++i) {
            char key[32];
            formatStateKey(key, i);
            putStoredInt(store, key, r.entries[i].module->isActive() ? 1 : 0);
        }
    }
}

void CModuleKeeper::loadModuleStates(Core::CDataStore* store)
{
    if (!store)
        return;
    // outer is initialized before the constructor body replaces the mark, so a nested load
    // restores the enclosing one, also when a missing name throws.
    struct MuteScope {
        const CModuleKeeper* outer = keeperLoadingOnThisThread;
        explicit MuteScope(const CModuleKeeper* keeper) { keeperLoadingOnThisThread = keeper; }
        ~MuteScope() { keeperLoadingOnThisThread = outer; }
    } mute(this);

    for (int32_t type = 0; type < kNumModuleTypes; ++type) {
        ModuleTypeRow& r = rows_[type];
        if (r.entries.empty())
            continue;
        store->set_folder("keeper/%s", storedNameOrThrow(type));
        for (int32_t i = 0; i < static_cast<int32_t>(r.entries.size()); ++i) {
            const bool active = i == 0 || readStoredFlag(store, i);
            setEntry(r.entries[i], active);
            // setEntriesOf would announce, which the mute suppresses. If the linked module belongs
            // to a later row, that row's own stored flag is applied afterwards and decides.
            if (CBasicModule* linked = r.entries[i].module->getLinkedModule())
                setEntriesOf(linked, active);
        }
    }
}

void CModuleKeeper::readStoredModuleState(Core::CDataStore* store, int32_t type, uint8_t* flags, int32_t count)
{
    // Looked up before the null checks, so an unnamed type throws even without a store.
    const char* name = storedNameOrThrow(type);
    if (!store || !flags)
        return;
    store->set_folder("keeper/%s", name);
    // count is not compared with the row's size: flags must have room for count bytes, and
    // positions without a stored key give 0.
    for (int32_t i = 0; i < count; ++i)
        flags[i] = (i == 0 || readStoredFlag(store, i)) ? 1 : 0;
}
