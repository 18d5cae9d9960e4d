#include "source/fx/CYVR_ReFx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stands in for the algorithmic reverb with the limits its users rely on. Its "reverb" is the
// input times the wet level, enough to see what the adapter passes and asks for.
class FakeReverb final : public CReverbBase {
public:
    // Static, so it can still be read once the engine is deleted.
    static inline int destroyed = 0;
    ~FakeReverb() override { ++destroyed; }

    void process(float** in, float** out, int32_t frames, bool replace) override
    {
        ++processCalls;
        lastReplace = replace;
        for (int32_t c = 0; c < 2; ++c) {
            // A null right input is served from the left; in[0] itself must not be null.
            const float* source = in[c] ? in[c] : in[0];
            // Replace drops the old output, otherwise the wet signal is added to it: with wet 0.5,
            // an input of 1.0 turns 10 into 0.5 or 10.5.
            for (int32_t i = 0; i < frames; ++i)
                out[c][i] = (replace ? 0.0f : out[c][i]) + wet * source[i];
        }
    }
    void clearOutput(float**, int32_t) override {}
    float setDecayTime(float seconds) override
    {
        // Wider than the adapter's own limits: 60 would be held at 45 here, so a read-back of 18
        // can only come from the adapter. The lower end, 0.01, is held here.
        decay = std::clamp(seconds, 0.01f, 45.0f);
        return 1.0f;
    }
    void setDryLevel(float level) override { dry = level; }
    void setWetLevel(float level) override { wet = level; }
    void setMode(int32_t value) override { mode = std::clamp(value, 0, 2); }
    void unusedSetter(float) override {}
    // Above 15,999 the frequency snaps to 16,000, so 17,000 reads back as 16,000; at the other end
    // 5 is the floor.
    void setDampingFrequency(float hz) override { damping = hz > 15999.0f ? 16000.0f : std::max(5.0f, hz); }
    // Keeps the square root, which getSize squares again: 0.7 is held as about 0.837 and read back
    // as 0.7. The cap of 0.99 on the root limits the size to about 0.98.
    void setSize(float value) override { sizeRoot = std::clamp(std::sqrt(value), 0.0f, 0.99f); }
    void resetTapGains(float) override {}
    void setTapSpread(float) override {}
    void resetEarlyBalance(float) override {}
    void resetDensity(float) override {}
    void setLateDelay(float, float) override {}
    void setPreDelay(float ms) override { preDelay = std::clamp(ms, 0.0f, 1000.0f); }
    void setWidth(float) override {}
    void setModulation(float amount) override { modulation = std::clamp(amount, 0.0f, 1.0f); }
    void setFilterFrequencies(float low, float high) override
    {
        // Kept without limits, so a low cut of 10 stays 10 here while the adapter reports 20.
        lowCut = low;
        highCut = high;
    }
    void getFilterFrequencies(float* low, float* high) override
    {
        if (low)
            *low = lowCut;
        if (high)
            *high = highCut;
    }
    void setFilterEnables(bool lowOn, bool highOn) override
    {
        lowCutOn = lowOn;
        highCutOn = highOn;
    }
    void getFilterEnables(bool* lowOn, bool* highOn) override
    {
        if (lowOn)
            *lowOn = lowCutOn;
        if (highOn)
            *highOn = highCutOn;
    }
    void setQuality(int32_t value) override { quality = value; }
    void setSampleRate(float rate) override { sampleRate = rate; }
    void setBlockSize(int32_t frames) override { blockSize = frames; }
    float getSampleRate() override { return sampleRate; }
    int32_t getBlockSize() override { return blockSize; }
    int32_t getQuality() override { return quality; }
    void reset() override { ++resets; }
    int32_t unusedQuery() override { return 0; }
    float getDecayTime() override { return decay; }
    float getDampingFrequency() override { return damping; }
    float getDryLevel() override { return dry; }
    float getWetLevel() override { return wet; }
    int32_t getMode() override { return mode; }
    float getSize() override { return sizeRoot * sizeRoot; }
    float getPreDelay() override { return preDelay; }
    float getModulation() override { return modulation; }
    bool isValid() override { return true; }
    // Hands out the member itself, so a test can set the counters that the adapter then reads.
    ReverbTailRecord* getTailRecord() override { return &tail; }

