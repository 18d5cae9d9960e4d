#include "source/presets/ModuleParameterBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/StoredValue.h"

namespace {

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

struct StoredRecord {
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float value = 0.0f;
    std::string name;
    bool fromNames = false;  // a name of the older form; its value comes from "quick_load"
};

float readFloat(const uint8_t* bytes)
{
    const uint32_t word = Core::read_le32(bytes);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

void writeFloat(uint8_t* bytes, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    Core::write_le32(bytes, word);
}

// Stored values reach the parameters limited to 0..1, whatever path they took.
float limitedUnit(float x) { return std::clamp(x, 0.0f, 1.0f); }

void readRecords(Core::CDataStore* store, std::vector<StoredRecord>* records)
{
    int32_t stored = 0;
    getStoredInt(store, "num_params", &stored);
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data("param_data", &data, &size);
    if (!data || stored <= 0)
        return;
    const uint32_t held = std::min<uint32_t>(static_cast<uint32_t>(stored), size / kParamRecordSize);
    const auto* bytes = static_cast<const uint8_t*>(data);
    records->reserve(held);
    for (uint32_t k = 0; k < held; ++k) {
        const uint8_t* record = bytes + static_cast<size_t>(k) * kParamRecordSize;
        StoredRecord r;
        r.minValue = readFloat(record);
        r.maxValue = readFloat(record + 4);
        r.value = readFloat(record + 8);
        const char* name = reinterpret_cast<const char*>(record + 12);
        r.name.assign(name, strnlen(name, 64));
        records->push_back(std::move(r));
    }
}

// Names of the older form: a length byte (1..127) and that many characters, without end marks.
void readOlderNames(Core::CDataStore* store, std::vector<StoredRecord>* records)
{
    void* data = nullptr;
    uint32_t size = 0;
    store->get_data("param_names", &data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t at = 0;
    while (bytes && at < size) {
        const uint32_t length = bytes[at];
        if (length == 0 || length > 127 || at + 1 + length > size)
            break;
        StoredRecord r;
        r.name.assign(reinterpret_cast<const char*>(bytes + at + 1), length);
        r.fromNames = true;
        records->push_back(std::move(r));
        at += length + 1;
    }
}

// The record names of a table for one module index, printed once: a preset holds a record
// for most parameters, and printing every name again per record made loading quadratic.
class DescriptorNames {
public:
    DescriptorNames(const param_descriptor_t* table, int32_t count, int32_t moduleIndex, int32_t naming)
    {
        char printed[64];
        indices_.reserve(size_t(count));
        for (int32_t j = 0; j < count; ++j) {
            formatParamRecordName(printed, &table[j], moduleIndex, naming);
            indices_.emplace(printed, j);  // the first of equal names wins
        }
    }

    // The first descriptor whose record name is name, or -1.
    int32_t find(const std::string& name) const
    {
        const auto it = indices_.find(name);
        return it == indices_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<std::string, int32_t> indices_;
};

// The record's value in the descriptor's normalised terms; false when the stored number (or
// what the converter made of it) is not finite.
bool recordValue(const StoredRecord& r, const param_descriptor_t& d, ParamValueConverter converter, void* user,
                 float* normalized)
{
    if (!std::isfinite(r.value) || !std::isfinite(r.minValue) || !std::isfinite(r.maxValue))
        return false;
    float v = r.value <= r.minValue ? r.minValue : std::min(r.value, r.maxValue);
    if (converter)
        v = converter(&d, v, r.minValue, r.maxValue, 1, user);
    if (!std::isfinite(v))
        return false;
    *normalized = d.toNormalized(v);
    return true;
}

}  // namespace

void formatParamRecordName(char* buffer, const param_descriptor_t* descriptor, int32_t moduleIndex, int32_t naming)
{
    buffer[0] = 0;
    if (!descriptor || !descriptor->idFormat)
        return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (naming == kParamNamingNotes)
        std::snprintf(buffer, 64, descriptor->idFormat, kNoteNames[((moduleIndex % 12) + 12) % 12]);
    else
        std::snprintf(buffer, 64, descriptor->idFormat, moduleIndex);
#pragma GCC diagnostic pop
}

void saveModuleParameters(Core::CDataStore* store, const float* values, const param_descriptor_t* table,
                          int32_t count, int32_t moduleIndex, int32_t /*instances*/, int32_t naming)
{
    if (!store || !values || !table || count < 0)
        return;
    std::vector<uint8_t> records(static_cast<size_t>(count) * kParamRecordSize, 0);
    for (int32_t j = 0; j < count; ++j) {
        uint8_t* record = records.data() + static_cast<size_t>(j) * kParamRecordSize;
        const param_descriptor_t& d = table[j];
        writeFloat(record, d.minValue);
        writeFloat(record + 4, d.maxValue);
        writeFloat(record + 8, d.toPlain(values[j]));
        char name[64];
        formatParamRecordName(name, &d, moduleIndex, naming);
        std::memcpy(record + 12, name, std::min<size_t>(std::strlen(name), 63));
    }
    putStoredInt(store, "num_params", count);
    store->set_data("param_data", records.data(), static_cast<uint32_t>(records.size()));
}

void loadModuleParameters(float* values, Core::CDataStore* store, int32_t storedCount,
                          const param_descriptor_t* table, int32_t count, int32_t moduleIndex, int32_t /*instances*/,
                          int32_t naming, ParamValueConverter converter, void* user)
{
    if (!values || !table || count <= 0)
        return;
    for (int32_t j = 0; j < count; ++j)
        values[j] = table[j].toNormalized(table[j].defaultValue);
    if (!store)
        return;

    std::vector<StoredRecord> records;
    const bool olderNames = !store->has_key("param_data");
    if (olderNames)
        readOlderNames(store, &records);
    else
        readRecords(store, &records);

    void* data = nullptr;
    uint32_t size = 0;
    store->get_data("quick_load", &data, &size);
    const auto* quick = static_cast<const uint8_t*>(data);
    const uint32_t quickCount = quick ? size / 4 : 0;
    if (!quick && olderNames)
        return;

    if (records.empty()) {
        const uint32_t n = std::min<uint32_t>(std::min<uint32_t>(count, std::max(storedCount, 0)), quickCount);
        for (uint32_t j = 0; j < n; ++j) {
            const float x = readFloat(quick + 4 * j);
            if (std::isfinite(x))
                values[j] = limitedUnit(x);
        }
        return;
    }

    const DescriptorNames names(table, count, moduleIndex, naming);
    for (size_t k = 0; k < records.size(); ++k) {
        const StoredRecord& r = records[k];
        const int32_t j = names.find(r.name);
        if (j < 0)
            continue;
        float normalized = 0.0f;
        if (r.fromNames) {
            if (k >= quickCount)
                continue;
            normalized = readFloat(quick + 4 * k);
            if (converter && std::isfinite(normalized))
                normalized = converter(&table[j], normalized, 0.0f, 0.0f, 0, user);
            if (!std::isfinite(normalized))
                continue;
        } else if (!recordValue(r, table[j], converter, user, &normalized)) {
            continue;
        }
        values[j] = limitedUnit(normalized);
    }
}

int32_t findStoredModuleIndex(Core::CDataStore* store, const param_descriptor_t* table, int32_t count,
                              int32_t preferred, int32_t instances, int32_t naming)
{
    if (!store || !table || count <= 0)
        return preferred;
    std::vector<StoredRecord> records;
    if (store->has_key("param_data"))
        readRecords(store, &records);
    else
        readOlderNames(store, &records);
    const auto holds = [&](int32_t index) {
        const DescriptorNames names(table, count, index, naming);
        for (const StoredRecord& r : records)
            if (names.find(r.name) >= 0)
                return true;
        return false;
    };
    if (records.empty() || holds(preferred))
        return preferred;
    for (int32_t index = 0; index < instances; ++index)
        if (index != preferred && holds(index))
            return index;
    return preferred;
}

ModuleParameterList collectModuleParameters(Ostra::IPluginParameter* const* parameters, int32_t count)
{
    ModuleParameterList list;
    for (int32_t i = 0; parameters && i < count; ++i)
        if (auto* p = dynamic_cast<CQuorvelParam*>(parameters[i])) {
            list.parameters.push_back(p);
            list.descriptors.push_back(*p->getDescriptor());
            list.values.push_back(static_cast<float>(p->getNormalized()));
        }
    return list;
}
