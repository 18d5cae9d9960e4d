#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Vst3TestSupport.h"
#include "framework/ModuleEntry.h"
#include "framework/vst3/Ostra_VST3.h"
#include "framework/vst3/Ostra_VST3Entry.h"
#include "platform/os/OsLoadedModule.h"
#include "platform/vst3/CPluginFactory.h"

namespace {

using vst3test::seams;

// Every byte after the text is zero.
bool zeroPadded(const char* field, size_t size)
{
    for (size_t i = strnlen(field, size); i < size; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

struct Ostra_VST3EntryTest : testing::Test {
    vst3test::ScopedSeams installed;
    vst3::IPluginFactory* factory = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(vst3::gPluginFactory, nullptr) << "no factory is left from an earlier test";
        factory = GetPluginFactory();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override
    {
        if (factory) {
            EXPECT_EQ(factory->release(), 0u);
        }
        EXPECT_EQ(vst3::gPluginFactory, nullptr) << "the last release clears the process-wide factory";
    }
    void rebuild()
    {
        factory->release();
        factory = GetPluginFactory();
    }
    vst3::PClassInfo2 classInfo(int32_t index)
    {
        vst3::PClassInfo2 info;
        std::memset(&info, 0x5A, sizeof info);
        EXPECT_EQ(static_cast<vst3::IPluginFactory2*>(factory)->getClassInfo2(index, &info), vst3::kResultOk);
        return info;
    }
    Ostra_VST3* createWrapper(int32_t index)
    {
        const vst3::PClassInfo2 info = classInfo(index);
        void* object = nullptr;
        EXPECT_EQ(factory->createInstance(info.cid, vst3::IAudioProcessor::iid.toTUID(), &object), vst3::kResultOk);
        return static_cast<Ostra_VST3*>(static_cast<vst3::IAudioProcessor*>(object));
    }
};

TEST_F(Ostra_VST3EntryTest, TheFactoryIsMadeOnceAndCountsItsReferences)
{
    EXPECT_EQ(factory, static_cast<vst3::IPluginFactory*>(vst3::gPluginFactory));
    vst3::IPluginFactory* again = GetPluginFactory();
    EXPECT_EQ(again, factory) << "the same factory, with one more reference";
    EXPECT_EQ(again->release(), 1u);

    void* second = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::IPluginFactory2::iid.toTUID(), &second), vst3::kResultOk);
    EXPECT_EQ(static_cast<vst3::IPluginFactory2*>(second)->release(), 1u);

    // After the last release a new one is built from a fresh info list.
    seams().info.name = "Second Build";
    rebuild();
    EXPECT_STREQ(classInfo(0).name, "Second Build");
}

TEST_F(Ostra_VST3EntryTest, TheFactoryDescribesTheMakerAndTheProduct)
{
    vst3::PFactoryInfo info;
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(factory->getFactoryInfo(&info), vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "tamsell Audio / Brennix Sound");
    EXPECT_STREQ(info.url, "https://www.brennix.example");
    EXPECT_STREQ(info.email, "support@brennix.example");
    EXPECT_EQ(info.flags, 16);
    EXPECT_TRUE(zeroPadded(info.vendor, sizeof info.vendor));
    EXPECT_TRUE(zeroPadded(info.url, sizeof info.url));
    EXPECT_TRUE(zeroPadded(info.email, sizeof info.email));

    ASSERT_EQ(factory->countClasses(), 1);
    const vst3::PClassInfo2 product = classInfo(0);
    EXPECT_EQ(std::string(product.cid, 16), "duAtRBXNWRPRQrvl");
    EXPECT_EQ(product.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(product.category, "Audio Module Class");
    EXPECT_STREQ(product.name, "KDR Quorvel");
    EXPECT_EQ(product.classFlags, 0u);
    EXPECT_STREQ(product.subCategories, "Instrument|Synth");
    EXPECT_STREQ(product.vendor, "Brennix");
    EXPECT_STREQ(product.version, "1.4.2");
    EXPECT_STREQ(product.sdkVersion, "VST 3.1.0");
    for (const auto& [field, size] : {std::pair<const char*, size_t>{product.category, 32}, {product.name, 64},
                                      {product.subCategories, 128}, {product.vendor, 64}, {product.version, 64},
                                      {product.sdkVersion, 64}})
        EXPECT_TRUE(zeroPadded(field, size)) << field;

    vst3::PClassInfo first;
    ASSERT_EQ(factory->getClassInfo(0, &first), vst3::kResultOk);
    EXPECT_EQ(std::memcmp(first.cid, product.cid, 16), 0);
    EXPECT_STREQ(first.name, "KDR Quorvel");
    EXPECT_EQ(factory->getClassInfo(1, &first), vst3::kResultFalse);
    EXPECT_EQ(static_cast<vst3::IPluginFactory2*>(factory)->getClassInfo2(-1, nullptr), vst3::kResultFalse);
}

TEST_F(Ostra_VST3EntryTest, TheThirdFactoryGivesTheClassTextsInUtf16)
{
    seams().info.name = "Quorvel \xC3\x9C" "ber";  // two bytes of UTF-8, one unit of UTF-16
    rebuild();
    void* object = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::IPluginFactory3::iid.toTUID(), &object), vst3::kResultOk);
    auto* third = static_cast<vst3::IPluginFactory3*>(object);
    EXPECT_EQ(third->setHostContext(nullptr), vst3::kResultOk);

