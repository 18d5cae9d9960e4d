// The trance gate's settings blob: pattern and sound settings as named records of a setting
// store, shared by the preset tree, gate copies, trance-gate preset files and undo.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CORE/CFastFile.h"
#include "CORE/CSettingStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/trancegate/TranceGateOptions.h"
#include "source/engine/trancegate/TranceGateTables.h"

namespace {

constexpr const char* kVersionText = "1.5.0";
constexpr int32_t kStoredSteps = kTGMaxSteps;
constexpr int32_t kStepBytes = 24;
constexpr int32_t kHeadBytes = 84;
constexpr int32_t kSettingsBytes = kHeadBytes + 2 * kStepBytes * kStoredSteps;  // 6,228
constexpr int32_t kNameBytes = 16;

// Offsets of the head.
constexpr int32_t kTagAt = 0;
constexpr int32_t kStepCountAt = 4;
constexpr int32_t kMixAt = 8;
constexpr int32_t kContourAt = 12;
constexpr int32_t kWidthAt = 16;
constexpr int32_t kGateAt = 20;
constexpr int32_t kDecayAt = 24;
constexpr int32_t kModeAt = 28;
constexpr int32_t kLengthAt = 32;
constexpr int32_t kSpeedNameAt = 36;
constexpr int32_t kDelayNameAt = 52;
constexpr int32_t kFadeNameAt = 68;

void putFloat(uint8_t* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Core::write_le32(p, bits);
}

float getFloat(const uint8_t* p)
{
    const uint32_t bits = Core::read_le32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void putInt(uint8_t* p, int32_t value) { Core::write_le32(p, static_cast<uint32_t>(value)); }
int32_t getInt(const uint8_t* p) { return static_cast<int32_t>(Core::read_le32(p)); }

// At most 15 characters into a zeroed field.
void putName(uint8_t* p, const char* name)
{
    std::memset(p, 0, kNameBytes);
    std::memcpy(p, name, strnlen(name, kNameBytes - 1));
}

// Integer texts of values far outside the range must not overflow the conversion.
int32_t truncatedInt(float value)
{
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

int32_t optionAt(float value, int32_t count)
{
    return std::clamp(truncatedInt(value + 0.02f), 0, count - 1);
}

void putStep(uint8_t* p, const TranceGateStep& step)
{
    std::memset(p, 0, kStepBytes);
    p[0] = step.on ? 1 : 0;
    putFloat(p + 4, step.level);
    putFloat(p + 8, step.auxValue);
    putInt(p + 12, step.tie);
    putFloat(p + 16, step.tieLevel);
}

// A stored level that is not finite keeps the default step's.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

TranceGateStep getStep(const uint8_t* p)
{
    const TranceGateStep defaults;
    TranceGateStep step;
    step.on = static_cast<int8_t>(p[0]) > 0;
    step.level = finiteOr(getFloat(p + 4), defaults.level);
    step.auxValue = finiteOr(getFloat(p + 8), defaults.auxValue);
    step.tie = getInt(p + 12);
    step.tieLevel = finiteOr(getFloat(p + 16), defaults.tieLevel);
    return step;
}

}  // namespace

void CTranceGateModule::writeSettingsToStore(CSettingStore& store)
{
    store.addString("Version", kVersionText);
    if (auto* data = static_cast<uint8_t*>(store.addEmptyData("TG_SETTINGS", kSettingsBytes))) {
        std::memset(data, 0, kSettingsBytes);
        const param_descriptor_t* table = descriptorTable();
        auto plain = [&](int32_t i) { return table[i].minValue + paramValues_[i] * (table[i].maxValue - table[i].minValue); };
        std::memcpy(data + kTagAt, "TGAT", 4);
        putInt(data + kStepCountAt, kStoredSteps);
        putFloat(data + kMixAt, plain(kMix));
        putFloat(data + kContourAt, plain(kContour));
        putFloat(data + kWidthAt, plain(kWidth));
        putFloat(data + kGateAt, plain(kGate));
        putFloat(data + kDecayAt, plain(kDecay));
        putInt(data + kModeAt, truncatedInt(plain(kMode)));
        putInt(data + kLengthAt, truncatedInt(plain(kLength)));
        putName(data + kSpeedNameAt, getTGSpeedNames()[optionAt(plain(kSpeed), getTGSpeedCount())]);
        putName(data + kDelayNameAt, getTGLengthNames()[optionAt(plain(kDelay), returnNine())]);
        putName(data + kFadeNameAt, getTGFadeNames()[optionAt(plain(kFadeIn), returnSeventeen())]);
        uint8_t* right = data + kHeadBytes + kStepBytes * kStoredSteps;
        for (int32_t i = 0; i < kStoredSteps; ++i) {
            putStep(data + kHeadBytes + kStepBytes * i, loadTranceGateStep(engine_.stepsLeft[i]));
            putStep(right + kStepBytes * i, loadTranceGateStep(engine_.stepsRight[i]));
        }
    }
    store.addFloat("TG_SHUFFLE", engine_.shuffle);
}

void CTranceGateModule::readSettingsFromStore(CSettingStore& store, int32_t flags)
{
    // Step by step, as the editor may be reading the tables.
    const TranceGateStep defaults;
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        storeTranceGateStep(engine_.stepsLeft[i], defaults);
        storeTranceGateStep(engine_.stepsRight[i], defaults);
    }

    const param_descriptor_t* table = descriptorTable();
    auto setPlain = [&](int32_t i, float plain) {
        const float span = table[i].maxValue - table[i].minValue;
        const float p = (plain - table[i].minValue) / span;
        // Values outside the range are limited here, so that the host never sees them.
        if (std::isfinite(p))
            paramValues_[i] = std::clamp(p, 0.0f, 1.0f);
    };

    void* raw = nullptr;
    int32_t length = 0;
    store.findData("TG_SETTINGS", &raw, &length);
    const auto* data = static_cast<const uint8_t*>(raw);
    // A record too short for its head counts as missing.
    if (!data || length < kHeadBytes) {
        paramValues_[kEnabled] = (0.0f - table[kEnabled].minValue) / (table[kEnabled].maxValue - table[kEnabled].minValue);
    } else {
        void* shuffleData = nullptr;
        int32_t shuffleLength = 0;
        store.findData("TG_SHUFFLE", &shuffleData, &shuffleLength);
        const bool locked = core_ && core_->isShuffleLocked();
        if (shuffleData && shuffleLength >= 4 && !(flags & kKeepShuffleFlag) && !locked) {
            const float s = getFloat(static_cast<const uint8_t*>(shuffleData));
            if (std::isfinite(s)) {
                const float amount = std::clamp(s, 0.0f, 1.0f);
                engine_.setShuffle(amount);
                if (CQuorvelParam* shuffle = core_ ? core_->getModuleParam(kParamKindGlobal, 0, 0) : nullptr)
                    shuffle->setNormalized(amount, 4);
            }
        }

        auto indexOf = [&](int32_t at, const char* const* names, int32_t count) {
            const int32_t i = findTGOption(names, count, reinterpret_cast<const char*>(data + at), kNameBytes);
            return std::clamp(i, 0, count - 1);
        };
        const int32_t speed = indexOf(kSpeedNameAt, getTGSpeedNames(), getTGSpeedCount());
        const int32_t delay = indexOf(kDelayNameAt, getTGLengthNames(), returnNine());
        const int32_t fade = indexOf(kFadeNameAt, getTGFadeNames(), returnSeventeen());

        setPlain(kMix, getFloat(data + kMixAt));
        setPlain(kContour, getFloat(data + kContourAt));
        setPlain(kWidth, getFloat(data + kWidthAt));
        setPlain(kGate, getFloat(data + kGateAt));
        setPlain(kDecay, getFloat(data + kDecayAt));
        setPlain(kMode, static_cast<float>(getInt(data + kModeAt)));
        setPlain(kLength, static_cast<float>(getInt(data + kLengthAt)));
        setPlain(kSpeed, static_cast<float>(speed));
        setPlain(kDelay, static_cast<float>(delay));
        setPlain(kFadeIn, static_cast<float>(fade));

        // The right block lies behind the stored count of left steps; a step is read only where
        // it lies wholly inside the record.
        const int64_t count = getInt(data + kStepCountAt);
        const int64_t steps = std::clamp<int64_t>(count, 0, kStoredSteps);
        const int64_t rightBase = kHeadBytes + kStepBytes * count;
        for (int64_t i = 0; i < steps; ++i) {
            const int64_t left = kHeadBytes + kStepBytes * i;
            const int64_t right = rightBase + kStepBytes * i;
            if (left + kStepBytes <= length)
                storeTranceGateStep(engine_.stepsLeft[i], getStep(data + left));
            if (right >= kHeadBytes && right + kStepBytes <= length)
                storeTranceGateStep(engine_.stepsRight[i], getStep(data + right));
        }
    }
    applyAllParameters();
    engine_.updateTiming();
}

bool CTranceGateModule::writeSettingsBlob(const char* path)
{
    if (!path || !*path)
        return false;
    CSettingStore store;
    writeSettingsToStore(store);
    void* block = nullptr;
    int32_t length = 0;
    store.serialize(&block, &length);
    if (!block || length <= 0)
        return false;
    Core::CFastFile file;
    return file.write_all_path(path, block, static_cast<uint64_t>(length), 0) == static_cast<uint64_t>(length);
}

bool CTranceGateModule::readSettingsBlob(const char* path)
{
    if (!path || !*path)
        return false;
    Core::CFastFile file;
    uint64_t size = 0;
    void* data = file.read_all_path(path, &size);
    if (!data || size == 0 || size > static_cast<uint64_t>(INT32_MAX)) {
        std::free(data);
        return false;
    }
    CSettingStore store;
    store.deserialize(data, static_cast<int32_t>(size));
    std::free(data);
    readSettingsBetweenBlocks(store, 0);
    return true;
}

void CTranceGateModule::readSettingsBetweenBlocks(CSettingStore& store, int32_t flags)
{
    Core::Threads::ScopedLock guard(core_ ? core_->getProcessingLock() : nullptr);
    readSettingsFromStore(store, flags);
}
