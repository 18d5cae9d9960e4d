#include "framework/vst3/Ostra_VST3.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CORE/CString.h"
#include "framework/AutomatableParameterList.h"
#include "framework/PluginFactory.h"
#include "framework/vst3/OstraVST3Parameter.h"
#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/Vst3String.h"

namespace {

// Buffers of a wrapper that has not been set up yet.
constexpr int32_t kInitialFrames = 4096;
// Hosts rarely send more per block; more only grows the list once.
constexpr size_t kReservedMidiRecords = 1024;
constexpr vst3::UnitID kRootUnitParent = vst3::kNoParentUnitId;

bool isCategoryWithMidiIn(int32_t kind)
{
    return kind == Ostra::PluginInfo::kEffectWithMidi || kind == Ostra::PluginInfo::kInstrument;
}

const char* textOf(Core::IString* text) { return text ? text->get() : nullptr; }

}  // namespace

Ostra_VST3::Ostra_VST3(int32_t index) : pluginIndex(index)
{
    incomingMidi.reserve(kReservedMidiRecords);
    {
        Ostra::PluginInfoList list;
        Ostra::getPluginInfoList(list);
        if (index >= 0 && index < list.getCount())
            info = *list.get(index);
    }
    core = Ostra::createPluginInstance(this, info.uniqueId);
    try {
        inputBuffer.allocate(kInitialFrames, 2);
        outputBuffer.allocate(kInitialFrames, 2 * static_cast<size_t>(std::max(info.outputPairs, 0)));
    } catch (...) {
        delete core;
        core = nullptr;
        throw;
    }
}

