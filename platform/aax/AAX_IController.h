#pragma once

#include <cstdint>
#include <string>

#include "platform/aax/AAX_ITransport.h"
#include "platform/aax/AAX_Types.h"

// Where the plug-in's parameter gestures and value requests go; the host answers a value
// request by calling the effect's UpdateParameterNormalizedValue, possibly before it returns.
class AAX_IAutomationDelegate {
public:
    virtual ~AAX_IAutomationDelegate() = default;
    virtual AAX_Result TouchParameter(const char* id) = 0;
    virtual AAX_Result ReleaseParameter(const char* id) = 0;
    virtual AAX_Result PostSetValueRequest(const char* id, double normalized) = 0;
};

// The host's side of one instance, attached before the effect is initialised.
class AAX_IController {
public:
    virtual ~AAX_IController() = default;
    virtual AAX_Result GetSampleRate(float* rate) const = 0;
    virtual AAX_Result GetHostName(std::string* name) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t frames) = 0;
    // Null when the host has none.
    virtual AAX_ITransport* GetTransport() const = 0;
    virtual AAX_IAutomationDelegate* GetAutomationDelegate() const = 0;
    // A packet for the data-in port of the given field of this instance's contexts.
    virtual AAX_Result PostPacket(int32_t field, const void* data, uint32_t size) = 0;
};
