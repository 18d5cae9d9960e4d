/*
 * Builds and interprets single MIDI events held as raw message bytes. The factories funnel into
 * channelMessage or meta, which lay out the bytes; the getters decode the same layout and return
 * -1, 0 or an empty vector when the event is of another kind. A meta message is stored as status,
 * type and payload without the file's length field, so payload bytes start at index 2.
 */
#include "platform/midifile/MidiEvent.h"

#include <algorithm>
#include <cmath>

namespace midifile {

namespace {

uint8_t dataByte(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 127)); }

uint8_t statusOf(uint8_t kind, int32_t channel)
{
    return static_cast<uint8_t>(kind | (std::clamp(channel, 0, 15)));
}

}  // namespace

// The high nibble selects the kind and the low nibble, the channel, is ignored. The file reader
// relies on this count to know how many bytes to consume, so a wrong value would shift everything
// after it in the track.
int32_t channelMessageDataLength(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 2;
    default:
        return 0;
    }
}

// Data bytes are masked to 7 bits here, so 200 becomes 72, while noteOn and noteOff clamp first
// and turn 200 into 127. A status outside the channel range yields a message of just the status
// byte.
MidiEvent MidiEvent::channelMessage(int64_t tick, uint8_t status, uint8_t data1, uint8_t data2)
{
    MidiEvent event;
    event.tick = tick;
    event.message.push_back(status);
    const int32_t length = channelMessageDataLength(status);
    if (length >= 1)
        event.message.push_back(data1 & 0x7F);
    if (length >= 2)
        event.message.push_back(data2 & 0x7F);
    return event;
}

// A velocity of 0 or less produces a message that isNoteOff, not isNoteOn, recognises.
MidiEvent MidiEvent::noteOn(int64_t tick, int32_t channel, int32_t key, int32_t velocity)
{
    return channelMessage(tick, statusOf(0x90, channel), dataByte(key), dataByte(velocity));
}

MidiEvent MidiEvent::noteOff(int64_t tick, int32_t channel, int32_t key, int32_t velocity)
{
    return channelMessage(tick, statusOf(0x80, channel), dataByte(key), dataByte(velocity));
}

MidiEvent MidiEvent::tempo(int64_t tick, uint32_t microsecondsPerQuarter)
{
    // Limited to what three bytes can hold, and at least 1 so that the tempo converts back to a
    // finite rate. 500000 is 0x07A120 and is stored as 07 A1 20.
    const uint32_t value = std::clamp<uint32_t>(microsecondsPerQuarter, 1, 0xFFFFFF);
    return meta(tick, kMetaTempo,
                {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}

MidiEvent MidiEvent::tempoBpm(int64_t tick, double beatsPerMinute)
{
    // A rate that is not positive falls back to 500000 microseconds, which is 120 beats per
    // minute. The cap on the next line is applied before rounding, so very slow rates stay within
    // the integer range.
    const double microseconds = beatsPerMinute > 0.0 ? 60000000.0 / beatsPerMinute : 500000.0;
    return tempo(tick, static_cast<uint32_t>(std::lround(std::min(microseconds, double(0xFFFFFF)))));
}

MidiEvent MidiEvent::timeSignature(int64_t tick, int32_t numerator, int32_t denominator)
{
    // Finds the smallest power of two not below the denominator, up to 128: 8 gives power 3, and 6
    // is also raised to 8.
    uint8_t power = 0;
    while (power < 7 && (1 << power) < denominator)
        ++power;
    // 24 clocks per metronome click, 8 thirty-seconds per quarter: the usual defaults.
    return meta(tick, kMetaTimeSignature,
                {static_cast<uint8_t>(std::clamp(numerator, 1, 255)), power, 24, 8});
}

MidiEvent MidiEvent::meta(int64_t tick, uint8_t type, const std::vector<uint8_t>& data)
{
    MidiEvent event;
    event.tick = tick;
    event.message.reserve(data.size() + 2);
    event.message.push_back(kMetaStatus);
    event.message.push_back(type & 0x7F);
    event.message.insert(event.message.end(), data.begin(), data.end());
    return event;
}

bool MidiEvent::isNoteOn() const
{
    return message.size() >= 3 && (message[0] & 0xF0) == 0x90 && message[2] > 0;
}

bool MidiEvent::isNoteOff() const
{
    if (message.size() < 3)
        return false;
    const uint8_t kind = message[0] & 0xF0;
    return kind == 0x80 || (kind == 0x90 && message[2] == 0);
}

// Five bytes are status, type and the three tempo bytes; getTempoMicroseconds indexes them without
// further checks.
bool MidiEvent::isTempo() const { return isMetaOfType(kMetaTempo) && message.size() >= 5; }

bool MidiEvent::isTimeSignature() const
{
    return isMetaOfType(kMetaTimeSignature) && message.size() >= 4;
}

int32_t MidiEvent::getChannel() const { return isChannelMessage() ? (message[0] & 0x0F) : -1; }

void MidiEvent::setChannel(int32_t channel)
{
    if (isChannelMessage())
        message[0] = statusOf(message[0] & 0xF0, channel);
}

int32_t MidiEvent::getKeyNumber() const
{
    const uint8_t kind = status() & 0xF0;
    if (message.size() < 2 || !isChannelMessage() || (kind != 0x80 && kind != 0x90 && kind != 0xA0))
        return -1;
    return message[1];
}

// Unlike getKeyNumber, this excludes key pressure (An) and returns -1 for it.
int32_t MidiEvent::getVelocity() const
{
    const uint8_t kind = status() & 0xF0;
    if (message.size() < 3 || (kind != 0x80 && kind != 0x90))
        return -1;
    return message[2];
}

std::vector<uint8_t> MidiEvent::metaData() const
{
    if (!isMeta())
        return {};
    return std::vector<uint8_t>(message.begin() + 2, message.end());
}

uint32_t MidiEvent::getTempoMicroseconds() const
{
    if (!isTempo())
        return 0;
    return (uint32_t(message[2]) << 16) | (uint32_t(message[3]) << 8) | uint32_t(message[4]);
}

double MidiEvent::getTempoBpm() const
{
    const uint32_t microseconds = getTempoMicroseconds();
    // Zero stands both for an event of another kind and for a stored tempo of 0, and must not be
    // divided by.
    return microseconds ? 60000000.0 / microseconds : 0.0;
}

int32_t MidiEvent::getTimeSignatureNumerator() const { return isTimeSignature() ? message[2] : 0; }

int32_t MidiEvent::getTimeSignatureDenominator() const
{
    // The file stores a power of two; larger powers than 2^7 mean nothing musical.
    return isTimeSignature() && message[3] <= 7 ? (1 << message[3]) : 0;
}

}  // namespace midifile