vst3::FUnknown* Ostra_VST3::create(int32_t index)
{
    // Nothing may leave the module as an exception.
    try {
        Ostra_VST3* instance = new (std::nothrow) Ostra_VST3(index);
        return instance ? static_cast<vst3::IAudioProcessor*>(instance) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// A host may release an instance it never initialised, or never terminated: the core goes too.
Ostra_VST3::~Ostra_VST3() { releaseInstance(); }

void Ostra_VST3::releaseInstance()
{
    openViews.clear();
    for (vst3::Unit* unit : units)
        unit->release();
    units.clear();
    if (unitHandler)
        unitHandler->release();
    unitHandler = nullptr;
    delete core;
    core = nullptr;
    adapters.clear();
}

// ---------------------------------------------------------------------------------------------
// Object model

vst3::tresult Ostra_VST3::queryInterface(const vst3::TUID iid, void** object)
{
    if (SingleComponentEffect::queryInterface(iid, object) == vst3::kResultOk)
        return vst3::kResultOk;
    if (!object)
        return vst3::kNoInterface;
    if (vst3::answerInterface<vst3::IUnitInfo>(this, iid, object) == vst3::kResultOk ||
        vst3::answerInterface<vst3::IProgramListData>(this, iid, object) == vst3::kResultOk ||
        vst3::answerInterface<vst3::IMidiMapping>(this, iid, object) == vst3::kResultOk)
        return vst3::kResultOk;
    return vst3::kNoInterface;
}

uint32_t Ostra_VST3::addRef() { return SingleComponentEffect::addRef(); }

uint32_t Ostra_VST3::release() { return SingleComponentEffect::release(); }

// ---------------------------------------------------------------------------------------------
// Set-up

// The host's main thread initialises; the notices of the core's start-up are not news to a
// host that has read nothing yet.
vst3::tresult Ostra_VST3::initialize(vst3::FUnknown* context)
{
    notices.bindToThisThread();
    Ostra::HostNotices::HostCall scope(notices);
    const vst3::tresult result = initializeInstance(context);
    notices.take();
    return result;
}

vst3::tresult Ostra_VST3::initializeInstance(vst3::FUnknown* context)
{
    const vst3::tresult result = SingleComponentEffect::initialize(context);
    if (result != vst3::kResultOk)
        return result;
    // Nothing may leave the module as an exception.
    try {
        readHostName(context);
        if (!core) {
            core = Ostra::createPluginInstance(this, info.uniqueId);
            if (!core)
                return vst3::kInternalError;
        }
        units.push_back(new vst3::Unit(u"Root", vst3::kRootUnitId, kRootUnitParent, kProgramListId));
        addBuses();
        registerParameters();

        const int32_t block = std::max(processSetup.maxSamplesPerBlock, 0);
        core->setSampleRate(processSetup.sampleRate);
        core->setBlockSize(block);
        sizeChannelBuffers(block);
        core->setBlockSize(block);
    } catch (...) {
        return vst3::kInternalError;
    }
    return result;
}

void Ostra_VST3::readHostName(vst3::FUnknown* context)
{
    hostName[0] = 0;
    vst3::IPtr<vst3::IHostApplication> application(vst3::queryInterfaceOf<vst3::IHostApplication>(context));
    if (!application)
        return;
    vst3::String128 name = {};
    if (application->getName(name) == vst3::kResultOk)
        vst3::copyToUtf8(name, hostName, sizeof hostName);
}

void Ostra_VST3::addBuses()
{
    if (info.inputPairs > 0)
        addAudioInput(u"Stereo In", vst3::kSpeakerArrStereo, vst3::kMain);
    if (info.hasSidechain)
        addAudioInput(u"Sidechain", vst3::kSpeakerArrStereo, vst3::kAux);
    for (int32_t pair = 0; pair < info.outputPairs; ++pair) {
        Core::CStringBufferd<64> coreName;
        Core::CStringBufferd<kNameCapacity> name;
        if (core->getOutputName(2 * pair, &coreName))
            name.set(coreName.c_str());
        else
            name.append_format("%s Stereo Out %i", info.name ? info.name : "", pair + 1);
        vst3::String128 busName;
        vst3::copyToString128(busName, name.c_str());
        addAudioOutput(busName, vst3::kSpeakerArrStereo, vst3::kMain);
    }
    if (isCategoryWithMidiIn(info.kind))
        addEventInput(u"Midi In", info.midiChannels);
    if (info.kind == Ostra::PluginInfo::kInstrument)
        addEventOutput(u"Midi Out", info.midiChannels);
}

// The automatable parameters in core order, numbered as every wrapper numbers them; the first
// one called "bypass" stands for the host's bypass switch.
void Ostra_VST3::registerParameters()
{
    Ostra::AutomatableParameterList automatable;
    automatable.build(core);
    bool bypassFound = false;
    for (int32_t hostIndex = 0; hostIndex < automatable.count(); ++hostIndex) {
        Ostra::IPluginParameter* parameter = automatable.getParameter(hostIndex);
        Core::CStringBufferd<kNameCapacity> internalName;
        internalName.set(textOf(parameter->getInternalName()));
        internalName.make_upper();
        const bool bypass = !bypassFound && (internalName.compare("BYPASS") == 0 || internalName.compare("KBYPASS") == 0);
        bypassFound = bypassFound || bypass;

        auto* adapter = new OstraVST3Parameter(parameter, static_cast<vst3::ParamID>(hostIndex), bypass ? 1 : 0, bypass);
        parameters.addParameter(adapter);
        adapters.push_back(adapter);
        adapter->release();
    }
    if (!bypassFound)
        addBypassParameter();
    if (hasControllers())
        addControllerParameters();
}

void Ostra_VST3::addBypassParameter()
{
    auto* bypass = new vst3::StringListParameter(u"Bypass", kBypassId, nullptr,
                                                 vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass,
                                                 vst3::kRootUnitId);
    bypass->appendString(u"Off");
    bypass->appendString(u"On");
    parameters.addParameter(bypass);
    bypass->release();
}

void Ostra_VST3::addControllerParameters()
{
    for (int32_t channel = 0; channel < kMidiChannels; ++channel) {
        for (int32_t controller = 0; controller < kControllersPerChannel; ++controller) {
            const int32_t slot = channel * kControllersPerChannel + controller;
            const vst3::ParamID id = kFirstControllerId + static_cast<vst3::ParamID>(slot);
            controllerIds[static_cast<size_t>(slot)] = id;
            Core::CStringBufferd<kNameCapacity> title;
            title.append_format("kMidiCC%i-Channel %i", controller, channel);
            vst3::String128 wideTitle;
            vst3::copyToString128(wideTitle, title.c_str());
            auto* parameter = new vst3::Parameter(wideTitle, id, nullptr, 0.0, 0, vst3::ParameterInfo::kNoFlags,
                                                  vst3::kRootUnitId);
            parameters.addParameter(parameter);
            parameter->release();
        }
    }
}

void Ostra_VST3::sizeChannelBuffers(int32_t frames)
{
    const int32_t inputPairs = std::max(info.inputPairs, 0) + (info.hasSidechain ? 2 : 0);
    inputBuffer.allocate(static_cast<size_t>(frames), 2 * static_cast<size_t>(inputPairs));
    outputBuffer.allocate(static_cast<size_t>(frames), 2 * static_cast<size_t>(std::max(info.outputPairs, 0)));
}

vst3::tresult Ostra_VST3::terminate()
{
    releaseInstance();
    return SingleComponentEffect::terminate();
}

// ---------------------------------------------------------------------------------------------
// Component

vst3::tresult Ostra_VST3::getControllerClassId(vst3::TUID /*classId*/) { return vst3::kNotImplemented; }

vst3::tresult Ostra_VST3::setIoMode(vst3::IoMode /*mode*/) { return vst3::kNotImplemented; }

vst3::tresult Ostra_VST3::getRoutingInfo(vst3::RoutingInfo& /*input*/, vst3::RoutingInfo& /*output*/)
{
    return vst3::kNotImplemented;
}

vst3::tresult Ostra_VST3::setActive(bool state)
{
    return asHostCall([&] {
        if (state && core)
            core->reset();
        return vst3::kResultOk;
    });
}

vst3::tresult Ostra_VST3::setParamNormalized(vst3::ParamID /*id*/, vst3::ParamValue /*normalized*/)
{
    return vst3::kResultOk;
}

Ostra::IPluginEditor* Ostra_VST3::getEditor() const { return core ? core->getEditor() : nullptr; }

OstraVST3Parameter* Ostra_VST3::getAdapter(int32_t hostIndex) const
{
    return hostIndex >= 0 && hostIndex < static_cast<int32_t>(adapters.size()) ? adapters[static_cast<size_t>(hostIndex)]
                                                                               : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Units and program lists

int32_t Ostra_VST3::getUnitCount() { return static_cast<int32_t>(units.size()); }

vst3::tresult Ostra_VST3::getUnitInfo(int32_t index, vst3::UnitInfo& unitInfo)
{
    if (index < 0 || index >= getUnitCount())
        return vst3::kResultFalse;
    unitInfo = units[static_cast<size_t>(index)]->getInfo();
    return vst3::kResultOk;
}

int32_t Ostra_VST3::getProgramListCount() { return info.numPrograms > 1 ? 1 : 0; }

vst3::tresult Ostra_VST3::getProgramListInfo(int32_t index, vst3::ProgramListInfo& listInfo)
{
    if (index != 0 || info.numPrograms <= 1)
        return vst3::kResultFalse;
    listInfo.id = kProgramListId;
    vst3::copyToString128(listInfo.name, u"Presets");
    listInfo.programCount = info.numPrograms;
    return vst3::kResultOk;
}

vst3::tresult Ostra_VST3::getProgramName(vst3::ProgramListID list, int32_t /*program*/, vst3::String128 name)
{
    if (list != kProgramListId || !core || !name)
        return vst3::kResultFalse;
    vst3::copyToString128(name, u"Default");
    return vst3::kResultOk;
}

vst3::tresult Ostra_VST3::getProgramInfo(vst3::ProgramListID /*list*/, int32_t /*program*/, const char* attribute,
                                         vst3::String128 value)
{
    if (!attribute || !value || std::strcmp(attribute, "MusicalInstrument") != 0)
        return vst3::kResultFalse;
    vst3::copyToString128(value, u"Musical FX|Other");
    return vst3::kResultOk;
}

vst3::tresult Ostra_VST3::hasProgramPitchNames(vst3::ProgramListID /*list*/, int32_t /*program*/)
{
    return vst3::kResultFalse;
}

vst3::tresult Ostra_VST3::getProgramPitchName(vst3::ProgramListID /*list*/, int32_t /*program*/, int16_t /*pitch*/,
                                              vst3::String128 /*name*/)
{
    return vst3::kResultFalse;
}

vst3::tresult Ostra_VST3::selectUnit(vst3::UnitID id)
{
    selectedUnit = id;
    return vst3::kResultOk;
}

vst3::tresult Ostra_VST3::getUnitByBus(vst3::MediaType /*type*/, vst3::BusDirection /*direction*/,
                                       int32_t /*busIndex*/, int32_t /*channel*/, vst3::UnitID& /*unit*/)
{
    return vst3::kResultFalse;
}

vst3::tresult Ostra_VST3::setUnitProgramData(int32_t /*listOrUnit*/, int32_t /*program*/, vst3::IBStream* /*data*/)
{
    return vst3::kResultFalse;
}

vst3::tresult Ostra_VST3::programDataSupported(vst3::ProgramListID /*list*/) { return vst3::kResultTrue; }

vst3::tresult Ostra_VST3::getProgramData(vst3::ProgramListID /*list*/, int32_t /*program*/, vst3::IBStream* /*data*/)
{
    return vst3::kResultFalse;
}

vst3::tresult Ostra_VST3::setProgramData(vst3::ProgramListID /*list*/, int32_t /*program*/, vst3::IBStream* /*data*/)
{
    return vst3::kResultFalse;
}

// ---------------------------------------------------------------------------------------------
// MIDI mapping

vst3::tresult Ostra_VST3::getMidiControllerAssignment(int32_t busIndex, int16_t channel, vst3::CtrlNumber controller,
                                                      vst3::ParamID& id)
{
    if (busIndex != 0 || controller < 0 || controller >= kControllersPerChannel || channel < 0 ||
        channel >= kMidiChannels || !hasControllers())
        return vst3::kResultFalse;
    id = controllerIds[static_cast<size_t>(channel * kControllersPerChannel + controller)];
    return vst3::kResultOk;
}
