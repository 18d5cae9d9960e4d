/*
 * Turns oscillator parameter values into display text, and typed speed text back into a value.
 * Most formatters work from the value alone; those that depend on engine state find the oscillator
 * through the parameter and use a fallback when there is none. Option values become list positions
 * by one shared rounding rule, and an entry is then cut out of a list separated by bars. Text is
 * limited to kParamTextCapacity characters including the final null, so a caller's buffer must be
 * at least that large.
 */
#include "source/engine/oscillator/OscillatorFormatters.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CORE/Lock.h"
#include "libFX/TempoSyncEntry.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/files/CMultiSample.h"
#include "source/modmatrix/ModEnvelopeSpeedText.h"

namespace {

// The format attribute lets the compiler check the arguments against the format string. It stands
// on a separate declaration because GCC does not accept it on a definition.
void writeText(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

void writeText(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, kParamTextCapacity, format, arguments);
    va_end(arguments);
}

// Value + 0.02 truncated toward zero, saturated so that any float converts.
int32_t optionPosition(double value)
{
    // The small push keeps a value just under a whole number from dropping to the one below: 2.99
    // becomes 3.01 and gives 3, while 2.5 still gives 2.
    const double moved = value + 0.02;
    // NaN is the one value unequal to itself. The -1 it gives makes copyOptionEntry write an empty
    // text.
    if (!(moved == moved))
        return -1;
    // Converting a double outside the int32_t range is undefined, so the clamp has to come before
    // the cast.
    return static_cast<int32_t>(std::clamp(moved, -2147483648.0, 2147483647.0));
}

// Null when the parameter, its core, its dispatcher or the oscillator is missing; callers must
// test for it.
COscillator* oscillatorOf(CQuorvelParam* parameter)
{
    if (!parameter || !parameter->getCore())
        return nullptr;
    CModuleDispatcher* dispatcher = parameter->getCore()->getDispatcher();
    return dispatcher ? dispatcher->getOscillator(parameter->getInstance()) : nullptr;
}

Core::Threads::Lock* coreLockOf(CQuorvelParam* parameter)
{
    return parameter && parameter->getCore() ? parameter->getCore()->getProcessingLock() : nullptr;
}

// Levels of -96 dB and below, including the minus infinity of a zero level, share one text. That
// test must come before the plain negative case, which would otherwise take them.
void writeDecibels(char* buffer, double d)
{
    if (d > 0.0)
        writeText(buffer, "+%.2fdB", d);
    else if (d <= -96.0)
        writeText(buffer, "-oodB");
    else if (d < 0.0)
        writeText(buffer, "%.2fdB", d);
    else
        writeText(buffer, "0.00dB");
}

// The multisample's index for a position, read under the core's lock: stack samples are released
// under it, so the slot's multisample cannot be freed meanwhile. False for an empty slot.
bool stackSlotIndex(CQuorvelParam* parameter, int32_t slot, float position, int32_t* index)
{
    COscillator* oscillator = oscillatorOf(parameter);
    if (!oscillator || slot < 0 || slot >= COscillator::kStackSlots)
        return false;
    Core::Threads::ScopedLock guard(coreLockOf(parameter));
    // The slot pointer is read after the lock is taken; read earlier, it could refer to a sample
    // released in between.
    const CMultiSample* sample = oscillator->stackSlots[slot];
    if (!sample)
        return false;
    *index = sample->positionToIndex(position);
    return true;
}

struct SpeedFraction {
    int32_t thousandfold;
    const char* text;
};

// 142 is where the speed parser puts a typed 1/7; 143 is 1/7 rounded.
constexpr SpeedFraction kSpeedFractions[] = {
    {100, "1/10"}, {111, "1/9"}, {125, "1/8"},  {142, "1/7"},  {143, "1/7"},  {166, "1/6"}, {200, "1/5"},
    {250, "1/4"},  {333, "1/3"}, {500, "1/2"},  {2000, "X2"},  {3000, "X3"},  {4000, "X4"}, {5000, "X5"},
    {6000, "X6"},  {7000, "X7"}, {8000, "X8"},  {9000, "X9"},  {10000, "X10"},
};

}  // namespace

void copyOptionEntry(char* buffer, const char* list, int32_t position)
{
    // Set first so that a null list, a negative position or one past the last entry leaves an
    // empty text.
    buffer[0] = 0;
    if (!list || position < 0)
        return;
    const char* entry = list;
    // Skips one bar per position: in "SIDE|MID", position 1 steps past the first bar and lands on
    // "MID".
    for (int32_t i = 0; i < position; ++i) {
        entry = std::strchr(entry, '|');
        if (!entry)
            return;
        ++entry;
    }
    const char* end = std::strchr(entry, '|');
    // The last entry has no bar after it and runs to the end of the list. An overlong entry is cut
    // to leave room for the final null.
    const size_t length = std::min<size_t>(end ? size_t(end - entry) : std::strlen(entry), kParamTextCapacity - 1);
    std::memcpy(buffer, entry, length);
    buffer[length] = 0;
}

