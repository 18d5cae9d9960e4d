#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AutomatableParameterList.h"
#include "framework/IPluginBase.h"
#include "framework/MidiRecord.h"
#include "framework/OstraCallback.h"
#include "framework/PluginInfo.h"
#include "platform/aax/AAX_CEffectParameters.h"
#include "platform/aax/AAX_IDescriptors.h"

namespace Ostra {

// One plug-in instance in an AAX host: the host's data model of the instance, owner of the
// plug-in core and the core's host callback. It shows the core's automatable parameters as AAX
// parameters, keeps the core's state blob as the chunk 'tAUD' and is rendered by the callbacks
// that its description registers per stem layout.
class Ostra_AAX_Wrapper : public AAX_CEffectParameters, public OstraCallback {
public:
    // Field indexes of the algorithm context every component declares.
    enum Field : int32_t {
        kFieldBypass = 0,       // master-bypass data-in port
        kFieldInputs = 1,
        kFieldOutputs = 2,
        kFieldSidechain = 3,    // side-chain input channel index, or a 4-byte placeholder
        kFieldFrames = 4,
        kFieldSampleRate = 5,
        kFieldMidiIn = 6,       // "Midi In" node, or a 4-byte placeholder
        kFieldTransport = 7,
        kFieldInstance = 8,     // 8 bytes holding the wrapper
        kNumFields = 9,
    };

    // Stem layouts of the components; the number is added to the unique id for the plug-in id.
    enum Layout : int32_t {
        kMonoToMono = 0,
        kMonoToStereo = 1,
        kStereoToStereo = 2,
    };

    static constexpr uint32_t kChunkID = AAX_FourCC("tAUD");
    static constexpr int32_t kChunkVersion = 1;
    static constexpr const char* kChunkName = "OstraOSChunk";
    static constexpr int32_t kBlockSize = 1024;
    static constexpr int32_t kCreateFunctionCount = 10;
    // What the core is told when the host's transport gives no tempo.
    static constexpr float kDefaultTempo = 120.0f;
    // The render callbacks hand the core at most this many pairs per direction.
    static constexpr int32_t kMaxPairs = 32;

    // Hosts the record; the core comes with EffectInit.
    explicit Ostra_AAX_Wrapper(const PluginInfo& record);
    ~Ostra_AAX_Wrapper() override;

    // The description: every record of the info list becomes one effect.
    static AAX_Result describe(AAX_ICollection* collection);
    static AAX_Result describeRecords(AAX_ICollection* collection, const PluginInfoList& list);
    static void describeComponent(AAX_IComponentDescriptor* component, const PluginInfo& record,
                                  uint32_t inputStem, uint32_t outputStem);
    // Records of kinds 1001 and 1002 take MIDI.
    static bool receivesMidi(const PluginInfo& record);
    // Create function k hosts record k of a fresh info list; k is clamped to 0..9.
    static AAX_CreateEffectParametersProc createFunction(int32_t recordIndex);

    // Render callbacks, one per stem layout.
    static void renderStereo(void* const begin[], const void* end);
    static void renderMonoToStereo(void* const begin[], const void* end);
    static void renderMono(void* const begin[], const void* end);

    // AAX_CEffectParameters
    AAX_Result EffectInit() override;
    AAX_Result GetMasterBypassParameter(std::string* id) const override;
    AAX_Result UpdateParameterNormalizedValue(const char* id, double value, int32_t source) override;
    AAX_Result ResetFieldData(int32_t field, void* data, uint32_t size) override;
    AAX_Result GetNumberOfChunks(int32_t* count) override;
    AAX_Result GetChunkIDFromIndex(int32_t index, uint32_t* id) override;
    AAX_Result GetChunkSize(uint32_t id, uint32_t* size) override;
    AAX_Result GetChunk(uint32_t id, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(uint32_t id, const AAX_SPlugInChunk* chunk) override;
    AAX_Result GetNumberOfChanges(int32_t* count) override;

    // OstraCallback (host index = position in the parameter list)
    int32_t getHostProduct(char* text) override;
    int32_t setLatency(int32_t frames) override;
    int32_t beginEdit(int32_t hostIndex) override;
    int32_t endEdit(int32_t hostIndex) override;
    void automate(int32_t hostIndex, float normalized) override;
    float getHostTempo() override;
    int32_t getWrapperKind() override { return kWrapperAAX; }

    IPluginBase* getCore() const { return core; }
    const PluginInfo& getInfo() const { return info; }
    IPluginParameter* getBypassParameter() const { return bypassParameter; }
    const std::vector<std::string>& getParameterIds() const { return parameterIds; }

private:
    static void renderContexts(void* const begin[], const void* end, Layout layout);
    void renderContext(void* const* fields, Layout layout);
    void gatherMidi(void* midiField);
    bool isListed(int32_t index) const { return index >= 0 && index < parameterCount; }
    // Output pairs the host provides in a layout: only the first component carries the
    // auxiliary stems.
    int32_t hostOutputPairs(Layout layout) const;
    void addCoreParameter(IPluginParameter* parameter, const std::string& key);
    void addMasterBypassParameter();

    AutomatableParameterList parameters;
    IPluginBase* core = nullptr;
    PluginInfo info{};
    IPluginParameter* bypassParameter = nullptr;
    std::vector<std::string> parameterIds;
    int32_t parameterCount = 0;
    int32_t chunkSize = 0;
    void* chunkData = nullptr;
    int32_t changeCount = 0;
    bool takesMidi = false;
    bool echoGuard = false;
    int32_t baseChunkCount = 0;
    // Only the render thread touches it; reserved at initialisation.
    MidiList renderMidi;
};

}  // namespace Ostra
