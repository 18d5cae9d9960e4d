#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vst3TestSupport.h"
#include "framework/vst3/OstraVST3Parameter.h"
#include "framework/vst3/Ostra_VST3.h"
#include "platform/vst3/IMidiMapping.h"
#include "platform/vst3/IUnitInfo.h"

namespace {

using vst3test::seams;
using vst3test::utf8;

constexpr vst3::ParamID kBypassId = 0x4D427970;      // 'MByp'
constexpr vst3::ParamID kFirstController = 0x43303030;  // 'C000'
constexpr int32_t kControllers = 2080;

struct BusSummary {
    std::string name;
    int32_t channels;
    int32_t type;
    uint32_t flags;
    bool operator==(const BusSummary&) const = default;
};

struct ParameterSummary {
    vst3::ParamID id;
    std::string title;
    int32_t stepCount;
    double defaultValue;
    int32_t flags;
    bool operator==(const ParameterSummary&) const = default;
};

struct Ostra_VST3Test : vst3test::WrapperTest {
    std::vector<BusSummary> buses(vst3::MediaType type, vst3::BusDirection direction) const
    {
        std::vector<BusSummary> result;
        for (int32_t i = 0; i < wrapper->getBusCount(type, direction); ++i) {
            vst3::BusInfo info{};
            EXPECT_EQ(wrapper->getBusInfo(type, direction, i, info), vst3::kResultOk);
            EXPECT_EQ(info.mediaType, type);
            EXPECT_EQ(info.direction, direction);
            result.push_back({utf8(info.name), info.channelCount, info.busType, info.flags});
        }
        return result;
    }
    std::vector<ParameterSummary> parameterList() const
    {
        std::vector<ParameterSummary> result;
        for (int32_t i = 0; i < wrapper->getParameterCount(); ++i) {
            vst3::ParameterInfo info{};
            EXPECT_EQ(wrapper->getParameterInfo(i, info), vst3::kResultOk);
            result.push_back({info.id, utf8(info.title), info.stepCount, info.defaultNormalizedValue, info.flags});
        }
        return result;
    }
    std::string parameterText(vst3::ParamID id, double value) const
    {
        vst3::String128 text = {};
        EXPECT_EQ(wrapper->getParamStringByValue(id, value, text), vst3::kResultOk);
        return utf8(text);
    }
};

TEST_F(Ostra_VST3Test, CreationCopiesTheEntryMakesTheCoreAndSizesTheBuffers)
{
    create();
    EXPECT_EQ(seams().coresMade, 1);
    ASSERT_NE(wrapper->getCore(), nullptr);
    EXPECT_EQ(core()->callback, static_cast<Ostra::OstraCallback*>(wrapper));
    EXPECT_EQ(wrapper->getPluginIndex(), 0);
    EXPECT_EQ(wrapper->getPluginInfo().uniqueId, Ostra::fourCharCode("Qrvl"));
    EXPECT_STREQ(wrapper->getPluginInfo().name, "KDR Quorvel");
    EXPECT_EQ(wrapper->getInputBuffer().getFrameCount(), 4096u);
    EXPECT_EQ(wrapper->getInputBuffer().getChannelCount(), 2u);
    EXPECT_EQ(wrapper->getOutputBuffer().getFrameCount(), 4096u);
    EXPECT_EQ(wrapper->getOutputBuffer().getChannelCount(), 34u);
    EXPECT_EQ(wrapper->getWrapperKind(), Ostra::OstraCallback::kWrapperVST3);
    EXPECT_EQ(wrapper->getSelectedUnit(), 0);
    EXPECT_EQ(wrapper->getUnitCount(), 0) << "units come with initialize";
    EXPECT_EQ(wrapper->getParameterCount(), 0);
    EXPECT_EQ(wrapper->addRef(), 2u) << "an instance starts with one reference";
    EXPECT_EQ(wrapper->release(), 1u);
}

TEST_F(Ostra_VST3Test, EveryInterfaceOfTheObjectIsAnsweredWithAReference)
{
    create();
    const struct {
        const char* name;
        vst3::FUID iid;
    } interfaces[] = {
        {"FUnknown", vst3::FUnknown::iid},
        {"IPluginBase", vst3::IPluginBase::iid},
        {"IComponent", vst3::IComponent::iid},
        {"IAudioProcessor", vst3::IAudioProcessor::iid},
        {"IEditController", vst3::IEditController::iid},
        {"IEditController2", vst3::IEditController2::iid},
        {"IUnitInfo", vst3::IUnitInfo::iid},
        {"IProgramListData", vst3::IProgramListData::iid},
        {"IMidiMapping", vst3::IMidiMapping::iid},
    };
    vst3::FUnknown* identity = nullptr;
    for (const auto& row : interfaces) {
        SCOPED_TRACE(row.name);
        void* object = nullptr;
        ASSERT_EQ(wrapper->queryInterface(row.iid.toTUID(), &object), vst3::kResultOk);
        ASSERT_NE(object, nullptr);
        // Every answer leads back to the same object.
        void* unknown = nullptr;
        auto* answered = static_cast<vst3::FUnknown*>(object);
        ASSERT_EQ(answered->queryInterface(vst3::FUnknown::iid.toTUID(), &unknown), vst3::kResultOk);
        if (!identity)
            identity = static_cast<vst3::FUnknown*>(unknown);
        EXPECT_EQ(unknown, identity);
        EXPECT_EQ(answered->release(), 2u);
        EXPECT_EQ(answered->release(), 1u) << "one reference per answer";
    }

    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(wrapper->queryInterface(vst3::FUID(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF).toTUID(), &object), vst3::kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(wrapper->queryInterface(vst3::IHostApplication::iid.toTUID(), &object), vst3::kNoInterface);
    EXPECT_EQ(wrapper->addRef(), 2u) << "a refused query adds no reference";
    wrapper->release();
}

TEST_F(Ostra_VST3Test, AnInstrumentGetsOutputBusesMidiBusesAndTheRootUnit)
{
    createAndInitialize();
    EXPECT_TRUE(buses(vst3::kAudio, vst3::kInput).empty()) << "no input pairs, no side chain";
    const std::vector<BusSummary> outputs = buses(vst3::kAudio, vst3::kOutput);
    ASSERT_EQ(outputs.size(), 17u);
    EXPECT_EQ(outputs[0], (BusSummary{"Main Out", 2, vst3::kMain, vst3::BusInfo::kDefaultActive}));
    EXPECT_EQ(outputs[1].name, "Aux Out") << "the core names the pair of channel 2";
    EXPECT_EQ(outputs[2], (BusSummary{"KDR Quorvel Stereo Out 3", 2, vst3::kMain, vst3::BusInfo::kDefaultActive}));
    EXPECT_EQ(outputs[16].name, "KDR Quorvel Stereo Out 17");
    EXPECT_EQ(buses(vst3::kEvent, vst3::kInput),
              (std::vector<BusSummary>{{"Midi In", 1, vst3::kMain, vst3::BusInfo::kDefaultActive}}));
    EXPECT_EQ(buses(vst3::kEvent, vst3::kOutput),
              (std::vector<BusSummary>{{"Midi Out", 1, vst3::kMain, vst3::BusInfo::kDefaultActive}}));

    ASSERT_EQ(wrapper->getUnitCount(), 1);
    vst3::UnitInfo unit{};
    ASSERT_EQ(wrapper->getUnitInfo(0, unit), vst3::kResultOk);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(utf8(unit.name), "Root");
    EXPECT_EQ(unit.programListId, 0x506C7374) << "'Plst'";
    EXPECT_EQ(wrapper->getUnitInfo(1, unit), vst3::kResultFalse);
    EXPECT_EQ(wrapper->getUnitInfo(-1, unit), vst3::kResultFalse);

    EXPECT_EQ(core()->sampleRates, (std::vector<double>{44100.0}));
    EXPECT_EQ(core()->blockSizes, (std::vector<int32_t>{1024, 1024})) << "announced before and after the buffers";
    EXPECT_EQ(wrapper->getInputBuffer().getChannelCount(), 0u);
    EXPECT_EQ(wrapper->getOutputBuffer().getChannelCount(), 34u);
    EXPECT_EQ(wrapper->getOutputBuffer().getFrameCount(), 1024u);
    EXPECT_STREQ(wrapper->getHostName(), "Fake VST3 Host");
    EXPECT_EQ(host.references, 1) << "the context is kept, the host application interface given back";
}

TEST_F(Ostra_VST3Test, BusesAndControllersFollowTheCategory)
{
    const struct {
        const char* name;
        int32_t kind;
        int32_t inputPairs;
        uint8_t sidechain;
        std::vector<BusSummary> inputs;
        size_t midiIn, midiOut;
        size_t inputChannels;
        bool controllers;
    } cases[] = {
        {"effect", 1000, 1, 1,
         {{"Stereo In", 2, vst3::kMain, vst3::BusInfo::kDefaultActive},
          {"Sidechain", 2, vst3::kAux, vst3::BusInfo::kDefaultActive}},
         0, 0, 6, false},
        {"effect with MIDI", 1001, 1, 0, {{"Stereo In", 2, vst3::kMain, vst3::BusInfo::kDefaultActive}}, 1, 0, 2, true},
        {"side chain only", 1001, 0, 1, {{"Sidechain", 2, vst3::kAux, vst3::BusInfo::kDefaultActive}}, 1, 0, 4, true},
        {"instrument", 1002, 0, 0, {}, 1, 1, 0, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        seams().info.kind = row.kind;
        seams().info.inputPairs = row.inputPairs;
        seams().info.hasSidechain = row.sidechain;
        seams().info.outputPairs = 2;
        seams().info.midiChannels = 16;
        createAndInitialize();
        EXPECT_EQ(buses(vst3::kAudio, vst3::kInput), row.inputs);
        EXPECT_EQ(buses(vst3::kAudio, vst3::kOutput).size(), 2u);
        EXPECT_EQ(buses(vst3::kEvent, vst3::kInput).size(), row.midiIn);
        EXPECT_EQ(buses(vst3::kEvent, vst3::kOutput).size(), row.midiOut);
        if (row.midiIn) {
            EXPECT_EQ(buses(vst3::kEvent, vst3::kInput)[0].channels, 16);
        }
        EXPECT_EQ(wrapper->getInputBuffer().getChannelCount(), row.inputChannels);
        EXPECT_EQ(wrapper->getOutputBuffer().getChannelCount(), 4u);
        // Two framework parameters and the built-in bypass, then the controllers.
        EXPECT_EQ(wrapper->getParameterCount(), 3 + (row.controllers ? kControllers : 0));
        vst3::ParamID id = 0;
        EXPECT_EQ(wrapper->getMidiControllerAssignment(0, 0, 7, id), row.controllers ? vst3::kResultOk : vst3::kResultFalse);
        wrapper->terminate();
        wrapper->release();
        wrapper = nullptr;
    }
}

TEST_F(Ostra_VST3Test, OnlyAutomatableParametersGetHostIndexesAndIds)
{
    createAndInitialize();
    EXPECT_EQ(core()->parameter(0).hostIndex, 0);
    EXPECT_EQ(core()->parameter(1).hostIndex, -1) << "not automatable: no host index";
    EXPECT_EQ(core()->parameter(2).hostIndex, 1);

    const std::vector<ParameterSummary> listed = parameterList();
    ASSERT_EQ(listed.size(), size_t(3 + kControllers));
    EXPECT_EQ(listed[0], (ParameterSummary{0, "Cutoff", 0, 0.0, vst3::ParameterInfo::kCanAutomate}));
    EXPECT_EQ(listed[1], (ParameterSummary{1, "Drive", 0, 0.0, vst3::ParameterInfo::kCanAutomate}));
    EXPECT_EQ(wrapper->getAdapter(0)->getFrameworkParameter(), &core()->parameter(0));
    EXPECT_EQ(wrapper->getAdapter(1)->getFrameworkParameter(), &core()->parameter(2));
    EXPECT_EQ(wrapper->getAdapter(2), nullptr);
    EXPECT_EQ(wrapper->getAdapter(-1), nullptr);

    // The host's queries reach the framework parameter through its adapter.
    core()->parameter(2).setMin(0.0f);
    core()->parameter(2).setMax(10.0f);
    Core::CStringBufferd<128> expected;
    core()->parameter(2).getDisplayTextEx(0.25, &expected, 12);
    EXPECT_EQ(parameterText(1, 0.25), expected.c_str());
    EXPECT_DOUBLE_EQ(wrapper->normalizedParamToPlain(1, 0.25), 2.5);
    EXPECT_DOUBLE_EQ(wrapper->plainParamToNormalized(1, 5.0), 0.5);
    vst3::TChar typed[] = u"7.5";
    double value = 0.0;
    EXPECT_EQ(wrapper->getParamValueByString(1, typed, value), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.75);
    EXPECT_EQ(wrapper->getParamValueByString(99, typed, value), vst3::kResultFalse) << "no parameter of that id";
}

TEST_F(Ostra_VST3Test, TheBuiltInBypassStandsInWhenTheCoreHasNone)
{
    createAndInitialize();
    const std::vector<ParameterSummary> listed = parameterList();
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[2], (ParameterSummary{kBypassId, "Bypass", 1, 0.0, 0x10001}));
    EXPECT_EQ(parameterText(kBypassId, 0.0), "Off");
    EXPECT_EQ(parameterText(kBypassId, 1.0), "On");
    vst3::TChar on[] = u"On";
    double value = 0.0;
    EXPECT_EQ(wrapper->getParamValueByString(kBypassId, on, value), vst3::kResultOk);
    EXPECT_EQ(value, 1.0);
    vst3::ParameterInfo info{};
    wrapper->getParameterInfo(2, info);
    EXPECT_EQ(utf8(info.units), "");
    EXPECT_EQ(info.unitId, 0);
}

TEST_F(Ostra_VST3Test, TheFirstParameterCalledBypassIsTheHostsBypass)
{
    seams().recipe.parameters = {
        {"Level", "level", true}, {"Bypass", "bypass", true}, {"Bypass B", "kBypass", true}, {"Mute", "mute", true}};
    createAndInitialize();
    const std::vector<ParameterSummary> listed = parameterList();
    ASSERT_EQ(listed.size(), size_t(4 + kControllers)) << "no built-in bypass";
    EXPECT_EQ(listed[1], (ParameterSummary{1, "Bypass", 1, 0.0, 0x10001}));
    EXPECT_EQ(listed[2], (ParameterSummary{2, "Bypass B", 0, 0.0, vst3::ParameterInfo::kCanAutomate}))
        << "a second bypass is an ordinary parameter";
    for (const ParameterSummary& parameter : listed)
        EXPECT_NE(parameter.id, kBypassId);

    // "KBYPASS" counts as well.
    wrapper->terminate();
    seams().recipe.parameters = {{"Off switch", "KByPass", true}};
    ASSERT_EQ(wrapper->initialize(static_cast<vst3::FUnknown*>(&host)), vst3::kResultOk);
    EXPECT_EQ(parameterList()[0], (ParameterSummary{0, "Off switch", 1, 0.0, 0x10001}));
}

TEST_F(Ostra_VST3Test, ControllerParametersFollowAllOthersAndAnswerTheMidiMapping)
{
    createAndInitialize();
    const std::vector<ParameterSummary> listed = parameterList();
    ASSERT_EQ(listed.size(), size_t(3 + kControllers));
    for (int32_t slot = 0; slot < kControllers; ++slot) {
        const ParameterSummary& parameter = listed[size_t(3 + slot)];
        ASSERT_EQ(parameter.id, kFirstController + vst3::ParamID(slot));
        ASSERT_EQ(parameter.flags, 0) << "not automatable";
        ASSERT_EQ(parameter.stepCount, 0);
    }
    EXPECT_EQ(listed.back().id, 0x4330384Fu);
    const ParameterSummary& channel3Volume = listed[size_t(3 + 3 * 130 + 7)];
    EXPECT_EQ(channel3Volume.id, kFirstController + 397);
    EXPECT_EQ(channel3Volume.title, "kMidiCC7-Channel 3");
    EXPECT_EQ(listed[3 + 130 * 15 + 129].title, "kMidiCC129-Channel 15");

    const struct {
        int32_t bus;
        int16_t channel;
        int16_t controller;
        vst3::tresult answer;
        vst3::ParamID id;
    } cases[] = {
        {0, 3, 7, vst3::kResultOk, kFirstController + 397},
        {0, 0, 0, vst3::kResultOk, kFirstController},
        {0, 15, 129, vst3::kResultOk, 0x4330384F},
        {0, 2, 128, vst3::kResultOk, kFirstController + 2 * 130 + 128},
        {1, 3, 7, vst3::kResultFalse, 0},
        {0, 3, 130, vst3::kResultFalse, 0},
        {0, 16, 7, vst3::kResultFalse, 0},
        {0, -1, 7, vst3::kResultFalse, 0},
        {0, 3, -1, vst3::kResultFalse, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.bus << "/" << row.channel << "/" << row.controller);
        vst3::ParamID id = 0;
        EXPECT_EQ(wrapper->getMidiControllerAssignment(row.bus, row.channel, row.controller, id), row.answer);
        EXPECT_EQ(id, row.id);
    }
}

TEST_F(Ostra_VST3Test, InitializeTerminateAndInitializeAgainBuildTheSameWithANewCore)
{
    vst3test::FakeComponentHandler handler;
    createAndInitialize();
    ASSERT_EQ(wrapper->setComponentHandler(&handler), vst3::kResultOk);
    EXPECT_EQ(handler.references, 1);
    const auto outputs = buses(vst3::kAudio, vst3::kOutput);
    const auto midiIn = buses(vst3::kEvent, vst3::kInput);
    const auto midiOut = buses(vst3::kEvent, vst3::kOutput);
    const auto listed = parameterList();
    vst3::UnitInfo firstUnit{};
    wrapper->getUnitInfo(0, firstUnit);

    EXPECT_EQ(wrapper->terminate(), vst3::kResultOk);
    EXPECT_EQ(wrapper->getCore(), nullptr);
    EXPECT_EQ(seams().coresAlive, 0) << "terminate deletes the core";
    EXPECT_EQ(wrapper->getParameterCount(), 0);
    EXPECT_EQ(wrapper->getBusCount(vst3::kAudio, vst3::kOutput), 0);
    EXPECT_EQ(wrapper->getBusCount(vst3::kEvent, vst3::kInput), 0);
    EXPECT_EQ(wrapper->getUnitCount(), 0);
    EXPECT_EQ(wrapper->getAdapter(0), nullptr);
    EXPECT_EQ(host.references, 0) << "the host context is given back";
    EXPECT_EQ(handler.references, 0) << "and the component handler";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(wrapper->initialize(static_cast<vst3::FUnknown*>(&host)), vst3::kResultOk);
        EXPECT_EQ(seams().coresMade, 2 + round) << "a new core each time";
        EXPECT_EQ(seams().coresAlive, 1);
        EXPECT_EQ(buses(vst3::kAudio, vst3::kOutput), outputs);
        EXPECT_EQ(buses(vst3::kEvent, vst3::kInput), midiIn);
        EXPECT_EQ(buses(vst3::kEvent, vst3::kOutput), midiOut);
        EXPECT_EQ(parameterList(), listed);
        ASSERT_EQ(wrapper->getUnitCount(), 1);
        vst3::UnitInfo unit{};
        wrapper->getUnitInfo(0, unit);
        EXPECT_EQ(utf8(unit.name), utf8(firstUnit.name));
        EXPECT_EQ(unit.programListId, firstUnit.programListId);
        EXPECT_EQ(core()->parameter(2).hostIndex, 1) << "the new core's parameters are numbered too";
        EXPECT_EQ(wrapper->getAdapter(1)->getFrameworkParameter(), &core()->parameter(2));
        wrapper->terminate();
    }
    EXPECT_EQ(seams().coresAlive, 0);
}

TEST_F(Ostra_VST3Test, ASecondInitializeWithoutTerminateBuildsNothingMore)
{
    createAndInitialize();
    const int32_t count = wrapper->getParameterCount();
    vst3test::FakeHostApplication other;
    EXPECT_EQ(wrapper->initialize(static_cast<vst3::FUnknown*>(&other)), vst3::kResultFalse);
    EXPECT_EQ(wrapper->getParameterCount(), count);
    EXPECT_EQ(wrapper->getUnitCount(), 1);
    EXPECT_EQ(wrapper->getBusCount(vst3::kAudio, vst3::kOutput), 17);
    EXPECT_EQ(seams().coresMade, 1);
    EXPECT_EQ(other.references, 0);
    EXPECT_EQ(other.queries, 0) << "the host name is not asked again";
}

TEST_F(Ostra_VST3Test, ACoreThatCannotBeMadeAgainIsAnInternalError)
{
    createAndInitialize();
    wrapper->terminate();
    seams().recipe.failCreation = true;
    EXPECT_EQ(wrapper->initialize(static_cast<vst3::FUnknown*>(&host)), vst3::kInternalError);
    EXPECT_EQ(wrapper->getCore(), nullptr);
    EXPECT_EQ(wrapper->getParameterCount(), 0) << "nothing is built without a core";
    EXPECT_EQ(host.references, 1) << "only the SDK base keeps the context";
    wrapper->terminate();
    EXPECT_EQ(host.references, 0);
}

TEST_F(Ostra_VST3Test, ReleasingAnInstanceThatWasNeverTerminatedDeletesItsCore)
{
    create();
    EXPECT_EQ(seams().coresAlive, 1);
    wrapper->release();
    wrapper = nullptr;
    EXPECT_EQ(seams().coresAlive, 0) << "a host that only scanned the class leaks nothing";

    vst3test::FakeComponentHandler handler;
    createAndInitialize();
    wrapper->setComponentHandler(&handler);
    wrapper->release();
    wrapper = nullptr;
    EXPECT_EQ(seams().coresAlive, 0);
    EXPECT_EQ(host.references, 0);
    EXPECT_EQ(handler.references, 0);
}

TEST_F(Ostra_VST3Test, TheHostNameIsReadOnceAndCutToTheCoresBuffer)
{
    // 128 two-byte characters and no terminator: 256 bytes of UTF-8 do not fit in 255.
    host.name = std::u16string(128, u'\u00E9');
    createAndInitialize();
    const std::string name = wrapper->getHostName();
    EXPECT_EQ(name.size(), 254u) << "cut before the character that would not fit whole";
    EXPECT_EQ(name.substr(0, 2), "\xC3\xA9");
    EXPECT_EQ(name.substr(252), "\xC3\xA9");

    // A context that is no host application leaves the name empty.
    wrapper->terminate();
    vst3test::BareContext bare;
    ASSERT_EQ(wrapper->initialize(static_cast<vst3::FUnknown*>(&bare)), vst3::kResultOk);
    EXPECT_STREQ(wrapper->getHostName(), "");
    wrapper->terminate();
    EXPECT_EQ(bare.references, 0);
}

TEST_F(Ostra_VST3Test, ProgramListsAndUnitQueries)
{
    const struct {
        int32_t programs;
        int32_t lists;
    } cases[] = {{1, 0}, {0, 0}, {3, 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.programs);
        seams().info.numPrograms = row.programs;
        createAndInitialize();
        EXPECT_EQ(wrapper->getProgramListCount(), row.lists);
        vst3::ProgramListInfo list{};
        EXPECT_EQ(wrapper->getProgramListInfo(0, list), row.lists ? vst3::kResultOk : vst3::kResultFalse);
        if (row.lists) {
            EXPECT_EQ(list.id, Ostra_VST3::kProgramListId);
            EXPECT_EQ(utf8(list.name), "Presets");
            EXPECT_EQ(list.programCount, 3);
        }
        EXPECT_EQ(wrapper->getProgramListInfo(1, list), vst3::kResultFalse);
        wrapper->release();
        wrapper = nullptr;
    }

    createAndInitialize();
    vst3::String128 text = {};
    EXPECT_EQ(wrapper->getProgramName(Ostra_VST3::kProgramListId, 5, text), vst3::kResultOk);
    EXPECT_EQ(utf8(text), "Default");
    EXPECT_EQ(wrapper->getProgramName(Ostra::fourCharCode("Xlst"), 0, text), vst3::kResultFalse);
    EXPECT_EQ(wrapper->getProgramInfo(17, 99, "MusicalInstrument", text), vst3::kResultOk);
    EXPECT_EQ(utf8(text), "Musical FX|Other");
    EXPECT_EQ(wrapper->getProgramInfo(Ostra_VST3::kProgramListId, 0, "Name", text), vst3::kResultFalse);
    EXPECT_EQ(wrapper->getProgramInfo(Ostra_VST3::kProgramListId, 0, nullptr, text), vst3::kResultFalse);
    EXPECT_EQ(wrapper->hasProgramPitchNames(Ostra_VST3::kProgramListId, 0), vst3::kResultFalse);
    EXPECT_EQ(wrapper->getProgramPitchName(Ostra_VST3::kProgramListId, 0, 60, text), vst3::kResultFalse);
    vst3::UnitID unit = 7;
    EXPECT_EQ(wrapper->getUnitByBus(vst3::kAudio, vst3::kOutput, 0, 0, unit), vst3::kResultFalse);
    EXPECT_EQ(wrapper->setUnitProgramData(0, 0, nullptr), vst3::kResultFalse);
    EXPECT_EQ(wrapper->selectUnit(4), vst3::kResultOk);
    EXPECT_EQ(wrapper->getSelectedUnit(), 4);
    EXPECT_EQ(wrapper->programDataSupported(Ostra_VST3::kProgramListId), vst3::kResultTrue);
    EXPECT_EQ(wrapper->getProgramData(Ostra_VST3::kProgramListId, 0, nullptr), vst3::kResultFalse);
    EXPECT_EQ(wrapper->setProgramData(Ostra_VST3::kProgramListId, 0, nullptr), vst3::kResultFalse);

    // Without a core there are no program names.
    wrapper->terminate();
    EXPECT_EQ(wrapper->getProgramName(Ostra_VST3::kProgramListId, 0, text), vst3::kResultFalse);
}

TEST_F(Ostra_VST3Test, FixedAnswersOfTheComponentAndController)
{
    createAndInitialize();
    vst3::TUID classId = {};
    vst3::RoutingInfo in{}, out{};
    EXPECT_EQ(wrapper->getControllerClassId(classId), vst3::kNotImplemented);
    EXPECT_EQ(wrapper->setIoMode(0), vst3::kNotImplemented);
    EXPECT_EQ(wrapper->getRoutingInfo(in, out), vst3::kNotImplemented);
    EXPECT_EQ(wrapper->setKnobMode(1), vst3::kResultFalse);
    EXPECT_EQ(wrapper->openHelp(false), vst3::kResultFalse);
    EXPECT_EQ(wrapper->openAboutBox(false), vst3::kResultFalse);

    EXPECT_EQ(wrapper->setActive(true), vst3::kResultOk);
    EXPECT_EQ(core()->resets, 1);
    EXPECT_EQ(wrapper->setActive(false), vst3::kResultOk);
    EXPECT_EQ(core()->resets, 1) << "deactivation leaves the core alone";

    // Host values reach the core only through process.
    EXPECT_EQ(wrapper->setParamNormalized(0, 0.8), vst3::kResultOk);
    EXPECT_EQ(wrapper->getParamNormalized(0), 0.0);
    EXPECT_EQ(core()->parameter(0).getNormalizedValue(), 0.0f);

    // Bus activation is the SDK base's.
    EXPECT_EQ(wrapper->activateBus(vst3::kAudio, vst3::kOutput, 3, false), vst3::kResultOk);
    EXPECT_EQ(wrapper->activateBus(vst3::kAudio, vst3::kOutput, 17, false), vst3::kResultFalse);
    EXPECT_EQ(wrapper->activateBus(vst3::kAudio, vst3::kInput, 0, true), vst3::kResultFalse) << "no input bus";
}

}  // namespace
