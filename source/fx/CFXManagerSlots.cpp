// Slot order, slot and bus copies, and the undo steps of slot edits.

#include <cstring>
#include <utility>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/IFXHostListener.h"
#include "source/modmatrix/CModHandler.h"
#include "source/presets/CQuorvelPreset.h"

// Effects are swapped, moved and copied between slots here, and whole buses onto one another. Each
// of these edits first takes the lock that loadLock finds, which is null without an owner or
// preset holder; swapSlots and moveSlot then take lock_ inside it while the records change, and
// that order has to be kept. recordUndo_ asks for one undo step: a slot edit that reads it hands
// the earlier state to the host listener before changing anything, then clears it.
Core::Threads::Lock* CFXManager::loadLock() const
{
    CQuorvelPreset* holder = owner_ ? owner_->getPresetHolder() : nullptr;
    return holder ? &holder->lock : nullptr;
}

// ---- Undo steps -------------------------------------------------------------------------------

void CFXManager::recordAssignUndo(int32_t bus, int32_t slot, int32_t effectId)
{
    if (validSlot(bus, slot))
        recordSlotUndo(bus, slot, effectId);
}

void CFXManager::recordSlotOrderUndo(int32_t bus, int32_t slotA, int32_t slotB, bool mode)
{
    if (isBus(bus))
        recordBusUndo(bus, slotA, slotB, mode ? 1 : 0);
}

// The whole bus is saved, since a move can shift several slots, and it has to happen before the
// records change. The mode is 0 for a swap and 1 for a move. Without a listener no snapshot is
// made.
void CFXManager::recordBusUndo(int32_t bus, int32_t slotA, int32_t slotB, int32_t mode)
{
    IFXHostListener* listener = FXEditorRegistry::getHostListener();
    if (!listener)
        return;
    Core::CDataStore store;
    saveBusState(bus, &store);
    void* snapshot = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&snapshot, &size);
    listener->fxSlotsSwapped(this, bus, slotA, slotB, snapshot, int32_t(size), mode);
}

void CFXManager::forwardUndoToEditor(int32_t bus, int32_t slot, const void* data, int32_t size, bool undo)
{
    CInsertFX* effect = getEffect(bus, slot);
    if (!effect)
        return;
    // Undo data for a slot without an effect, or an effect without an editor, is dropped.
    if (IFXEditor* editor = effect->getEditor())
        editor->applyUndo(data, size, undo);
}

// ---- Slot order -------------------------------------------------------------------------------

void CFXManager::swapSlots(int32_t bus, int32_t slotA, int32_t slotB)
{
    Core::Threads::ScopedLock load(loadLock());
    if (!validSlot(bus, slotA) || !validSlot(bus, slotB)) {
        // A refused edit uses up the request too; otherwise the next edit would record a step
        // nobody asked for.
        recordUndo_ = false;
        return;
    }
    if (recordUndo_)
        recordBusUndo(bus, slotA, slotB, 0);
    recordUndo_ = false;
    FXBusRecord& record = buses_[bus];
    {
        // A bus pass reads the records: it sees them before or after, never half-exchanged.
        Core::Threads::ScopedLock guard(lock_);
        if (CInsertFX* effect = record.slots[slotA].effect) {
            effect->setSlotIndex(slotB);
            effect->refreshView();
        }
        if (CInsertFX* effect = record.slots[slotB].effect) {
            effect->setSlotIndex(slotA);
            effect->refreshView();
        }
        // The whole record changes place, so gain, bypass and the point the gain ramp has reached
        // travel with the effect.
        std::swap(record.slots[slotA], record.slots[slotB]);
        // The bus passes go by occupiedSlots, so it is renewed under the same lock as the records.
        refreshOccupiedSlots(bus);
    }
    renameSlotTargets(bus, slotA);
    renameSlotTargets(bus, slotB);
    record.currentEditorSlot = getVisibleEditorSlot(bus);
    if (modHandler_)
        modHandler_->sortGroupTargets();
}

