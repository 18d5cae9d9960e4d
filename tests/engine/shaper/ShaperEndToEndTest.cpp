// A note through the dispatcher's voice program with shaper 0 on its route: the voice doubles
// sound a unit sine, the real waveshaper shapes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "VoiceModuleDoubles.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/AllocationCounter.h"

namespace {

using enginetest::VoiceEngine;
using enginetest::VoiceModuleDoubles;

// The doubles, with the module set's waveshapers answering their calls.
class ShapingDoubles : public VoiceModuleDoubles {
public:
    explicit ShapingDoubles(CModuleDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    void shaperNoteOn(int32_t shaper, voice_t* voice) override { dispatcher_.getShaperModule(shaper)->noteOn(voice); }
    void shaperRenderVoice(int32_t shaper, voice_t* voice, float** buffer, int32_t frames) override
    {
        dispatcher_.getShaperModule(shaper)->renderVoice(voice, buffer, frames);
    }

private:
    CModuleDispatcher& dispatcher_;
};

// The magnitude of one frequency in the signal: a single-bin DFT under a Hann window, whose
// leakage from the strong odd partials stays far below the even-harmonic bound.
double magnitudeAt(const std::vector<float>& x, size_t from, double hz)
{
    const double n = double(x.size() - from);
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < x.size(); ++i) {
        const double t = double(i - from);
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * t / n);
        const double phase = 2.0 * M_PI * hz * t / 44100.0;
        re += w * x[i] * std::cos(phase);
        im -= w * x[i] * std::sin(phase);
    }
    return 4.0 * std::sqrt(re * re + im * im) / n;
}

// Oscillator 0's first marker becomes a route into shaper 0, ahead of the amplifier.
void routeOscillatorThroughShaper(VoiceEngine& voices, bool on)
{
    route_t& route = voices.engine.presets().oscRouteTable[0][2];
    route.kind = on ? kRouteShaper : kRouteMarker;
    route.index = on ? 0 : -1;
    route.flag.on = 1;
    voices.dispatcher().rebuildRoutingTable();
}

class ShaperEndToEnd : public ::testing::Test {
protected:
    ShaperEndToEnd() : shaping(voices.dispatcher())
    {
        voices.dispatcher().setVoiceModules(&shaping);
        shaper = voices.dispatcher().getShaperModule(0);
        shaper->resetToDefaults();
    }
    ~ShaperEndToEnd() override { voices.dispatcher().setVoiceModules(nullptr); }

    void routeThroughShaper(bool on) { routeOscillatorThroughShaper(voices, on); }

    std::vector<float> playA4(int32_t blocks)
    {
        voices.dispatcher().noteOn(69, 1.0f, 0, 0);
        std::vector<float> out = voices.render(blocks);
        voices.dispatcher().reset();
        return out;
    }

    VoiceEngine voices;
    ShapingDoubles shaping;
    CShaperModule* shaper = nullptr;
};

TEST_F(ShaperEndToEnd, FuzzClipsTheNoteAtHalfItsLevelWithOddHarmonics)
{
    routeThroughShaper(false);
    const std::vector<float> dry = playA4(40);
    const size_t from = 1024;
    const double key = VoiceModuleDoubles::keyFrequency(69);
    const double dryLevel = magnitudeAt(dry, from, key);
    ASSERT_GT(dryLevel, 0.05);

    routeThroughShaper(true);
    shaper->setCurveById("IDFUZZ");
    voices.engine.presets().shaperParams[0][CShaperModule::kLevel] = 1.0f;
    voices.dispatcher().setShaperParam(0, CShaperModule::kLevel);
    const std::vector<float> wet = playA4(40);

    // A square wave of +-0.5 in place of the unit sine: its fundamental is 4/pi x 0.5 of the
    // sine's, its third harmonic a third of that, and no even harmonics.
    const double fundamental = magnitudeAt(wet, from, key);
    EXPECT_NEAR(fundamental / dryLevel, 2.0 / M_PI, 0.02);
    EXPECT_NEAR(magnitudeAt(wet, from, 3.0 * key) / fundamental, 1.0 / 3.0, 0.02);
    EXPECT_NEAR(magnitudeAt(wet, from, 5.0 * key) / fundamental, 1.0 / 5.0, 0.02);
    EXPECT_LT(magnitudeAt(wet, from, 2.0 * key) / fundamental, 0.01);
}

TEST_F(ShaperEndToEnd, EveryCurveRendersFiniteOutputWithoutAllocating)
{
    routeThroughShaper(true);
    voices.engine.presets().shaperParams[0][CShaperModule::kLevel] = 0.9f;
    voices.dispatcher().setShaperParam(0, CShaperModule::kLevel);
    const ShaperCurveRow* rows = getShaperCurveTable();
    for (int32_t curve = 0; curve < kNumShaperCurves; ++curve) {
        SCOPED_TRACE(rows[curve].name);
        shaper->setCurveById(rows[curve].id);
        voices.dispatcher().noteOn(60, 0.7f, 0, 0);
        voices.dispatcher().noteOn(64, 1.0f, 0, 0);
        voices.render(2);
        // Rendering into buffers of the test's own, so that only the engine can allocate.
        static float storage[CModuleDispatcher::kNumChannels][64];
        float* destinations[CModuleDispatcher::kNumChannels];
        for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
            destinations[c] = storage[c];
        long allocations = -1;
        {
            testsupport::AllocationCounter counter;
            for (int32_t b = 0; b < 20; ++b) {
                ++*voices.engine.core().getSubBlockCounter();
                voices.dispatcher().renderBlock(destinations, 64);
            }
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0);
        std::vector<float> out;
        out = voices.render(4);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }));
        EXPECT_GT(enginetest::rms(out), 1e-3);
        voices.dispatcher().reset();
    }
}

