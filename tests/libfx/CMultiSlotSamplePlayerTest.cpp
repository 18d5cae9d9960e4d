#include "libFX/CMultiSlotSamplePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/VectorOps.h"
#include "EffectBlockTestSupport.h"
#include "support/PageWriteCounter.h"
#include "support/TestSupport.h"

using libFX::CMultiSlotSamplePlayer;

namespace {

constexpr int32_t kBlock = 64;
constexpr int32_t kMaxBlock = 177;  // 4 ms + 1 frame at 44,100 Hz

// Sample data as the drum kit holds it: length + 10 frames, the tail zeroed.
struct Sample {
    Sample(const std::vector<float>& leftFrames, const std::vector<float>& rightFrames)
        : length(static_cast<int32_t>(leftFrames.size()))
    {
        left.assign(leftFrames.begin(), leftFrames.end());
        right.assign(rightFrames.begin(), rightFrames.end());
        left.resize(leftFrames.size() + 10, 0.0f);
        right.resize(rightFrames.size() + 10, 0.0f);
        pair[0] = left.data();
        pair[1] = right.data();
    }
    explicit Sample(const std::vector<float>& frames) : Sample(frames, frames) {}

    std::vector<float> left, right;
    float* pair[2];
    int32_t length;
};

// The player with the drum kit's access to its slot records.
class Player : public CMultiSlotSamplePlayer {
public:
    explicit Player(int32_t slots) : CMultiSlotSamplePlayer(slots)
    {
        setSampleRate(44100.0f);
        setMaxBlockSize(kMaxBlock);
        for (int32_t s = 0; s < slots; ++s)
            setDrumKitDefaults(s);
    }

    // What the drum kit sets before any voice starts.
    void setDrumKitDefaults(int32_t slot)
    {
        const float values[kNumSlotParameters] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        for (int32_t kind = 0; kind < kNumSlotParameters; ++kind)
            setSlotParameter(slot, kind, values[kind]);
    }

    void setEnvelopeOn(int32_t slot, bool on) { slotAt(slot).envelopeOn = on; }

    // Most tests switch the envelope off, so that the output shows the other stages.
    void load(int32_t slot, const Sample& sample, bool envelopeOn = false)
    {
        setEnvelopeOn(slot, envelopeOn);
        setSlotSampleData(slot, sample.pair, sample.length, 44100, false);
    }

    int32_t start(int32_t slot, float velocity = 1.0f, int32_t frameOffset = 0)
    {
        return startVoice(slot, velocity, 0.0f, 0.0f, 1.0f, frameOffset);
    }
    const libFX::SampleSlot& slot(int32_t s) { return slotAt(s); }
    const libFX::SampleSlotVoice& voice(int32_t v) { return voiceAt(v); }
};

using Stereo = fxblocktest::StereoSignal;

// Renders a voice for a number of frames in blocks of the given size.
Stereo render(CMultiSlotSamplePlayer& player, int32_t voice, int32_t frames, int32_t block = kBlock)
{
    Stereo out{std::vector<float>(size_t(frames)), std::vector<float>(size_t(frames))};
    for (int32_t at = 0; at < frames; at += block) {
        const int32_t n = std::min(block, frames - at);
        float* buffers[2] = {out.left.data() + at, out.right.data() + at};
        player.renderVoice(voice, buffers, n);
    }
    return out;
}

std::vector<float> dc(size_t frames, float level = 1.0f) { return std::vector<float>(frames, level); }

std::vector<float> sampleRamp(size_t frames)
{
    std::vector<float> r(frames);
    for (size_t i = 0; i < frames; ++i)
        r[i] = float(i) / float(frames);
    return r;
}

}  // namespace

