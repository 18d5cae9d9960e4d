#pragma once

#include <cstdint>
#include <vector>

namespace midifile {

// One event of a MIDI file track at an absolute tick. The message is complete (running status
// already resolved): a channel message, a meta event (FF, type, data) or system exclusive
// (F0 or F7, then the data as stored in the file).
struct MidiEvent {
    static constexpr uint8_t kMetaStatus = 0xFF;
    static constexpr uint8_t kMetaTempo = 0x51;
    static constexpr uint8_t kMetaTimeSignature = 0x58;
    static constexpr uint8_t kMetaEndOfTrack = 0x2F;
    static constexpr uint8_t kMetaTrackName = 0x03;

    int64_t tick = 0;
    std::vector<uint8_t> message;
    // Position of the note's other end in the same track after MidiFile::linkNotePairs, else -1.
    int32_t linkedEvent = -1;

    static MidiEvent channelMessage(int64_t tick, uint8_t status, uint8_t data1, uint8_t data2);
    static MidiEvent noteOn(int64_t tick, int32_t channel, int32_t key, int32_t velocity);
    static MidiEvent noteOff(int64_t tick, int32_t channel, int32_t key, int32_t velocity = 0);
    // Quarter note length in microseconds, 24 bits.
    static MidiEvent tempo(int64_t tick, uint32_t microsecondsPerQuarter);
    static MidiEvent tempoBpm(int64_t tick, double beatsPerMinute);
    // Denominator as a power of two (4 for quarter notes).
    static MidiEvent timeSignature(int64_t tick, int32_t numerator, int32_t denominator);
    static MidiEvent meta(int64_t tick, uint8_t type, const std::vector<uint8_t>& data);

    uint8_t status() const { return message.empty() ? 0 : message[0]; }
    bool isChannelMessage() const { return status() >= 0x80 && status() < 0xF0; }
    bool isNoteOn() const;   // 9n with a velocity above 0
    bool isNoteOff() const;  // 8n, or 9n with velocity 0
    bool isMeta() const { return message.size() >= 2 && message[0] == kMetaStatus; }
    bool isMetaOfType(uint8_t type) const { return isMeta() && message[1] == type; }
    bool isTempo() const;
    bool isTimeSignature() const;
    bool isSysex() const { return status() == 0xF0 || status() == 0xF7; }

    // Channel messages only; -1 otherwise.
    int32_t getChannel() const;
    void setChannel(int32_t channel);
    // Data bytes of note and key-pressure messages; -1 otherwise.
    int32_t getKeyNumber() const;
    int32_t getVelocity() const;

    // Meta payload: the bytes after type (and not its length).
    std::vector<uint8_t> metaData() const;
    uint32_t getTempoMicroseconds() const;  // 0 when not a tempo event
    double getTempoBpm() const;             // 0 when not a tempo event
    int32_t getTimeSignatureNumerator() const;
    int32_t getTimeSignatureDenominator() const;
};

// Bytes a channel message with this status carries after the status byte.
int32_t channelMessageDataLength(uint8_t status);

}  // namespace midifile
