#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/modmatrix/ModNames.h"

mod_slot_t* CModHandler::getSlot(int32_t index)
{
    return (index >= 0 && index < kNumSlots) ? &slots_[index] : nullptr;
}

void CModHandler::computeEffectiveStrengths(int32_t slot)
{
    mod_slot_t& s = slots_[slot];
    const float n = (s.strength + 1.0f) * 0.5f;
    for (int32_t v = 0; v < kNumVoices; ++v) {
        const float m = s.strengthModulation[v];
        // Positive modulation moves the mapped strength towards 1, negative towards 0.
        const float y = m > 0.0f ? m * (1.0f - n) + n : m * n + n;
        const float e = s.strengthOffset[v] - 1.0f + 2.0f * y;
        s.effectiveStrength[v] = e <= -1.0f ? -1.0f : std::min(e, 1.0f);
    }
}

void CModHandler::setSlotStrength(int32_t slot, float strength)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    slots_[slot].strength = strength;
    computeEffectiveStrengths(slot);
}

void CModHandler::setSlotInertia(int32_t slot, float inertia)
{
    if (slot < 0 || slot >= kNumSlots)
        return;
    slots_[slot].inertia = inertia;
    slots_[slot].lagFactor = static_cast<float>(std::pow(1.0 - 0.8 * static_cast<double>(inertia), 4.0));
}

void CModHandler::slotStrengthTargetCallback(mod_target_t* target)
{
    auto* handler = target ? static_cast<CModHandler*>(target->userData) : nullptr;
    if (handler && target->kindArgument >= 0 && target->kindArgument < kNumSlots)
        handler->computeEffectiveStrengths(target->kindArgument);
}

void CModHandler::clearAllSlots()
{
    for (int32_t i = 0; i < kNumSlots; ++i) {
        mod_slot_t& slot = slots_[i];
        if (mod_target_t* target = slot.target) {
            target->shownPeakValue = 0.0f;
            target->shownPeakOffset = 0.0f;
            const int32_t n = target->perVoice ? kNumVoices : 1;
            std::fill(target->values, target->values + n, 0.0f);
            if (target->offsets)
                std::fill(target->offsets, target->offsets + n, 0.0f);
            if (target->changeCallback)
                target->changeCallback(target);
        }
        if (mod_source_t* source = slot.source) {
            source->useCount = std::max(source->useCount - 1, 0);
            if (source->useCount == 0 && source->lastReleaseHook)
                source->lastReleaseHook(source);
        }
    }
    std::memset(static_cast<void*>(slots_), 0, sizeof(slots_));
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
    for (size_t j = 0; j < targets_.size(); ++j)
        if (modRecordHasName(targets_[j]->record, name))
            return j == 0 ? nullptr : targets_[j]->record;
    return nullptr;
}
