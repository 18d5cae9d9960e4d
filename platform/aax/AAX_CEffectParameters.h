#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/aax/AAX_CPacketDispatcher.h"
#include "platform/aax/AAX_CParameterManager.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_Types.h"

// The host's data model of one instance: its parameters, its chunks and the packets it sends to
// the render side. The base keeps one chunk of its own, the controls chunk, with the value of
// every parameter that is not filtered on save. Data-model calls come from the host's
// non-real-time threads.
class AAX_CEffectParameters {
public:
    static constexpr uint32_t kControlsChunkID = AAX_FourCC("ctrl");
    static constexpr int32_t kControlsChunkVersion = 1;
    static constexpr const char* kControlsChunkName = "Controls";

    AAX_CEffectParameters();
    virtual ~AAX_CEffectParameters();
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    // The host attaches its controller, which then initialises the effect.
    AAX_Result Initialize(AAX_IController* controller);
    virtual AAX_Result EffectInit() { return kAAX_Success; }

    virtual AAX_Result GetMasterBypassParameter(std::string* id) const;
    virtual AAX_Result UpdateParameterNormalizedValue(const char* id, double value, int32_t source);
    // The host hands over each private-data block of a new context; the base zeroes it.
    virtual AAX_Result ResetFieldData(int32_t field, void* data, uint32_t size);
    virtual AAX_Result GetNumberOfChunks(int32_t* count);
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, uint32_t* id);
    // The data size, without the chunk header.
    virtual AAX_Result GetChunkSize(uint32_t id, uint32_t* size);
    // The chunk has room for the header and the size the last GetChunkSize gave.
    virtual AAX_Result GetChunk(uint32_t id, AAX_SPlugInChunk* chunk);
    virtual AAX_Result SetChunk(uint32_t id, const AAX_SPlugInChunk* chunk);
    virtual AAX_Result GetNumberOfChanges(int32_t* count);

    AAX_Result GetParameterNormalizedValue(const char* id, double* value) const;
    const AAX_CParameterManager& ParameterManager() const { return mParameterManager; }
    const AAX_CPacketDispatcher& PacketDispatcher() const { return mPacketDispatcher; }
    bool IsFilteredOnSave(const char* id) const;
    AAX_IController* Controller() const { return controller_; }

protected:
    // Null without a controller or when the host has no transport.
    AAX_ITransport* Transport() const;
    // Gestures and value requests to the host's automation. A value request sets the
    // parameter here first, then asks the host to record it.
    AAX_Result TouchParameter(const char* id);
    AAX_Result ReleaseParameter(const char* id);
    AAX_Result SetParameterNormalizedValue(const char* id, double value);
    // Leaves the parameter out of the controls chunk.
    void FilterParameterIDOnSave(const char* id);
    // Size, version and the name, zero-padded over the whole name field (at most 31 characters).
    static void FillChunkHeader(AAX_SPlugInChunk* chunk, int32_t version, const char* name, int32_t size);

    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;

private:
    AAX_Result applyValue(const char* id, double value);
    std::vector<uint8_t> writeControls() const;
    void readControls(const uint8_t* data, size_t size);

    AAX_IController* controller_ = nullptr;
    std::set<std::string> filteredOnSave_;
    int32_t changes_ = 0;
};
