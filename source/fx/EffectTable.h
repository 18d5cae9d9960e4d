#pragma once

#include <cstdint>

// The number of an insert effect: -1 an empty slot, 0..34 the effects, 16000 a second number of
// the equaliser. Stored in presets and undo steps; the values never change.
using EffectId = int32_t;

constexpr EffectId kEffectNone = -1;
constexpr EffectId kEffectLastId = 34;
constexpr EffectId kEffectEqualizerAlias = 16000;

// Menu groups of the effect menu, in menu order.
enum EffectMenuGroup : int32_t {
    kGroupNone = -1,
    kGroupReverbDelay = 0,
    kGroupModulation = 1,
    kGroupDistortion = 2,
    kGroupDynamic = 3,
    kGroupStereo = 4,
    kNumEffectMenuGroups = 5,
};

// One row of the effect table.
struct EffectTableRow {
    int32_t id;
    char menuName[64];
    char idString[32];
    int32_t menuTag;   // what the effect menu returns for the row: the id
    uint8_t sendCapable;  // may sit on the send rack
    int32_t group;
};

constexpr int32_t kEffectTableRows = 36;

// The 36 rows in menu order, built once on the first call (from any thread) and never freed.
const EffectTableRow* getEffectTable(int32_t* count);
// Caption of a menu group; "" outside 0..4.
const char* getEffectGroupCaption(int32_t group);
// The first row with the id; null when there is none.
const EffectTableRow* findEffectRow(EffectId id);
// "" when the id has no row.
const char* getEffectMenuName(EffectId id);
const char* getEffectIdString(EffectId id);
