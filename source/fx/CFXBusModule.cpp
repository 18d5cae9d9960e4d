/*
 * Forwards what the instrument does to its effect-bus and send modules to the manager, which owns
 * the buses, slots and effects. A module contributes its bus or slot number and keeps no copy of
 * the state. Only activation also changes the module itself, through the base class, before the
 * bus record follows.
 */
#include "source/fx/CFXBusModule.h"

#include "source/fx/CFXManager.h"

CFXBusModule::CFXBusModule(const char* nameFormat, int32_t moduleType, int32_t bus, CFXManager* manager)
    : CFXHostModule(nameFormat, moduleType, bus), bus_(bus), manager_(manager)
{
}

void CFXBusModule::setActive(bool active)
{
    CBasicModule::setActive(active);
    manager_->setBusActive(bus_, active);
}

void CFXBusModule::copyFrom(CBasicModule* other)
{
    // The cast gives null for a null pointer or a module of another kind, and then nothing is
    // copied.
    if (auto* source = dynamic_cast<CFXBusModule*>(other))
        manager_->copyBus(source->getBus(), bus_);
}

bool CFXBusModule::canRemove() { return bus_ >= 2 && bus_ <= 5; }

void CFXBusModule::resetToDefaults()
{
    manager_->clearBusInput(bus_);
    // Empty slots are visited too, since removal also puts a slot's gain and bypass back.
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
        manager_->removeEffect(bus_, slot);
}

CFXSendBusModule::CFXSendBusModule(const char* nameFormat, int32_t moduleType, int32_t index, CFXManager* manager)
    : CFXHostModule(nameFormat, moduleType, index), manager_(manager)
{
}

void CFXSendBusModule::resetToDefaults() { manager_->removeEffect(kRackBus, getIndex()); }

void CFXSendBusModule::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CFXSendBusModule*>(other);
    // Onto itself the copy would read the chunk of the effect it has just removed.
    if (!source || source == this)
        return;
    manager_->copyEffectToSlot(kRackBus, source->getIndex(), kRackBus, getIndex());
}

CFXSendBusDMYModule::CFXSendBusDMYModule(const char* nameFormat, int32_t moduleType, int32_t index,
                                         CFXManager* manager)
    : CFXHostModule(nameFormat, moduleType, index), manager_(manager)
{
}

void CFXSendBusDMYModule::resetToDefaults()
{
    manager_->clearBusInput(kRackBus);
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
        manager_->removeEffect(kRackBus, slot);
}
