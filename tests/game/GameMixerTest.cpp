// The game's mixer on its output: the restart guard, voices taken in turn, the end of a sound,
// interpolation at half speed, the music loop, stops, the game volume and the exact gain.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "source/game/host/GameMixer.h"
#include "source/game/host/GameSound.h"

namespace gamemixertest {

// A sound whose both channels hold the given samples (the right one scaled), owned here.
class TestSound {
public:
    explicit TestSound(std::vector<float> samples, double step = 1.0, float rightScale = 1.0f)
        : left_(std::move(samples)), right_(left_)
    {
        for (float& s : right_)
            s *= rightScale;
        sound.left = left_.data();
        sound.right = right_.data();
        sound.frames = int32_t(left_.size());
        sound.step = step;
        sound.loopStart = 0;
        sound.loopEnd = sound.frames - 1;
    }
    // Sample i holds the value i, so the output shows the read position.
    static std::unique_ptr<TestSound> ramp(int32_t frames)
    {
        std::vector<float> samples(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i)
            samples[size_t(i)] = float(i);
        return std::make_unique<TestSound>(std::move(samples));
    }
    GameSound sound;

private:
    std::vector<float> left_;
    std::vector<float> right_;
};

struct Block {
    explicit Block(int32_t frames) : left(size_t(frames), 0.0f), right(size_t(frames), 0.0f) {}
    std::vector<float> left;
    std::vector<float> right;
};

Block mixBlock(GameMixer& mixer, int32_t frames)
{
    Block block(frames);
    mixer.mix(block.left.data(), block.right.data(), frames);
    return block;
}

TEST(GameMixer, TheRestartGuardRefusesTheSameSoundWithin882FramesOfItsFirstVoice)
{
    // Long enough to be still playing at each step.
    TestSound a(std::vector<float>(4000, 0.5f)), b(std::vector<float>(4000, 0.5f));
    struct Step {
        const char* name;
        int32_t mixFirst;  // frames mixed before the start
        const GameSound* sound;
        int32_t voice;
    };
    // The voices after the first hold the same sound, but only the first counts.
    const Step steps[] = {
        {"first start", 0, &a.sound, 0},
        {"100 frames later", 100, &a.sound, -1},
        {"another sound meanwhile", 0, &b.sound, 1},
        {"882 frames after the first", 782, &a.sound, -1},
        {"900 frames after the first", 18, &a.sound, 2},
        {"right after, the first voice is 900 old", 0, &a.sound, 3},
        {"a null sound is never refused", 0, nullptr, 4},
        {"nor twice", 0, nullptr, 5},
    };
    GameMixer mixer;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.mixFirst)
            mixBlock(mixer, step.mixFirst);
        EXPECT_EQ(mixer.playSound(step.sound, 1.0f), step.voice);
    }
}

TEST(GameMixer, The33rdEffectTakesVoice0AgainAndStopsLeaveTheMusicAlone)
{
    std::vector<std::unique_ptr<TestSound>> sounds;
    GameMixer mixer;
    for (int32_t n = 0; n < 33; ++n) {
        sounds.push_back(std::make_unique<TestSound>(std::vector<float>(100, 0.25f)));
        EXPECT_EQ(mixer.playSound(&sounds.back()->sound, 1.0f), n % 32);
    }
    EXPECT_EQ(mixer.voices[0].sound, &sounds[32]->sound) << "the oldest start is cut";
    EXPECT_EQ(mixer.voices[1].sound, &sounds[1]->sound);

    TestSound music(std::vector<float>(100, 0.5f));
    mixer.playMusic(&music.sound, 1.0f);
    for (int32_t n : {-1, 32, 33})
        mixer.stopVoice(n);
    EXPECT_EQ(mixer.voices[GameMixer::kMusicVoice].sound, &music.sound);
    EXPECT_EQ(mixer.voices[31].sound, &sounds[31]->sound);
    mixer.stopVoice(5);
    EXPECT_EQ(mixer.voices[5].sound, nullptr);
    mixer.playMusic(nullptr, 1.0f);
    EXPECT_EQ(mixer.voices[GameMixer::kMusicVoice].sound, nullptr);
    EXPECT_FLOAT_EQ(mixBlock(mixer, 1).left[0], 31 * 0.25f * GameMixer::kMixGain) << "31 effects left";
}

