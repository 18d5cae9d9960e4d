/*
 * Runs raw MIDI messages through decodeMidiEvent and checks the kind, channel and decoded values
 * left in the record. The decode helper prepares a record from a status and two data bytes, so
 * that a message is one call. One test fills its record by hand instead, because it has to preset
 * a field and see it survive. The last test is independent of decoding and looks up controller
 * names by number.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/MidiRecord.h"

namespace {

using Ostra::MidiRecord;

// The kind starts as the status without its low nibble, so 0x93 gives 0x90 and the decoder has to
// find channel 3 itself. decodeMidiEvent takes the address of a pointer, hence the local position;
// the record is changed in place.
MidiRecord decode(uint8_t status, uint8_t data1, uint8_t data2)
{
    MidiRecord record;
    record.bytes[0] = status;
    record.bytes[1] = data1;
    record.bytes[2] = data2;
    record.kind = status & 0xF0;
    MidiRecord* position = &record;
    Ostra::decodeMidiEvent(&position);
    return record;
}

TEST(MidiRecordTest, NoteOnWithoutVelocityBecomesNoteOff)
{
    // A note-on with velocity 0 counts as a note-off in MIDI. The rewritten status byte is 0x80,
    // not 0x83: channel 3 survives only in the channel field.
    const MidiRecord record = decode(0x93, 0x40, 0x00);
    EXPECT_EQ(record.kind, MidiRecord::kNoteOff);
    EXPECT_EQ(record.note, 64);
    EXPECT_EQ(record.velocity, 0.0f);
    EXPECT_EQ(record.channel, 3);
    EXPECT_EQ(record.bytes[0], 0x80);
}

TEST(MidiRecordTest, NotesCarryNoteAndVelocity)
{
    const MidiRecord on = decode(0x9F, 60, 127);
    EXPECT_EQ(on.kind, MidiRecord::kNoteOn);
    EXPECT_EQ(on.note, 60);
    EXPECT_EQ(on.velocity, 1.0f);
    EXPECT_EQ(on.channel, 15);
    EXPECT_EQ(on.bytes[0], 0x9F);

    // Clearing the top bit of 0xC5 leaves 0x45, which is note 69.
    const MidiRecord off = decode(0x81, 0xC5, 64);  // data bytes are masked to 7 bits
    EXPECT_EQ(off.kind, MidiRecord::kNoteOff);
    EXPECT_EQ(off.note, 0x45);
    EXPECT_FLOAT_EQ(off.velocity, 64.0f / 127.0f);
}

TEST(MidiRecordTest, PitchBendScalesWithADeadZoneAndAsymmetricFullScale)
{
    // The bend is msb * 128 + lsb - 8192. Both bytes at 0x7F give 8191 steps, beyond the upward
    // full scale of 8152, so the result is clamped. Downwards the divisor is 8192: msb 0x20 gives
    // -4096 steps and exactly -0.5. A single step up still reads as 0.
    struct Case {
        const char* name;
        uint8_t lsb, msb;
        float expected;
    } cases[] = {
        {"centre", 0x00, 0x40, 0.0f},
        {"dead zone", 0x01, 0x40, 0.0f},
        {"top clamps to one", 0x7F, 0x7F, 1.0f},
        {"bottom", 0x00, 0x00, -1.0f},
        {"full scale at 8152 up", 8152 & 0x7F, (8192 + 8152) >> 7, 1.0f},
        {"half down", 0x00, 0x20, -0.5f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const MidiRecord record = decode(0xE2, row.lsb, row.msb);
        EXPECT_EQ(record.kind, MidiRecord::kPitchBend);
        EXPECT_FLOAT_EQ(record.valueA.valueFloat, row.expected);
        EXPECT_EQ(record.channel, 2);
    }
    // 0x60 * 128 - 8192 is 4096. Divided by 8152 this is slightly more than 0.5, unlike the same
    // distance downwards.
    const MidiRecord up = decode(0xE0, 0x00, 0x60);  // 4096 steps up
    EXPECT_FLOAT_EQ(up.valueA.valueFloat, 4096.0f / 8152.0f);
}

TEST(MidiRecordTest, ControllersAndTheTwoResetCodes)
{
    const MidiRecord wheel = decode(0xB1, 1, 127);
    EXPECT_EQ(wheel.kind, MidiRecord::kController);
    EXPECT_EQ(wheel.valueA.valueFloat, 1.0f);
    EXPECT_EQ(wheel.valueB.controllerNumber, 1);

    // Controllers 123 (0x7B) and 120 get kinds of their own instead of kController.
    const MidiRecord allNotesOff = decode(0xB0, 0x7B, 0x00);
    EXPECT_EQ(allNotesOff.kind, MidiRecord::kAllNotesOff);
    EXPECT_EQ(allNotesOff.valueB.controllerNumber, 123);
    EXPECT_EQ(allNotesOff.valueA.valueFloat, 0.0f);

    EXPECT_EQ(decode(0xB0, 120, 0).kind, MidiRecord::kAllSoundsOff);
}

TEST(MidiRecordTest, KeyAndChannelPressure)
{
    // Key pressure carries the note first and the pressure second. Channel pressure has a single
    // data byte, so there the pressure comes from the first byte and the note slot reads 0.
    const MidiRecord key = decode(0xA4, 61, 127);
    EXPECT_EQ(key.kind, MidiRecord::kPressure);
    EXPECT_EQ(key.valueA.valueInt, 61);
    EXPECT_EQ(key.valueB.pressure, 1.0f);

    const MidiRecord channel = decode(0xD5, 0x7F, 0);
    EXPECT_EQ(channel.kind, MidiRecord::kPressure);
    EXPECT_EQ(channel.valueA.valueInt, 0);
    EXPECT_EQ(channel.valueB.pressure, 1.0f);
    EXPECT_EQ(channel.channel, 5);
}

TEST(MidiRecordTest, OtherMessagesKeepTheWrappersKind)
{
    // The preset note 99 would change if the decoder treated this status as a note. The channel is
    // still taken from the low nibble, so 0xC7 gives 7.
    MidiRecord record;
    record.bytes[0] = 0xC7;
    record.bytes[1] = 12;
    record.kind = 0xC0;
    record.note = 99;
    MidiRecord* position = &record;
    Ostra::decodeMidiEvent(&position);
    EXPECT_EQ(record.kind, 0xC0);
    EXPECT_EQ(record.note, 99);
    EXPECT_EQ(record.channel, 7);
}

TEST(MidiRecordTest, ControllerNames)
{
    // Names are compared exactly, including capitals: 9 is "undefined" while 14 is "Undefined".
    // The 200 row lies above the MIDI range and expects the same name as 127.
    struct Case {
        int number;
        const char* name;
    } cases[] = {
        {0, "Bank Select"},        {1, "ModWheel"},           {9, "undefined"},
        {14, "Undefined"},         {19, "General Purpose Crtl.4"}, {31, "Undefined"},
        {32, "Bank select LSB"},   {33, "LSB for Crtl.1"},    {63, "LSB for Crtl.31"},
        {64, "Sustain Pedal"},     {70, "Midi CC70"},         {76, "Midi CC76"},
        {79, "Sound Ctrl. 10"},    {83, "General Purpose Crtl.8"}, {84, "Portamento Control"},
        {90, "Undefined"},         {91, "Effects 1 Depth"},   {95, "Effects 5 Depth"},
        {99, "NRP Number LSB"},    {101, "RP Number MSB"},    {119, "Undefined"},
        {120, "All Sounds Off"},   {123, "All notes Off"},    {127, "Poly on / Mono Off"},
        {200, "Poly on / Mono Off"},
    };
    // The number is an int, so a failure message prints digits; a uint8_t would be streamed as a
    // character.
    for (const Case& row : cases)
        EXPECT_STREQ(Ostra::getMidiControllerName(static_cast<uint8_t>(row.number)), row.name) << row.number;
}

}  // namespace
