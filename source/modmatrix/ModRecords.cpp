#include "source/modmatrix/ModRecords.h"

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
    target->moduleKind = -1;
    target->moduleIndex = -1;
    target->parameterId = -1;
    return target;
}

void locateModSource(mod_source_t* source)
{
    if (source && source->locateCallback)
        source->locateCallback(source, source->locateArgument);
}

void safeFree(void* block) { std::free(block); }