TEST(CMultiSlotSamplePlayer, ConstructionGivesEverySlotItsDefaults)
{
    CMultiSlotSamplePlayer player(12);
    EXPECT_EQ(player.getSlotCount(), 12);
    EXPECT_EQ(player.getVoicesPerSlot(), 40);
    for (int32_t s = 0; s < 12; ++s) {
        EXPECT_EQ(player.getSlotVoiceMode(s), 1);
        EXPECT_FALSE(player.hasSample(s));
        EXPECT_EQ(player.getCurrentVoice(s), s * 40);
        ASSERT_NE(player.getSlotEnvelope(s), nullptr);
        EXPECT_EQ(player.getSlotEnvelope(s)->numPoints, 2);
    }
    EXPECT_EQ(player.getSlotEnvelope(12), nullptr);
    EXPECT_FLOAT_EQ(CMultiSlotSamplePlayer::pitch(0.0f), 1.0f);
    EXPECT_EQ(CMultiSlotSamplePlayer::pitch(0.0f), 1.0f);
    EXPECT_NEAR(CMultiSlotSamplePlayer::pitch(12.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(CMultiSlotSamplePlayer::pitch(-7.0f), std::pow(2.0f, -7.0f / 12.0f), 1e-5f);
}

TEST(CMultiSlotSamplePlayer, SpikeTableFallsFromOne)
{
    Player player(1);
    const libFX::SampleSlot& slot = player.slot(0);
    ASSERT_EQ(slot.spikeTableLength, 1100);
    EXPECT_EQ(slot.spikeTable[0], 1.0f);
    EXPECT_NEAR(slot.spikeTable[550], 1.0f - 1.5f / 2.0f, 1e-6f);
    EXPECT_NEAR(slot.spikeTable[1099], 0.0003f, 1e-4f);
    for (int i = 1; i < 1100; ++i)
        ASSERT_LT(slot.spikeTable[i], slot.spikeTable[i - 1]);
}

TEST(CMultiSlotSamplePlayer, OriginalPitchDeliversTheSampleFramesUnchanged)
{
    for (int32_t block : {1, 17, 64}) {
        SCOPED_TRACE(block);
        Player player(2);
        const std::vector<float> l = testsupport::noise(3000, 1), r = testsupport::noise(3000, 2);
        Sample sample(l, r);
        player.load(1, sample);
        const int32_t voice = player.start(1);
        EXPECT_EQ(voice, 1 * 40 + 1);  // the first start uses voice 1 of the slot
        const Stereo out = render(player, voice, 3000, block);
        // Up to the end fade (the last 440 frames, begun up to a block early when the fade start
        // falls on a block boundary) every frame is the sample's own.
        for (size_t i = 0; i < 2400; ++i) {
            ASSERT_EQ(out.left[i], l[i]) << i;
            ASSERT_EQ(out.right[i], r[i]) << i;
        }
        EXPECT_EQ(player.voice(voice).position, 3000.0 + 1.0);  // the fade has completed
        EXPECT_TRUE(player.isVoiceFinished(voice));
    }
}

TEST(CMultiSlotSamplePlayer, EndFadeIsLinearOverItsLastFrames)
{
    Player player(1);
    Sample sample(dc(2000));
    player.load(0, sample);
    const int32_t voice = player.start(0);
    const Stereo out = render(player, voice, 2100);
    // Fade start 2000 - 440 = 1560: from there the gain falls by 1/440 per frame to nothing.
    for (size_t i = 0; i < 1560; ++i)
        ASSERT_EQ(out.left[i], 1.0f) << i;
    for (size_t k = 0; k < 440; ++k)
        ASSERT_NEAR(out.left[1560 + k], (440.0f - float(k)) / 440.0f, 1e-6f) << k;
    EXPECT_TRUE(testsupport::isSilent(out.left.data() + 2000, 100, 0.0f));
    EXPECT_EQ(out.left, out.right);
}

TEST(CMultiSlotSamplePlayer, TransposeChangesThePlaybackSpeed)
{
    struct Case {
        float semitones;
        double ratio;
    };
    const Case cases[] = {{0.0f, 1.0}, {12.0f, 2.0}, {-12.0f, 0.5}, {7.0f, std::pow(2.0, 7.0 / 12.0)}};
    const std::vector<float> tone = testsupport::sine(441.0, 44100.0, 30000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        Player player(1);
        Sample sample(tone);
        player.load(0, sample);
        player.setSlotParameter(0, CMultiSlotSamplePlayer::kTranspose, c.semitones);
        const int32_t voice = player.start(0);
        const Stereo out = render(player, voice, 8000);
        // A sine read with linear interpolation keeps its crossings: 0.01 % covers the rest.
        EXPECT_NEAR(testsupport::zeroCrossingFrequency(out.left, 44100.0), 441.0 * c.ratio, 441.0 * c.ratio * 1e-4);
        EXPECT_NEAR(player.voice(voice).position, 8000.0 * c.ratio, 8000.0 * c.ratio * 1e-5);
    }
}

TEST(CMultiSlotSamplePlayer, VoiceKeyAddsToTheTranspose)
{
    Player player(1);
    Sample sample(testsupport::sine(441.0, 44100.0, 20000));
    player.load(0, sample);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kTranspose, 5.0f);
    const int32_t voice = player.startVoice(0, 1.0f, 0.0f, 7.0f, 1.0f, 0);
    render(player, voice, kBlock);
    // pitch(7) x pitch(5) is an octave: two frames per frame.
    EXPECT_NEAR(player.voice(voice).position, 2.0 * kBlock, 1e-3);
}

TEST(CMultiSlotSamplePlayer, ReverseReadsFromTheEndPointBackwards)
{
    Player player(1);
    const std::vector<float> r = sampleRamp(4000);
    Sample sample(r);
    player.load(0, sample);
    player.setSlotReverse(0, true);
    const int32_t voice = player.start(0);
    player.setSlotReverse(0, false);  // copied into the voice at its start
    const Stereo out = render(player, voice, 3000);
    for (size_t i = 0; i < 3000; ++i)
        ASSERT_EQ(out.left[i], r[3999 - i]) << i;
    EXPECT_EQ(player.getSlotPlayPosition(0), 4000 - 3000);
}

TEST(CMultiSlotSamplePlayer, MonophonicStartFadesThePreviousVoiceFromItsFrameOffset)
{
    Player player(1);
    player.setSlotVoiceMode(0, 0);
    Sample sample(dc(20000));
    player.load(0, sample);
    const int32_t first = player.start(0);
    render(player, first, 10 * kBlock);
    const int32_t second = player.start(0, 1.0f, 20);
    EXPECT_NE(second, first);
    EXPECT_EQ(player.getCurrentVoice(0), second);
    const Stereo out = render(player, first, 600);
    for (size_t i = 0; i < 20; ++i)
        ASSERT_EQ(out.left[i], 1.0f) << i;
    for (size_t k = 0; k < 440; ++k)
        ASSERT_NEAR(out.left[20 + k], (440.0f - float(k)) / 440.0f, 1e-6f) << k;
    EXPECT_TRUE(testsupport::isSilent(out.left.data() + 460, 140, 0.0f));
    EXPECT_TRUE(player.isVoiceFinished(first));
    EXPECT_FALSE(player.isVoiceFinished(second));
}

TEST(CMultiSlotSamplePlayer, PolyphonicVoicesOverlapAndReleaseChokesAtItsOffset)
{
    Player player(1);
    Sample sample(dc(20000));
    player.load(0, sample);
    const int32_t first = player.start(0);
    const int32_t second = player.start(0, 0.5f, 0);
    const Stereo a = render(player, first, 1000);
    EXPECT_TRUE(std::all_of(a.left.begin(), a.left.end(), [](float v) { return v == 1.0f; }));

    player.releaseVoiceAt(second, 0, 33);
    const Stereo b = render(player, second, 1000);
    EXPECT_EQ(b.left[32], 0.5f);
    EXPECT_NEAR(b.left[33 + 220], 0.25f, 1e-6f);
    EXPECT_TRUE(testsupport::isSilent(b.left.data() + 473, 527, 0.0f));
}

TEST(CMultiSlotSamplePlayer, SpikeBoostsTheAttackAndDecaysOverTheTable)
{
    struct Case {
        float spike;
        float firstGain;
    };
    for (const Case& c : {Case{1.0f, 2.0f}, Case{0.5f, 1.5f}, Case{0.0f, 1.0f}}) {
        SCOPED_TRACE(c.spike);
        Player player(1);
        Sample sample(dc(20000));
        player.load(0, sample);
        player.setSlotParameter(0, CMultiSlotSamplePlayer::kSpike, c.spike);
        player.setSlotParameter(0, CMultiSlotSamplePlayer::kVolume, 0.5f);
        const int32_t voice = player.start(0);
        const Stereo out = render(player, voice, 2000);
        const float target = 0.5f;
        EXPECT_FLOAT_EQ(out.left[0], target * c.firstGain);
        // Half-way through the table: 1 - 3 x 0.5 / 2 = 0.25 of the spike.
        EXPECT_NEAR(out.left[550], target * (1.0f + c.spike * 0.25f), 1e-6f);
        // After 1100 frames the boost has gone: the target gain alone.
        for (size_t i = 1100; i < 2000; ++i)
            ASSERT_FLOAT_EQ(out.left[i], target) << i;
        EXPECT_EQ(out.left, out.right);
    }
}

TEST(CMultiSlotSamplePlayer, PanBalancesTheChannels)
{
    struct Case {
        float pan;
        float offset;
        float left, right;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f},  {1.0f, 0.0f, 0.0f, 1.0f},  {-1.0f, 0.0f, 1.0f, 0.0f},
        {0.5f, 0.0f, 0.5f, 1.0f},  {-0.5f, 0.0f, 1.0f, 0.5f}, {0.0f, 0.25f, 0.5f, 1.0f},
        {1.0f, 0.5f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " offset " << c.offset);
        Player player(1);
        Sample sample(dc(5000));
        player.load(0, sample);
        player.setSlotParameter(0, CMultiSlotSamplePlayer::kPan, c.pan);
        const int32_t voice = player.startVoice(0, 1.0f, c.offset, 0.0f, 1.0f, 0);
        const Stereo out = render(player, voice, 1000);
        EXPECT_NEAR(testsupport::rms(out.left), c.left, 1e-6);
        EXPECT_NEAR(testsupport::rms(out.right), c.right, 1e-6);
    }
}

