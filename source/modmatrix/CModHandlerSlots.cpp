/*
 * Edits the slots of the modulation matrix and finds sources and targets by name or address.
 * Strength and inertia edits change values that compiled routes point to, so they leave the route
 * table alone. State and mode are taken in when slots are compiled, so their setters call
 * freeRouteTable, change the slot, then call rebuildRouteTable.
 */
#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "source/modmatrix/ModNames.h"
#include "source/modmatrix/ModRelaxed.h"

// The caller may write through the pointer, so merely asking for it marks the slot as written.
// Indices at or above slotCount_ are accepted too.
mod_slot_t* CModHandler::getSlot(int32_t index)
{
    if (index < 0 || index >= kNumSlots)
        return nullptr;
    markSlotWritten(index);
    return &slots_[index];
}

const mod_slot_t* CModHandler::getSlot(int32_t index) const
{
    return (index >= 0 && index < kNumSlots) ? &slots_[index] : nullptr;
}

void CModHandler::markSlotWritten(int32_t slot)
{
    int32_t written = slotsWritten_.load(std::memory_order_relaxed);
    // A lock-free maximum: a failed exchange reloads written, and the loop ends once the mark
    // covers the slot. From 3, slot 5 raises it to 6 and slot 1 changes nothing.
    while (written <= slot && !slotsWritten_.compare_exchange_weak(written, slot + 1, std::memory_order_relaxed)) {
    }
}

void CModHandler::clearWrittenSlots()
{
    const int32_t written = slotsWritten_.load(std::memory_order_relaxed);
    // A byte wipe, so all-zero bytes must stay a valid empty slot; strengthTarget is cleared with
    // the rest.
    std::memset(static_cast<void*>(slots_), 0, sizeof(mod_slot_t) * size_t(written));
}

void CModHandler::computeEffectiveStrengths(int32_t slot)
{
    // Runs on the editing thread (a strength edit) and on the audio thread (the strength
    // target's callback) alike.
    mod_slot_t& s = slots_[slot];
    // Maps -1..1 to 0..1. Strength 0 gives n = 0.5; modulation 0.5 then gives y = 0.75 and, with
    // offset 0, e = 0.5, while modulation -0.5 gives y = 0.25 and e = -0.5.
    const float n = (loadRelaxed(s.strength) + 1.0f) * 0.5f;
    for (int32_t v = 0; v < kNumVoices; ++v) {
        const float m = loadRelaxed(s.strengthModulation[v]);
        // Positive modulation moves the mapped strength towards 1, negative towards 0.
        const float y = m > 0.0f ? m * (1.0f - n) + n : m * n + n;
        const float e = loadRelaxed(s.strengthOffset[v]) - 1.0f + 2.0f * y;
        storeRelaxed(s.effectiveStrength[v], e <= -1.0f ? -1.0f : std::min(e, 1.0f));
    }
}

void CModHandler::setSlotStrength(int32_t slot, float strength)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    markSlotWritten(slot);
    // Stored as given, whereas placeSlotFromRecord clamps first; the effective strengths are held
    // to -1..1 either way.
    storeRelaxed(slots_[slot].strength, strength);
    computeEffectiveStrengths(slot);
}

void CModHandler::setSlotInertia(int32_t slot, float inertia)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    markSlotWritten(slot);
    slots_[slot].inertia = inertia;
    // Inertia 0 gives 1, 0.5 gives 0.6^4 = 0.1296 and 1 gives 0.2^4 = 0.0016.
    storeRelaxed(slots_[slot].lagFactor, static_cast<float>(std::pow(1.0 - 0.8 * static_cast<double>(inertia), 4.0)));
}

// kindArgument holds the slot index that relabelStrengthTargets wrote, so the slot recomputed is
// the one whose strength is being modulated.
void CModHandler::slotStrengthTargetCallback(mod_target_t* target)
{
    auto* handler = target ? static_cast<CModHandler*>(target->userData) : nullptr;
    if (handler && target->kindArgument >= 0 && target->kindArgument < kNumSlots)
        handler->computeEffectiveStrengths(target->kindArgument);
}

// A slot with just one side set is still in use. Without a gap the answer is slotCount_, which
// equals kNumSlots when the matrix is full, so check it before indexing.
int32_t CModHandler::findFreeSlot() const
{
    for (int32_t i = 0; i < slotCount_; ++i)
        if (!slots_[i].source && !slots_[i].target)
            return i;
    return slotCount_;
}

void CModHandler::setSlotState(int32_t slot, bool on)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    markSlotWritten(slot);
    freeRouteTable();
    slots_[slot].state = on ? 1 : 0;
    rebuildRouteTable();
    // Switching a slot off takes its modulation out of the target at once.
    if (mod_target_t* target = slots_[slot].target)
        releaseTarget(target);
}

int32_t CModHandler::getSlotMode(int32_t slot) const
{
    return (slot >= 0 && slot < kNumSlots) ? slots_[slot].mode : 0;
}

void CModHandler::setSlotMode(int32_t slot, int32_t mode)
{
    if (slot < 0 || slot >= kNumSlots || slots_[slot].mode == mode)
        return;
    markSlotWritten(slot);
    freeRouteTable();
    slots_[slot].mode = mode;
    // The sum moves to the other array: the one it leaves must not keep it.
    if (mod_target_t* target = slots_[slot].target) {
        zeroTargetArrays(target);
        storeRelaxed(target->shownPeakValue, 0.0f);
        storeRelaxed(target->shownPeakOffset, 0.0f);
    }
    rebuildRouteTable();
}

mod_source_t* CModHandler::findSourceByFormat(const char* format, ...) const
{
    if (!format)
        return nullptr;
    char name[256];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(name, sizeof(name), format, arguments);
    va_end(arguments);
    return written < 0 ? nullptr : findSourceByName(name);
}

mod_target_t* CModHandler::findTarget(int32_t moduleKind, int32_t moduleIndex, int32_t parameterId) const
{
    return addressIndex().find(moduleKind, moduleIndex, parameterId);
}

void CModHandler::findTargets(int32_t moduleKind, int32_t moduleIndex, int32_t firstParameterId, int32_t count,
                              mod_target_t** found) const
{
    for (int32_t k = 0; k < count; ++k) {
        // Added in 64 bits because firstParameterId + k may pass INT32_MAX; such entries become
        // nullptr. The caller provides room for count pointers.
        const int64_t parameterId = int64_t(firstParameterId) + k;
        found[k] = parameterId <= INT32_MAX ? findTarget(moduleKind, moduleIndex, int32_t(parameterId)) : nullptr;
    }
}

void CModHandler::clearAllSlots()
{
    // Goes up to the written mark, not slotCount_, because getSlot hands out slots beyond the
    // count. Releasing comes before the wipe, which erases the pointers it needs.
    const int32_t written = slotsWritten_.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < written; ++i) {
        mod_slot_t& slot = slots_[i];
        if (slot.target)
            releaseTarget(slot.target);
        if (slot.source)
            releaseSource(slot.source);
    }
    clearWrittenSlots();
    slotCount_ = 0;
}

mod_source_t* CModHandler::findSourceByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& entry : sources_)
        if (modRecordHasName(entry->record, name))
            return entry->record;
    return nullptr;
}

mod_target_t* CModHandler::findTargetByName(const char* name) const
{
    if (!name)
        return nullptr;
    // A match on entry 0 ends the search with nullptr, even if a later entry has the same name.
    for (size_t j = 0; j < targets_.size(); ++j)
        if (modRecordHasName(targets_[j]->record, name))
            return j == 0 ? nullptr : targets_[j]->record;
    return nullptr;
}
