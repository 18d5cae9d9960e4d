#include "source/engine/trancegate/TranceGateOptions.h"

#include <cstdio>
#include <cstring>

#include "source/engine/parameters/param_descriptor_t.h"
#include "source/engine/trancegate/TranceGateTables.h"

namespace {

template <int32_t N>
struct OptionNames {
    const char* names[N];
    explicit OptionNames(const TranceGateOption (&table)[N])
    {
        for (int32_t i = 0; i < N; ++i)
            names[i] = table[i].name;
    }
};

const OptionNames<kTGSpeedCount>& speedNames()
{
    static const OptionNames<kTGSpeedCount> names(kTGSpeedTable);
    return names;
}

const OptionNames<kTGDelayCount>& delayNames()
{
    static const OptionNames<kTGDelayCount> names(kTGDelayTable);
    return names;
}

const OptionNames<kTGFadeCount>& fadeNames()
{
    static const OptionNames<kTGFadeCount> names(kTGFadeTable);
    return names;
}

// Values far outside the list must not overflow the conversion.
int32_t optionIndex(float value)
{
    const double v = static_cast<double>(value) + 0.01;
    if (!(v > -1.0 && v < 1e6))
        return -1;
    return static_cast<int32_t>(v);
}

void writeOption(char* buffer, const char* const* names, int32_t count, float value)
{
    const int32_t i = optionIndex(value);
    std::snprintf(buffer, kParamTextCapacity, "%s", i >= 0 && i < count ? names[i] : "");
}

}  // namespace

const char* const* getTGChannelModeNames()
{
    static const char* const names[] = {"MONO", "STEREO"};
    return names;
}

int32_t getTGChannelModeCount() { return 2; }
const char* const* getTGSpeedNames() { return speedNames().names; }
int32_t getTGSpeedCount() { return kTGSpeedCount; }
const char* const* getTGLengthNames() { return delayNames().names; }
int32_t returnNine() { return kTGDelayCount; }
const char* const* getTGFadeNames() { return fadeNames().names; }
int32_t returnSeventeen() { return kTGFadeCount; }

void formatPercentValue(char* buffer, float value) { std::snprintf(buffer, 32, "%.2f%%", 100.0 * value); }

void formatTGSpeed(char* buffer, CQuorvelParam*, float value, int32_t)
{
    writeOption(buffer, getTGSpeedNames(), kTGSpeedCount, value);
}

void formatTGMode(char* buffer, CQuorvelParam*, float value, int32_t)
{
    std::snprintf(buffer, kParamTextCapacity, "%s", value < 0.5f ? "Mono" : "Stereo");
}

void formatTGDelay(char* buffer, CQuorvelParam*, float value, int32_t)
{
    writeOption(buffer, getTGLengthNames(), kTGDelayCount, value);
}

void formatTGFade(char* buffer, CQuorvelParam*, float value, int32_t)
{
    const int32_t raw = optionIndex(value);
    const int32_t i = ((raw % kTGFadeCount) + kTGFadeCount) % kTGFadeCount;
    if (i == 0) {
        std::snprintf(buffer, kParamTextCapacity, "%s", kTGFadeTable[0].name);
        return;
    }
    // The list's names carry the direction in capitals ("IN 1/16"); the text shows it in words
    // before the length.
    const char* name = kTGFadeTable[i].name;
    const char* space = std::strchr(name, ' ');
    const char* length = space ? space + 1 : name;
    std::snprintf(buffer, kParamTextCapacity, i <= 8 ? "in %s" : "out %s", length);
}

int32_t findTGOption(const char* const* names, int32_t count, const char* name, int32_t maxLength)
{
    if (!names || !name || maxLength <= 0)
        return -1;
    const size_t length = strnlen(name, static_cast<size_t>(maxLength));
    for (int32_t i = 0; i < count; ++i)
        if (std::strlen(names[i]) == length && std::memcmp(names[i], name, length) == 0)
            return i;
    return -1;
}
