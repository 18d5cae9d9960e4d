/*
 * Plays ramp recordings through CNoiseSamplePlayer and checks which frames come out, where the
 * position stands and how length and loop points follow the rate. The usual order is changeRate,
 * then setSample, then readFrames, since the player converts the recording to its current rate;
 * one test swaps the first two calls. The test owns each recording and hands the player a raw
 * pointer, so the recording is declared first and outlives the player. Public fields such as
 * position, length and playing are read directly, and one test also writes position.
 */
#include "libFX/CNoiseSamplePlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VinylTestSupport.h"

using libFX::CNoiseSamplePlayer;
using vinyltest::TestRecording;

namespace {

// Frame i holds i + 1 on the left and -(i + 1) on the right, so played frames name themselves.
std::unique_ptr<TestRecording> ramp(int32_t frames, float rate, int32_t loopStart = -1, int32_t loopEnd = -1)
{
    return std::make_unique<TestRecording>(
        frames, rate, [](int32_t i, int ch) { return ch == 0 ? float(i + 1) : -float(i + 1); }, loopStart, loopEnd);
}

std::vector<float> play(CNoiseSamplePlayer& player, int32_t frames, std::vector<float>* right = nullptr)
{
    // The fill value shows up in a comparison if readFrames leaves a frame unwritten, because the
    // left ramp holds no negative values.
    std::vector<float> left(size_t(frames), -99.0f);
    std::vector<float> r(size_t(frames), -99.0f);
    player.readFrames(left.data(), r.data(), frames);
    if (right)
        *right = r;
    return left;
}

}  // namespace