    float dry = 0.0f;
    float wet = 1.0f;
    float decay = 1.8f;
    int32_t mode = 0;
    float damping = 10000.0f;
    float sizeRoot = 0.70710677f;
    float preDelay = 0.0f;
    float modulation = 0.1f;
    float lowCut = 20.0f;
    float highCut = 10000.0f;
    bool lowCutOn = false;
    bool highCutOn = false;
    int32_t quality = 0;
    float sampleRate = 0.0f;
    int32_t blockSize = 0;
    int resets = 0;
    int processCalls = 0;
    bool lastReplace = false;
    ReverbTailRecord tail;
};

// The reverb factory's steps with the stand-in as the engine; it records its arguments.
struct FactoryCall {
    float rate = 0.0f;
    int32_t blockSize = 0;
    int32_t quality = -1;
    // The initial values differ from those a creation passes, so an adapter that never called the
    // factory would not match.
    bool destroyOnly = true;
} lastFactoryCall;

// Empties the slot first, so *slot must be null or an engine the slot owns. With destroyOnly set
// it stops there and returns false, which then means only that no engine was made.
bool fakeFactory(CReverbBase** slot, float rate, int32_t blockSize, int32_t quality, bool destroyOnly)
{
    lastFactoryCall = {rate, blockSize, quality, destroyOnly};
    delete *slot;
    *slot = nullptr;
    if (destroyOnly)
        return false;
    auto* engine = new FakeReverb;
    engine->setSampleRate(rate);
    engine->setQuality(quality);
    engine->setBlockSize(blockSize);
    *slot = engine;
    return true;
}

// An engine that fails its own check: the factory makes none.
bool failingFactory(CReverbBase** slot, float, int32_t, int32_t, bool)
{
    *slot = nullptr;
    return false;
}

struct Adapter {
    explicit Adapter(ReverbEngineFactory factory = fakeFactory) : adapter(CYVR_ReFx::create(44100.0f, 1024, factory))
    {
    }
    ~Adapter() { CYVR_ReFx::destroy(adapter); }
    // Valid only with fakeFactory: the cast is unchecked, and with the other factories the engine
    // is null or of another type.
    FakeReverb& engine() { return *static_cast<FakeReverb*>(adapter->getEngine()); }
    CYVR_ReFx* adapter;
};

}  // namespace

TEST(CYVR_ReFx, CreateAsksTheFactoryForAnEngineWithQualityOn)
{
    const int before = FakeReverb::destroyed;
    {
        // The inner scope destroys the adapter before the count is compared below.
        Adapter a;
        ASSERT_NE(a.adapter, nullptr);
        ASSERT_NE(a.adapter->getEngine(), nullptr);
        EXPECT_EQ(lastFactoryCall.rate, 44100.0f);
        EXPECT_EQ(lastFactoryCall.blockSize, 1024);
        EXPECT_EQ(lastFactoryCall.quality, 1);
        EXPECT_FALSE(lastFactoryCall.destroyOnly);
        EXPECT_EQ(a.adapter->getSampleRate(), 44100.0f);
        EXPECT_EQ(a.adapter->getBlockSize(), 1024);
        EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kQuality), 1.0f);

        a.adapter->setSampleRate(48000.0f);
        a.adapter->setBlockSize(256);
        EXPECT_EQ(a.adapter->getSampleRate(), 48000.0f);
        EXPECT_EQ(a.adapter->getBlockSize(), 256);
        a.adapter->clear();
        a.adapter->reset();
        // clear and reset each reach the engine's reset once; creation and the two setters before
        // them add none.
        EXPECT_EQ(a.engine().resets, 2);
    }
    // Destroying the adapter deletes its engine.
    EXPECT_EQ(FakeReverb::destroyed, before + 1);
    CYVR_ReFx::destroy(nullptr);
}

