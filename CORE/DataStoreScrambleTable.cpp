#include "CORE/DataStoreScrambleTable.h"

#include "CORE/XorTable.h"

namespace Core {

namespace {

// Seed 0x636F7265: the form's magic "core" read as a big-endian word. Changing it makes every
// scrambled preset, kit and host state unreadable.
constexpr auto kTable = make_xor_table<kDataStoreScrambleTableLength>(0x636F7265u);

}  // namespace

const uint8_t* data_store_scramble_table() { return kTable.data(); }

}  // namespace Core