    vst3::PClassInfoW wide;
    std::memset(&wide, 0x5A, sizeof wide);
    ASSERT_EQ(third->getClassInfoUnicode(0, &wide), vst3::kResultOk);
    const vst3::PClassInfo2 narrow = classInfo(0);
    EXPECT_EQ(std::memcmp(wide.cid, narrow.cid, 16), 0);
    EXPECT_EQ(wide.cardinality, narrow.cardinality);
    EXPECT_STREQ(wide.category, "Audio Module Class");
    EXPECT_STREQ(wide.subCategories, "Instrument|Synth");
    EXPECT_EQ(std::u16string(wide.name), u"Quorvel \u00DCber");
    EXPECT_EQ(std::u16string(wide.vendor), u"Brennix");
    EXPECT_EQ(std::u16string(wide.version), u"1.4.2");
    EXPECT_EQ(std::u16string(wide.sdkVersion), u"VST 3.1.0");
    EXPECT_EQ(wide.name[63], 0);
    EXPECT_EQ(third->getClassInfoUnicode(1, &wide), vst3::kResultFalse);
    EXPECT_EQ(third->getClassInfoUnicode(0, nullptr), vst3::kResultFalse);
    EXPECT_EQ(third->release(), 1u);
}

TEST_F(Ostra_VST3EntryTest, ClassRecordsFollowTheEntries)
{
    const std::string seventy(70, 'n');
    const struct {
        const char* label;
        int32_t kind;
        const char* name;
        const char* subCategories;
        std::string expectedName;
    } cases[] = {
        {"instrument", 1002, "Synth", "Instrument|Synth", "Synth"},
        {"effect with MIDI", 1001, "Gate", "Fx|Brennix", "Gate"},
        {"effect", 1000, "Delay", "Fx|Brennix", "Delay"},
        {"long name", 1002, seventy.c_str(), "Instrument|Synth", std::string(63, 'n')},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        seams().info.kind = row.kind;
        seams().info.name = row.name;
        seams().info.uniqueId = Ostra::fourCharCode("Ab12");
        rebuild();
        const vst3::PClassInfo2 info = classInfo(0);
        EXPECT_STREQ(info.subCategories, row.subCategories);
        EXPECT_EQ(std::string(info.name), row.expectedName);
        EXPECT_EQ(info.name[63], 0);
        EXPECT_EQ(std::string(info.cid, 16), "duAtRBXNWRPRAb12");
    }
}

// Ten plug-ins at the most, each class creating the wrapper of its own entry.
void fillTwelve(Ostra::PluginInfoList& list)
{
    static const char* const names[12] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11"};
    for (uint32_t i = 0; i < 12; ++i) {
        Ostra::PluginInfo entry = Ostra::productPluginInfo();
        entry.uniqueId = Ostra::fourCharCode("Pl00") + ((i / 10) << 8) + (i % 10);
        entry.name = names[i];
        entry.outputPairs = 1 + int32_t(i);
        list.add(entry);
    }
}

