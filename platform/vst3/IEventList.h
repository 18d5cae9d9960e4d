#pragma once

#include <cstdint>

#include "platform/vst3/FUnknown.h"

namespace vst3 {

struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;  // 0 to 127
    float tuning;
    float velocity;  // 0 to 1
    int32_t length;
    int32_t noteId;
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

// Raw MIDI bytes.
struct DataEvent {
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};

struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

// One event of a block at its sample offset.
struct Event {
    enum EventTypes : uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
    };

    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
    };
};

// The events of one block, in and out.
class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& event) = 0;
    virtual tresult addEvent(Event& event) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IEventList");

protected:
    ~IEventList() = default;
};

}  // namespace vst3
