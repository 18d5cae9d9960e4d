/*
 * Connects one plug-in core to the AAX data model in both directions. EffectInit creates the core,
 * lists its automatable parameters with the host and records their keys in parameterIds, whose
 * positions are the indexes the core uses when it calls back. Value changes from the host reach
 * the core through UpdateParameterNormalizedValue; edits by the core travel the other way through
 * automate, and echoGuard keeps such an edit from coming back. The core's state is offered as one
 * more chunk behind those of the base class, and GetChunkSize has to run before GetChunk, because
 * it fetches the blob that GetChunk copies.
 */
#include "framework/aax/Ostra_AAX_Wrapper.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CORE/StringUtils.h"
#include "framework/PluginFactory.h"

namespace Ostra {

namespace {

// Hosts rarely send more per block; more only grows the list once.
constexpr size_t kReservedMidiRecords = 1024;
// Cuts only the displayed name; the identifier keeps the full key.
constexpr size_t kMaxParameterNameLength = 31;
constexpr int32_t kParameterSteps = 128;
constexpr int32_t kParameterDecimals = 2;

// Maps a missing object or missing text to "", because building a std::string from a null pointer
// is undefined. The callers copy the result at once, so they don't depend on how long the IString
// keeps it.
const char* textOf(Core::IString* text)
{
    const char* value = text ? text->get() : nullptr;
    return value ? value : "";
}

// The lengths are compared first, so the loop index stays inside both texts. b must not be null.
bool equalsIgnoringCase(const std::string& a, const char* b)
{
    const size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (Core::fold_ascii(a[i]) != Core::fold_ascii(b[i]))
            return false;
    return true;
}

// The two spellings differ in length (7 and 6), so neither comparison covers the other.
bool isBypassKey(const std::string& key) { return equalsIgnoringCase(key, "kBypass") || equalsIgnoringCase(key, "Bypass"); }

// The host's create function takes no argument, so the record index is fixed at compile time, with
// one instantiation per index.
template <int32_t K>
AAX_CEffectParameters* createForRecord()
{
    // Nothing may leave the module as an exception.
    try {
        PluginInfoList list;
        getPluginInfoList(list);
        // Stays in use when the list is shorter than K + 1: with three records, createForRecord<5>
        // hosts this default record.
        PluginInfo record{};
        if (K < list.getCount())
            record = *list.get(K);
        return new (std::nothrow) Ostra_AAX_Wrapper(record);
    } catch (...) {
        return nullptr;
    }
}

// Entry k has to be the instantiation for k. If kCreateFunctionCount grows without new entries
// here, the last pointers are null.
const AAX_CreateEffectParametersProc kCreateFunctions[Ostra_AAX_Wrapper::kCreateFunctionCount] = {
    createForRecord<0>, createForRecord<1>, createForRecord<2>, createForRecord<3>, createForRecord<4>,
    createForRecord<5>, createForRecord<6>, createForRecord<7>, createForRecord<8>, createForRecord<9>,
};

}  // namespace

// Asked by the description, which declares a MIDI node or a placeholder, and by EffectInit, which
// sets takesMidi. Both need the same answer, or the renderer would take placeholder bytes for a
// node.
bool Ostra_AAX_Wrapper::receivesMidi(const PluginInfo& record)
{
    return record.kind == PluginInfo::kEffectWithMidi || record.kind == PluginInfo::kInstrument;
}

AAX_CreateEffectParametersProc Ostra_AAX_Wrapper::createFunction(int32_t recordIndex)
{
    // Index 12 gives entry 9 and index -1 gives entry 0.
    return kCreateFunctions[std::clamp(recordIndex, 0, kCreateFunctionCount - 1)];
}

Ostra_AAX_Wrapper::Ostra_AAX_Wrapper(const PluginInfo& record) : info(record) {}

Ostra_AAX_Wrapper::~Ostra_AAX_Wrapper()
{
    // The wrapper owns the core. It is still null if EffectInit never ran or got no core, and
    // deleting null does nothing.
    delete core;
    core = nullptr;
    parameterIds.clear();
    parameters.build(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Initialisation

AAX_Result Ostra_AAX_Wrapper::EffectInit()
{
    try {
        // The core gets this object as its callback. While parameterCount is still 0, isListed
        // refuses every index, so edits reported during creation are dropped.
        core = createPluginInstance(this, info.uniqueId);
        // Without a core there is nothing to host; the host drops the instance.
        if (!core)
            return kAAX_ErrorNullObject;

        parameters.build(core);
        parameterCount = parameters.count();
        // Sized for all parameters so that position i here matches index i in the parameter list;
        // lookups in both directions rely on this.
        parameterIds.assign(static_cast<size_t>(parameterCount), std::string());

        // Holds unless the core brings its own bypass parameter. If several keys match, the last
        // one wins, for both the pointer and this id.
        std::string bypassId = kAAX_MasterBypassID;
        for (int32_t i = 0; i < parameterCount; ++i) {
            IPluginParameter* parameter = parameters.getParameter(i);
            const std::string key = textOf(parameter->getInternalName());
            if (isBypassKey(key)) {
                bypassParameter = parameter;
                bypassId = key;
            }
            parameterIds[static_cast<size_t>(i)] = key;
            // These values travel inside the core's blob in 'tAUD'.
            FilterParameterIDOnSave(key.c_str());
            addCoreParameter(parameter, key);
        }
        // Without a bypass of its own the core still gets one in the host's list. It is not in
        // parameterIds; its updates end in setBypass.
        if (!bypassParameter)
            addMasterBypassParameter();
        mPacketDispatcher.RegisterPacket(bypassId.c_str(), kFieldBypass);

        float sampleRate = 0.0f;
        if (Controller() && Controller()->GetSampleRate(&sampleRate) == kAAX_Success)
            core->setSampleRate(static_cast<double>(sampleRate));
        // A fixed size announced up front; the frame count of each render call comes from the
        // context.
        core->setBlockSize(kBlockSize);

        takesMidi = receivesMidi(info);
        // Lets the render thread append up to 1024 records without allocating, since clear() keeps
        // the capacity.
        renderMidi.reserve(kReservedMidiRecords);
        // Named with the base class, because the override here would already add the core's chunk.
        AAX_CEffectParameters::GetNumberOfChunks(&baseChunkCount);
        return kAAX_Success;
    } catch (const std::bad_alloc&) {
        return kAAX_ErrorNullObject;
    }
}

// The identifier must equal the entry in parameterIds, since the host's updates are matched by it.
// The parameter's value at this moment becomes the default the host knows.
void Ostra_AAX_Wrapper::addCoreParameter(IPluginParameter* parameter, const std::string& key)
{
    AAX_CParameter::Description description;
    description.identifier = key;
    description.name = key.substr(0, kMaxParameterNameLength);
    description.type = AAX_CParameter::Type::Float;
    description.defaultNormalized = parameter->getNormalized();
    description.minimum = 0.0;
    description.maximum = 1.0;
    description.decimals = kParameterDecimals;
    description.automatable = true;
    description.stepKind = AAX_CParameter::StepKind::Continuous;
    description.numberOfSteps = kParameterSteps;
    mParameterManager.AddParameter(std::move(description));
}

void Ostra_AAX_Wrapper::addMasterBypassParameter()
{
    AAX_CParameter::Description description;
    description.identifier = kAAX_MasterBypassID;
    description.name = "Master Bypass";
    description.type = AAX_CParameter::Type::Boolean;
    description.defaultNormalized = 0.0;
    description.offText = "bypass";
    description.onText = "on";
    description.automatable = true;
    description.stepKind = AAX_CParameter::StepKind::Discrete;
    description.numberOfSteps = 2;
    mParameterManager.AddParameter(std::move(description));
}

// ---------------------------------------------------------------------------------------------
// The host's data-model calls

AAX_Result Ostra_AAX_Wrapper::GetMasterBypassParameter(std::string* id) const
{
    if (!bypassParameter)
        return AAX_CEffectParameters::GetMasterBypassParameter(id);
    if (!id)
        return kAAX_ErrorInvalidArgument;
    *id = textOf(bypassParameter->getInternalName());
    return kAAX_Success;
}

AAX_Result Ostra_AAX_Wrapper::UpdateParameterNormalizedValue(const char* id, double value, int32_t source)
{
    // While a chunk is restored, the core takes its values from its own blob in SetChunk, so the
    // host's copies are not passed on.
    if (source == kAAX_UpdateSource_Chunk)
        return kAAX_Success;
    // The value came from our own automate.
    if (echoGuard)
        return kAAX_Success;
    // Must precede the search, which compares std::string with this pointer.
    if (!id)
        return kAAX_ErrorInvalidArgument;
    const auto found = std::find(parameterIds.begin(), parameterIds.end(), id);
    if (found != parameterIds.end()) {
        IPluginParameter* parameter = parameters.getParameter(static_cast<int32_t>(found - parameterIds.begin()));
        if (parameter)
            parameter->setNormalized(value, source == kAAX_UpdateSource_Parameter ? 4 : 2);
    } else if (std::strcmp(id, kAAX_MasterBypassID) == 0 && !bypassParameter && core) {
        // Reached only for the added bypass parameter. 0.0 switches bypass off, any other value
        // switches it on.
        core->setBypass(value != 0.0);
    }
    // Runs after the core has the value, for listed and unlisted ids alike.
    return AAX_CEffectParameters::UpdateParameterNormalizedValue(id, value, source);
}

// Stores the address of this object in the context field. The render callbacks are static and read
// it back to find their instance.
AAX_Result Ostra_AAX_Wrapper::ResetFieldData(int32_t field, void* data, uint32_t size)
{
    if (field != kFieldInstance)
        return AAX_CEffectParameters::ResetFieldData(field, data, size);
    Ostra_AAX_Wrapper* self = this;
    if (!data || size < sizeof(self))
        return kAAX_ErrorInvalidArgument;
    std::memcpy(data, &self, sizeof(self));
    return kAAX_Success;
}

// The core's chunk takes the index after the base class's: with one base chunk the count is 2,
// index 0 goes to the base class and index 1 is 'tAUD'.
AAX_Result Ostra_AAX_Wrapper::GetNumberOfChunks(int32_t* count)
{
    if (!count)
        return kAAX_ErrorInvalidArgument;
    *count = baseChunkCount + 1;
    return kAAX_Success;
}

AAX_Result Ostra_AAX_Wrapper::GetChunkIDFromIndex(int32_t index, uint32_t* id)
{
    if (index != baseChunkCount)
        return AAX_CEffectParameters::GetChunkIDFromIndex(index, id);
    if (!id)
        return kAAX_ErrorInvalidArgument;
    *id = kChunkID;
    return kAAX_Success;
}

AAX_Result Ostra_AAX_Wrapper::GetChunkSize(uint32_t id, uint32_t* size)
{
    if (id != kChunkID)
        return AAX_CEffectParameters::GetChunkSize(id, size);
    if (!core)
        return kAAX_ErrorNullObject;
    if (!size)
        return kAAX_ErrorInvalidArgument;
    // Reset first, so that a core that sets no pointer leaves none from an earlier query. A
    // negative size counts as 0.
    chunkData = nullptr;
    chunkSize = std::max(core->getChunk(&chunkData), 0);
    *size = static_cast<uint32_t>(chunkSize);
    return kAAX_Success;
}

AAX_Result Ostra_AAX_Wrapper::GetChunk(uint32_t id, AAX_SPlugInChunk* chunk)
{
    if (id != kChunkID)
        return AAX_CEffectParameters::GetChunk(id, chunk);
    // Also the answer when GetChunkSize has not been called yet, as both members start out empty.
    if (chunkSize == 0 || !chunkData)
        return kAAX_ErrorNoChunkData;
    if (!chunk)
        return kAAX_ErrorNullObject;
    FillChunkHeader(chunk, kChunkVersion, kChunkName, chunkSize);
    // The chunk needs room for the number of bytes GetChunkSize reported.
    std::memcpy(chunk->data, chunkData, static_cast<size_t>(chunkSize));
    return kAAX_Success;
}

AAX_Result Ostra_AAX_Wrapper::SetChunk(uint32_t id, const AAX_SPlugInChunk* chunk)
{
    if (id != kChunkID)
        return AAX_CEffectParameters::SetChunk(id, chunk);
    // A null chunk or a negative size leaves the core's state as it is.
    if (core && chunk && chunk->size >= 0)
        core->setChunk(chunk->data, chunk->size);
    return kAAX_Success;
}

AAX_Result Ostra_AAX_Wrapper::GetNumberOfChanges(int32_t* count)
{
    if (!count)
        return kAAX_ErrorInvalidArgument;
    // Every query reports a new change, so the host always saves the blob.
    *count = ++changeCount;
    return kAAX_Success;
}

// ---------------------------------------------------------------------------------------------
// The core's calls

int32_t Ostra_AAX_Wrapper::getHostProduct(char* text)
{
    // Returns 1 with the name filled in, or 0; when the host gives no name, the text is set to
    // empty.
    if (!text)
        return 0;
    std::string name;
    if (!Controller() || Controller()->GetHostName(&name) != kAAX_Success) {
        text[0] = 0;
        return 0;
    }
    copyHostText(text, name.c_str());
    return 1;
}

int32_t Ostra_AAX_Wrapper::setLatency(int32_t frames)
{
    if (!Controller())
        return 0;
    Controller()->SetSignalLatency(frames);
    return 1;
}

// Tells the host that the user has taken hold of the parameter; endEdit lets go of it. Indexes
// outside the list are ignored.
int32_t Ostra_AAX_Wrapper::beginEdit(int32_t hostIndex)
{
    if (isListed(hostIndex))
        TouchParameter(parameterIds[static_cast<size_t>(hostIndex)].c_str());
    return 0;
}

int32_t Ostra_AAX_Wrapper::endEdit(int32_t hostIndex)
{
    if (isListed(hostIndex))
        ReleaseParameter(parameterIds[static_cast<size_t>(hostIndex)].c_str());
    return 0;
}

void Ostra_AAX_Wrapper::automate(int32_t hostIndex, float normalized)
{
    if (!isListed(hostIndex))
        return;
    // Setting the value can make the host call UpdateParameterNormalizedValue before this call
    // returns. The guard ends that update early, so the core is not given its own value again.
    echoGuard = true;
    SetParameterNormalizedValue(parameterIds[static_cast<size_t>(hostIndex)].c_str(), static_cast<double>(normalized));
    echoGuard = false;
}

float Ostra_AAX_Wrapper::getHostTempo()
{
    double tempo = 0.0;
    AAX_ITransport* transport = Transport();
    if (transport && transport->GetCurrentTempo(&tempo) == kAAX_Success)
        return static_cast<float>(tempo);
    return kDefaultTempo;
}

}  // namespace Ostra