void formatGainDb(char* buffer, CQuorvelParam*, float value, int32_t) { writeDecibels(buffer, value); }

// Converts a linear level: 1 gives "0.00dB", 0.5 gives "-6.02dB", and 0 gives minus infinity,
// shown as "-oodB".
void formatLevelAsDb(char* buffer, CQuorvelParam*, float value, int32_t)
{
    writeDecibels(buffer, 20.0 * std::log10(double(value)));
}

void formatStartPhase(char* buffer, CQuorvelParam*, float value, int32_t)
{
    // The sign selects the mode: a negative value means a random phase, and 0 is still a fixed
    // phase of "0.00%".
    if (value >= 0.0f)
        writeText(buffer, "%.2f%%", 100.0 * value);
    else
        writeText(buffer, "random");
}

void formatRandomPitch(char* buffer, CQuorvelParam*, float value, int32_t)
{
    // The sign picks the mode and the size its amount, so the negative side is negated for
    // display: -0.3 shows 30.00%.
    if (value > 0.0f)
        writeText(buffer, "alternating: %.2f%%", 100.0 * value);
    else if (value < 0.0f)
        writeText(buffer, " random: %.2f%%", -100.0 * value);
    else
        writeText(buffer, "off");
}

void formatCents(char* buffer, CQuorvelParam*, float value, int32_t) { writeText(buffer, "%.2fcent", 100.0 * value); }

void formatVibratoFadeTime(char* buffer, CQuorvelParam*, float value, int32_t)
{
    // The square gives finer steps at short times: 0.5 gives 2000 ms and 1 gives 8000 ms.
    writeText(buffer, "%.2f ms", 8000.0 * double(value) * double(value));
}

void formatSpreadPan(char* buffer, CQuorvelParam*, float value, int32_t)
{
    if (value < 0.0f)
        writeText(buffer, "RANDOM %.2f%%", -100.0 * value);
    else
        writeText(buffer, "ALTERNATE %.2f%%", 100.0 * value);
}

void formatGrainDensity(char* buffer, CQuorvelParam*, float value, int32_t)
{
    // The denominator is the time between grains in milliseconds: 100 at value 0, 16.875 at 0.5
    // and 5 at 1, so the text runs from 10 through 59.26 to 200 grains per second.
    const double x = 1.0 - double(value);
    writeText(buffer, "%.2f grains per second", 1000.0 / (95.0 * x * x * x + 5.0));
}

void formatWaveCount(char* buffer, CQuorvelParam* parameter, float value, int32_t)
{
    const COscillator* oscillator = oscillatorOf(parameter);
    const int32_t stored = oscillator ? oscillator->tableProcessor->getNumWaves() : 0;
    // The range has at least two waves, also without an oscillator. With 256 stored, value 0.5
    // shows 2 + 254 * 0.5 = 129.
    const int32_t n = std::clamp(stored, 2, 256);
    writeText(buffer, "%i", optionPosition(2.0 + (n - 2) * double(value)));
}

void formatTableIndex(char* buffer, CQuorvelParam* parameter, float value, int32_t)
{
    const COscillator* oscillator = oscillatorOf(parameter);
    const int32_t used = oscillator ? oscillator->tableProcessor->getUsedWaves() : 0;
    // Scales by the waves in use: 0.25 of 64 shows "16.00". Without an oscillator it shows "0.00".
    writeText(buffer, "%.2f", double(value) * used);
}

void formatSampleRootKey(char* buffer, CQuorvelParam* parameter, float value, int32_t)
{
    int32_t index = 0;
    // An empty slot 0 leaves the text blank, whereas formatStackSlotRootKey shows 0 for an empty
    // slot.
    if (stackSlotIndex(parameter, 0, value, &index))
        writeText(buffer, "%i", index);
    else
        buffer[0] = 0;
}

void formatStackSlotRootKey(int32_t slot, char* buffer, CQuorvelParam* parameter, float value)
{
    int32_t index = 0;
    if (!stackSlotIndex(parameter, slot, value, &index))
        index = 0;
    writeText(buffer, "%i", index);
}

void formatEnvelopeMode(char* buffer, CQuorvelParam*, float value, int32_t)
{
    // The clamp makes a value outside the list show the nearest mode instead of an empty text.
    copyOptionEntry(buffer, "LOOP|PING-PONG|ONESHOT", std::clamp(optionPosition(value), 0, 2));
}