TEST(GameMixer, AddsGainTimesTheMixGainTimesVolumeTimesTheSampleExactly)
{
    struct Case {
        float gain;
        float volume;
        float sample;
    };
    const Case cases[] = {{1.0f, 1.0f, 0.5f}, {0.3f, 0.7943282f, -0.8f}, {2.0f, 0.25f, 0.123f}};
    for (const Case& c : cases) {
        GameMixer mixer;
        mixer.setGameVolume(c.volume);
        TestSound sound(std::vector<float>(8, c.sample), 1.0, -1.0f);
        mixer.playSound(&sound.sound, c.gain);
        Block block(4);
        block.left[1] = 1.0f;  // added to, not overwritten
        mixer.mix(block.left.data(), block.right.data(), 4);
        const float g = 0.35481337f * c.volume;
        const float expected = c.gain * g * c.sample;
        EXPECT_EQ(block.left[0], expected);
        EXPECT_EQ(block.left[1], 1.0f + expected);
        EXPECT_EQ(block.right[3], -expected) << "the right channel from its own samples";
    }
}

TEST(GameMixer, ASoundEndsOneFrameBeforeItsLastAndHalfSpeedInterpolates)
{
    GameMixer mixer;
    TestSound tenFrames(std::vector<float>(10, 1.0f));
    mixer.playSound(&tenFrames.sound, 1.0f);
    Block block = mixBlock(mixer, 20);
    int32_t sounding = 0;
    for (float s : block.left)
        sounding += s != 0.0f;
    EXPECT_EQ(sounding, 9);
    EXPECT_EQ(block.left[8], GameMixer::kMixGain);
    EXPECT_EQ(block.left[9], 0.0f);
    EXPECT_EQ(mixer.voices[0].sound, nullptr) << "the voice is free again";

    // Recorded at 22,050 Hz: each source frame, then the mean of it and the next.
    TestSound half({0.0f, 1.0f, 3.0f, 7.0f}, 0.5);
    mixer.playSound(&half.sound, 1.0f / GameMixer::kMixGain);
    const Block slow = mixBlock(mixer, 8);
    const float expected[] = {0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 0.0f, 0.0f};
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_NEAR(slow.left[size_t(k)], expected[k], 1e-6f) << "frame " << k;
}

TEST(GameMixer, MusicPlaysFromZeroOnceThenLoopsAndTheWrappingBlockStopsAtTheWrap)
{
    GameMixer mixer;
    auto music = TestSound::ramp(60000);
    music->sound.loopStart = 1000;
    music->sound.loopEnd = 50000;
    const float gain = 1.0f / GameMixer::kMixGain;  // g x gain is about 1; the positions are compared exactly
    mixer.playMusic(&music->sound, gain);
    const float scale = gain * GameMixer::kMixGain;

    // Blocks of 4096 frames; a pass runs on across blocks until the block in which it wraps,
    // which adds nothing after the wrap, and the next pass starts with the next block.
    constexpr size_t kBlock = 4096;
    std::vector<float> heard;
    while (heard.size() < 5 * 50000) {
        const Block block = mixBlock(mixer, int32_t(kBlock));
        heard.insert(heard.end(), block.left.begin(), block.left.end());
    }
    size_t passStart = 0;
    for (const int32_t loopStart : {0, 1000, 1000, 1000}) {
        SCOPED_TRACE(testing::Message() << "pass from frame " << passStart);
        const size_t length = size_t(50000 - loopStart);
        for (size_t k = 0; k < length; ++k)
            ASSERT_EQ(heard[passStart + k], scale * float(loopStart + int32_t(k))) << "frame " << k;
        const size_t nextBlock = (passStart + length + kBlock - 1) / kBlock * kBlock;
        for (size_t k = passStart + length; k < nextBlock; ++k)
            ASSERT_EQ(heard[k], 0.0f) << "after the wrap, frame " << k;
        passStart = nextBlock;
    }
    EXPECT_EQ(mixer.voices[GameMixer::kMusicVoice].sound, &music->sound) << "music stays busy";
}

TEST(GameMixer, AtVolumeZeroVoicesAdvanceInSilence)
{
    GameMixer mixer;
    auto sound = TestSound::ramp(100);
    mixer.playSound(&sound->sound, 1.0f);
    mixer.setGameVolume(0.0f);
    const Block quiet = mixBlock(mixer, 50);
    for (float s : quiet.left)
        EXPECT_EQ(s, 0.0f);
    mixer.setGameVolume(1.0f);
    EXPECT_EQ(mixBlock(mixer, 1).left[0], GameMixer::kMixGain * 50.0f) << "it went on to position 50";
    EXPECT_EQ(mixer.frameCounter, 51);
}

}  // namespace gamemixertest