// The effect lands behind slot to, counted before the move, so -1 puts it first. A to equal to
// from or from - 1 leaves the order as it is.
void CFXManager::moveSlot(int32_t bus, int32_t from, int32_t to)
{
    Core::Threads::ScopedLock load(loadLock());
    if (!validSlot(bus, from) || to < -1 || to >= kNumSlots) {
        recordUndo_ = false;
        return;
    }
    if (recordUndo_)
        recordBusUndo(bus, from, to, 1);
    recordUndo_ = false;
    FXBusRecord& record = buses_[bus];
    {
        Core::Threads::ScopedLock guard(lock_);
        // The first shift overwrites slot from, so its record is kept here until its new place is
        // free.
        FXSlotRecord aside = record.slots[from];
        int32_t destination = from;
        if (from < to) {
            // Moving from 1 to 3 shifts slots 2 and 3 down to 1 and 2, and the effect takes slot
            // 3.
            for (int32_t n = from; n < to; ++n) {
                record.slots[n] = record.slots[n + 1];
                renameSlotTargets(bus, n);
            }
            destination = to;
        } else if (to < from - 1) {
            // Moving from 3 to 0 shifts slot 2 to 3 and slot 1 to 2, and the effect takes slot 1,
            // just behind slot 0. The loop runs downwards so that no record is overwritten before
            // it has been copied.
            for (int32_t n = from; n >= to + 2; --n) {
                record.slots[n] = record.slots[n - 1];
                renameSlotTargets(bus, n);
            }
            destination = to + 1;
        }
        record.slots[destination] = aside;
        refreshOccupiedSlots(bus);
        renameSlotTargets(bus, destination);
        // The shifts moved records only; effects whose own index no longer matches their slot are
        // told here, still under the lock.
        for (int32_t s = 0; s < kNumSlots; ++s) {
            CInsertFX* effect = record.slots[s].effect;
            if (effect && effect->getSlotIndex() != s) {
                effect->setSlotIndex(s);
                effect->refreshView();
            }
        }
    }
    record.currentEditorSlot = getVisibleEditorSlot(bus);
    if (modHandler_)
        modHandler_->sortGroupTargets();
}

// ---- Copies -----------------------------------------------------------------------------------

void CFXManager::copyEffectToSlot(int32_t sourceBus, int32_t sourceSlot, int32_t bus, int32_t slot)
{
    Core::Threads::ScopedLock load(loadLock());
    if (!validSlot(sourceBus, sourceSlot) || !validSlot(bus, slot))
        return;
    CInsertFX* source = buses_[sourceBus].slots[sourceSlot].effect;
    if (!source)
        return;
    const int32_t id = buses_[sourceBus].slots[sourceSlot].effectId;
    // Taken before the destination is emptied: the source may be the destination itself.
    void* data = nullptr;
    int32_t size = 0;
    source->getChunk(&data, &size);
    std::vector<uint8_t> chunk;
    if (data && size > 0)
        chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    // The undo step holds what the destination has now, so it is recorded before placeEffect
    // replaces it.
    if (recordUndo_)
        recordSlotUndo(bus, slot, id);
    recordUndo_ = false;
    StoredSlot stored;
    // Only the chunk is handed over; the source's gain, bypass and preset name are not filled in.
    // The pointer refers to the local vector, which outlives the call to placeEffect.
    stored.chunk = chunk.empty() ? nullptr : chunk.data();
    stored.chunkSize = uint32_t(chunk.size());
    placeEffect(bus, slot, id, &stored);
}

void CFXManager::copyBus(int32_t from, int32_t to)
{
    Core::Threads::ScopedLock load(loadLock());
    if (!isBus(from) || !isBus(to))
        return;
    const int32_t ownRoute = buses_[to].route;
    const int32_t sourceRoute = buses_[from].route;
    Core::CDataStore store;
    saveBusState(from, &store);
    // A copy of bus 0 keeps the destination's own route, a copy onto bus 0 goes to the main
    // output, and between other buses the source's route is taken. The choice replaces the saved
    // route before the load reads it.
    const int32_t route = from == 0 ? ownRoute : to == 0 ? kMainOutput : sourceRoute;
    store.update_data("route", &route, sizeof(route));
    // Bus 5 takes no slots or settings from the source; only its route is set.
    if (to == 5)
        setBusRoute(5, kMainOutput);
    else
        loadBusState(to, &store, true);
    updateBusOrder();
    if (owner_)
        owner_->notify(Notify::PresetChanged);
}