// The voice states are made when a route first reaches the shaper. A note already sounding when
// the route appears, after edits that reach the states (split, reset, a level change), must
// sound as with states made with the module.
class ShaperStatesFirstRouted : public ::testing::Test {
protected:
    struct Engine {
        Engine() : shaping(voices.dispatcher()) { voices.dispatcher().setVoiceModules(&shaping); }
        ~Engine() { voices.dispatcher().setVoiceModules(nullptr); }
        void route(bool on) { routeOscillatorThroughShaper(voices, on); }
        VoiceEngine voices;
        ShapingDoubles shaping;
    };

    // made: the states are made before anything else; routed: the route is switched on while
    // the first note sounds.
    static std::vector<float> play(bool made, bool routed, bool* madeByRoute = nullptr)
    {
        Engine e;
        CModuleDispatcher& d = e.voices.dispatcher();
        CShaperModule* shaper = d.getShaperModule(0);
        if (made)
            shaper->prepareVoices();
        e.route(false);
        EXPECT_EQ(shaper->hasVoices(), made);
        shaper->setSplitState(true);
        shaper->resetToDefaults();
        shaper->setSplitState(false);
        shaper->setCurveById("IDFUZZ");
        e.voices.engine.presets().shaperParams[0][CShaperModule::kLevel] = 1.0f;
        d.setShaperParam(0, CShaperModule::kLevel);
        d.noteOn(69, 1.0f, 0, 0);
        std::vector<float> out = e.voices.render(10);
        if (routed)
            e.route(true);
        if (madeByRoute)
            *madeByRoute = shaper->hasVoices();
        for (int32_t k = 1; k < 4; ++k)
            EXPECT_FALSE(d.getShaperModule(k)->hasVoices()) << k;
        const std::vector<float> held = e.voices.render(30);
        d.noteOn(72, 0.8f, 0, 0);
        const std::vector<float> both = e.voices.render(30);
        out.insert(out.end(), held.begin(), held.end());
        out.insert(out.end(), both.begin(), both.end());
        d.reset();
        return out;
    }
};

TEST_F(ShaperStatesFirstRouted, SoundLikeStatesMadeWithTheModule)
{
    bool madeByRoute = false;
    const std::vector<float> first = play(false, true, &madeByRoute);
    EXPECT_TRUE(madeByRoute);
    const std::vector<float> ready = play(true, true);
    ASSERT_EQ(first.size(), ready.size());
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += std::memcmp(&first[i], &ready[i], sizeof(float)) != 0 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // The route shapes the note: the render differs from the one without it from the route on.
    const std::vector<float> dry = play(false, false, &madeByRoute);
    EXPECT_FALSE(madeByRoute);
    ASSERT_EQ(dry.size(), first.size());
    EXPECT_TRUE(std::equal(dry.begin(), dry.begin() + 640, first.begin()));
    EXPECT_GT(enginetest::rms(dry, 640), 0.05);
    double change = 0.0;
    for (size_t i = 640; i < dry.size(); ++i)
        change = std::max(change, double(std::fabs(dry[i] - first[i])));
    EXPECT_GT(change, 0.1);
}

// Until a route reaches it the shaper has no states: a note and a block pass it untouched.
TEST(ShaperStatesUnrouted, NoteAndRenderLeaveTheBlockAlone)
{
    VoiceEngine voices;
    CShaperModule* shaper = voices.dispatcher().getShaperModule(2);
    ASSERT_FALSE(shaper->hasVoices());
    shaper->setCurveById("IDFUZZ");
    voices.engine.presets().shaperParams[2][CShaperModule::kLevel] = 1.0f;
    voice_t voice{};
    voice.poolPosition = 5;
    voice.velocity = 1.0f;
    shaper->noteOn(&voice);
    std::vector<float> left(64), right(64);
    for (int32_t i = 0; i < 64; ++i) {
        left[size_t(i)] = 0.9f * std::sin(0.2f * float(i));
        right[size_t(i)] = -left[size_t(i)];
    }
    const std::vector<float> inLeft = left, inRight = right;
    float* block[2] = {left.data(), right.data()};
    shaper->renderVoice(&voice, block, 64);
    EXPECT_EQ(left, inLeft);
    EXPECT_EQ(right, inRight);
    EXPECT_FALSE(shaper->hasVoices());
    // Made, the same call shapes the block.
    shaper->prepareVoices();
    shaper->noteOn(&voice);
    shaper->renderVoice(&voice, block, 64);
    EXPECT_NE(left, inLeft);
}

}  // namespace