TEST(CYVR_ReFx, ParametersReachTheEngineAndReadBack)
{
    struct Row {
        const char* name;
        int32_t number;
        float value;
        float readBack;
        float tolerance;
    } rows[] = {
        {"dry", CYVR_ReFx::kDry, 0.3f, 0.3f, 0.0f},
        {"wet", CYVR_ReFx::kWet, 0.8f, 0.8f, 0.0f},
        {"pre-delay", CYVR_ReFx::kPreDelay, 120.0f, 120.0f, 0.0f},
        {"pre-delay held by the engine", CYVR_ReFx::kPreDelay, 1500.0f, 1000.0f, 0.0f},
        {"damping", CYVR_ReFx::kDamping, 4000.0f, 4000.0f, 0.0f},
        {"damping off", CYVR_ReFx::kDamping, 17000.0f, 16000.0f, 0.0f},
        {"modulation", CYVR_ReFx::kModulation, 0.25f, 0.25f, 0.0f},
        // The 2/3 power and its inverse meet within float rounding.
        {"size 42", CYVR_ReFx::kSize, 42.0f, 42.0f, 1e-4f},
        {"size 50 stored as 43", CYVR_ReFx::kSize, 50.0f, 43.0f, 1e-4f},
        {"size 2", CYVR_ReFx::kSize, 2.0f, 2.0f, 1e-4f},
        {"size below the scale", CYVR_ReFx::kSize, -5.0f, 2.0f, 1e-4f},
        {"size 10", CYVR_ReFx::kSize, 10.0f, 10.0f, 1e-4f},
        {"quality off", CYVR_ReFx::kQuality, 0.49f, 0.0f, 0.0f},
        {"quality on", CYVR_ReFx::kQuality, 0.5f, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Adapter a;
        a.adapter->setParameter(row.number, row.value);
        EXPECT_NEAR(a.adapter->getParameter(row.number), row.readBack, row.tolerance);
    }
    Adapter a;
    a.adapter->setParameter(CYVR_ReFx::kSize, 43.0f);
    // 43, the top of the size scale, is 0.7 in the engine, which is why 50 reads back as 43.
    EXPECT_NEAR(a.engine().getSize(), 0.7f, 1e-6f);
    a.adapter->setParameter(CYVR_ReFx::kQuality, 0.0f);
    EXPECT_EQ(a.engine().quality, 0);
}

TEST(CYVR_ReFx, CutOffsSwitchTheirFilterOffAtTheEdges)
{
    Adapter a;
    FakeReverb& engine = a.engine();
    // Below 20 the filter goes off but the engine still gets the 10; the adapter reports 20, the
    // edge of the range.
    a.adapter->setParameter(CYVR_ReFx::kLowCut, 10.0f);
    EXPECT_FALSE(engine.lowCutOn);
    EXPECT_EQ(engine.lowCut, 10.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kLowCut), 20.0f);
    // The high filter follows its current frequency, 10 kHz: on.
    EXPECT_TRUE(engine.highCutOn);

    // The low edge counts as in range: 20 switches the low filter on, while 20,000 below switches
    // the high one off.
    a.adapter->setParameter(CYVR_ReFx::kLowCut, 20.0f);
    EXPECT_TRUE(engine.lowCutOn);
    a.adapter->setParameter(CYVR_ReFx::kLowCut, 150.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kLowCut), 150.0f);

    a.adapter->setParameter(CYVR_ReFx::kHighCut, 20000.0f);
    EXPECT_FALSE(engine.highCutOn);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kHighCut), 20000.0f);
    // The frequencies also go to the engine as a pair, so the high edit must hand the low one back
    // unchanged.
    EXPECT_TRUE(engine.lowCutOn);
    EXPECT_EQ(engine.lowCut, 150.0f);
    // A low edit keeps the high filter off while its frequency is out of range.
    a.adapter->setParameter(CYVR_ReFx::kLowCut, 300.0f);
    EXPECT_FALSE(engine.highCutOn);
    a.adapter->setParameter(CYVR_ReFx::kHighCut, 19999.0f);
    EXPECT_TRUE(engine.highCutOn);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kHighCut), 19999.0f);
    EXPECT_EQ(engine.lowCut, 300.0f);
}

