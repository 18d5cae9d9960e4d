#include "framework/vst3/Ostra_VST3Entry.h"

#include <cstring>

#include "framework/ModuleEntry.h"
#include "framework/PluginInfo.h"
#include "framework/vst3/Ostra_VST3.h"
#include "platform/vst3/CPluginFactory.h"

namespace {

constexpr int32_t kMaxClasses = 10;

// ModuleEntry calls not yet matched by ModuleExit; hosts call both on their main thread.
int32_t moduleEntries = 0;
// The first twelve bytes of every class id of the module; the plug-in's unique id follows.
constexpr char kClassIdStem[] = "duAtRBXNWRPR";

constexpr vst3::CreateFunction kCreateFunctions[kMaxClasses] = {
    &Ostra_VST3::createInstance<0>, &Ostra_VST3::createInstance<1>, &Ostra_VST3::createInstance<2>,
    &Ostra_VST3::createInstance<3>, &Ostra_VST3::createInstance<4>, &Ostra_VST3::createInstance<5>,
    &Ostra_VST3::createInstance<6>, &Ostra_VST3::createInstance<7>, &Ostra_VST3::createInstance<8>,
    &Ostra_VST3::createInstance<9>,
};

// Byte by byte up to the field's size less one, the rest zero.
template <size_t N>
void copyField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text)
        std::memcpy(field, text, strnlen(text, N - 1));
}

// The class record of one plug-in of the info list.
vst3::PClassInfo2 describeClass(const Ostra::PluginInfo& entry)
{
    vst3::PClassInfo2 record{};
    std::memcpy(record.cid, kClassIdStem, 12);
    for (int b = 0; b < 4; ++b)
        record.cid[12 + b] = static_cast<char>((entry.uniqueId >> (24 - 8 * b)) & 0xFF);
    record.cardinality = vst3::PClassInfo2::kManyInstances;
    copyField(record.category, "Audio Module Class");
    copyField(record.name, entry.name);
    record.classFlags = 0;
    copyField(record.subCategories, entry.kind == Ostra::PluginInfo::kInstrument ? "Instrument|Synth" : "Fx|Brennix");
    copyField(record.vendor, entry.vendorName);
    copyField(record.version, entry.versionText);
    copyField(record.sdkVersion, "VST 3.1.0");
    return record;
}

vst3::CPluginFactory* buildFactory()
{
    Ostra::PluginInfoList list;
    Ostra::getPluginInfoList(list);
    vst3::PFactoryInfo factoryInfo{};
    copyField(factoryInfo.vendor, list.makerText);
    copyField(factoryInfo.url, list.makerWebAddress);
    copyField(factoryInfo.email, list.makerEmail);
    factoryInfo.flags = vst3::PFactoryInfo::kUnicode;

    // Its one reference is the one handed to the host.
    auto* factory = new vst3::CPluginFactory(factoryInfo);
    try {
        for (int32_t index = 0; index < list.getCount() && index < kMaxClasses; ++index) {
            const vst3::PClassInfo2 record = describeClass(*list.get(index));
            factory->registerClass(&record, kCreateFunctions[index], nullptr);
        }
    } catch (...) {
        factory->release();
        throw;
    }
    return factory;
}

}  // namespace

vst3::IPluginFactory* GetPluginFactory()
{
    if (vst3::gPluginFactory) {
        vst3::gPluginFactory->addRef();
        return vst3::gPluginFactory;
    }
    // Nothing may leave the module as an exception.
    try {
        vst3::gPluginFactory = buildFactory();
    } catch (...) {
        return nullptr;
    }
    return vst3::gPluginFactory;
}

bool InitDll()
{
    vst3::gModuleHandle = Ostra::getModuleHandle();
    return true;
}

bool ExitDll() { return true; }

// Linux hosts call these around their use of the module, in pairs that may nest.
bool ModuleEntry(void* sharedLibraryHandle)
{
    if (moduleEntries++ == 0)
        vst3::gModuleHandle = sharedLibraryHandle ? sharedLibraryHandle : Ostra::getModuleHandle();
    return true;
}

bool ModuleExit()
{
    if (moduleEntries > 0)
        --moduleEntries;
    return true;
}
