#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"

namespace vst3 {

// One bus of a component: name, kind, flags and whether the host has it active.
class Bus {
public:
    Bus(const TChar* name, BusType type, uint32_t flags);
    virtual ~Bus() = default;

    // Fills what the bus knows; media type and direction are the list's.
    virtual void getInfo(BusInfo& info) const;

    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }

protected:
    String128 name{};
    BusType busType;
    uint32_t flags;
    bool active = false;
};

// An audio bus: its channels are the speakers of its arrangement.
class AudioBus : public Bus {
public:
    AudioBus(const TChar* name, BusType type, uint32_t flags, SpeakerArrangement arrangement);

    void getInfo(BusInfo& info) const override;
    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement newArrangement) { arrangement = newArrangement; }

private:
    SpeakerArrangement arrangement;
};

// An event bus with a number of MIDI channels.
class EventBus : public Bus {
public:
    EventBus(const TChar* name, BusType type, uint32_t flags, int32_t channelCount);

    void getInfo(BusInfo& info) const override;

private:
    int32_t channelCount;
};

// The buses of one media type and direction, in the order they were added.
class BusList {
public:
    BusList(MediaType type, BusDirection direction) : type(type), direction(direction) {}

    Bus* append(std::unique_ptr<Bus> bus);
    // Null outside the list.
    Bus* at(int32_t index) const;
    int32_t size() const { return static_cast<int32_t>(buses.size()); }
    void clear() { buses.clear(); }
    bool getInfo(int32_t index, BusInfo& info) const;

private:
    MediaType type;
    BusDirection direction;
    std::vector<std::unique_ptr<Bus>> buses;
};

}  // namespace vst3