TEST(CYVR_ReFx, RoomTypeSelectsAndLimitsTheDecay)
{
    struct Row {
        float value;
        float type;
    } types[] = {{0.49f, 0.0f}, {1.49f, 1.0f}, {1.5f, 2.0f}, {-3.0f, 0.0f}, {7.0f, 2.0f}};
    // The value is rounded to the nearest type and held to 0..2: 1.49 gives 1, 1.5 gives 2, -3
    // gives 0 and 7 gives 2.
    for (const Row& row : types) {
        SCOPED_TRACE(row.value);
        Adapter a;
        a.adapter->setParameter(CYVR_ReFx::kRoomType, row.value);
        EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kRoomType), row.type);
        EXPECT_EQ(float(a.engine().mode), row.type);
    }

    Adapter a;
    // Type 0 holds the decay to 4.5, type 1 to 14 and type 2 to 18. The 10 asked for is not
    // remembered, so the longer limit of type 2 does not bring it back.
    a.adapter->setParameter(CYVR_ReFx::kDecay, 10.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 4.5f);
    // The limit only lowers.
    a.adapter->setParameter(CYVR_ReFx::kRoomType, 2.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 4.5f);
    a.adapter->setParameter(CYVR_ReFx::kDecay, 60.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 18.0f);
    // Choosing a type applies its limit at once: the 18 in force drops to 14 without a new decay
    // edit.
    a.adapter->setParameter(CYVR_ReFx::kRoomType, 1.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 14.0f);
    a.adapter->setParameter(CYVR_ReFx::kDecay, 0.001f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 0.01f);
}

TEST(CYVR_ReFx, ProcessingForwardsWithTheReplaceFlag)
{
    Adapter a;
    a.adapter->setParameter(CYVR_ReFx::kWet, 0.5f);
    std::vector<float> inL = {1.0f, -2.0f, 4.0f}, inR = {0.5f, 0.25f, -1.0f};
    // Filled with 10 to tell adding from replacing: 10 + 0.5 * 1 = 10.5, 10 - 1 = 9 and 10 + 2 =
    // 12, while replacing leaves only the halved input.
    std::vector<float> outL(3, 10.0f), outR(3, 10.0f);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};

    a.adapter->processAdd(in, out, 3);
    EXPECT_FALSE(a.engine().lastReplace);
    EXPECT_EQ(outL, (std::vector<float>{10.5f, 9.0f, 12.0f}));
    a.adapter->processReplace(in, out, 3);
    EXPECT_TRUE(a.engine().lastReplace);
    EXPECT_EQ(outR, (std::vector<float>{0.25f, 0.125f, -0.5f}));
    EXPECT_EQ(a.engine().processCalls, 2);
}

TEST(CYVR_ReFx, TailRunsUntilTheEngineCountedItsTailLength)
{
    Adapter a;
    ReverbTailRecord& tail = a.engine().tail;
    // The tail ends when the silent count reaches the length, not one frame before.
    tail.silentFrames = tail.tailLength - 1;
    EXPECT_TRUE(a.adapter->isTailRunning());
    tail.silentFrames = tail.tailLength;
    EXPECT_FALSE(a.adapter->isTailRunning());
    // Non-zero first, so that the zeros afterwards prove resetTail cleared them; the length must
    // stay as it was.
    tail.further[0] = 7;
    tail.further[1] = 9;
    a.adapter->resetTail();
    EXPECT_EQ(tail.silentFrames, 0);
    EXPECT_EQ(tail.further[0], 0);
    EXPECT_EQ(tail.further[1], 0);
    EXPECT_EQ(tail.tailLength, 44100);
    EXPECT_TRUE(a.adapter->isTailRunning());
}