TEST(CNoiseSamplePlayer, OneShotStopsExactlyAtItsLength)
{
    auto recording = ramp(5, 44100.0f);
    CNoiseSamplePlayer player;
    player.changeRate(44100.0f);
    player.setSample(recording.get(), true, false);
    ASSERT_EQ(player.length, 5);
    std::vector<float> right;
    const std::vector<float> left = play(player, 8, &right);
    EXPECT_EQ(left, (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(right, (std::vector<float>{-1, -2, -3, -4, -5, 0, 0, 0}));
    EXPECT_FALSE(player.playing);
    // A finished player must still write zeros on later reads; leaving the buffer alone would let
    // the -99 fill through.
    EXPECT_EQ(play(player, 3), (std::vector<float>{0, 0, 0}));
}

TEST(CNoiseSamplePlayer, LoopNeverPlaysTheFrameAtItsEnd)
{
    auto recording = ramp(10, 44100.0f, 2, 5);
    CNoiseSamplePlayer player;
    player.changeRate(44100.0f);
    player.setSample(recording.get(), true, false);
    EXPECT_EQ(player.loopStart, 2);
    EXPECT_EQ(player.loopEnd, 5);
    // Frames 0 .. 4, then 2 .. 4 again: frame 5 (value 6) is never reached.
    EXPECT_EQ(play(player, 11), (std::vector<float>{1, 2, 3, 4, 5, 3, 4, 5, 3, 4, 5}));
    // Eleven frames are more than the recording's ten, so still playing here means the loop has no
    // end of its own.
    EXPECT_TRUE(player.playing);
}

TEST(CNoiseSamplePlayer, StartFromTheLoopStartOnlyWhenAsked)
{
    struct Row {
        const char* name;
        int32_t loopStart;
        int32_t loopEnd;
        bool start;
        bool fromLoopStart;
        bool playing;
        int32_t position;
    };
    // A loop start is honoured only when the loop has a length: 4 to 4 is treated like no loop and
    // starts at frame 0, while 3 to 6 starts at frame 3. Asking for the loop start without asking
    // to start leaves the position at 0.
    const Row rows[] = {
        {"start", 3, 6, true, false, true, 0},
        {"from the loop start", 3, 6, true, true, true, 3},
        {"no loop", -1, -1, true, true, true, 0},
        {"loop start equal to its end", 4, 4, true, true, true, 0},
        {"not started", 3, 6, false, true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto recording = ramp(10, 44100.0f, row.loopStart, row.loopEnd);
        CNoiseSamplePlayer player;
        player.changeRate(44100.0f);
        player.setSample(recording.get(), row.start, row.fromLoopStart);
        EXPECT_EQ(player.playing, row.playing);
        EXPECT_EQ(player.position, row.position);
    }
    CNoiseSamplePlayer player;
    player.setSample(nullptr, true, true);
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(player.sample, nullptr);
}

TEST(CNoiseSamplePlayer, ConversionScalesLengthAndLoopPointsToTheRate)
{
    auto recording = ramp(44100, 44100.0f, 1000, 30001);
    CNoiseSamplePlayer player;
    // Before a rate is known nothing is converted.
    player.setSample(recording.get(), true, false);
    EXPECT_EQ(player.length, 0);
    EXPECT_EQ(player.loopStart, -1);

    // The recording and the start request given earlier must be remembered, because this call
    // alone produces the length, the loop points and the playing state.
    player.changeRate(48000.0f);
    EXPECT_EQ(player.length, 48000);
    EXPECT_EQ(player.loopStart, 1088);   // trunc(1000 x 48000 / 44100)
    EXPECT_EQ(player.loopEnd, 32654);    // trunc(30001 x 48000 / 44100)
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.buffer.getFrameCount(), size_t(48000 + CNoiseSamplePlayer::kTailFrames));
    // The copy follows the ramp at the new rate (about 0.919 per frame) after the converter's lead.
    const float* left = player.buffer.getChannel(0);
    // Taking a difference cancels the converter's constant lead: 10000 frames at 48 kHz cover
    // 9187.5 frames of the recording, so the ramp rises by about that much.
    EXPECT_NEAR(left[20000] - left[10000], 10000.0f * 44100.0f / 48000.0f, 2.0f);
    // The tail behind the copy stays silent.
    EXPECT_EQ(left[48000], 0.0f);
    EXPECT_EQ(left[48000 + CNoiseSamplePlayer::kTailFrames - 1], 0.0f);
}

TEST(CNoiseSamplePlayer, RateChangeKeepsThePlacePlayedInTheRecording)
{
    // Looping over the whole recording keeps the player running, so a lost playing flag after a
    // rate change would be noticed.
    auto recording = ramp(44100, 44100.0f, 0, 44100);
    CNoiseSamplePlayer player;
    player.changeRate(44100.0f);
    player.setSample(recording.get(), true, false);
    std::vector<float> sink(12000);
    // Both channels share one buffer because only the position matters here.
    player.readFrames(sink.data(), sink.data(), 12000);
    ASSERT_EQ(player.position, 12000);

    // By new rate / previous rate: the same moment of the recording.
    player.changeRate(88200.0f);
    EXPECT_EQ(player.position, 24000);
    EXPECT_TRUE(player.playing);
    player.changeRate(22050.0f);
    EXPECT_EQ(player.position, 6000);
    // A rate equal to the current one, or not positive, changes nothing.
    player.changeRate(22050.0f);
    player.changeRate(0.0f);
    player.changeRate(-5.0f);
    EXPECT_EQ(player.rate, 22050.0f);
    EXPECT_EQ(player.position, 6000);
    EXPECT_EQ(player.length, 22050);
}

TEST(CNoiseSamplePlayer, PositionStaysBelowTheNewLength)
{
    auto recording = ramp(100, 44100.0f);
    CNoiseSamplePlayer player;
    player.changeRate(44100.0f);
    player.setSample(recording.get(), true, false);
    player.position = 99;
    player.changeRate(88200.0f);
    EXPECT_EQ(player.position, 198);
    // Position 199 of 200 scales to about 216.6 while the length scales to about 217.7, so the
    // last frame leaves little room for rounding.
    player.position = 199;
    player.changeRate(96000.0f);
    EXPECT_LT(player.position, player.length);
}

TEST(CNoiseSamplePlayer, UnusableRecordingsPlaySilence)
{
    struct Row {
        const char* name;
        int32_t frames;
        float rate;
    };
    const Row rows[] = {{"no frames", 0, 44100.0f}, {"rate 0", 100, 0.0f}, {"rate 1 Hz", 100, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto recording = ramp(row.frames, row.rate);
        CNoiseSamplePlayer player;
        player.changeRate(48000.0f);
        player.setSample(recording.get(), true, false);
        EXPECT_EQ(player.length, 0);
        EXPECT_EQ(play(player, 4), (std::vector<float>{0, 0, 0, 0}));
    }
}

TEST(CNoiseSamplePlayer, LoopPointsBeyondTheRecordingStayWithinTheCopy)
{
    // An end far past the frames, scaled up by the rate, is held to the converted length.
    auto recording = ramp(1000, 44100.0f, 10, 2000000000);
    CNoiseSamplePlayer player;
    // The loop end scales to roughly 4.35 billion, which does not fit int32_t, so it must be
    // limited to the length instead of wrapping round. The start becomes 21, from 10 x 96000 /
    // 44100 = 21.77 truncated.
    player.changeRate(96000.0f);
    player.setSample(recording.get(), true, true);
    EXPECT_EQ(player.loopStart, 21);
    EXPECT_EQ(player.loopEnd, player.length);
    EXPECT_EQ(player.position, 21);
    std::vector<float> sink(5000);
    // The copy holds fewer than 2200 frames, so reading 5000 passes the loop end more than once.
    player.readFrames(sink.data(), sink.data(), 5000);
    EXPECT_LT(player.position, player.length);
}
