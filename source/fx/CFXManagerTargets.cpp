// The parameters of the effects in the slots as targets of the modulation matrix.

#include <cstdio>

#include "framework/ParameterProperty.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

namespace {

struct TargetNames {
    char name[mod_target_t::kNameCapacity];
    char displayName[mod_target_t::kDisplayNameCapacity];
};

// The internal name counts the slot from 0 and the display name from 1: bus 2, slot 0 and a
// property with both names "Gain" give "I_FX_BUS2_SLOT0_Gain" and "SLOT1 Gain". snprintf cuts
// longer text to the buffer and still terminates it.
TargetNames targetNames(Ostra::ParameterProperty* property, int32_t bus, int32_t slot)
{
    TargetNames names{};
    std::snprintf(names.name, sizeof(names.name), "I_FX_BUS%i_SLOT%i_%s", bus, slot, property->getInternalNameText());
    std::snprintf(names.displayName, sizeof(names.displayName), "SLOT%i %s", slot + 1, property->getShortName());
    return names;
}

// A move to another slot renames the targets in place.
constexpr ModTargetNaming kSlotTargetNaming{.nameRoom = mod_target_t::kNameCapacity - 1,
                                            .displayRoom = mod_target_t::kDisplayNameCapacity - 1};

// Assigns into the target's existing strings, so pointers to the target stay valid. Building the
// text with targetNames, as registerSlotTargets does, keeps the spelling the same on both paths.
void writeTargetNames(mod_target_t* target, Ostra::ParameterProperty* property, int32_t bus, int32_t slot)
{
    const TargetNames names = targetNames(property, bus, slot);
    target->name.assign(names.name);
    target->displayName.assign(names.displayName);
}

}  // namespace

void CFXManager::registerSlotTargets(int32_t bus, int32_t slot, CInsertFX* effect)
{
    if (!modHandler_ || !effect || !validSlot(bus, slot))
        return;
    const int32_t count = effect->getParameterCount();
    if (count <= 0)
        return;
    FXBusRecord& record = buses_[bus];
    FXSlotRecord& entry = record.slots[slot];
    if (entry.targets)  // a slot never keeps two arrays
        unregisterSlotTargets(bus, slot, effect);
    // Value-initialised, so the entry of a parameter that is skipped below keeps null pointers.
    // The index is the parameter number, which lets the rename and unregister loops simply test
    // each entry.
    entry.targets = new SlotTargetEntry[size_t(count)]();

    char group[256];
    std::snprintf(group, sizeof(group), "%s|Slot %i-%s", getBusNameTable()[bus], slot + 1, effect->getName());
    for (int32_t i = 0; i < count; ++i) {
        Ostra::ParameterProperty* property = effect->getProperty(i);
        if (!property)
            continue;
        property->ownerCode = kEffectOwnerCode;
        if (!property->isAutomatable())
            continue;
        SlotTargetEntry& parameter = entry.targets[i];
        parameter.property = property;
        // The target gets the first float as its value and the next one as its offset, so the
        // effect must keep the two adjacent and in place while the target exists.
        float* pair = effect->getParameter(i);
        const TargetNames names = targetNames(property, bus, slot);
        // The entry's address becomes the target's user data, which onSlotTargetChanged casts
        // back, so the array must not move or go away before its targets do.
        mod_target_t* target = createModTarget(nullptr, names.name, names.displayName, pair, &parameter, -1, i,
                                               &CFXManager::onSlotTargetChanged, kSlotTargetNaming);
        if (!target)
            continue;
        target->offsets = pair + 1;
        target->orderNumber = slot;
        target->setModuleKind(kModKindEffect);
        target->perVoice = 0;
        parameter.target = target;
        modHandler_->registerTarget(target, group);
        property->setValueLabel(kTargetLabelKey, target);
    }
    // The slot's gain target becomes active together with the parameter targets;
    // unregisterSlotTargets sets the flag back to 1.
    if (ModTargetEntry* gain = modHandler_->findTargetEntry(record.gainTargets[slot]))
        gain->inactive = 0;
    modHandler_->sortGroupTargets();
}

void CFXManager::renameSlotTargets(int32_t bus, int32_t slot)
{
    if (!validSlot(bus, slot))
        return;
    FXSlotRecord& entry = buses_[bus].slots[slot];
    if (!entry.effect || !entry.targets)
        return;
    const int32_t count = entry.effect->getParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        SlotTargetEntry& parameter = entry.targets[i];
        // An entry has no target when its parameter is not automatable or the target could not be
        // created.
        if (parameter.target && parameter.property)
            writeTargetNames(parameter.target, parameter.property, bus, slot);
    }
}

void CFXManager::unregisterSlotTargets(int32_t bus, int32_t slot, CInsertFX* effect)
{
    if (!validSlot(bus, slot))
        return;
    Core::Threads::ScopedLock guard(lock_);
    FXSlotRecord& entry = buses_[bus].slots[slot];
    if (!entry.targets)
        return;
    const int32_t count = effect ? effect->getParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        SlotTargetEntry& parameter = entry.targets[i];
        if (!parameter.target)
            continue;
        // While the instance closes, the matrix has already freed its records.
        if (!closing_) {
            // The matrix lets go of the target and the property loses its label before the memory
            // is freed, so neither is left with a pointer to it.
            if (modHandler_)
                modHandler_->removeTarget(parameter.target);
            if (parameter.property)
                parameter.property->setValueLabel(kTargetLabelKey, nullptr);
            safeFree(parameter.target);
        }
        parameter.target = nullptr;
    }
    if (modHandler_ && !closing_) {
        if (ModTargetEntry* gain = modHandler_->findTargetEntry(buses_[bus].gainTargets[slot]))
            gain->inactive = 1;
    }
    // Comes after the loop because the user data of the targets points into this array.
    delete[] entry.targets;
    entry.targets = nullptr;
    if (modHandler_ && !closing_)
        modHandler_->sortGroupTargets();
}

// The callback given to createModTarget: the user data leads to the array entry, and from there to
// the property that has to announce the change.
void CFXManager::onSlotTargetChanged(mod_target_t* target)
{
    auto* parameter = target ? static_cast<SlotTargetEntry*>(target->userData) : nullptr;
    if (parameter && parameter->property)
        parameter->property->notifyChange();
}
