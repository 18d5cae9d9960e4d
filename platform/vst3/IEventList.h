/*
 * Defines the fixed-size event record that carries notes, raw data and other musical events
 * between host and plug-in, and the list that delivers them for a block. A reader takes the count,
 * has getEvent fill an Event for each index, and looks at the type before touching the union.
 * Events going out pass through addEvent in the same format.
 */
#pragma once

#include <cstddef>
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

// Not a prefix of NoteOnEvent: velocity sits at offset 4 here but at 8 there, and noteId at 8
// instead of 16. Reading a note-off through noteOn gives wrong values.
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
    // Copying an Event copies this pointer and not the bytes, so data needed after the block must
    // be copied separately.
    const uint8_t* bytes;
};

struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

// The kinds a host may send that the plug-in does not read; they are declared so that an
// event record has the size the host copies into it.
struct NoteExpressionValueEvent {
    uint32_t typeId;
    int32_t noteId;
    double value;
};

struct NoteExpressionTextEvent {
    uint32_t typeId;
    int32_t noteId;
    uint32_t textLen;
    const TChar* text;
};

struct ChordEvent {
    int16_t root;
    int16_t bassNote;
    int16_t mask;
    uint16_t textLen;
    const TChar* text;
};

struct ScaleEvent {
    int16_t root;
    int16_t mask;
    uint16_t textLen;
    const TChar* text;
};

struct LegacyMIDICCOutEvent {
    uint8_t controlNumber;
    int8_t channel;
    int8_t value;
    int8_t value2;
};

// One event of a block at its sample offset.
struct Event {
    enum EventFlags : uint16_t { kIsLive = 1 << 0, kUserReserved1 = 1 << 14, kUserReserved2 = 1 << 15 };
    enum EventTypes : uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535,
    };

    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    // The type field selects the valid member. The pointers and doubles inside align the union to
    // 8, which leaves four bytes of padding after type, at offset 20.
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16 && sizeof(DataEvent) == 16 &&
              sizeof(PolyPressureEvent) == 12 && sizeof(NoteExpressionTextEvent) == 24);
// The 24-byte header plus the largest member, NoteExpressionTextEvent with 24 bytes, makes 48.
static_assert(sizeof(Event) == 48 && offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 &&
                  offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24,
              "a host copies 48 bytes into every event it hands out");

// The events of one block, in and out.
class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& event) = 0;
    virtual tresult addEvent(Event& event) = 0;

    static constexpr FUID iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};

protected:
    ~IEventList() = default;
};

}  // namespace vst3
