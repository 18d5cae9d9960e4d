/*
 * Describes the host parameters of an LFO in one constant table and writes their values as text.
 * Rows point to the text functions here, which turn a float value into a list entry, a frequency
 * or a note division. The rate text also needs the LFO's sync mode from the core, because the same
 * value means Hz in one mode and a division in another. Mode names come from the trigger handler's
 * list and division labels from the rate law, so the displayed order follows those tables.
 */
#include "source/modmatrix/LFOParameterTable.h"

#include <algorithm>
#include <cstdio>

#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/LFORateLaw.h"
#include "source/modmatrix/CTriggerHandler.h"
#include "source/modmatrix/ModEnvelopeSpeedText.h"

namespace {

// Converts a host value to a list index. The added 0.02 lifts values that fall just short of a
// whole number: 2.99 gives 3, while 2.5 still gives 2. Not-a-number and values below -0.02 give
// -1. The bound of 64 only keeps the cast in range, so callers check the length of their own list.
int32_t listIndex(float value)
{
    const double moved = double(value) + 0.02;
    return moved >= 0.0 && moved < 64.0 ? static_cast<int32_t>(moved) : -1;
}

}  // namespace

// Entries are matched by position: the twenty names cover the Shape row's range 0..19, so adding
// or moving one means changing the row and the meaning of stored values.
void lfoShapeText(char* buffer, CQuorvelParam*, float value, int32_t)
{
    writeListEntry(buffer,
                   "TRI|SINE|DOUBLE SINE|ABS DOUBLE SINE|RAMP UP|RAMP UP2|RAMP UP3|RAMP DOWN|RAMP DOWN2|RAMP DOWN3|"
                   "SQUARE|SQUARE TRAPEZE|SQUARE ROUNDED|PEAK|PEAK SOFT|RANDOM SQUARE|RANDOM TRI|CUSTOM1|CUSTOM2|CUSTOM3",
                   value);
}

void lfoModeText(char* buffer, CQuorvelParam*, float value, int32_t)
{
    // Emptied first, so a value outside the list leaves an empty text instead of old buffer
    // contents.
    buffer[0] = 0;
    const int32_t n = listIndex(value);
    if (n >= 0 && n < kNumModulationModes)
        std::snprintf(buffer, kParamTextCapacity, "%s", kTriggerModeNames[n]);
}

// The order after the free entry, normal, triplet, dotted, is also the row order of the division
// tables.
void lfoSyncModeText(char* buffer, CQuorvelParam*, float value, int32_t)
{
    writeListEntry(buffer, "Free(Hz)|Sync Normal|Sync Triplet|Sync Dotted", value);
}

void lfoRateText(char* buffer, CQuorvelParam* parameter, float value, int32_t)
{
    CQuorvel* core = parameter ? parameter->getCore() : nullptr;
    // Without a parameter or core the value is shown as a free rate.
    const int32_t mode = core ? core->getLFOSyncMode(parameter->getInstance()) : kLFORateFree;
    if (mode == kLFORateFree) {
        // The cubic law gives slow rates more of the range: 0.5 becomes 0.125 and reads "12.50Hz",
        // and 1 reads "100.00Hz".
        const double r = value;
        std::snprintf(buffer, kParamTextCapacity, "%.2fHz", double(100.0f * float(r * r * r)));
        return;
    }
    // In a synced mode 0.5 gives index 5, which reads "1/1" in normal and "1/1T" in triplet mode.
    std::snprintf(buffer, kParamTextCapacity, "%s", lfoDivisionLabel(mode, lfoDivisionIndex(value)));
}