TEST(CMultiSlotSamplePlayer, LevelChangesGlidePerBlockWithoutSteps)
{
    Player player(1);
    Sample sample(dc(100000));
    player.load(0, sample);
    const int32_t voice = player.start(0);
    render(player, voice, 640);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kVolume, 0.5f);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kGain, 0.5f);
    const Stereo out = render(player, voice, 64 * 1000);
    // 1 % of the way per block, ramped inside each block: the first block moves the level from
    // 1 to 0.995 x 0.995 in 64 steps of 1.6e-4, and later steps are smaller.
    EXPECT_LT(testsupport::largestJump(out.left), 1.6e-4f);
    EXPECT_NEAR(out.left[63], 1.0f - (1.0f - 0.995f * 0.995f) * 63.0f / 64.0f, 1e-6f);
    EXPECT_NEAR(out.left.back(), 0.25f, 1e-4f);
}

TEST(CMultiSlotSamplePlayer, FiltersShapeTheSound)
{
    const std::vector<float> noise = testsupport::noise(20000, 4);
    auto renderWith = [&](float lpf, float hpf, const std::vector<float>& input) {
        Player player(1);
        Sample sample(input);
        player.load(0, sample);
        player.setSlotParameter(0, CMultiSlotSamplePlayer::kLowPass, lpf);
        player.setSlotParameter(0, CMultiSlotSamplePlayer::kHighPass, hpf);
        return render(player, player.start(0), 10000).left;
    };
    const double open = testsupport::rms(renderWith(1.0f, 0.0f, noise));
    EXPECT_NEAR(open, testsupport::rms(noise.data(), 10000), 1e-6);
    // Low-pass coefficient 0.01: white noise keeps about sqrt(0.01 / 1.99) of its level.
    EXPECT_NEAR(testsupport::rms(renderWith(0.1f, 0.0f, noise)) / open, std::sqrt(0.01 / 1.99), 0.01);
    // High-pass coefficient 0.25 takes a constant level away within a few dozen frames.
    const std::vector<float> dcOut = renderWith(1.0f, 0.5f, dc(20000));
    EXPECT_NEAR(dcOut[0], 0.75f, 1e-6f);
    EXPECT_TRUE(testsupport::isSilent(dcOut.data() + 200, 5000, 1e-6f));
}