TEST_F(Ostra_VST3EntryTest, AtMostTenClassesEachMakingItsOwnPlugIn)
{
    Ostra::installPluginInfoList(fillTwelve);
    rebuild();
    ASSERT_EQ(factory->countClasses(), 10);
    for (int32_t index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        const vst3::PClassInfo2 info = classInfo(index);
        EXPECT_EQ(std::string(info.cid, 12), "duAtRBXNWRPR") << "the same stem for every class";
        EXPECT_EQ(info.cid[15], char('0' + index));
        Ostra_VST3* wrapper = createWrapper(index);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->getPluginIndex(), index);
        EXPECT_STREQ(wrapper->getPluginInfo().name, info.name);
        EXPECT_EQ(wrapper->getOutputBuffer().getChannelCount(), size_t(2 * (1 + index)));
        EXPECT_EQ(wrapper->release(), 0u) << "the creation reference went to the host";
    }
    EXPECT_EQ(seams().coresAlive, 0);
}

TEST_F(Ostra_VST3EntryTest, InstancesAreIndependentWrappersWithCoresOfTheirOwn)
{
    Ostra_VST3* first = createWrapper(0);
    Ostra_VST3* second = createWrapper(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(seams().coresMade, 2);
    EXPECT_NE(first->getCore(), second->getCore());
    EXPECT_NE(&first->getPluginInfo(), &second->getPluginInfo()) << "each keeps its own copy of the entry";
    EXPECT_EQ(first->getInputBuffer().getFrameCount(), 4096u);
    EXPECT_EQ(first->getInputBuffer().getChannelCount(), 2u);
    EXPECT_EQ(first->getOutputBuffer().getChannelCount(), 34u);

    // Any interface of the object may be asked for at creation.
    void* component = nullptr;
    ASSERT_EQ(factory->createInstance(classInfo(0).cid, vst3::IComponent::iid.toTUID(), &component), vst3::kResultOk);
    vst3test::FakeHostApplication host;
    auto* asComponent = static_cast<vst3::IComponent*>(component);
    EXPECT_EQ(asComponent->initialize(&host), vst3::kResultOk);
    EXPECT_EQ(asComponent->getBusCount(vst3::kAudio, vst3::kOutput), 17);
    asComponent->terminate();
    asComponent->release();

    // The factory may go first; instances live on.
    factory->release();
    factory = nullptr;
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(second->release(), 0u);
    EXPECT_EQ(seams().coresAlive, 0);
}

TEST_F(Ostra_VST3EntryTest, CreateInstanceRefusesUnknownClassesAndInterfaces)
{
    const vst3::PClassInfo2 info = classInfo(0);
    void* object = reinterpret_cast<void*>(1);
    char other[16];
    std::memcpy(other, info.cid, 16);
    other[15] = 'x';
    EXPECT_EQ(factory->createInstance(other, vst3::IAudioProcessor::iid.toTUID(), &object), vst3::kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(seams().coresMade, 0) << "nothing made for a class that is not there";
    EXPECT_EQ(factory->createInstance(nullptr, vst3::IAudioProcessor::iid.toTUID(), &object), vst3::kNoInterface);

    EXPECT_EQ(factory->createInstance(info.cid, vst3::IPluginFactory::iid.toTUID(), &object), vst3::kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(seams().coresMade, 1);
    EXPECT_EQ(seams().coresAlive, 0) << "an instance without the interface is gone again";
}

TEST_F(Ostra_VST3EntryTest, ACoreThatCannotBeMadeAtCreationIsMadeAtInitialize)
{
    seams().recipe.failCreation = true;
    Ostra_VST3* wrapper = createWrapper(0);
    ASSERT_NE(wrapper, nullptr) << "the instance exists without its core";
    EXPECT_EQ(wrapper->getCore(), nullptr);
    seams().recipe.failCreation = false;
    vst3test::FakeHostApplication host;
    EXPECT_EQ(wrapper->initialize(&host), vst3::kResultOk);
    EXPECT_NE(wrapper->getCore(), nullptr);
    wrapper->terminate();
    wrapper->release();
}

TEST(Ostra_VST3ModuleTest, InitAndExitAnswerTrueAndHandOverTheModuleHandle)
{
    vst3::gModuleHandle = nullptr;
    EXPECT_TRUE(InitDll());
    EXPECT_EQ(vst3::gModuleHandle, Ostra::getModuleHandle());
    EXPECT_NE(vst3::gModuleHandle, nullptr) << "the module entry kept the handle at load";
    EXPECT_TRUE(InitDll()) << "calls are not counted";
    EXPECT_TRUE(ExitDll());
    EXPECT_TRUE(ExitDll());

    // Linux hosts hand over the loader's handle; nested entries keep the first.
    int loaderHandle = 0;
    int otherHandle = 0;
    EXPECT_TRUE(ModuleEntry(&loaderHandle));
    EXPECT_EQ(vst3::gModuleHandle, &loaderHandle);
    EXPECT_TRUE(ModuleEntry(&otherHandle));
    EXPECT_EQ(vst3::gModuleHandle, &loaderHandle);
    EXPECT_TRUE(ModuleExit());
    EXPECT_TRUE(ModuleExit());
    EXPECT_TRUE(ModuleExit()) << "an unmatched exit is harmless";
    EXPECT_TRUE(ModuleEntry(nullptr));
    EXPECT_EQ(vst3::gModuleHandle, Ostra::getModuleHandle()) << "without a handle, the module's own";
    EXPECT_TRUE(ModuleExit());
}

// The built module, loaded from its bundle as a Linux host loads it, shows its VST3 exports
// and makes the product's instrument with its own core.
TEST(Ostra_VST3ModuleTest, TheModuleExportsTheFactory)
{
    const char* folder = std::getenv("QUORVEL_TEST_BUILD_DIR");
    ASSERT_NE(folder, nullptr) << "QUORVEL_TEST_BUILD_DIR is not set";
    const std::string path =
        (std::filesystem::path(folder) / "quorvel.vst3" / "Contents" / "x86_64-linux" / "quorvel.so").string();
    os::LoadedModule module;
    ASSERT_TRUE(module.load(path)) << module.getError();
    auto* moduleEntry = reinterpret_cast<bool (*)(void*)>(module.findSymbol("ModuleEntry"));
    auto* moduleExit = reinterpret_cast<bool (*)()>(module.findSymbol("ModuleExit"));
    ASSERT_NE(moduleEntry, nullptr);
    ASSERT_NE(moduleExit, nullptr);
    EXPECT_TRUE(moduleEntry(module.nativeHandle()));
    auto* initDll = reinterpret_cast<bool (*)()>(module.findSymbol("InitDll"));
    auto* exitDll = reinterpret_cast<bool (*)()>(module.findSymbol("ExitDll"));
    auto* getFactory = reinterpret_cast<vst3::IPluginFactory* (*)()>(module.findSymbol("GetPluginFactory"));
    ASSERT_NE(initDll, nullptr);
    ASSERT_NE(exitDll, nullptr);
    ASSERT_NE(getFactory, nullptr);
    EXPECT_EQ(module.findSymbol("_ZN10Ostra_VST37processERN4vst311ProcessDataE"), nullptr) << "the wrapper stays inside";

    EXPECT_TRUE(initDll());
    vst3::IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(factory, static_cast<vst3::IPluginFactory*>(vst3::gPluginFactory)) << "the module has its own";
    ASSERT_EQ(factory->countClasses(), 1);
    vst3::PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), vst3::kResultOk);
    EXPECT_STREQ(info.name, "KDR Quorvel");

    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, vst3::IComponent::iid.toTUID(), &object), vst3::kResultOk);
    auto* component = static_cast<vst3::IComponent*>(object);
    vst3test::FakeHostApplication host;
    ASSERT_EQ(component->initialize(&host), vst3::kResultOk);
    EXPECT_EQ(component->getBusCount(vst3::kAudio, vst3::kOutput), 17);
    EXPECT_EQ(component->getBusCount(vst3::kEvent, vst3::kInput), 1);
    EXPECT_EQ(component->terminate(), vst3::kResultOk);
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_TRUE(exitDll());
    EXPECT_TRUE(moduleExit());
    EXPECT_EQ(host.references, 0);
}

}  // namespace
