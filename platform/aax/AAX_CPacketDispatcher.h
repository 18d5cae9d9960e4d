#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/aax/AAX_IController.h"

// Sends parameter values to the render side: a registered parameter's every change becomes a
// single-value packet (its normalised value as a 32-bit float) on the data-in port of a field.
class AAX_CPacketDispatcher {
public:
    struct Registration {
        std::string parameterId;
        int32_t field = 0;
    };

    void RegisterPacket(const char* parameterId, int32_t field);
    // Posts the value to every field the parameter is registered on; nothing without a controller.
    void Dispatch(AAX_IController* controller, const char* parameterId, double normalized) const;

    const std::vector<Registration>& registrations() const { return registrations_; }

private:
    std::vector<Registration> registrations_;
};