TEST(CMultiSlotSamplePlayer, StartAndEndPointsLimitThePlayedPart)
{
    Player player(1);
    const std::vector<float> r = sampleRamp(8000);
    Sample sample(r);
    player.load(0, sample);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kStart, 0.25f);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kEnd, 0.75f);
    const int32_t voice = player.start(0);
    const Stereo out = render(player, voice, 5000);
    EXPECT_EQ(out.left[0], r[2000]);
    EXPECT_EQ(out.left[3000 - 441], r[2000 + 3000 - 441]);  // just before the fade
    EXPECT_TRUE(testsupport::isSilent(out.left.data() + 4000, 1000, 0.0f));
    EXPECT_TRUE(player.isVoiceFinished(voice));

    // The voice's length scale moves the end point: half of 0.75.
    const int32_t scaled = player.startVoice(0, 1.0f, 0.0f, 0.0f, 0.5f, 0);
    const Stereo half = render(player, scaled, 3000);
    EXPECT_EQ(half.left[500], r[2500]);
    EXPECT_TRUE(testsupport::isSilent(half.left.data() + 1000, 2000, 0.0f));
}

TEST(CMultiSlotSamplePlayer, ABufferWithoutATailPlaysToItsEndAsOneWithAZeroedTail)
{
    // Transposed, so that every frame is interpolated up to the last one; the sanitizer watches
    // the read past the buffer's end.
    const std::vector<float> frames = testsupport::noise(1000, 9);
    std::vector<float> exactLeft(frames), exactRight(frames);
    float* exact[2] = {exactLeft.data(), exactRight.data()};
    Sample tailed(frames);
    auto renderFrom = [](float* const* pair) {
        Player player(1);
        player.setEnvelopeOn(0, false);
        player.setSlotSampleData(0, pair, 1000, 44100, false);
        player.setSlotParameter(0, CMultiSlotSamplePlayer::kTranspose, 7.0f);
        const int32_t voice = player.start(0);
        return render(player, voice, 1000);
    };
    const Stereo fromExact = renderFrom(exact);
    const Stereo fromTailed = renderFrom(tailed.pair);
    EXPECT_EQ(fromExact.left, fromTailed.left);
    EXPECT_EQ(fromExact.right, fromTailed.right);
    EXPECT_TRUE(testsupport::isSilent(fromExact.left.data() + 800, 200, 0.0f));
}

TEST(CMultiSlotSamplePlayer, StartAtOrAfterTheEndIsSilentAndFinishedAfterOneBlock)
{
    Player player(1);
    Sample sample(dc(4000));
    player.load(0, sample, true);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kStart, 0.6f);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kEnd, 0.5f);
    const int32_t voice = player.start(0);
    const Stereo out = render(player, voice, kBlock);
    EXPECT_TRUE(testsupport::isSilent(out.left, 0.0f));
    EXPECT_TRUE(player.isVoiceFinished(voice));
}