TEST(CYVR_ReFx, WithoutAnEngineItPassesTheDrySignal)
{
    {
        Adapter a(failingFactory);
        ASSERT_NE(a.adapter, nullptr);
        EXPECT_EQ(a.adapter->getEngine(), nullptr);

        // Sets are dropped and every read gives 0, quality included.
        for (int32_t number = 0; number < CYVR_ReFx::kNumParameters; ++number) {
            a.adapter->setParameter(number, 5.0f);
            EXPECT_EQ(a.adapter->getParameter(number), 0.0f) << number;
        }
        a.adapter->clear();
        a.adapter->setSampleRate(48000.0f);
        a.adapter->setBlockSize(64);
        EXPECT_EQ(a.adapter->getSampleRate(), 0.0f);
        EXPECT_EQ(a.adapter->getBlockSize(), 0);
        // With no engine to ask, the tail is reported as running, and resetTail changes nothing in
        // that.
        EXPECT_TRUE(a.adapter->isTailRunning());
        a.adapter->resetTail();
        EXPECT_TRUE(a.adapter->isTailRunning());

        std::vector<float> inL = {0.1f, 0.2f, 0.3f}, inR = {-0.1f, -0.2f, -0.3f};
        std::vector<float> outL(3, 9.0f), outR(3, 9.0f);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        // Adding leaves the output alone, as there is no wet signal to add; replacing copies the
        // input.
        a.adapter->processAdd(in, out, 3);
        EXPECT_EQ(outL, std::vector<float>(3, 9.0f));
        a.adapter->processReplace(in, out, 3);
        EXPECT_EQ(outL, inL);
        EXPECT_EQ(outR, inR);

        // A mono caller's left input serves both sides; in place leaves the buffers as they are.
        std::fill(outR.begin(), outR.end(), 9.0f);
        float* mono[2] = {inL.data(), nullptr};
        a.adapter->processReplace(mono, out, 3);
        EXPECT_EQ(outR, inL);
        a.adapter->processReplace(out, out, 3);
        EXPECT_EQ(outL, inL);
    }
}

TEST(CYVR_ReFx, ParameterNumbersOutsideTheTableAreIgnored)
{
    Adapter a;
    for (int32_t number : {-1, 11, 1000}) {
        a.adapter->setParameter(number, 3.0f);
        EXPECT_EQ(a.adapter->getParameter(number), 0.0f) << number;
    }
    // The engine still has its starting values, except quality, which the factory set to 1.
    EXPECT_EQ(a.engine().dry, 0.0f);
    EXPECT_EQ(a.engine().wet, 1.0f);
    EXPECT_EQ(a.engine().decay, 1.8f);
    EXPECT_EQ(a.engine().quality, 1);
}

