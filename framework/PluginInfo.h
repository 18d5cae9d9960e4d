#pragma once

#include <cstdint>

namespace Ostra {

// One plug-in of the module as every wrapper describes it to its host.
struct PluginInfo {
    enum Kind : int32_t {
        kEffectWithMidi = 1001,
        kInstrument = 1002,
    };

    uint32_t uniqueId = 0;  // four characters, first in the most significant byte
    const char* name = "";
    const char* familyName = "";
    const char* vendorName = "";
    int32_t inputPairs = 0;
    int32_t outputPairs = 0;
    int32_t numPrograms = 1;
    const char* versionText = "";
    int32_t kind = 0;
    uint8_t hasSidechain = 0;
    int32_t versionNumber = 0;  // major x 65536 + minor x 256 + patch
    int32_t midiChannels = 0;
};

// The plug-ins of one module, with the maker's texts. Records are heap copies owned by the
// list; their texts are static and never copied.
class PluginInfoList {
public:
    PluginInfoList();
    ~PluginInfoList();
    PluginInfoList(const PluginInfoList& other);
    PluginInfoList& operator=(const PluginInfoList& other);

    void add(const PluginInfo& record);
    void assign(const PluginInfoList& other);
    // No range check: callers keep 0 <= index < getCount().
    PluginInfo* get(int32_t index) const { return records[index]; }
    void clear();

    int32_t getCount() const { return count; }
    int32_t getCapacity() const { return capacity; }

    const char* makerText;
    const char* makerWebAddress;
    const char* makerEmail;

private:
    static constexpr int32_t kGrowth = 5;

    PluginInfo** records = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// The product's record.
PluginInfo productPluginInfo();

// Fills the list with the module's plug-ins.
void getPluginInfoList(PluginInfoList& list);

// Replaceable so that a wrapper can describe modules of its own. Null restores the product's list.
using PluginInfoListFiller = void (*)(PluginInfoList& list);
void installPluginInfoList(PluginInfoListFiller filler);

constexpr uint32_t fourCharCode(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

}  // namespace Ostra