TEST(CMultiSlotSamplePlayer, DelayZeroesWholeBlocksUntilItHasElapsed)
{
    Player player(1);
    const std::vector<float> l = testsupport::noise(5000, 8);
    Sample sample(l);
    player.load(0, sample);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kDelay, 10.0f);  // 441 frames
    EXPECT_EQ(player.slot(0).delayFrames, 441);
    const int32_t voice = player.start(0, 1.0f, 5);
    std::vector<float> out(2000, 7.0f);
    for (int32_t at = 0; at < 2000; at += kBlock) {
        float* buffers[2] = {out.data() + at, out.data() + at};
        std::vector<float> right(kBlock);
        buffers[1] = right.data();
        player.renderVoice(voice, buffers, std::min(kBlock, 2000 - at));
    }
    // 441 frames of delay plus the start's frame offset of 5.
    EXPECT_TRUE(testsupport::isSilent(out.data(), 446, 0.0f));
    for (size_t i = 446; i < 2000; ++i)
        ASSERT_EQ(out[i], l[i - 446]) << i;
}

TEST(CMultiSlotSamplePlayer, DefaultEnvelopeRisesFromSilenceOverTheFirstTableStep)
{
    Player player(1);
    const libFX::SampleSlotEnvelope* envelope = player.getSlotEnvelope(0);
    EXPECT_EQ(envelope->table[0], 0.0f);
    for (int i = 1; i <= 4096; ++i)
        ASSERT_EQ(envelope->table[i], 1.0f) << i;

    Sample sample(dc(4096 * 8));
    player.load(0, sample, true);
    const int32_t voice = player.start(0);
    const Stereo out = render(player, voice, 64);
    // length / 4096 = 8 frames per table step.
    EXPECT_EQ(out.left[0], 0.0f);
    EXPECT_FLOAT_EQ(out.left[4], 0.5f);
    for (size_t i = 8; i < 64; ++i)
        ASSERT_EQ(out.left[i], 1.0f) << i;
}

TEST(CMultiSlotSamplePlayer, EnvelopeIsDrawnOverTheSampleLength)
{
    Player player(1);
    libFX::SampleSlotEnvelope* envelope = player.getSlotEnvelope(0);
    // Full level at the start, falling in a straight line to silence at the end.
    envelope->clearPoints();
    envelope->startLevel = 1.0f;
    envelope->insertPoint(-1, libFX::NPoint{0, 1.0, 0.0f, 0.0f, 0});
    envelope->updateAllPoints();
    for (int i : {0, 1024, 2048, 3072, 4094})
        EXPECT_NEAR(envelope->table[i], 1.0f - float(i) / 4096.0f, 1e-6f) << i;
    // The step that completes the segment reports the point's own level.
    EXPECT_EQ(envelope->table[4095], 0.0f);
    EXPECT_EQ(envelope->table[4096], envelope->table[4095]);

    Sample sample(dc(40960));
    player.load(0, sample, true);
    const int32_t voice = player.start(0);
    const Stereo out = render(player, voice, 40960);
    for (size_t i : {0u, 10240u, 20480u, 30720u})
        EXPECT_NEAR(out.left[i], 1.0f - float(i) / 40960.0f, 1e-3f) << i;
    EXPECT_NEAR(out.left[20480], out.right[20480], 0.0f);

    // Reversed, the envelope follows the sample: the end of the sample (played first) is quiet.
    player.setSlotReverse(0, true);
    const int32_t back = player.start(0);
    const Stereo rev = render(player, back, 20480);
    EXPECT_LT(rev.left[10], 0.01f);
    EXPECT_NEAR(rev.left[10240], 0.25f, 1e-3f);
}

TEST(CMultiSlotSamplePlayer, ResetSlotEnvelopeRestoresTheFlatShape)
{
    Player player(1);
    libFX::SampleSlotEnvelope* envelope = player.getSlotEnvelope(0);
    envelope->insertPoint(-1, libFX::NPoint{0, 0.5, 0.0f, 0.0f, 0});
    EXPECT_EQ(envelope->numPoints, 3);
    player.resetSlotEnvelope(0);
    EXPECT_EQ(envelope->numPoints, 2);
    EXPECT_EQ(envelope->startLevel, 0.0f);
    EXPECT_EQ(envelope->getPoint(0)->timeMs, 0.0);
    EXPECT_EQ(envelope->getPoint(1)->timeMs, 1.0);
    EXPECT_EQ(envelope->table[100], 1.0f);
}