TEST(CYVR_ReFx, TheAlgorithmicEngineTakesAndReadsBackTheParameters)
{
    struct Row {
        const char* name;
        int32_t number;
        float value;
        float readBack;
        float tolerance;
    } rows[] = {
        {"dry", CYVR_ReFx::kDry, 0.3f, 0.3f, 0.0f},
        {"wet", CYVR_ReFx::kWet, 0.8f, 0.8f, 0.0f},
        {"pre-delay held", CYVR_ReFx::kPreDelay, 1500.0f, 1000.0f, 0.0f},
        {"damping", CYVR_ReFx::kDamping, 4000.0f, 4000.0f, 0.0f},
        {"damping off", CYVR_ReFx::kDamping, 17000.0f, 16000.0f, 0.0f},
        // The engine keeps 0.1 + 0.9 x; float rounding on the way back.
        {"modulation", CYVR_ReFx::kModulation, 0.25f, 0.25f, 1e-6f},
        // The 2/3 power, the engine's square root and their inverses meet within float rounding.
        {"size 42", CYVR_ReFx::kSize, 42.0f, 42.0f, 1e-4f},
        {"size 2", CYVR_ReFx::kSize, 2.0f, 2.0f, 1e-4f},
        {"size 43", CYVR_ReFx::kSize, 43.0f, 43.0f, 1e-4f},
        {"low cut", CYVR_ReFx::kLowCut, 150.0f, 150.0f, 0.0f},
        {"low cut off", CYVR_ReFx::kLowCut, 10.0f, 20.0f, 0.0f},
        {"high cut", CYVR_ReFx::kHighCut, 5000.0f, 5000.0f, 0.0f},
        {"high cut off", CYVR_ReFx::kHighCut, 20000.0f, 20000.0f, 0.0f},
        {"quality off", CYVR_ReFx::kQuality, 0.49f, 0.0f, 0.0f},
        {"quality on", CYVR_ReFx::kQuality, 0.5f, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Here engine() must not be used: this engine is no FakeReverb, so the checks go through
        // the adapter alone.
        Adapter a(createReverbEngine);
        ASSERT_NE(a.adapter->getEngine(), nullptr);
        a.adapter->setParameter(row.number, row.value);
        EXPECT_NEAR(a.adapter->getParameter(row.number), row.readBack, row.tolerance);
    }

    Adapter a(createReverbEngine);
    EXPECT_EQ(a.adapter->getSampleRate(), 44100.0f);
    EXPECT_EQ(a.adapter->getBlockSize(), 1024);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kQuality), 1.0f);
    a.adapter->setParameter(CYVR_ReFx::kDecay, 10.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 4.5f);
    a.adapter->setParameter(CYVR_ReFx::kRoomType, 2.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kRoomType), 2.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 4.5f);
    a.adapter->setParameter(CYVR_ReFx::kDecay, 60.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 18.0f);
    a.adapter->setParameter(CYVR_ReFx::kRoomType, 1.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 14.0f);
    a.adapter->setParameter(CYVR_ReFx::kRoomType, 0.0f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 4.5f);
    a.adapter->setParameter(CYVR_ReFx::kDecay, 0.001f);
    EXPECT_EQ(a.adapter->getParameter(CYVR_ReFx::kDecay), 0.01f);
}

TEST(CYVR_ReFx, TheAlgorithmicEngineEndsItsTailAfterOneSecondOfSilence)
{
    Adapter a(createReverbEngine);
    std::vector<float> silence(1024, 0.0f), outL(1024), outR(1024);
    float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {outL.data(), outR.data()};
    int blocks = 0;
    // The cap of 100 blocks ends the loop if the tail never does; the count check below then fails
    // instead of the test hanging.
    while (a.adapter->isTailRunning() && blocks < 100) {
        a.adapter->processReplace(in, out, 1024);
        ++blocks;
    }
    // 44,100 silent frames take 44 blocks of 1,024 frames (43 fall 68 frames short).
    EXPECT_EQ(blocks, 44);
    a.adapter->resetTail();
    EXPECT_TRUE(a.adapter->isTailRunning());
}

TEST(CYVR_ReFx, TheFactoryDeletesTheEngineItHolds)
{
    const int before = FakeReverb::destroyed;
    CReverbBase* slot = new FakeReverb;
    EXPECT_FALSE(createReverbEngine(&slot, 44100.0f, 64, 1, true));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(FakeReverb::destroyed, before + 1);

    slot = new FakeReverb;
    // Creating over a filled slot deletes the old engine, so the count rises again and the slot
    // holds the new one.
    ASSERT_TRUE(createReverbEngine(&slot, 44100.0f, 64, 1, false));
    EXPECT_EQ(FakeReverb::destroyed, before + 2);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isValid());
    EXPECT_EQ(slot->getBlockSize(), 64);
    // The slot belongs to the caller, so the last engine is deleted here.
    delete slot;
}
