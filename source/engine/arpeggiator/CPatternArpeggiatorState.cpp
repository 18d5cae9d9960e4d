// The arpeggiator's saved state: its section of the preset tree, the arpeggiator preset chunk
// ("ARP2", and the older one-bank "ARPC" it converts), copies between arpeggiators, and the
// summaries the editor's arp preset list shows.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "CORE/CDataStore.h"
#include "CORE/CSettingStore.h"
#include "CORE/FileSystem.h"
#include "CORE/LittleEndian.h"
#include "framework/IPluginParameter.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/ModuleParameterBlock.h"
#include "source/presets/StoredValue.h"

namespace {

constexpr int32_t kChunkSize = CPatternArpeggiator::kPresetChunkSize;
constexpr int32_t kHeadSize = 96;
constexpr int32_t kOldHeadSize = 88;
constexpr int32_t kRecordSize = 20;
constexpr int32_t kNameField = 32;
constexpr int32_t kStoredBanks = 4;
constexpr int32_t kStoredSteps = 32;
constexpr int32_t kSyncGlobal = 0x67626C;  // "gbl"
// An arp preset file larger than this is not an arp preset.
constexpr uint64_t kMaxPresetFileSize = 16u << 20;

enum ArpParam : int32_t { kSpeed = 0, kOctaves = 1, kGate = 2, kPatternLength = 3, kMode = 5, kEnabled = 9,
                          kHumanize = 11, kStrumStrength = 13 };
constexpr int32_t kKindArpeggiator = 0;
constexpr int32_t kKindGlobal = 14;

bool hasMagic(const uint8_t* chunk, int32_t size, const char* magic)
{
    return chunk && size >= 4 && std::memcmp(chunk, magic, 4) == 0;
}

int32_t readInt(const uint8_t* p) { return static_cast<int32_t>(Core::read_le32(p)); }

float readFloat(const uint8_t* p)
{
    const uint32_t bits = Core::read_le32(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void writeInt(uint8_t* p, int32_t value) { Core::write_le32(p, static_cast<uint32_t>(value)); }

void writeFloat(uint8_t* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Core::write_le32(p, bits);
}

// A name field: at most 31 characters, never read past its 32 bytes.
void readName(const uint8_t* field, char* out)
{
    const size_t length = strnlen(reinterpret_cast<const char*>(field), kNameField - 1);
    std::memcpy(out, field, length);
    out[length] = 0;
}

void writeName(uint8_t* field, const char* text)
{
    const size_t length = text ? strnlen(text, kNameField - 1) : 0;
    std::memcpy(field, text, length);
}

int32_t findName(const char* name, const char* const* names, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(name, names[i]) == 0)
            return i;
    return -1;
}

// One step record as read; a record that is not wholly inside the chunk counts as empty, and a
// number that is not finite keeps the empty step's value.
struct StepRecord {
    bool present = false;
    int32_t arpNote = 0;
    int32_t arpOctave = 0;
    float velocity = 1.0f;
    float length = 1.0f;

    // The step's note: a damaged octave gives a far note, never an overflow.
    int32_t note() const
    {
        const int64_t note = int64_t(arpNote) + 12 * int64_t(arpOctave);
        return int32_t(std::clamp<int64_t>(note, INT32_MIN, INT32_MAX));
    }
};

// An "ARP2" chunk as its readers see it, checked against the size given.
struct Arp2View {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t totalSize = 0;
    int32_t patternLength = 0;
    int32_t octaves = 0;
    char modeName[kNameField] = {};
    char speedName[kNameField] = {};
    float shuffle = 0.0f;
    float gate = 0.0f;
    int32_t bankCount = 0;
    uint32_t bankFlags = 0;
    int32_t recordsPerBank = 0;

    bool read(const uint8_t* chunk, int32_t chunkSize)
    {
        if (!hasMagic(chunk, chunkSize, "ARP2") || chunkSize < kHeadSize)
            return false;
        data = chunk;
        size = chunkSize;
        totalSize = readInt(chunk + 4);
        patternLength = readInt(chunk + 8);
        octaves = readInt(chunk + 12);
        readName(chunk + 16, modeName);
        readName(chunk + 48, speedName);
        shuffle = readFloat(chunk + 80);
        gate = readFloat(chunk + 84);
        bankCount = std::clamp(readInt(chunk + 88), 0, kStoredBanks);
        bankFlags = Core::read_le32(chunk + 92);
        recordsPerBank = totalSize == kChunkSize ? kStoredSteps : std::min(patternLength, kStoredSteps);
        return true;
    }

    StepRecord record(int32_t bank, int32_t h) const
    {
        StepRecord r;
        if (bank < 0 || bank >= bankCount || h < 0 || h >= recordsPerBank)
            return r;
        const int64_t offset = kHeadSize + (int64_t(bank) * recordsPerBank + h) * kRecordSize;
        if (offset + kRecordSize > size)
            return r;
        const uint8_t* p = data + offset;
        r.present = readInt(p) != 0;
        r.arpNote = readInt(p + 4);
        r.arpOctave = readInt(p + 8);
        const float velocity = readFloat(p + 12);
        const float length = readFloat(p + 16);
        if (std::isfinite(velocity))
            r.velocity = velocity;
        if (std::isfinite(length))
            r.length = length;
        return r;
    }
};

// The one bank of an "ARPC" chunk as an "ARP2" chunk; empty when the chunk is refused (too
// short for its head, or a pattern length outside 1..32) or memory runs out.
std::vector<uint8_t> convertArpc(const uint8_t* chunk, int32_t size)
{
    std::vector<uint8_t> out;
    if (!hasMagic(chunk, size, "ARPC") || size < kOldHeadSize)
        return out;
    const int32_t n = readInt(chunk + 8);
    if (n < 1 || n > kStoredSteps)
        return out;
    const int32_t total = n * 80 + kHeadSize;
    try {
        out.assign(size_t(total), 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        return out;
    }
    std::memcpy(out.data(), "ARP2", 4);
    writeInt(out.data() + 4, total);
    writeInt(out.data() + 8, n);
    std::memcpy(out.data() + 12, chunk + 12, 4);
    char name[kNameField];
    readName(chunk + 16, name);
    writeName(out.data() + 16, name);
    readName(chunk + 48, name);
    writeName(out.data() + 48, name);
    std::memcpy(out.data() + 80, chunk + 80, 8);  // shuffle and gate
    writeInt(out.data() + 88, 1);
    writeInt(out.data() + 92, 1);
    // Only records wholly inside the old chunk are taken; the others stay empty.
    for (int32_t h = 0; h < n; ++h) {
        const int64_t from = kOldHeadSize + int64_t(h) * kRecordSize;
        uint8_t* to = out.data() + kHeadSize + h * kRecordSize;
        if (from + kRecordSize <= size) {
            std::memcpy(to, chunk + from, kRecordSize);
        } else {
            writeFloat(to + 12, 1.0f);
            writeFloat(to + 16, 1.0f);
        }
    }
    return out;
}

// The chunk to read: the given one, or its conversion for "ARPC" (held in converted).
const uint8_t* chunkToRead(const uint8_t* chunk, int32_t size, std::vector<uint8_t>& converted, int32_t* outSize)
{
    *outSize = size;
    if (!hasMagic(chunk, size, "ARPC"))
        return chunk;
    converted = convertArpc(chunk, size);
    *outSize = static_cast<int32_t>(converted.size());
    return converted.empty() ? nullptr : converted.data();
}

float normalizedOf(int32_t param, float plain)
{
    const param_descriptor_t& d = arpParameterTable()[param];
    const float span = d.maxValue - d.minValue;
    return span > 0.0f ? std::clamp((plain - d.minValue) / span, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

std::vector<uint8_t> CPatternArpeggiator::convertOldChunk(const void* chunk, int32_t size)
{
    return convertArpc(static_cast<const uint8_t*>(chunk), size);
}

// ---- Host parameters ------------------------------------------------------------------------

Ostra::IPluginParameter* CPatternArpeggiator::hostParameter(int32_t param) const
{
    return core_ ? core_->getModuleParameter(kKindArpeggiator, index_, param) : nullptr;
}

void CPatternArpeggiator::setHostPlain(int32_t param, double plain, int32_t origin)
{
    if (Ostra::IPluginParameter* p = hostParameter(param))
        p->setNormalized(p->toNormalized(plain), origin);
    else
        paramValues_[param] = normalizedOf(param, float(plain));
}

void CPatternArpeggiator::setHostNormalized(int32_t param, double normalized, int32_t origin)
{
    if (Ostra::IPluginParameter* p = hostParameter(param))
        p->setNormalized(normalized, origin);
    else
        paramValues_[param] = std::clamp(float(normalized), 0.0f, 1.0f);
}

void CPatternArpeggiator::pushModeToHost()
{
    if (Ostra::IPluginParameter* p = hostParameter(kMode))
        p->setNormalized(paramValues_[kMode], 0);
}

ArpKeySetting& CPatternArpeggiator::keySettings()
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    return presets && index_ >= 0 && index_ < 8 ? presets->arpKeySettings[index_] : ownKeySettings_;
}

std::string& CPatternArpeggiator::presetName()
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    return presets && index_ >= 0 && index_ < 8 ? presets->arpPresetName[index_] : ownPresetName_;
}

int32_t CPatternArpeggiator::currentLoadKind() const
{
    CQuorvelPreset* presets = core_ ? core_->getPresetHolder() : nullptr;
    return presets ? presets->getEffectiveLoadKind() : 1;
}

// ---- The "ARP2" chunk -----------------------------------------------------------------------

std::vector<uint8_t> CPatternArpeggiator::writePresetData()
{
    std::vector<uint8_t> chunk;
    try {
        chunk.assign(kChunkSize, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    uint8_t* p = chunk.data();
    std::memcpy(p, "ARP2", 4);
    writeInt(p + 4, kChunkSize);
    const param_descriptor_t* table = arpParameterTable();
    auto plain = [&](int32_t i) {
        const param_descriptor_t& d = table[i];
        return double(d.minValue) + double(d.maxValue - d.minValue) * double(paramValues_[i]);
    };
    writeInt(p + 8, static_cast<int32_t>(plain(kPatternLength) + 0.02));
    writeInt(p + 12, static_cast<int32_t>(plain(kOctaves) + 1.02));
    const int32_t m = modeState_.getMode();
    writeName(p + 16, getArpModeNames()[m <= 0 ? 0 : std::min(m, 7)]);
    const int32_t speed = std::clamp(static_cast<int32_t>(plain(kSpeed) + 0.02), 0, kNumArpSpeeds - 1);
    writeName(p + 48, getArpSpeedNames()[speed]);
    writeFloat(p + 80, shuffle_);
    writeFloat(p + 84, float(plain(kGate)));
    writeInt(p + 88, kStoredBanks);
    uint32_t flags = 0;
    for (int32_t b = 0; b < kStoredBanks; ++b)
        if (pattern_->isPatternEnabled(b))
            flags |= 1u << b;
    writeInt(p + 92, static_cast<int32_t>(flags));
    // The events are read where they are: an edit or a load beside the save frees old ones.
    Core::Threads::ScopedLock guard(getProcessingLock());
    for (int32_t b = 0; b < kStoredBanks; ++b)
        for (int32_t j = 0; j < kStoredSteps; ++j) {
            uint8_t* r = p + kHeadSize + (b * kStoredSteps + j) * kRecordSize;
            const ArpPatternEvent* e = pattern_->findEventAt(b, float(j), false);
            writeInt(r, e ? 1 : 0);
            writeInt(r + 4, e ? e->arp_note : 0);
            writeInt(r + 8, e ? e->arp_octave : 0);
            writeFloat(r + 12, e ? e->velocity : 1.0f);
            writeFloat(r + 16, e ? e->length : 1.0f);
        }
    return chunk;
}

bool CPatternArpeggiator::loadPresetData(const void* data, int32_t size, bool presetLoad)
{
    resetStepGrid();
    patternLength_ = 16;
    applyPatternLength();

    std::vector<uint8_t> converted;
    int32_t chunkSize = 0;
    const uint8_t* chunk = chunkToRead(static_cast<const uint8_t*>(data), size, converted, &chunkSize);
    Arp2View view;
    if (!view.read(chunk, chunkSize))
        return false;

    const char* const* speeds = getArpSpeedNames();
    const int32_t speedFound = findName(view.speedName, speeds, kNumArpSpeeds);
    setHostPlain(kPatternLength, double(view.patternLength), 1);
    setHostPlain(kOctaves, double(view.octaves - 1), 1);
    setHostPlain(kSpeed, double(speedFound), 1);
    if (presetLoad) {
        setHostNormalized(kHumanize, 0.0, 0);
        setHostNormalized(kStrumStrength, 1.0, 0);
    }
    // A shuffle that is not a number keeps the current one.
    const bool applyShuffle = !inReset_ && !(core_ && core_->isShuffleLocked()) && std::isfinite(view.shuffle);
    if (applyShuffle && core_)
        if (Ostra::IPluginParameter* p = core_->getModuleParameter(kKindGlobal, 0, 0))
            p->setNormalized(p->toNormalized(view.shuffle), 1);
    const bool gateOk = std::isfinite(view.gate);
    if (gateOk)
        setHostPlain(kGate, double(view.gate), 1);

    int32_t mode = -1;
    if (!lockMode_) {
        // An unknown name plays "Up".
        mode = std::max(findName(view.modeName, getArpModeNames(), getArpModeCount()), 0);
        keySettings().playMode = mode;
        setHostNormalized(kMode, double(normalizedOf(kMode, float(mode))), 0);
    }

    setPatternLength(view.patternLength);
    if (applyShuffle)
        setShuffle(view.shuffle);
    if (gateOk) {
        gate_ = std::clamp(view.gate, 0.0f, 1.0f);
        gateFactor_ = 0.5f + 0.5f * gate_;
        pattern_->setGate(gateFactor_);
    }
    if (!lockMode_)
        modeState_.setMode(mode);
    const int32_t speed = std::clamp(speedFound, 0, kNumArpSpeeds - 1);
    if (speed != speedIndex_) {
        speedIndex_ = speed;
        pattern_->setSwingKind(speed == 4 ? 0 : speed == 3 ? 1 : -1);
        pattern_->setShuffle(shuffle_);
    }
    applySpeed();
    // The chunk's octaves are 1..4; a damaged count would let the order's octave run off.
    modeState_.setOctaves(std::clamp(view.octaves, 1, 4));

    pattern_->releaseAll();
    const int32_t s = view.recordsPerBank;
    // Built aside and exchanged under the processing lock: an undo step may load while the audio
    // thread plays.
    CArpSequence::PatternLists banks;
    uint32_t loadedBanks = 0;
    for (int32_t b = 0; b < view.bankCount && b < CArpSequence::kNumPatterns; ++b) {
        loadedBanks |= 1u << b;
        if (s < 1)
            continue;
        for (int32_t j = 0; j < kStoredSteps; ++j) {
            const StepRecord r = view.record(b, j % s);
            if (!r.present)
                continue;
            ArpPatternEvent* e =
                CArpSequence::addPreparedEvent(banks[b], double(j), double(r.length), r.note(), r.velocity);
            e->arp_note = r.arpNote;
            e->arp_octave = r.arpOctave;
        }
    }
    pattern_->replacePatterns(banks, loadedBanks);
    pattern_->setPatternEnabled(0, 1);
    for (int32_t b = 1; b < kStoredBanks; ++b)
        pattern_->setPatternEnabled(b, (view.bankFlags >> b) & 1u ? 1 : 0);
    if (presetLoad)
        playState_ = (view.bankFlags & 0xEu) != 0;
    resyncPending_ = true;
    return true;
}

// ---- The section of the preset tree ---------------------------------------------------------

void CPatternArpeggiator::saveState(Core::CDataStore* store)
{
    if (!store)
        return;
    const int32_t n = index_;
    store->set_folder("arp/arp%i", n);
    putStoredString(store, "preset_name", presetName());
    putStoredInt(store, "play_state", playState_ ? 1 : 0);
    putStoredInt(store, "active_pattern", activePattern_);
    if (currentLoadKind() == 1)
        putStoredInt(store, "lock_mode", lockMode_ ? 1 : 0);

    store->set_folder("arp/arp%i/parameters", n);
    putStoredFloats(store, "quick_load", paramValues_, kNumArpParams);
    saveModuleParameters(store, paramValues_, arpParameterTable(), kNumArpParams, n, 8, 0);

    const ArpKeySetting& keys = keySettings();
    store->set_folder("arp/arp%i/non_param", n);
    // The range as a load keeps it (the open end 128 is key 127), so that a state written,
    // loaded and written again is the same.
    putStoredInt(store, "start_note", std::clamp(keys.lowestKey.load(), 0, 127));
    putStoredInt(store, "end_note", std::clamp(keys.highestKey.load(), 0, 127));
    putStoredInt(store, "mode", keys.playMode);
    putStoredInt(store, "sync", keys.syncTrigger);
    putStoredInt(store, "fixed_note", fixedNote_);

    const std::vector<uint8_t> chunk = writePresetData();
    store->set_folder("arp/arp%i/arp_preset", n);
    if (!chunk.empty())
        store->set_data("arp_data", chunk.data(), static_cast<uint32_t>(chunk.size()));

    store->set_folder("arp/arp%i/sequences", n);
    pattern_->writePatterns(store);
}

void CPatternArpeggiator::loadState(Core::CDataStore* store, int32_t index, int32_t /*flags*/)
{
    if (!store)
        return;
    if (keepEnabledOnLoad_ == 0)
        resetVoiceStates();
    else
        pattern_->releaseAll();
    const int32_t n = index < 0 ? index_ : index;
    chainCounter_ = 0;
    activePattern_ = 0;
    currentBank_ = 0;
    clock_.setPosition(0.0);

    store->set_folder("arp");
    int32_t storedCount = 0;
    if (!getStoredInt(store, "num_params_per_arp", &storedCount))
        storedCount = 0;

    store->set_folder("arp/arp%i", n);
    if (store->has_key("preset_name"))
        presetName() = getStoredText(store, "preset_name");
    lockMode_ = false;
    int32_t value = 0;
    if (currentLoadKind() == 1 && getStoredInt(store, "lock_mode", &value))
        lockMode_ = value != 0;
    value = 0;
    getStoredInt(store, "play_state", &value);
    playState_ = value != 0;
    if (value == 0 && keepEnabledOnLoad_ == 0) {
        int32_t active = 0;
        getStoredInt(store, "active_pattern", &active);
        activePattern_ = std::clamp(active, 0, kNumBanks - 1);
    }

    store->set_folder("arp/arp%i/parameters", n);
    loadModuleParameters(paramValues_, store, storedCount, arpParameterTable(), kNumArpParams, n, 8, 0, nullptr,
                         nullptr);

    ArpKeySetting& keys = keySettings();
    const int32_t oldMode = keys.playMode;
    const bool oldEnabled = enabled_;
    store->set_folder("arp/arp%i/non_param", n);
    // Read aside: the render reads the settings while they load.
    int32_t lowest = keys.lowestKey;
    int32_t highest = keys.highestKey;
    int32_t playMode = keys.playMode;
    int32_t sync = kSyncGlobal;
    getStoredInt(store, "start_note", &lowest);
    getStoredInt(store, "end_note", &highest);
    getStoredInt(store, "mode", &playMode);
    fixedNote_ = 0;
    getStoredInt(store, "fixed_note", &fixedNote_);
    getStoredInt(store, "sync", &sync);
    keys.lowestKey = std::clamp(lowest, 0, 127);
    keys.highestKey = std::clamp(highest, 0, 127);
    keys.playMode = playMode;
    keys.syncTrigger = sync;

    store->set_folder("arp/arp%i/arp_preset", n);
    void* chunk = nullptr;
    uint32_t chunkSize = 0;
    store->get_data("arp_data", &chunk, &chunkSize);
    if (chunk && chunkSize > 0)
        loadPresetData(chunk, static_cast<int32_t>(std::min<uint32_t>(chunkSize, INT32_MAX)), false);

    const int32_t mode = lockMode_ ? oldMode : keySettings().playMode.load();
    paramValues_[kMode] = normalizedOf(kMode, float(mode));
    if (keepEnabledOnLoad_ == 1)
        paramValues_[kEnabled] = oldEnabled ? 1.0f : 0.0f;
    for (int32_t i = 0; i < kNumArpParams; ++i)
        applyModulatedParameter(i);
    pushModeToHost();

    store->set_folder("arp/arp%i/sequences", n);
    if (store->folder_entry_count() > 0)
        (void)pattern_->readPatterns(store);

    if (core_ && core_->getDispatcher()) {
        core_->applyArpKeyRange(index_);
    } else {
        modeState_.setMode(keySettings().playMode);
        setStartNote(keySettings().lowestKey);
        setEndNote(keySettings().highestKey);
    }
    velocitySource_ = 1.0f;
    keySource_ = 0.5f;
    if (core_)
        core_->notifyArpChanged();
}

void CPatternArpeggiator::loadModulePreset(Core::CDataStore* store) { loadState(store, 0, 0); }

void CPatternArpeggiator::copyFrom(CBasicModule* other)
{
    auto* source = dynamic_cast<CPatternArpeggiator*>(other);
    if (!source || source == this)
        return;
    Core::CDataStore store(0);
    source->saveState(&store);
    // Everything the render reads changes at once, between two blocks.
    Core::Threads::ScopedLock guard(coreLock_);
    loadState(&store, source->index_, 0);
    const ArpKeySetting& from = source->keySettings();
    ArpKeySetting& to = keySettings();
    to.lowestKey = from.lowestKey;
    to.highestKey = from.highestKey;
    to.playMode = from.playMode;
    fixedNote_ = source->fixedNote_;
}

int32_t CPatternArpeggiator::findStoredPresetIndex(Core::CDataStore* store)
{
    if (!store)
        return -1;
    for (int32_t i = 0; i < 8; ++i) {
        store->set_folder("arp/arp%i/arp_preset", i);
        if (store->has_key("arp_data"))
            return i;
    }
    return -1;
}

// ---- Arp preset summaries -------------------------------------------------------------------

void CPatternArpeggiator::buildBankEvents(const void* data, int32_t size, int32_t bank,
                                          std::vector<ArpPatternEvent>& list)
{
    list.clear();
    Arp2View view;
    if (!view.read(static_cast<const uint8_t*>(data), size) || bank < 0 || bank >= kStoredBanks)
        return;
    const int32_t s = view.recordsPerBank;
    if (s < 1)
        return;
    for (int32_t j = 0; j < kStoredSteps; ++j) {
        const StepRecord r = view.record(bank, j % s);
        if (!r.present)
            continue;
        ArpPatternEvent e;
        e.init();
        e.ppq = float(j);
        e.note = r.note();
        e.length = r.length;
        e.velocity = r.velocity;
        e.arp_note = r.arpNote;
        e.arp_octave = r.arpOctave;
        list.push_back(e);
    }
}

void CPatternArpeggiator::readArpPreset(const char* path, ArpPresetSummary& summary)
{
    for (auto& list : summary.banks)
        list.clear();
    summary.enabledCount = 0;
    std::fill(std::begin(summary.enabled), std::end(summary.enabled), false);
    summary.mode = 0;

    if (!path)
        return;
    const uint64_t fileSize = Core::get_file_size(path);
    if (fileSize == 0 || fileSize > kMaxPresetFileSize)
        return;
    std::vector<uint8_t> file(static_cast<size_t>(fileSize));
    if (Core::read_file_bytes(path, file.data(), static_cast<uint32_t>(fileSize)) != 0)
        return;
    const int32_t fileBytes = static_cast<int32_t>(fileSize);

    const uint8_t* chunk = file.data();
    int32_t chunkSize = fileBytes;
    CSettingStore settings;
    if (hasMagic(chunk, chunkSize, "ID_S")) {
        settings.deserialize(chunk, chunkSize);
        void* item = nullptr;
        int32_t length = 0;
        settings.findData("ARP_PRESET", &item, &length);
        if (!item)
            return;
        chunk = static_cast<const uint8_t*>(item);
        chunkSize = length;
    }
    std::vector<uint8_t> converted;
    int32_t readSize = 0;
    const uint8_t* arp2 = chunkToRead(chunk, chunkSize, converted, &readSize);
    auto takeFlags = [&summary](uint32_t flags) {
        for (int32_t b = 0; b < kStoredBanks; ++b)
            summary.enabled[b] = ((flags >> b) & 1u) != 0;
        summary.enabledCount = std::popcount(flags & 0xFu);
    };
    Arp2View view;
    if (view.read(arp2, readSize)) {
        takeFlags(view.bankFlags);
        for (int32_t b = 0; b < view.bankCount; ++b)
            buildBankEvents(arp2, readSize, b, summary.banks[b]);
        summary.mode = 0;
        return;
    }
    if (hasMagic(chunk, chunkSize, "ARPC") || hasMagic(chunk, chunkSize, "ID_S"))
        return;

    // Arp preset files are saved compressed and scrambled; the form does not say which.
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.load_from_memory(file.data(), static_cast<uint32_t>(fileBytes));
    const int32_t n = findStoredPresetIndex(&store);
    if (n < 0)
        return;
    store.set_folder("arp/arp%i/non_param", n);
    int32_t mode = 0;
    if (getStoredInt(&store, "mode", &mode))
        summary.mode = mode;
    for (int32_t p = 0; p < kStoredBanks; ++p) {
        store.set_folder("arp/arp%i/sequences", n);
        (void)CArpSequence::readArpPattern(&store, p, summary.banks[p]);
    }
    store.set_folder("arp/arp%i/arp_preset", n);
    void* stored = nullptr;
    uint32_t storedSize = 0;
    store.get_data("arp_data", &stored, &storedSize);
    Arp2View storedView;
    if (storedView.read(static_cast<const uint8_t*>(stored), static_cast<int32_t>(std::min<uint32_t>(storedSize, INT32_MAX))))
        takeFlags(storedView.bankFlags);
}
