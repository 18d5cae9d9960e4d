/*
 * Expands a constant list of effect texts and numbers into fixed-size rows, and looks up rows and
 * captions by number. The first call of getEffectTable builds the whole table, and the row lookups
 * all go through it, so no set-up call is needed. The table is const from then on, so pointers
 * into it stay valid and several threads may read it.
 */
#include "source/fx/EffectTable.h"

#include <cstring>

namespace {

// The list below must fill all kEffectTableRows entries: a shorter one still compiles, but its
// tail holds null text pointers, which the table's constructor would hand to strnlen.
struct RowText {
    int32_t id;
    const char* idString;
    const char* menuName;
    int32_t group;
    uint8_t send;
};

// Menu order: within a group the rows appear as listed.
constexpr RowText kRows[kEffectTableRows] = {
    {-1, "ID_FX_NONE", "DELETE", kGroupNone, 1},
    {0, "ID_FX_DELAY", "DELAY", kGroupReverbDelay, 1},
    {5, "ID_FX_YVREVERB", "YV-REVERB", kGroupReverbDelay, 1},
    {6, "ID_FX_REVERB", "TRASHVERB", kGroupReverbDelay, 1},
    {7, "ID_FX_BVERB", "B-VERB", kGroupReverbDelay, 1},
    {8, "ID_FX_YVROOM", "DIM/EXPANDER", kGroupReverbDelay, 1},
    {9, "ID_FX_IMPULSE", "IMPULSE", kGroupReverbDelay, 1},
    {10, "ID_FX_GATED_REV", "GATED REVB.", kGroupReverbDelay, 1},
    {26, "ID_FX_YVCHROUS", "YV VINTAGE CHORUS", kGroupModulation, 1},
    {27, "ID_FX_YVFLANGER", "YV VINTAGE FLANGER", kGroupModulation, 1},
    {28, "ID_FX_YVPHASER", "YV VINTAGE PHASER", kGroupModulation, 1},
    {29, "ID_FX_YVENSEMBLE1", "YV ENSEMBLE ARP", kGroupModulation, 1},
    {30, "ID_FX_YVENSEMBLE2", "YV ENSEMBLE 330", kGroupModulation, 1},
    {31, "ID_FX_YVROTARY", "YV ROTARY SIM", kGroupModulation, 1},
    {1, "ID_FX_FLANGER", "FLANGER", kGroupModulation, 1},
    {2, "ID_FX_CHORUS", "CHORUS", kGroupModulation, 1},
    {3, "ID_FX_PHASER", "PHASER", kGroupModulation, 1},
    {4, "ID_FX_MODMASTER", "MULTIMOD", kGroupModulation, 1},
    {11, "ID_FX_BITCRUSHER", "BITCRUSHER", kGroupDistortion, 1},
    {32, "ID_FX_CLIPPER", "CLIPPER", kGroupDistortion, 0},
    {12, "ID_FX_DISTORTION", "DISTORTION", kGroupDistortion, 1},
    {13, "ID_FX_FUZZBOX", "FUZZBOX", kGroupDistortion, 1},
    {14, "ID_FX_MBDISTORTION", "MULTIBAND DIST", kGroupDistortion, 0},
    {20, "ID_FX_DUROVIREV", "DUROVIREV", kGroupDistortion, 0},
    {21, "ID_FX_WAVESHAPER", "WAVESHAPER", kGroupDistortion, 1},
    {17, "ID_FX_COMPRESSOR", "COMPRESSOR", kGroupDynamic, 1},
    {19, "ID_FX_EQUALIZER", "EQUALIZER", kGroupDynamic, 0},
    {23, "ID_FX_FILTER", "FILTER", kGroupDynamic, 0},
    {16, "ID_FX_LIMITER", "LIMITER", kGroupDynamic, 0},
    {25, "ID_FX_MB_LIMITER", "MB LIMITER", kGroupDynamic, 0},
    {18, "ID_FX_MINICHAIN", "MINI-CHAIN", kGroupDynamic, 0},
    {22, "ID_FX_MINISTOP", "MINISTOP", kGroupDynamic, 0},
    {24, "ID_FX_TRANCEGATE", "TRANCEGATE", kGroupDynamic, 0},
    {15, "ID_FX_STEREOMTX", "STEREO MTX", kGroupStereo, 0},
    {33, "ID_FX_EXPANDER", "KLX EXPANDER", kGroupStereo, 0},
    {34, "ID_FX_SHIFTER", "KLX SHIFTER", kGroupStereo, 0},
};

// Indexed by EffectMenuGroup, so the order must follow that enum; kGroupNone has no entry.
const char* const kGroupCaptions[kNumEffectMenuGroups] = {"REVERB/DELAY", "MODULATION", "DISTORTION", "DYNAMIC",
                                                          "STEREO"};

struct EffectTable {
    // Zeroed first, because the text copies below write no terminator and rely on these zero
    // bytes.
    EffectTableRow rows[kEffectTableRows] = {};

    EffectTable()
    {
        for (int32_t i = 0; i < kEffectTableRows; ++i) {
            EffectTableRow& row = rows[i];
            row.id = kRows[i].id;
            // At most 63 bytes go into the 64-byte field, so a longer name is cut and the last
            // byte stays 0; "DELAY" copies 5 bytes.
            std::memcpy(row.menuName, kRows[i].menuName, strnlen(kRows[i].menuName, sizeof row.menuName - 1));
            std::memcpy(row.idString, kRows[i].idString, strnlen(kRows[i].idString, sizeof row.idString - 1));
            row.menuTag = kRows[i].id;
            row.sendCapable = kRows[i].send;
            row.group = kRows[i].group;
        }
    }
};

}  // namespace

const EffectTableRow* getEffectTable(int32_t* count)
{
    // A function-local static is built once even when two threads ask first.
    static const EffectTable table;
    // A caller that needs just the rows may pass null.
    if (count)
        *count = kEffectTableRows;
    return table.rows;
}

const char* getEffectGroupCaption(int32_t group)
{
    return group >= 0 && group < kNumEffectMenuGroups ? kGroupCaptions[group] : "";
}

const EffectTableRow* findEffectRow(EffectId id)
{
    int32_t count = 0;
    const EffectTableRow* rows = getEffectTable(&count);
    // The id is not the index (id 5 sits at index 2), so the rows are searched in order. -1 finds
    // the "DELETE" row; kEffectEqualizerAlias matches none and ends in null.
    for (int32_t i = 0; i < count; ++i)
        if (rows[i].id == id)
            return &rows[i];
    return nullptr;
}

const char* getEffectMenuName(EffectId id)
{
    const EffectTableRow* row = findEffectRow(id);
    return row ? row->menuName : "";
}

const char* getEffectIdString(EffectId id)
{
    const EffectTableRow* row = findEffectRow(id);
    // The text belongs to the static table, so the caller must not free it.
    return row ? row->idString : "";
}
