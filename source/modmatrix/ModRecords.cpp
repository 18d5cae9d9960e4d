/*
 * Creates the source and target records of the modulation matrix and tracks changes to target
 * addresses. A source is one zeroed block with fixed name fields; a target's block also carries
 * its three texts behind the record, each sized at creation. Address setters store first and then
 * advance a shared counter if the target is listed, which tells holders of a lookup index to
 * rebuild it.
 */
#include "source/modmatrix/ModRecords.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <cstdlib>
#include <cstring>

namespace {

// Callers keep names shorter than the field; a longer one is cut, never run over.
template <size_t N>
void copyName(char (&field)[N], const char* text)
{
    // Copying at most N - 1 characters leaves the last byte alone, so termination relies on the
    // field being zeroed beforehand.
    if (text)
        std::strncpy(field, text, N - 1);
}

}  // namespace

mod_source_t* createModSource(CBasicModule* owner, const char* name, const char* displayName, float* values,
                              void* callbackArgument, int32_t kindArgument, int32_t orderNumber,
                              ModBlockCallback blockCallback)
{
    // Fields not assigned below stay zero, which leaves the hooks, the alias and the locate
    // callback unset.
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

void ModTargetText::assign(const char* text)
{
    if (!text_)
        return;
    const size_t length = text ? strnlen(text, size_t(room_)) : 0;
    if (length)
        std::memcpy(text_, text, length);
    // Clears through the terminator: with room 8, "Amp" copies 3 bytes and clears 6. Remnants of a
    // longer earlier name disappear too.
    std::memset(text_ + length, 0, size_t(room_) + 1 - length);
}

mod_target_t* createModTarget(CBasicModule* owner, const char* name, const char* displayName, float* values,
                              void* userData, int32_t kindArgument, int32_t orderNumber,
                              ModTargetCallback changeCallback, const ModTargetNaming& naming)
{
    if (!values)
        return nullptr;
    auto roomOf = [](const char* text, int32_t capacity) {
        return text ? int32_t(strnlen(text, size_t(capacity - 1))) : 0;
    };
    // The larger of the text's length and the requested room wins, within the capacity: a
    // 5-character name asking for 20 gets 20, and asking for 500 with capacity 128 gets 127.
    auto roomFor = [&](const char* text, int32_t asked, int32_t capacity) {
        return std::clamp(std::max(asked, roomOf(text, capacity)), 0, capacity - 1);
    };
    const int32_t nameRoom = roomFor(name, naming.nameRoom, mod_target_t::kNameCapacity);
    const int32_t displayRoom = roomFor(displayName, naming.displayRoom, mod_target_t::kDisplayNameCapacity);
    const int32_t aliasRoom = roomOf(naming.alias, mod_target_t::kAliasCapacity);
    // The texts follow the record in its block (zeroed, so each is terminated).
    const size_t size = sizeof(mod_target_t) + size_t(nameRoom + displayRoom + aliasRoom + 3);
    void* block = std::calloc(1, size);
    if (!block)
        return nullptr;
    // The empty braces zero the members without initialisers, such as listings_, before the
    // defaults apply. The text bytes behind the record are not touched.
    auto* target = new (block) mod_target_t{};
    char* text = static_cast<char*>(block) + sizeof(mod_target_t);
    // Each text takes its room plus one terminator byte, matching the 3 added to the block size.
    // This must come before the assign calls, which do nothing while a text has no storage.
    for (auto [field, room] : {std::pair{&target->name, nameRoom}, std::pair{&target->displayName, displayRoom},
                               std::pair{&target->aliasName, aliasRoom}}) {
        field->text_ = text;
        field->room_ = room;
        text += room + 1;
    }
    target->name.assign(name);
    target->displayName.assign(displayName);
    target->aliasName.assign(naming.alias);
    target->owner = owner;
    target->values = values;
    target->userData = userData;
    target->kindArgument = kindArgument;
    target->orderNumber = orderNumber;
    target->changeCallback = changeCallback;
    // No list holds the target yet, so this sets the address without advancing the change counter.
    target->setModuleAddress(-1, -1, -1);
    return target;
}

namespace {

std::atomic<uint64_t> addressChanges{0};

}  // namespace

// The acquire load pairs with the increment: a reader that sees a new count also sees the address
// stored before it.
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

// Changes all three parts for a single count, where the separate setters would advance it three
// times. The count moves even if the values are unchanged.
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

// One call releases a target together with its names, since they share its block; pointers to
// those texts end with it.
void safeFree(void* block) { std::free(block); }