TEST(CMultiSlotSamplePlayer, SampleDataOwnershipAndInfo)
{
    Player player(2);
    float* owned[2] = {Core::vec_alloc_zeroed(110), Core::vec_alloc_zeroed(110)};
    player.setSlotSampleData(0, owned, 100, 48000, true);
    float* const* pair = nullptr;
    int32_t length = 0, rate = 0;
    player.getSlotSampleInfo(0, &pair, &length, &rate);
    EXPECT_EQ(pair[0], owned[0]);
    EXPECT_EQ(pair[1], owned[1]);
    EXPECT_EQ(length, 100);
    EXPECT_EQ(rate, 48000);
    EXPECT_TRUE(player.hasSample(0));
    EXPECT_EQ(player.getSlotSampleLength(0), 100);

    // Out of range: ignored, nothing written.
    player.setSlotSampleData(5, owned, 1, 1, false);
    int32_t untouched = -7;
    player.getSlotSampleInfo(-1, nullptr, &untouched, nullptr);
    EXPECT_EQ(untouched, -7);

    // Replacing owned data frees it (the sanitizer build reports a leak otherwise); one buffer
    // shared by both channels is freed once.
    float* shared = Core::vec_alloc_zeroed(60);
    float* mono[2] = {shared, shared};
    player.setSlotSampleData(0, mono, 50, 44100, true);
    player.setSlotSampleData(0, nullptr, 0, 0, false);
    EXPECT_FALSE(player.hasSample(0));
    player.getSlotSampleInfo(0, &pair, &length, &rate);
    EXPECT_EQ(pair[0], nullptr);
    EXPECT_EQ(length, 0);
}

TEST(CMultiSlotSamplePlayer, ChangingTheSampleStopsTheSlotsVoices)
{
    Player player(1);
    Sample a(dc(5000)), b(dc(3000));
    player.setSlotSampleData(0, a.pair, a.length, 44100, false);
    const int32_t voice = player.start(0);
    render(player, voice, 640);
    EXPECT_FALSE(player.isVoiceFinished(voice));
    EXPECT_EQ(player.getSlotPlayPosition(0), 640);
    player.setSlotSampleData(0, b.pair, b.length, 44100, false);
    EXPECT_TRUE(player.isVoiceFinished(voice));
    EXPECT_EQ(player.getSlotPlayPosition(0), -1);
    EXPECT_TRUE(testsupport::isSilent(render(player, voice, 640).left, 0.0f));
}

TEST(CMultiSlotSamplePlayer, StopAllVoicesStopsEverySlot)
{
    Player player(3);
    Sample sample(dc(5000));
    std::vector<int32_t> voices;
    for (int32_t s = 0; s < 3; ++s) {
        player.setSlotSampleData(s, sample.pair, sample.length, 44100, false);
        voices.push_back(player.start(s));
        voices.push_back(player.start(s));
    }
    for (int32_t v : voices)
        EXPECT_FALSE(player.isVoiceFinished(v));
    player.stopAllVoices();
    for (int32_t v : voices) {
        EXPECT_TRUE(player.isVoiceFinished(v));
        EXPECT_EQ(player.voice(v).spikeRemaining, -1);
        EXPECT_EQ(player.voice(v).chokeOffset, -1);
    }
}

TEST(CMultiSlotSamplePlayer, ResetSlotVoicesStopsOnlyThatSlot)
{
    Player player(3);
    Sample sample(dc(5000));
    for (int32_t s = 0; s < 3; ++s)
        player.setSlotSampleData(s, sample.pair, sample.length, 44100, false);
    const int32_t kept = player.start(0);
    const int32_t first = player.start(1);
    const int32_t second = player.start(1);
    player.resetSlotVoices(1);
    player.resetSlotVoices(7);  // out of range: nothing
    EXPECT_TRUE(player.isVoiceFinished(first));
    EXPECT_TRUE(player.isVoiceFinished(second));
    EXPECT_EQ(player.getSlotPlayPosition(1), -1);
    EXPECT_FALSE(player.isVoiceFinished(kept));
    EXPECT_TRUE(testsupport::isSilent(render(player, first, 640).left, 0.0f));
    EXPECT_FALSE(testsupport::isSilent(render(player, kept, 640).left, 0.0f));
}

TEST(CMultiSlotSamplePlayer, VoicesAreTakenRoundRobinAndCarryTheCallersMark)
{
    Player player(2);
    Sample sample(dc(1000));
    player.setSlotSampleData(1, sample.pair, sample.length, 44100, false);
    std::vector<int32_t> started;
    for (int i = 0; i < 41; ++i)
        started.push_back(player.start(1));
    EXPECT_EQ(started[0], 41);
    EXPECT_EQ(started[38], 79);
    EXPECT_EQ(started[39], 40);  // wraps to voice 0 of slot 1
    EXPECT_EQ(started[40], 41);
    EXPECT_EQ(player.getCurrentVoice(1), 41);

    player.setVoiceState(1, 41, 1);
    EXPECT_EQ(player.getVoiceState(1, 41), 1);
    player.start(1);
    EXPECT_EQ(player.getVoiceState(1, 42), 0);  // a start clears the mark
    EXPECT_EQ(player.getVoiceState(1, 41), 1);
}

