#include "framework/PluginInfo.h"

#include <atomic>
#include <cstring>

namespace Ostra {

namespace {
std::atomic<PluginInfoListFiller> installedFiller{nullptr};
}

PluginInfoList::PluginInfoList()
    : makerText("tamsell Audio / Brennix Sound"),
      makerWebAddress("https://www.brennix.example"),
      makerEmail("support@brennix.example")
{
    capacity = kGrowth;
    records = new PluginInfo*[capacity]();
}

PluginInfoList::~PluginInfoList() { clear(); }

PluginInfoList::PluginInfoList(const PluginInfoList& other) : PluginInfoList() { assign(other); }

PluginInfoList& PluginInfoList::operator=(const PluginInfoList& other)
{
    assign(other);
    return *this;
}

void PluginInfoList::add(const PluginInfo& record)
{
    if (count == capacity) {
        const int32_t grown = capacity + kGrowth;
        auto** larger = new PluginInfo*[grown]();
        if (records)
            std::memcpy(larger, records, sizeof(PluginInfo*) * count);
        delete[] records;
        records = larger;
        capacity = grown;
    }
    records[count++] = new PluginInfo(record);
}

void PluginInfoList::assign(const PluginInfoList& other)
{
    if (this == &other)
        return;
    clear();
    for (int32_t i = 0; i < other.count; ++i)
        add(*other.records[i]);
    makerText = other.makerText;
    makerWebAddress = other.makerWebAddress;
    makerEmail = other.makerEmail;
}

void PluginInfoList::clear()
{
    for (int32_t i = 0; i < count; ++i)
        delete records[i];
    delete[] records;
    records = nullptr;
    count = 0;
    capacity = 0;
}

PluginInfo productPluginInfo()
{
    PluginInfo info;
    info.uniqueId = fourCharCode("Qrvl");
    info.name = "KDR Quorvel";
    info.familyName = "Brennix Tonewerk";
    info.vendorName = "Brennix";
    info.inputPairs = 0;
    info.outputPairs = 17;
    info.numPrograms = 1;
    info.versionText = "1.4.2";
    info.kind = PluginInfo::kInstrument;
    info.hasSidechain = 0;
    info.versionNumber = 0x10402;
    info.midiChannels = 1;
    return info;
}

void getPluginInfoList(PluginInfoList& list)
{
    if (PluginInfoListFiller filler = installedFiller.load()) {
        filler(list);
        return;
    }
    list.add(productPluginInfo());
}

void installPluginInfoList(PluginInfoListFiller filler) { installedFiller.store(filler); }

}  // namespace Ostra
