/*
 * Describes a component's audio and event buses to the host. A BusList puts its media type and
 * direction into the record, then the bus's virtual getInfo fills in the rest, the derived classes
 * adding the channel count to the base fields.
 */
#include "platform/vst3/Bus.h"

#include <bit>

#include "platform/vst3/Vst3String.h"

namespace vst3 {

Bus::Bus(const TChar* busName, BusType type, uint32_t busFlags) : busType(type), flags(busFlags)
{
    copyToString128(name, busName);
    active = (flags & BusInfo::kDefaultActive) != 0;
}

void Bus::getInfo(BusInfo& info) const
{
    copyToString128(info.name, name);
    info.busType = busType;
    info.flags = flags;
}

AudioBus::AudioBus(const TChar* busName, BusType type, uint32_t busFlags, SpeakerArrangement speakers)
    : Bus(busName, type, busFlags), arrangement(speakers)
{
}

void AudioBus::getInfo(BusInfo& info) const
{
    Bus::getInfo(info);
    // One channel per speaker bit that is set: an arrangement of 0b11 gives 2, one without bits 0.
    info.channelCount = std::popcount(arrangement);
}

EventBus::EventBus(const TChar* busName, BusType type, uint32_t busFlags, int32_t channels)
    : Bus(busName, type, busFlags), channelCount(channels)
{
}

void EventBus::getInfo(BusInfo& info) const
{
    Bus::getInfo(info);
    info.channelCount = channelCount;
}

Bus* BusList::append(std::unique_ptr<Bus> bus)
{
    // The list owns the bus; the returned pointer survives later appends, which move only the
    // unique_ptrs, but not clear.
    buses.push_back(std::move(bus));
    return buses.back().get();
}

Bus* BusList::at(int32_t index) const
{
    return index >= 0 && index < size() ? buses[static_cast<size_t>(index)].get() : nullptr;
}

bool BusList::getInfo(int32_t index, BusInfo& info) const
{
    const Bus* bus = at(index);
    if (!bus)
        return false;
    info.mediaType = type;
    info.direction = direction;
    bus->getInfo(info);
    return true;
}

}  // namespace vst3
