/*
 * Applies parameter values to the data model of one instance and saves and restores them as a
 * single controls chunk. Host updates, the effect's own edits and restored values all pass through
 * applyValue, which sets the parameter, counts the change and dispatches the result. Only the
 * effect's own edits are also posted to the host's automation delegate. The controller arrives
 * with Initialize; before that, the transport is null and touch and release requests fail.
 */
#include "platform/aax/AAX_CEffectParameters.h"

#include <cstring>

#include "platform/aax/AAX_CModule.h"

namespace {

// Controls chunk: a 32-bit count, then per parameter a length byte, the id and the normalised
// value as a 64-bit float, all little-endian.
constexpr size_t kMaxIdLength = 255;

// Writes the lowest byte first whatever the machine's own byte order: 0x0102 with a count of 2
// becomes 02, 01.
void putBytes(std::vector<uint8_t>& out, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t getBytes(const uint8_t* in, int count)
{
    uint64_t value = 0;
    // The byte is widened before the shift, because an int cannot be shifted by the 32 to 56 bits
    // that the upper half of a 64-bit value needs.
    for (int i = 0; i < count; ++i)
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace

void AAX_CEffectParameters::FillChunkHeader(AAX_SPlugInChunk* chunk, int32_t version, const char* name, int32_t size)
{
    chunk->size = size;
    chunk->version = version;
    // Clearing the whole field and copying at most one byte less than its size keeps the name
    // terminated; a longer name is cut.
    std::memset(chunk->name, 0, sizeof(chunk->name));
    std::memcpy(chunk->name, name, strnlen(name, sizeof(chunk->name) - 1));
}

AAX_CEffectParameters::AAX_CEffectParameters() { AAX_CModule::ObjectCreated(); }

AAX_CEffectParameters::~AAX_CEffectParameters() { AAX_CModule::ObjectDestroyed(); }

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller)
{
    if (!controller)
        return kAAX_ErrorNullObject;
    // The controller is stored before EffectInit runs, so that it is already available there.
    controller_ = controller;
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(std::string* id) const
{
    if (!id)
        return kAAX_ErrorInvalidArgument;
    *id = kAAX_MasterBypassID;
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::applyValue(const char* id, double value)
{
    AAX_CParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter)
        return kAAX_ErrorUnknownParameter;
    parameter->SetNormalizedValue(value);
    ++changes_;
    // Sends the value read back from the parameter, not the argument, so the packets agree with
    // what the parameter reports.
    mPacketDispatcher.Dispatch(controller_, id, parameter->GetNormalizedValue());
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(const char* id, double value, int32_t /*source*/)
{
    return applyValue(id, value);
}

AAX_Result AAX_CEffectParameters::ResetFieldData(int32_t /*field*/, void* data, uint32_t size)
{
    if (!data)
        return kAAX_ErrorNullObject;
    std::memset(data, 0, size);
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count)
{
    if (!count)
        return kAAX_ErrorInvalidArgument;
    *count = 1;
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t index, uint32_t* id)
{
    if (!id || index != 0)
        return kAAX_ErrorInvalidArgument;
    *id = kControlsChunkID;
    return kAAX_Success;
}

// Serialises the controls just to measure them. Each record takes 9 bytes plus its id, so a single
// parameter with a four-letter id gives 4 + 1 + 4 + 8 = 17. Values have a fixed width, so a change
// of value between this call and GetChunk does not alter the size.
AAX_Result AAX_CEffectParameters::GetChunkSize(uint32_t id, uint32_t* size)
{
    if (id != kControlsChunkID)
        return kAAX_ErrorUnknownChunk;
    if (!size)
        return kAAX_ErrorInvalidArgument;
    *size = static_cast<uint32_t>(writeControls().size());
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::GetChunk(uint32_t id, AAX_SPlugInChunk* chunk)
{
    if (id != kControlsChunkID)
        return kAAX_ErrorUnknownChunk;
    if (!chunk)
        return kAAX_ErrorNullObject;
    const std::vector<uint8_t> data = writeControls();
    FillChunkHeader(chunk, kControlsChunkVersion, kControlsChunkName, static_cast<int32_t>(data.size()));
    // The caller must have allocated at least the number of data bytes that GetChunkSize reports;
    // the chunk carries no capacity to check against.
    std::memcpy(chunk->data, data.data(), data.size());
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::SetChunk(uint32_t id, const AAX_SPlugInChunk* chunk)
{
    if (id != kControlsChunkID)
        return kAAX_ErrorUnknownChunk;
    // A negative size has to be refused before the cast to size_t, which would turn it into a huge
    // length.
    if (!chunk || chunk->size < 0)
        return kAAX_ErrorInvalidArgument;
    readControls(chunk->data, static_cast<size_t>(chunk->size));
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* count)
{
    if (!count)
        return kAAX_ErrorInvalidArgument;
    *count = changes_;
    return kAAX_Success;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(const char* id, double* value) const
{
    const AAX_CParameter* parameter = mParameterManager.GetParameterByID(id);
    if (!parameter || !value)
        return kAAX_ErrorUnknownParameter;
    *value = parameter->GetNormalizedValue();
    return kAAX_Success;
}

bool AAX_CEffectParameters::IsFilteredOnSave(const char* id) const
{
    return id && filteredOnSave_.count(id) != 0;
}

// A filtered id is left out when the chunk is written and ignored when one is read.
void AAX_CEffectParameters::FilterParameterIDOnSave(const char* id)
{
    if (id)
        filteredOnSave_.insert(id);
}

AAX_ITransport* AAX_CEffectParameters::Transport() const
{
    return controller_ ? controller_->GetTransport() : nullptr;
}

AAX_Result AAX_CEffectParameters::TouchParameter(const char* id)
{
    AAX_IAutomationDelegate* automation = controller_ ? controller_->GetAutomationDelegate() : nullptr;
    return automation ? automation->TouchParameter(id) : kAAX_ErrorNullObject;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(const char* id)
{
    AAX_IAutomationDelegate* automation = controller_ ? controller_->GetAutomationDelegate() : nullptr;
    return automation ? automation->ReleaseParameter(id) : kAAX_ErrorNullObject;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(const char* id, double value)
{
    // The data model holds the value at once; the host's answer to the request may come later,
    // or not reach the effect at all.
    const AAX_Result result = applyValue(id, value);
    // An unknown id ends here, so the host gets no request for it.
    if (result != kAAX_Success)
        return result;
    AAX_IAutomationDelegate* automation = controller_ ? controller_->GetAutomationDelegate() : nullptr;
    // Without an automation delegate this still succeeds, because the value is already applied;
    // touch and release have no effect of their own and report an error instead.
    return automation ? automation->PostSetValueRequest(id, value) : kAAX_Success;
}

std::vector<uint8_t> AAX_CEffectParameters::writeControls() const
{
    std::vector<uint8_t> out;
    uint32_t count = 0;
    // Reserves the four count bytes. Skipped parameters are known only after the loop, which is
    // when the real count is written over them.
    putBytes(out, 0, 4);
    for (int32_t i = 0; i < mParameterManager.NumParameters(); ++i) {
        const AAX_CParameter* parameter = mParameterManager.GetParameter(i);
        const std::string& id = parameter->identifier();
        // The length is stored in one byte, where 256 would become 0 and misplace everything after
        // it, so longer ids are left out.
        if (filteredOnSave_.count(id) || id.size() > kMaxIdLength)
            continue;
        out.push_back(static_cast<uint8_t>(id.size()));
        out.insert(out.end(), id.begin(), id.end());
        const double value = parameter->GetNormalizedValue();
        uint64_t bits = 0;
        // Copies the bit pattern of the double, so the value is restored exactly, without
        // rounding.
        std::memcpy(&bits, &value, sizeof(bits));
        putBytes(out, bits, 8);
        ++count;
    }
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(count >> (8 * i));
    return out;
}

void AAX_CEffectParameters::readControls(const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    // The count is only an upper limit. Each record is also checked against the size, and a chunk
    // that ends early stops the loop, with the records before that point already applied.
    const uint64_t count = getBytes(data, 4);
    size_t at = 4;
    for (uint64_t n = 0; n < count; ++n) {
        if (at + 1 > size)
            return;
        const size_t length = data[at++];
        // Checks the id and the value together before either is read: with 17 bytes, an id of 4
        // starting at 5 gives 5 + 4 + 8 = 17, which just fits.
        if (at + length + 8 > size)
            return;
        const std::string id(reinterpret_cast<const char*>(data + at), length);
        at += length;
        const uint64_t bits = getBytes(data + at, 8);
        // Steps past the record before it is judged, so after a filtered or unknown id the next
        // record is still read from the right place.
        at += 8;
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof(value));
        // Filtered values travel elsewhere; a saved value of one is not ours to restore.
        if (filteredOnSave_.count(id) || applyValue(id.c_str(), value) != kAAX_Success)
            continue;
        // Reads back the value the parameter now reports and passes that, not the stored one, to
        // the update call, marked as coming from a chunk.
        double applied = 0.0;
        GetParameterNormalizedValue(id.c_str(), &applied);
        UpdateParameterNormalizedValue(id.c_str(), applied, kAAX_UpdateSource_Chunk);
    }
}
