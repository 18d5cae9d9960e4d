// The AAX description of Ostra_AAX_Wrapper: every record of the info list becomes one effect
// with its names, category, components per stem layout and create functions.

#include <algorithm>
#include <string>
#include <vector>

#include "CORE/StringUtils.h"
#include "framework/aax/Ostra_AAX_Editor_Wrapper.h"
#include "framework/aax/Ostra_AAX_Wrapper.h"

namespace Ostra {

namespace {

// Remains the package name only if no record is visited; otherwise the last record visited names
// the package.
constexpr const char* kDefaultPackageName = "Ostra_AAX";
constexpr const char* kManufacturerName = "tamsell Audio";
constexpr uint32_t kManufacturerCode = AAX_FourCC("tAud");
constexpr uint32_t kPackageVersion = 1;
constexpr uint32_t kMidiChannelMask = 0xffff;
// Size of the private data that stands in for a side-chain or MIDI field the record does not use,
// so that the field index is declared in every component.
constexpr int32_t kPlaceholderSize = 4;
// Room for the wrapper's address, which ResetFieldData writes.
constexpr int32_t kInstanceFieldSize = 8;
constexpr uint32_t kBypassPacketSize = 4;
constexpr int32_t kBypassPortType = 1;
// Each shorter name continues from the one before.
constexpr int kShortNameLengths[] = {24, 16, 12, 8, 4};

// Vendor "My Vendor" and name "Big Synth" give "com.my_vendor.big_synth". Records that agree in
// both would share one id.
std::string effectIdOf(const PluginInfo& record)
{
    std::string id = Core::to_lower_copy(std::string("com.") + record.vendorName + "." + record.name);
    Core::replace_char(id, ' ', '_');
    return id;
}

void addNames(AAX_IEffectDescriptor* effect, const PluginInfo& record)
{
    const std::string name = std::string(record.name) + " (AAX)";
    effect->AddName(name.c_str());
    // A writable copy, because the text is shortened in place. The range taken from the string has
    // no terminator, so one is appended.
    std::vector<char> shortened(name.begin(), name.end());
    shortened.push_back(0);
    for (int length : kShortNameLengths) {
        Core::abbreviate_cstr(shortened.data(), length);
        effect->AddName(shortened.data());
    }
}

// False for stem pairs no callback serves.
bool layoutOf(uint32_t inputStem, uint32_t outputStem, Ostra_AAX_Wrapper::Layout& layout)
{
    // On a pair such as stereo to mono, layout is left unchanged and the caller has to look at the
    // return value.
    if (inputStem == kAAX_StemFormat_Stereo && outputStem == kAAX_StemFormat_Stereo)
        layout = Ostra_AAX_Wrapper::kStereoToStereo;
    else if (inputStem == kAAX_StemFormat_Mono && outputStem == kAAX_StemFormat_Stereo)
        layout = Ostra_AAX_Wrapper::kMonoToStereo;
    else if (inputStem == kAAX_StemFormat_Mono && outputStem == kAAX_StemFormat_Mono)
        layout = Ostra_AAX_Wrapper::kMonoToMono;
    else
        return false;
    return true;
}

// Has to cover every layout that layoutOf can return; the null at the end is only for values
// outside the enum.
AAX_CProcessProc callbackOf(Ostra_AAX_Wrapper::Layout layout)
{
    switch (layout) {
    case Ostra_AAX_Wrapper::kStereoToStereo:
        return &Ostra_AAX_Wrapper::renderStereo;
    case Ostra_AAX_Wrapper::kMonoToStereo:
        return &Ostra_AAX_Wrapper::renderMonoToStereo;
    case Ostra_AAX_Wrapper::kMonoToMono:
        return &Ostra_AAX_Wrapper::renderMono;
    }
    return nullptr;
}

// The component is filled and added in one step, because describeRecords clears the same object
// and uses it again for the next layout.
void addComponent(AAX_IEffectDescriptor* effect, AAX_IComponentDescriptor* component, const PluginInfo& record,
                  uint32_t inputStem, uint32_t outputStem)
{
    Ostra_AAX_Wrapper::describeComponent(component, record, inputStem, outputStem);
    effect->AddComponent(component);
}

}  // namespace

AAX_Result Ostra_AAX_Wrapper::describe(AAX_ICollection* collection)
{
    // The create functions build their own list later, so getPluginInfoList has to give the
    // records in the same order each time for function j to host record j.
    PluginInfoList list;
    getPluginInfoList(list);
    return describeRecords(collection, list);
}

AAX_Result Ostra_AAX_Wrapper::describeRecords(AAX_ICollection* collection, const PluginInfoList& list)
{
    if (!collection)
        return kAAX_ErrorNullObject;
    std::string package = kDefaultPackageName;
    AAX_Result result = kAAX_Success;
    for (int32_t j = 0; j < list.getCount(); ++j) {
        const PluginInfo& record = *list.get(j);
        package = record.name;
        const std::string effectId = effectIdOf(record);

        AAX_IEffectDescriptor* effect = collection->NewDescriptor();
        // Without a descriptor the loop ends, but the manufacturer and package data below are
        // still set. A missing component descriptor skips just this record.
        if (!effect) {
            result = kAAX_ErrorNullObject;
            break;
        }
        AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
        if (!component) {
            result = kAAX_ErrorNullObject;
            continue;
        }
        addNames(effect, record);
        effect->AddCategory(record.kind == PluginInfo::kInstrument ? kAAX_Category_SoftwareGenerator
                                                                   : kAAX_Category_None);
        // The main output is pair 1, so numbering starts at 2: three output pairs add "Out2" and
        // "Out3", a single pair adds none.
        for (int32_t pair = 2; pair <= record.outputPairs; ++pair) {
            const std::string stem = Core::format("%s Out%i", record.name, static_cast<int>(pair));
            component->AddAuxOutputStem(kFieldBypass, kAAX_StemFormat_Stereo, stem.c_str());
        }
        // Clearing drops the auxiliary stems, so only the first component added carries them.
        if (record.kind != PluginInfo::kInstrument) {
            // Instruments have no mono to mono component, so their first one is mono to stereo.
            // hostOutputPairs relies on this order to know which layout has the auxiliary stems;
            // change both together.
            addComponent(effect, component, record, kAAX_StemFormat_Mono, kAAX_StemFormat_Mono);
            component->Clear();
        }
        addComponent(effect, component, record, kAAX_StemFormat_Mono, kAAX_StemFormat_Stereo);
        component->Clear();
        addComponent(effect, component, record, kAAX_StemFormat_Stereo, kAAX_StemFormat_Stereo);

        effect->AddEffectParametersCreator(createFunction(std::min(j, kCreateFunctionCount - 1)));
        effect->AddGUICreator(&Ostra_AAX_Editor_Wrapper::create);
        result = collection->AddEffect(effectId.c_str(), effect);
    }
    collection->SetManufacturerName(kManufacturerName);
    collection->SetPackageName(package.c_str());
    collection->SetPackageVersion(kPackageVersion);
    return result;
}

// Declares the fields that renderContext later reads by index and casts without a check, so each
// field's kind here must fit the type used there.
void Ostra_AAX_Wrapper::describeComponent(AAX_IComponentDescriptor* component, const PluginInfo& record,
                                          uint32_t inputStem, uint32_t outputStem)
{
    if (!component)
        return;
    component->AddAudioIn(kFieldInputs);
    component->AddAudioOut(kFieldOutputs);
    // The field exists in either case, and the renderer asks info.hasSidechain before it treats
    // the content as a channel index.
    if (record.hasSidechain)
        component->AddSideChainIn(kFieldSidechain);
    else
        component->AddPrivateData(kFieldSidechain, kPlaceholderSize);
    if (receivesMidi(record))
        component->AddMIDINode(kFieldMidiIn, kAAX_MIDINode_LocalInput, "Midi In", kMidiChannelMask);
    else
        component->AddPrivateData(kFieldMidiIn, kPlaceholderSize);
    component->AddMIDINode(kFieldTransport, kAAX_MIDINode_Transport, "Transport", kMidiChannelMask);
    component->AddAudioBufferLength(kFieldFrames);
    component->AddSampleRate(kFieldSampleRate);
    // Receives the packet that EffectInit registers under the id of the bypass parameter.
    component->AddDataInPort(kFieldBypass, kBypassPacketSize, kBypassPortType);
    component->AddPrivateData(kFieldInstance, kInstanceFieldSize);

    AAX_IPropertyMap* properties = component->NewPropertyMap();
    // Without properties no callback can be registered, so the component ends with its fields
    // alone.
    if (!properties)
        return;
    const auto uniqueId = static_cast<int32_t>(record.uniqueId);
    properties->AddProperty(kAAX_Property_ManufacturerID, static_cast<int32_t>(kManufacturerCode));
    // The product id is the same for all layouts of a record; only the plug-in id below tells them
    // apart.
    properties->AddProperty(kAAX_Property_ProductID, uniqueId);
    properties->AddProperty(kAAX_Property_CanBypass, 1);
    if (record.hasSidechain)
        properties->AddProperty(kAAX_Property_SupportsSideChainInput, 1);
    properties->AddProperty(kAAX_Property_InputStemFormat, static_cast<int32_t>(inputStem));
    properties->AddProperty(kAAX_Property_OutputStemFormat, static_cast<int32_t>(outputStem));

    Layout layout = kMonoToMono;
    // For a stem pair that no callback serves, neither a plug-in id nor a callback is added.
    if (!layoutOf(inputStem, outputStem, layout))
        return;
    // A unique id of 5000 gives 5000 for mono to mono, 5001 for mono to stereo and 5002 for stereo
    // to stereo. Unique ids of different records therefore need a distance of at least 3.
    properties->AddProperty(kAAX_Property_PlugInID_Native,
                            static_cast<int32_t>(record.uniqueId + static_cast<uint32_t>(layout)));
    component->AddProcessProc_Native(callbackOf(layout), properties, nullptr, nullptr);
}

}  // namespace Ostra
