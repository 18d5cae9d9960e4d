#include "CORE/SettingsKeyTable.h"

#include "CORE/XorTable.h"

namespace Core {

namespace {

// Seed 0x43534554: the record tag "CSET" read as a big-endian word. Changing it makes every
// stored settings blob unreadable.
constexpr auto kTable = make_xor_table<kSettingsKeyTableLength>(0x43534554u);

}  // namespace

const uint8_t* settings_key_table() { return kTable.data(); }

}  // namespace Core
