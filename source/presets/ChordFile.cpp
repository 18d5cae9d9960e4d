// Chorder preset files: the four chorder voices of one oscillator in a fixed 65-byte layout.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "CORE/FileSystem.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

// A four-byte tag, the voice count at 4, four ten-byte voice records from 5 to 44, a spare float
// at 45 and four pan floats from 49 to 64.
constexpr uint32_t kChordFileSize = 65;
constexpr int32_t kNumChorderVoices = 4;
// Each row constant is the first of four consecutive rows, one per voice, and indexes both the
// parameter table and oscParams[osc].
constexpr int32_t kEnabledRow = 49;
constexpr int32_t kOffsetRow = 53;
constexpr int32_t kTuneRow = 57;
constexpr int32_t kPanRow = 61;
constexpr int32_t kVolRow = 65;
constexpr uint32_t kUnusedOneOffset = 45;

// Voice 2, for example, has its enabled byte at 25, offset at 26, tune at 27, volume at 31 and
// pan, outside the record, at 57.
uint32_t enabledAt(int32_t v) { return 5 + 10 * v; }
uint32_t offsetAt(int32_t v) { return 6 + 10 * v; }
uint32_t tuneAt(int32_t v) { return 7 + 10 * v; }
uint32_t volAt(int32_t v) { return 11 + 10 * v; }
uint32_t panAt(int32_t v) { return 49 + 4 * v; }

float plainOf(int32_t row, float normalized)
{
    const param_descriptor_t& d = OscillatorParameterTable[row];
    return d.minValue + (d.maxValue - d.minValue) * normalized;
}

float normalizedOf(int32_t row, float plain)
{
    const param_descriptor_t& d = OscillatorParameterTable[row];
    const float span = d.maxValue - d.minValue;
    // A row with equal limits would divide by zero.
    if (!(span != 0.0f))
        return 0.0f;
    // On a range of 0 to 10, 12 gives 1.2 and is cut to 1, while -3 gives 0. NaN fails the
    // comparison below and also gives 0.
    const float v = (plain - d.minValue) / span;
    // A damaged float (NaN) must not reach the engine as a parameter value.
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}

// Copied bytewise because offsets such as 7 are not aligned for a float; the file takes the
// machine's byte order.
void putFloat(uint8_t* bytes, uint32_t at, float value) { std::memcpy(bytes + at, &value, 4); }

float getFloat(const uint8_t* bytes, uint32_t at)
{
    float value = 0.0f;
    std::memcpy(&value, bytes + at, 4);
    return value;
}

bool validOscillator(int32_t osc) { return osc >= 0 && osc < 8; }

}  // namespace

bool CQuorvelPreset::saveChordFile(const char* path, int32_t osc)
{
    if (!path || !*path || !validOscillator(osc))
        return false;
    const float* row = oscParams[osc];
    uint8_t bytes[kChordFileSize] = {};
    std::memcpy(bytes, "CHRD", 4);
    bytes[4] = kNumChorderVoices;
    for (int32_t v = 0; v < kNumChorderVoices; ++v) {
        bytes[enabledAt(v)] = row[kEnabledRow + v] != 0.0f ? 1 : 0;
        const float offset = plainOf(kOffsetRow + v, row[kOffsetRow + v]);
        // Clamped first because converting a float beyond the int8_t range is undefined. The
        // fraction is cut: -2.7 becomes -2, stored as byte 254.
        bytes[offsetAt(v)] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(offset, -128.0f, 127.0f)));
        putFloat(bytes, tuneAt(v), plainOf(kTuneRow + v, row[kTuneRow + v]));
        putFloat(bytes, volAt(v), plainOf(kVolRow + v, row[kVolRow + v]));
        putFloat(bytes, panAt(v), plainOf(kPanRow + v, row[kPanRow + v]));
    }
    putFloat(bytes, kUnusedOneOffset, 1.0f);
    return Core::write_file_bytes(path, bytes, kChordFileSize) == 0;
}

void CQuorvelPreset::loadChordFile(const char* path, int32_t osc)
{
    if (!validOscillator(osc))
        return;
    uint8_t bytes[kChordFileSize] = {};
    putFloat(bytes, kUnusedOneOffset, 1.0f);
    // An unreadable file applies nothing, but the chorder page still refreshes.
    if (path && Core::read_file_bytes(path, bytes, kChordFileSize) == 0) {
        // A wrong tag returns at once, without the notification at the end.
        if (std::memcmp(bytes, "CHRD", 4) != 0)
            return;
        CModuleDispatcher* dispatcher = owner ? owner->getDispatcher() : nullptr;
        // The limit keeps the offsets inside the buffer: a count byte of 200 is taken as 4. With a
        // count of 2, voices 2 and 3 keep their values.
        const int32_t count = std::min<int32_t>(bytes[4], kNumChorderVoices);
        float* row = oscParams[osc];
        for (int32_t v = 0; v < count; ++v) {
            const struct {
                int32_t row;
                float plain;
            } values[] = {
                {kEnabledRow + v, static_cast<float>(bytes[enabledAt(v)])},
                {kOffsetRow + v, static_cast<float>(static_cast<int8_t>(bytes[offsetAt(v)]))},
                {kTuneRow + v, getFloat(bytes, tuneAt(v))},
                {kVolRow + v, getFloat(bytes, volAt(v))},
                {kPanRow + v, getFloat(bytes, panAt(v))},
            };
            for (const auto& value : values) {
                const float normalized = normalizedOf(value.row, value.plain);
                // Through the parameter, so that the host and the bound views hear of the value
                // as well as the engine.
                if (CQuorvelParam* parameter = owner ? owner->getModuleParam(kParamKindOscillator, osc, value.row)
                                                     : nullptr) {
                    parameter->setNormalized(normalized, 0);
                    continue;
                }
                // Without a parameter object the value is stored directly. The store precedes the
                // dispatcher call, which is given only the oscillator and row, not the value.
                row[value.row] = normalized;
                if (dispatcher)
                    dispatcher->setOscillatorParam(osc, value.row);
            }
        }
    }
    if (IEditorServices* editor = owner ? owner->getEditorServices() : nullptr)
        editor->notify(Notify::CHORDChanged);
}
