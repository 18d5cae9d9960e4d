#include "platform/aax/AAX_CPacketDispatcher.h"

void AAX_CPacketDispatcher::RegisterPacket(const char* parameterId, int32_t field)
{
    if (parameterId)
        registrations_.push_back({parameterId, field});
}

void AAX_CPacketDispatcher::Dispatch(AAX_IController* controller, const char* parameterId, double normalized)
{
    if (!controller || !parameterId)
        return;
    const float packet = static_cast<float>(normalized);
    for (Registration& registration : registrations_) {
        if (registration.parameterId != parameterId || (registration.posted && registration.lastValue == packet))
            continue;
        if (controller->PostPacket(registration.field, &packet, sizeof(packet)) == kAAX_Success) {
            registration.posted = true;
            registration.lastValue = packet;
        }
    }
}
