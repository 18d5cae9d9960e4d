#include "source/modmatrix/ModRecords.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Callers keep names shorter than the field; a longer one is cut, never run over.
template <size_t N>
void copyName(char (&field)[N], const char* text)
{
    if (text)
        std::strncpy(field, text, N - 1);
}

}  // namespace

mod_source_t* createModSource(CBasicModule* owner, const char* name, const char* displayName, float* values,
                              void* callbackArgument, int32_t kindArgument, int32_t orderNumber,
                              ModBlockCallback blockCallback)
{
    auto* source = static_cast<mod_source_t*>(std::calloc(1, sizeof(mod_source_t)));
    if (!source)
        return nullptr;
    source->owner = owner;
    copyName(source->name, name);
    copyName(source->displayName, displayName);
    source->values = values;
    source->callbackArgument = callbackArgument;
    source->kindArgument = kindArgument;
    source->orderNumber = orderNumber;
    source->blockCallback = blockCallback;
    source->enabled = 1;
    return source;
}

mod_target_t* createModTarget(CBasicModule* owner, const char* name, const char* displayName, float* values,
                              void* userData, int32_t kindArgument, int32_t orderNumber,
                              ModTargetCallback changeCallback)
{
    if (!values)
        return nullptr;
    auto* target = static_cast<mod_target_t*>(std::calloc(1, sizeof(mod_target_t)));
    if (!target)
        return nullptr;
    target->owner = owner;
    copyName(target->name, name);
    copyName(target->displayName, displayName);
    target->values = values;
    target->userData = userData;
    target->kindArgument = kindArgument;
    target->orderNumber = orderNumber;
    target->changeCallback = changeCallback;
    target->setModuleAddress(-1, -1, -1);
    return target;
}

namespace {

std::atomic<uint64_t> addressChanges{0};

}  // namespace

uint64_t modTargetAddressChanges() { return addressChanges.load(std::memory_order_acquire); }

void mod_target_t::addressChanged()
{
    // An unregistered target's address is read when it is registered.
    if (listings_ > 0)
        addressChanges.fetch_add(1, std::memory_order_acq_rel);
}

void mod_target_t::setModuleKind(int32_t kind)
{
    moduleKind_ = kind;
    addressChanged();
}

void mod_target_t::setModuleIndex(int32_t index)
{
    moduleIndex_ = index;
    addressChanged();
}

void mod_target_t::setParameterId(int32_t parameter)
{
    parameterId_ = parameter;
    addressChanged();
}

void mod_target_t::setModuleAddress(int32_t kind, int32_t index, int32_t parameter)
{
    moduleKind_ = kind;
    moduleIndex_ = index;
    parameterId_ = parameter;
    addressChanged();
}

void locateModSource(mod_source_t* source)
{
    if (source && source->locateCallback)
        source->locateCallback(source, source->locateArgument);
}

void safeFree(void* block) { std::free(block); }
