#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/aax/AAX_IController.h"

// Sends parameter values to the render side: a registered parameter's value becomes a
// single-value packet (its normalised value as a 32-bit float) on the data-in port of a field,
// once per change.
class AAX_CPacketDispatcher {
public:
    struct Registration {
        std::string parameterId;
        int32_t field = 0;
        bool posted = false;
        float lastValue = 0.0f;
    };

    void RegisterPacket(const char* parameterId, int32_t field);
    // Posts the value to every field the parameter is registered on, unless that field has it
    // already; nothing without a controller.
    void Dispatch(AAX_IController* controller, const char* parameterId, double normalized);

    const std::vector<Registration>& registrations() const { return registrations_; }

private:
    std::vector<Registration> registrations_;
};
