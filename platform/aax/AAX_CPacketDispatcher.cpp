#include "platform/aax/AAX_CPacketDispatcher.h"

void AAX_CPacketDispatcher::RegisterPacket(const char* parameterId, int32_t field)
{
    if (parameterId)
        registrations_.push_back({parameterId, field});
}

void AAX_CPacketDispatcher::Dispatch(AAX_IController* controller, const char* parameterId, double normalized) const
{
    if (!controller || !parameterId)
        return;
    const float packet = static_cast<float>(normalized);
    for (const Registration& registration : registrations_)
        if (registration.parameterId == parameterId)
            controller->PostPacket(registration.field, &packet, sizeof(packet));
}