void lfoSyncDivisionText(char* buffer, CQuorvelParam* parameter, float value, int32_t flags)
{
    buffer[0] = 0;
    int32_t used = 0;
    const param_descriptor_t* d = parameter ? parameter->getDescriptor() : nullptr;
    // The flags choose an optional name in front of the value; the full name wins if both are set,
    // and with neither only the value is written.
    const char* format = !d ? nullptr : (flags & kParamDisplayName) ? d->nameFormat
                                    : (flags & kParamDisplayShortName) ? d->shortNameFormat
                                                                       : nullptr;
    if (format) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The format comes from the descriptor rather than a literal, hence the silenced warning.
        // Instances count from 0 but are shown from 1.
        used = std::snprintf(buffer, kParamTextCapacity, format, parameter->getInstance() + 1);
#pragma GCC diagnostic pop
        // snprintf returns the length the whole text would have needed, which can exceed the
        // buffer, or a negative number on failure. The cap leaves room for the space and the
        // terminating zero.
        used = used < 0 ? 0 : std::min(used, kParamTextCapacity - 2);
        buffer[used++] = ' ';
        buffer[used] = 0;
    }
    // Value 0 is "OFF" and 1..12 are the divisions shifted by one, so 6 shows label 5, "1/1".
    // Anything else leaves just the name, if one was written.
    const int32_t n = listIndex(value);
    if (n < 0 || n > kLFONumDivisions)
        return;
    std::snprintf(buffer + used, size_t(kParamTextCapacity - used), "%s",
                  n == 0 ? "OFF" : lfoDivisionLabel(kLFORateSyncNormal, n - 1));
}

namespace {

// clang-format off
const ParamDescriptorRow kRows[kNumLFOParams] = {
    {"LFO_%i_Shape", "LFO%i Shape", "LFO%iShp.", "LFO %i shape",
     0, 19, 1, 0, 1, 0, true, lfoShapeText, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Phase", "LFO%i Phase", "LFO%iPhs.", "LFO %i phase",
     0, 1, 0, 0, 6, 1, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Offset", "LFO%i Offset", "LFO%iOfst.", "LFO %i offset",
     -1, 1, 0, 0, 6, 2, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Mode", "LFO%i Mode", "LFO%iMode", "LFO %i mode",
     0, 6, 0, 0, 1, 3, false, lfoModeText, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Sync", "LFO%i Sync Mode", "LFO%iSyncMode", "LFO %i sync mode",
     0, 3, 0, 0, 1, 4, true, lfoSyncModeText, nullptr, 0, 0, 0, nullptr, nullptr},
    {"LFO_%i_Rate", "LFO%i Rate", "LFO%iRate", "LFO %i rate",
     0, 1, 0, 0, 0, 5, true, lfoRateText, nullptr, 0, -1, 0, nullptr, nullptr},
    {"LFO_%i_FadeSyncEn", "LFO%i Fade use sync ", "LFO%iFadeSncEn", "LFO %i fade sync enable",
     0, 1, 0, 0, 10, 6, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Fadein", "LFO%i Fade In", "LFO%iFdIn", "LFO %i fade in",
     0, 1000, 0, 0, 7, 7, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_FadeinSync", "LFO%i Fade In Sync", "LFO%iFdInS", "LFO %i fade-in sync",
     0, 12, 0, 0, 1, 8, false, lfoSyncDivisionText, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_FadeinCurve", "LFO%i Fade In Curve", "LFO%iFxCrv", "LFO %i fade-in curve",
     -10, 10, 0, 0, 6, 9, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_delay_SyncEn", "LFO%i DelaySyncEnable", "LFO%iDlySncEn", "LFO %i delay sync enable",
     0, 1, 0, 0, 10, 10, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Delay", "LFO%i Delay", "LFO%iDly", "LFO %i delay",
     0, 1000, 0, 0, 7, 11, true, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_DelaySync", "LFO%i DelaySync", "LFO%iDlyS", "LFO %i delay sync",
     0, 12, 0, 0, 1, 12, false, lfoSyncDivisionText, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_Oneshot", "LFO%i OneShot", "LFO%iOneShot", "LFO %i One Shot enable",
     0, 1, 0, 0, 10, 13, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
    {"LFO_%i_SYNC_MOD", "LFO%i Synced Modulation", "LFO%iSyncMod", "LFO %i synced modulation",
     0, 1, 0, 0, 10, 14, false, nullptr, nullptr, 0, 1, 0, nullptr, nullptr},
};
// clang-format on

}  // namespace

// The static is built on the first call and lives until the program ends, so callers may keep the
// pointer. Its initialisation is thread-safe by the language.
const param_descriptor_t* lfoParameterTable()
{
    static const ParamDescriptorTable<kNumLFOParams> descriptors(kRows);
    return descriptors.rows;
}

// k is the position in kRows, so moving a row means changing these numbers too. Fade-in (7) and
// delay (11) are not per voice.
bool isLFOParameterPerVoice(int32_t k) { return k == 0 || k == 1 || k == 2 || k == 4 || k == 5; }