TEST(CMultiSlotSamplePlayer, PlayPositionFollowsTheCurrentVoice)
{
    Player player(1);
    EXPECT_EQ(player.getSlotPlayPosition(0), -1);
    Sample sample(dc(10000));
    player.load(0, sample, true);
    player.setSlotParameter(0, CMultiSlotSamplePlayer::kEnd, 0.5f);
    const int32_t voice = player.start(0);
    EXPECT_EQ(player.getSlotPlayPosition(0), 0);
    render(player, voice, 1280);
    EXPECT_EQ(player.getSlotPlayPosition(0), 1280);

    player.setSlotReverse(0, true);
    const int32_t back = player.start(0);
    render(player, back, 640);
    EXPECT_EQ(player.getSlotPlayPosition(0), 5000 - 640);
    render(player, back, 5000);
    EXPECT_EQ(player.getSlotPlayPosition(0), -1);
    EXPECT_TRUE(player.isVoiceFinished(back));
}

TEST(CMultiSlotSamplePlayer, SlotWithoutSamplesLeavesTheBuffersAlone)
{
    Player player(1);
    const int32_t voice = player.start(0);
    std::vector<float> l(kBlock, 3.0f), r(kBlock, 4.0f);
    float* buffers[2] = {l.data(), r.data()};
    player.renderVoice(voice, buffers, kBlock);
    EXPECT_EQ(l, std::vector<float>(kBlock, 3.0f));
    EXPECT_EQ(r, std::vector<float>(kBlock, 4.0f));

    // Unknown parameter kinds are ignored.
    player.setSlotParameter(0, 10, 123.0f);
    player.setSlotParameter(0, -1, 123.0f);
    EXPECT_EQ(player.slot(0).volume, 1.0f);
}

