/*
 * Converts envelope speeds between typed text, parameter values and display text, and prints
 * entries of bar-separated lists. Parsing reads a factor, snaps it in whole thousandths and maps
 * it to the parameter range; display runs the inverse mapping and looks the thousandths up among
 * named factors. Both directions share one truncation, so a named factor meets the same integer
 * key either way.
 */
#include "source/modmatrix/ModEnvelopeSpeedText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/ParameterDisplayText.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

int32_t truncatedThousandfold(double speed)
{
    // The 0.02 keeps a product just under a whole number from losing a unit. NaN becomes 0, and
    // the clamp comes before the cast because converting an out-of-range double is undefined.
    const double k = speed * 1000.0 + 0.02;
    if (!(k == k))
        return 0;
    return static_cast<int32_t>(std::clamp(k, -2147483648.0, 2147483647.0));
}

int32_t snapToCommonFactor(int32_t k)
{
    // The windows exclude their limits: 2.95 gives 2950 and snaps to 3000, while 2900 stays. Near
    // 500 the window is 10 and for the smaller fractions 5, so 0.33 becomes 333.
    for (int32_t whole = 1000; whole <= 10000; whole += 1000)
        if (std::abs(k - whole) < 100)
            k = whole;
    if (std::abs(k - 500) < 10)
        k = 500;
    for (int32_t fraction : {333, 250, 200, 166, 142, 125})
        if (std::abs(k - fraction) < 5)
            k = fraction;
    return k;
}

}  // namespace

double typedSpeedFactor(const char* text)
{
    std::string copy = text ? text : "";
    std::replace(copy.begin(), copy.end(), ',', '.');

    double h = Ostra::leadingNumber(copy.c_str());
    if (h > -1.0 && h <= 0.0)
        h = 1.0;
    const size_t slash = copy.find('/');
    if (slash != std::string::npos) {
        h = 1.0;
        // With the slash as the last character this reads the string's terminator, which is not a
        // digit, so the factor stays 1.
        const char next = copy[slash + 1];
        if (next >= '0' && next <= '9')
            h = Ostra::leadingNumber(copy.c_str() + slash + 1);
        if (h > 1.0)
            h = 1.0 / h;
    }
    return h <= -1.0 ? 1.0 / -h : h;
}

float parseSpeedText(const char* text, CQuorvelParam* parameter)
{
    const int32_t k = snapToCommonFactor(truncatedThousandfold(typedSpeedFactor(text)));
    double speed = k / 1000.0;
    if (std::abs(k - 111) < 3)
        speed = 0.111;
    else if (std::abs(k - 100) < 3)
        speed = 0.1;

    // The inverse of the mapping in formatSpeedText: factor 4 gives w = 1/3, and 0.25 gives (4 -
    // 1) / -9 = -1/3. Halving w + 1 then yields about 0.667 and 0.333.
    const double w = k >= 1000 ? (speed - 1.0) / 9.0 : (1.0 / speed - 1.0) / -9.0;
    const double normalized = (w + 1.0) / 2.0;
    if (!parameter)
        return static_cast<float>(normalized);
    return static_cast<float>(parameter->fromNormalized(normalized));
}

namespace {

struct SpeedName {
    int32_t k;
    const char* text;
};

// Keys are truncated thousandths, so 1/7 is listed as 142. Factor 1 has no entry and prints as
// "1.00".
const SpeedName kSpeedNames[] = {
    {100, "1/10"}, {111, "1/9"}, {125, "1/8"}, {142, "1/7"}, {166, "1/6"}, {200, "1/5"}, {250, "1/4"},
    {333, "1/3"},  {500, "1/2"}, {2000, "X2"}, {3000, "X3"}, {4000, "X4"}, {5000, "X5"}, {6000, "X6"},
    {7000, "X7"},  {8000, "X8"}, {9000, "X9"}, {10000, "X10"},
};

}  // namespace

void writeListEntry(char* buffer, const char* list, float value)
{
    buffer[0] = 0;
    const double moved = double(value) + 0.02;
    // The negated comparison also rejects NaN, and the upper limit bounds the value before the
    // cast.
    if (!(moved >= 0.0) || moved >= 64.0)
        return;
    int32_t n = static_cast<int32_t>(moved);
    const char* entry = list;
    while (n > 0 && entry) {
        entry = std::strchr(entry, '|');
        if (entry)
            ++entry;
        --n;
    }
    if (!entry)
        return;
    const char* end = std::strchr(entry, '|');
    const size_t length = end ? size_t(end - entry) : std::strlen(entry);
    std::snprintf(buffer, kParamTextCapacity, "%.*s", static_cast<int>(length), entry);
}

void formatModEnvelopeSpeed(float speed, char* text)
{
    int32_t k = truncatedThousandfold(speed);
    // A speed just off a whole factor by rounding shows as that factor.
    if ((k + 1) % 1000 == 0)
        k += 1;
    else if ((k - 1) % 1000 == 0)
        k -= 1;
    for (const SpeedName& name : kSpeedNames)
        if (name.k == k) {
            std::snprintf(text, 16, "%s", name.text);
            return;
        }
    std::snprintf(text, 16, "%.2f", double(speed));
}

void formatSyncText(char* buffer, CQuorvelParam*, float value, int32_t) { writeListEntry(buffer, "Off|Normal|Triplet", value); }

void formatTriggerModeText(char* buffer, CQuorvelParam*, float value, int32_t)
{
    writeListEntry(buffer, "First Midi Note|Last Midi Note|Arpeggiators|Drum SQ|OSC|DRUM|FREE", value);
}

void formatSpeedText(char* buffer, CQuorvelParam*, float value, int32_t)
{
    const double v = value;
    // Value 1 gives factor 10, 0 gives 1 and -1 gives 1/10; both branches meet at 1.
    const double speed = v >= 0.0 ? 1.0 + 9.0 * v : 1.0 / (1.0 - 9.0 * v);
    formatModEnvelopeSpeed(static_cast<float>(speed), buffer);
}