void formatSequencerSpeed(char* buffer, CQuorvelParam* parameter, float value, int32_t)
{
    const COscillator* oscillator = oscillatorOf(parameter);
    const int32_t mode = oscillator ? oscillator->envSequencer->getSpeedMode() : 0;
    if (mode == 0) {
        // Free-running speed follows a cube: 0.5 shows 2.50Hz and 1 shows 20.00Hz.
        writeText(buffer, "%.2fHz", 20.0 * double(value) * value * value);
        return;
    }
    if (mode < 0 || mode > 3)
        return;
    const libFX::TempoSyncList& list = getEnvSequencerTempoList();
    // Each synced mode has a run of 11 entries in one list, and the value picks 0 to 10 within it:
    // mode 2 at 0.5 gives 5 + 11 = 16. The bounds test below covers values outside 0 to 1 and a
    // shorter list.
    const int32_t entry = optionPosition(10.0 * double(value)) + 11 * (mode - 1);
    if (entry < 0 || entry >= int32_t(list.size())) {
        buffer[0] = 0;
        return;
    }
    writeText(buffer, "%s", list[entry].label);
}

void formatEnvSpeedFactor(char* buffer, CQuorvelParam* parameter, float value, int32_t)
{
    const double v = value;
    // Symmetric around 0, where the factor is 1: +1 gives 10 and -1 gives 1/10. Each branch keeps
    // its divisor at 1 or more.
    const double factor = v >= 0.0 ? 1.0 + 9.0 * v : 1.0 / (1.0 - 9.0 * v);
    const COscillator* oscillator = oscillatorOf(parameter);
    // In this mode the factor is shown as a whole multiple or divisor, truncated: 0.5 gives 5.5
    // and shows "x5", -0.5 shows "1/5".
    if (oscillator && oscillator->getEnvelopeSpeedMode()) {
        if (factor >= 1.0)
            writeText(buffer, "x%i", optionPosition(factor));
        else
            writeText(buffer, "1/%i", optionPosition(1.0 / factor));
        return;
    }
    // A factor gets a fraction or multiple text when its thousandths match an entry exactly: 2
    // gives 2000 and "X2". Others, such as 1 or 5.5, fall through to two decimals.
    const int32_t k = optionPosition(1000.0 * factor);
    for (const SpeedFraction& fraction : kSpeedFractions)
        if (fraction.thousandfold == k) {
            writeText(buffer, "%s", fraction.text);
            return;
        }
    writeText(buffer, "%.2f", factor);
}

// With a parameter, the parser's result is returned as it is. Without one, the result is taken as
// normalized and converted through the descriptor, or returned unconverted if that is null too.
float parseSpeedFactorText(const char* text, CQuorvelParam* parameter, const param_descriptor_t* descriptor)
{
    if (parameter)
        return parseSpeedText(text, parameter);
    const float normalized = parseSpeedText(text, nullptr);
    return descriptor ? descriptor->toPlain(normalized) : normalized;
}

// Defines a formatter that shows the list entry at the value's position, or an empty text when the
// position lies outside the list.
#define QV_OPTION_LIST(name, list)                                       \
    void name(char* buffer, CQuorvelParam*, float value, int32_t)        \
    {                                                                    \
        copyOptionEntry(buffer, list, optionPosition(value));            \
    }

// The order of entries ties each text to a stored value, so inserting or moving one changes what
// existing values show. Positions count from 0 even where entries are numbers: value 0 of the
// unison voices list shows "2".
QV_OPTION_LIST(optionXCiteMode, "SIDE|MID")
QV_OPTION_LIST(optionCrusherMode, "BITS|RATE|BOTH")
QV_OPTION_LIST(optionFormantMode, "FORMANT FADE|FORMANT CUT|FORMANT X-FADE|FORMANT X-FADE2")
QV_OPTION_LIST(optionSyncBase, "WINDOWED SYNC-PURE|WINDOWED SYNC-ADD|SYNC-PURE|SYNC-ADD")
QV_OPTION_LIST(optionFmMode, "FM|FM-TBL|FM-ATBL|FM OVERSAMPLED")
QV_OPTION_LIST(optionModShape,
               "SINE|TRI|RAMP UP|RAMP DOWN|SQUARE|NOISE STEPPY|NOISE SMOOTH|SINE ABS|TRAPEZE|CUSTOM 1|CUSTOM 2|"
               "CUSTOM 3|FM OSC 1|FM OSC 2|FM OSC 3|FM OSC 4|FM OSC 5|FM OSC 6|FM OSC 7|FM OSC 8")
QV_OPTION_LIST(optionUnisonVoices, "2|3|4|5|6|7")
QV_OPTION_LIST(optionUnisonOctaves, "1|2|3|4")
QV_OPTION_LIST(optionSubOctave, "-12|0|+12")
QV_OPTION_LIST(optionSequencerSync, "Free(Hz)|Sync Normal|Sync Triplet|Sync Dotted")
QV_OPTION_LIST(optionIndexMode, "IDX SMOOTH|IDX STEPY")
QV_OPTION_LIST(optionGranularSync, "Off|Quarter|Triplet")
QV_OPTION_LIST(optionGranularTrigger, "First Midi Note|Last Midi Note|Arpeggiators|Drum SQ|VOICE|DRUM|FREE")

#undef QV_OPTION_LIST