TEST(CMultiSlotSamplePlayer, VoicesPerSlotGiveNewStoppedVoicesThatStillPlay)
{
    Player player(2);
    Sample sample(dc(2000));
    player.load(1, sample);
    const int32_t playing = player.start(1);
    ASSERT_FALSE(player.isVoiceFinished(playing));

    player.setVoicesPerSlot(177);
    EXPECT_EQ(player.getVoicesPerSlot(), 177);
    EXPECT_TRUE(player.isVoiceFinished(playing)) << "the old voices are gone";
    for (int32_t bad : {0, -3})
        player.setVoicesPerSlot(bad);
    EXPECT_EQ(player.getVoicesPerSlot(), 177);

    // Voices are numbered slot x count + voice and take turns from voice 1; one voice plays
    // again and again.
    struct Case {
        int32_t count;
        std::vector<int32_t> voices;
    };
    const Case cases[] = {{3, {4, 5, 3, 4}}, {1, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        player.setVoicesPerSlot(c.count);
        for (int32_t expected : c.voices) {
            const int32_t voice = player.start(1);
            EXPECT_EQ(voice, expected);
            const Stereo out = render(player, voice, 64);
            EXPECT_EQ(out.left[10], 1.0f) << "it sounds";
        }
    }
}

namespace {

constexpr int32_t kKitVoices = 177;  // the drum kit's voices per slot at 44,100 Hz

// Everything a caller of the player can see after a step: each slot's current voice, its mark,
// play cursor and whether it has finished, and the finish of every voice.
std::vector<int32_t> observe(const CMultiSlotSamplePlayer& player)
{
    std::vector<int32_t> seen;
    for (int32_t s = 0; s < player.getSlotCount(); ++s) {
        const int32_t current = player.getCurrentVoice(s);
        seen.push_back(current);
        seen.push_back(player.getVoiceState(s, current));
        seen.push_back(player.getSlotPlayPosition(s));
    }
    for (int32_t v = 0; v < player.getSlotCount() * player.getVoicesPerSlot(); ++v)
        seen.push_back(player.isVoiceFinished(v) ? 1 : 0);
    return seen;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

// A kit's voices are first written when they start. A kit whose every voice and envelope state
// was written (started, then stopped by a sample load) before it plays must sound and report the
// same, bit for bit: monophonic chokes and marks on a voice never started, round robin past
// voice 0, a reversed slot with its envelope, stops, resets and envelope edits while voices play,
// and voices rendered after a stop.
TEST(CMultiSlotSamplePlayer, AKitPlaysTheSameWhetherItsVoicesWereFirstWrittenByTheirStartOrUpFront)
{
    const Sample a(testsupport::noise(6000, 11), testsupport::noise(6000, 12));
    const Sample b(testsupport::noise(2500, 13), testsupport::noise(2500, 14));
    Player fresh(12), upFront(12);
    for (Player* player : {&fresh, &upFront}) {
        player->setVoicesPerSlot(kKitVoices);
        for (int32_t s = 0; s < 12; ++s)
            player->load(s, a, s % 2 == 0);
        player->setSlotParameter(3, CMultiSlotSamplePlayer::kLowPass, 0.4f);
        player->setSlotParameter(3, CMultiSlotSamplePlayer::kHighPass, 0.1f);
        player->setSlotParameter(5, CMultiSlotSamplePlayer::kTranspose, 3.5f);
        player->setSlotParameter(7, CMultiSlotSamplePlayer::kSpike, 0.8f);
        player->setSlotReverse(8, true);
        player->setSlotVoiceMode(2, 0);
    }
    for (int32_t s = 0; s < 12; ++s)
        for (int32_t v = 0; v < kKitVoices; ++v)
            upFront.start(s, 0.5f, v % 7);
    for (int32_t s = 0; s < 12; ++s)
        upFront.load(s, a, s % 2 == 0);  // stops every voice of the slot
    ASSERT_EQ(observe(fresh), observe(upFront));

    struct Run {
        Player& player;
        std::vector<int32_t> voices;
        std::vector<float> out;
    };
    Run runs[2] = {{fresh, {}, {}}, {upFront, {}, {}}};
    // One step of the script on both kits, then one block of every voice started so far.
    auto step = [&](auto action) {
        for (Run& run : runs) {
            action(run);
            for (int32_t voice : run.voices) {
                std::vector<float> l(kBlock, 9.0f), r(kBlock, 9.0f);
                float* buffers[2] = {l.data(), r.data()};
                run.player.renderVoice(voice, buffers, kBlock);
                run.out.insert(run.out.end(), l.begin(), l.end());
                run.out.insert(run.out.end(), r.begin(), r.end());
            }
        }
        EXPECT_EQ(observe(runs[0].player), observe(runs[1].player));
    };
    // The sequencer's marks land on the current voice, voice 0 before any start.
    step([](Run& run) { run.player.setVoiceState(4, run.player.getCurrentVoice(4), 1); });
    // Monophonic: the first start chokes voice 0, never started.
    step([](Run& run) { run.voices.push_back(run.player.start(2, 0.9f, 5)); });
    step([](Run& run) { run.voices.push_back(run.player.start(2, 0.7f, 20)); });
    for (int32_t s : {0, 3, 5, 7, 8, 11})
        step([s](Run& run) { run.voices.push_back(run.player.start(s, 0.8f, s)); });
    step([](Run& run) { run.player.releaseVoiceAt(run.voices[3], 3, 30); });
    step([](Run& run) { run.player.getSlotEnvelope(0)->removePoint(1); });
    step([](Run& run) { run.player.getSlotEnvelope(0)->setMode(libFX::CNPointEnvelope::kModeLoop); });
    // Round robin through every voice of slot 9 and on past voice 0.
    step([](Run& run) {
        for (int32_t i = 0; i < kKitVoices + 3; ++i)
            run.player.start(9, 0.6f, i % 50);
        run.voices.push_back(run.player.getCurrentVoice(9));
    });
    step([](Run& run) { run.player.resetSlotVoices(3); });
    step([&b](Run& run) { run.player.load(5, b); });
    for (int i = 0; i < 40; ++i)
        step([](Run&) {});
    step([](Run& run) { run.player.stopAllVoices(); });
    step([](Run& run) { run.voices.push_back(run.player.start(6, 1.0f, 0)); });
    for (int i = 0; i < 20; ++i)
        step([](Run&) {});

    EXPECT_TRUE(sameBits(runs[0].out, runs[1].out));
    EXPECT_FALSE(testsupport::isSilent(runs[0].out, 0.0f)) << "the kit sounds";
}

// The slots' voices and envelope states are reserved in zero pages. Building the kit, loading
// its samples, stopping and resetting its voices and resetting its envelopes write none of
// them; a start writes the pages of its voice and its envelope state only.
TEST(CMultiSlotSamplePlayer, OnlyVoicesThatStartWriteTheirPages)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    const Sample sample(dc(3000));
    testsupport::PageWriteCounter counter;
    Player player(12);
    player.setVoicesPerSlot(kKitVoices);
    const long built = counter.pagesWritten();

    for (int32_t s = 0; s < 12; ++s) {
        player.load(s, sample, true);
        player.resetSlotVoices(s);
        player.resetSlotEnvelope(s);
        player.getSlotEnvelope(s)->setMode(libFX::CNPointEnvelope::kModeLoop);
    }
    player.stopAllVoices();
    EXPECT_EQ(counter.pagesWritten(), built) << "stops and loads wrote voices that never played";
    for (int32_t s = 0; s < 12; ++s)
        EXPECT_EQ(player.getSlotPlayPosition(s), -1);

    std::vector<int32_t> voices;
    for (int32_t s = 0; s < 12; ++s)
        voices.push_back(player.start(s));
    for (int32_t voice : voices)
        render(player, voice, 256);
    const long started = counter.pagesWritten() - built;
    // A voice and its envelope state: a page each, or two where a record crosses a page end.
    EXPECT_GE(started, 24);
    EXPECT_LE(started, 48);
    for (int32_t voice : voices)
        EXPECT_FALSE(player.isVoiceFinished(voice));

    player.stopAllVoices();
    for (int32_t s = 0; s < 12; ++s)
        player.load(s, sample);
    EXPECT_EQ(counter.pagesWritten() - built, started);
    for (int32_t voice : voices)
        EXPECT_TRUE(player.isVoiceFinished(voice));
}
