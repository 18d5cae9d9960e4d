/*
 * Checks how the dispatcher uses trance gates: registration at the modulation matrix, multiplying
 * routed voices, restarts by notes and releases by keys or the pedal. GatedEngine plays a sine
 * through a route table with or without gate 0 and records the output and the gate's curve side by
 * side, so one index means the same sample in both. Voice modules are test doubles, except for the
 * gate operations, which go to a real module set. Expected sound is the ungated engine's output
 * times the recorded curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "VoiceModuleDoubles.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/engine/voices/CModuleSetVoices.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"

using namespace enginetest;

namespace {

constexpr int32_t kKey = 81;  // 880 Hz: the 10 Hz DC stage leaves it nearly untouched
// The DC stage works on the gated signal, the reference is gated after it: a 10 Hz high-pass
// moves an 880 Hz tone's amplitude and phase by about 1%.
constexpr float kTolerance = 0.03f;

// The doubles, with the trance-gate operations of the dispatcher's own module set.
struct GatedDoubles : VoiceModuleDoubles {
    // The real module set works on the same dispatcher as the doubles, so the gates it applies are
    // the ones the tests configure and read.
    explicit GatedDoubles(CModuleDispatcher* dispatcher) : real(dispatcher) {}
    void tranceGateApply(int32_t gate, float** buffer, int32_t frames) override
    {
        real.tranceGateApply(gate, buffer, frames);
    }
    int32_t tranceGateKeyLow(int32_t gate) override { return real.tranceGateKeyLow(gate); }
    int32_t tranceGateKeyHigh(int32_t gate) override { return real.tranceGateKeyHigh(gate); }
    CModuleSetVoices real;
};

// The record is zeroed first, so whatever is not set here stays 0, and then marked as on.
route_t route(int32_t kind, int32_t index)
{
    route_t r{};
    r.kind = kind;
    r.index = index;
    r.flag.on = 1;
    return r;
}

// One instrument whose oscillator 0 plays a sine, through gate 0 or not.
class GatedEngine {
public:
    // The doubles take the dispatcher's address, which requires voices to be constructed first.
    // The route table is cleared, filled in signal order (gate, amp, output) and then handed over
    // by rebuilding the routing.
    explicit GatedEngine(bool throughGate) : doubles(&voices.dispatcher())
    {
        voices.dispatcher().setVoiceModules(&doubles);
        // A release of 4000 frames far outlasts the gate's own ramp, so silence during it comes
        // from the gate and not from voices that have ended.
        doubles.releaseFrames = 4000;
        route_t* table = voices.engine.presets().oscRouteTable[0];
        std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
        int32_t n = 0;
        if (throughGate)
            table[n++] = route(kRouteTranceGate, 0);
        table[n++] = route(kRouteAmp, 0);
        table[n++] = route(kRouteOutput, 1);
        dispatcher().rebuildRoutingTable();

        // Hard edges, "1/128" steps of 689 samples, step 0 open and the others at a quarter.
        setParam(CTranceGateModule::kContour, 1.0f);
        setParam(CTranceGateModule::kSpeed, 0.0f);
        CTranceGateEngine& engine = gate().getEngine();
        for (int32_t i = 0; i < kTGMaxSteps; ++i)
            engine.stepsLeft[i].level = engine.stepsRight[i].level = i == 0 ? 1.0f : 0.25f;
    }
    // The dispatcher must let go of the doubles before they are destroyed; voices, which owns the
    // dispatcher, outlives them because members are destroyed in reverse order.
    ~GatedEngine() { voices.dispatcher().setVoiceModules(nullptr); }

    CModuleDispatcher& dispatcher() { return voices.dispatcher(); }
    CTranceGateModule& gate() { return *dispatcher().getTranceGateModule(0); }
    // A normalised value through the dispatcher's parameter setter.
    void setParam(int32_t row, float plain)
    {
        const param_descriptor_t& d = CTranceGateModule::descriptorTable()[row];
        // The setter is given no value, just the row, so the normalised value has to be in the
        // preset array before the call.
        voices.engine.presets().tranceGateParams[0][row] = (plain - d.minValue) / (d.maxValue - d.minValue);
        dispatcher().setTranceGateParam(0, row);
    }
    // Renders blocks, collecting the main left channel and gate 0's left curve.
    void render(int32_t blocks)
    {
        // One block at a time, because the gain buffer holds a single block and its curve has to
        // be copied before the next one overwrites it.
        for (int32_t b = 0; b < blocks; ++b) {
            const std::vector<float> block = voices.render(1);
            out.insert(out.end(), block.begin(), block.end());
            curve.insert(curve.end(), gate().getGainLeft(), gate().getGainLeft() + 64);
        }
    }

    // Declared ahead of doubles on purpose: the constructor uses it to build them.
    VoiceEngine voices;
    GatedDoubles doubles;
    std::vector<float> out;
    std::vector<float> curve;
};

// Covers from up to but not including to, and gives 0 for an empty range.
float peakOf(const std::vector<float>& x, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

}  // namespace

// Source names and display names count gates from 1, target names from 0. The "%i" in a target's
// name is literal text, which the alias leaves out.
TEST(TranceGateDispatcher, GatesRegisterTheirSourceAndTargetsAtTheMatrix)
{
    VoiceEngine voices;
    CModHandler& matrix = *voices.dispatcher().getModHandler();
    const mod_source_t* source = matrix.findSourceByName("STSQ_1");
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->displayName, "Step Seq 1");
    EXPECT_EQ(source->owner, voices.dispatcher().getTranceGate(0));
    ASSERT_NE(source->values, nullptr);
    EXPECT_EQ(source->values[0], voices.dispatcher().getTranceGateModule(0)->getModSourceValue());
    ASSERT_NE(matrix.findSourceByName("STSQ_8"), nullptr);

    struct Row {
        const char* name;
        const char* alias;
        const char* display;
        int32_t parameter;
        int32_t order;
    };
    // In these rows the order number is 100 plus the parameter, apart from Mix: as parameter 4 it
    // would get 104 but has 99, which puts it ahead of the others.
    const Row rows[] = {
        {"STSQ0:TG%i_Enabled", "STSQ0:TGEnabled", "STEP1 On/Off", 0, 100},
        {"STSQ0:TG%i_Speed", "STSQ0:TGSpeed", "STEP1 Speed", 1, 101},
        {"STSQ0:TG%i_Length", "STSQ0:TGLength", "STEP1 Length", 3, 103},
        {"STSQ0:TG%i_Mix", "STSQ0:TGMix", "STEP1 Volume Mix", 4, 99},
        {"STSQ0:TG%i_FadeIn", "STSQ0:TGFadeIn", "STEP1 Fade In/Out", 10, 110},
        {"STSQ7:TG%i_Decay", "STSQ7:TGDecay", "STEP8 Decay", 8, 108},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const mod_target_t* target = matrix.findTargetByName(r.name);
        ASSERT_NE(target, nullptr);
        EXPECT_STREQ(target->aliasName, r.alias);
        EXPECT_STREQ(target->displayName, r.display);
        EXPECT_EQ(target->parameterId(), r.parameter);
        EXPECT_EQ(target->orderNumber, r.order);
        EXPECT_EQ(target->moduleKind(), 12);
        EXPECT_EQ(target->perVoice, 0);
        ASSERT_NE(target->offsets, nullptr);
    }
    EXPECT_EQ(matrix.findTargetByName("STSQ0:TG%i_Mode"), nullptr) << "Mode is no target";
}

TEST(TranceGateDispatcher, ARoutedVoiceIsMultipliedByTheGatesCurve)
{
    GatedEngine gated(true);
    GatedEngine plain(false);
    gated.dispatcher().noteOn(kKey, 1.0f, 0, 0);
    plain.dispatcher().noteOn(kKey, 1.0f, 0, 0);
    gated.render(40);
    plain.render(40);

    // The first block is left out of both the amplitude and the comparison.
    const float amplitude = peakOf(plain.out, 64, plain.out.size());
    ASSERT_GT(amplitude, 0.1f);
    float worst = 0.0f;
    for (size_t i = 64; i < gated.out.size(); ++i)
        worst = std::max(worst, std::fabs(gated.out[i] - plain.out[i] * gated.curve[i]));
    EXPECT_LT(worst, kTolerance * amplitude);
    // The curve really gates: the open first step and the quarter steps after it.
    EXPECT_NEAR(peakOf(gated.out, 200, 600), amplitude, kTolerance * amplitude);
    // With steps of 689 samples, 200 to 600 lies inside step 0 and 900 to 1300 inside step 1, both
    // clear of the edges.
    EXPECT_NEAR(peakOf(gated.out, 900, 1300), 0.25f * amplitude, kTolerance * amplitude);
}

TEST(TranceGateDispatcher, ANoteOnRestartsTheGateAtItsFrame)
{
    // The first, a middle and the last frame of a block.
    for (int32_t k : {0, 23, 63}) {
        SCOPED_TRACE(k);
        GatedEngine gated(true);
        // 24 blocks are 1536 samples, and 1536 / 689 is about 2.2.
        gated.render(24);  // into step 2, at a quarter
        ASSERT_NEAR(gated.curve.back(), 0.25f, 1e-3);
        gated.dispatcher().noteOn(kKey, 1.0f, k, 0);
        gated.curve.clear();
        gated.render(1);
        // At frame 0 the block has no earlier sample to check.
        if (k > 0) {
            EXPECT_NEAR(gated.curve[size_t(k - 1)], 0.25f, 1e-3);
        }
        EXPECT_GT(gated.curve[size_t(k)], 0.95f) << "step 0 begins at the note's frame";
        bool active = false;
        int32_t step = -1;
        float phase = -1.0f;
        gated.gate().getEngine().getPlayState(active, step, phase);
        EXPECT_EQ(step, 0);
        // From frame k to the end of the block 64 - k samples are played; for k = 63 that is a
        // single one.
        EXPECT_NEAR(phase, double(64 - k) / gated.gate().getEngine().getStepDuration(), 1e-6);
    }
}

TEST(TranceGateDispatcher, TheLastNoteOffStartsTheReleaseMode)
{
    GatedEngine gated(true);
    gated.gate().setReleaseMode(CTranceGateModule::kReleaseClose);
    gated.dispatcher().noteOn(kKey, 1.0f, 0, 0);
    gated.dispatcher().noteOn(kKey + 2, 1.0f, 0, 0);
    gated.render(4);
    gated.dispatcher().noteOff(kKey, 10, 0);
    gated.render(2);
    EXPECT_FALSE(gated.gate().isReleaseActive()) << "a key is still held";

    // Index of the note-off's frame in the recorded output, taken before the next block is
    // appended.
    const size_t released = gated.out.size() + 10;
    gated.dispatcher().noteOff(kKey + 2, 10, 0);
    gated.render(12);
    ASSERT_GT(gated.voices.activeVoices(), 0) << "the voices still sound their release";
    EXPECT_GT(peakOf(gated.out, released - 200, released), 0.1f);
    // The ramp starts one sample after the note-off and lasts 400, so 402 lies just past its end
    // and the curve must be exactly 0.
    for (size_t i = released + 402; i < gated.curve.size(); ++i)
        ASSERT_EQ(gated.curve[i], 0.0f) << i;
    // The sound gets a few more samples and a small tolerance, since the DC stage follows the gate
    // and need not reach zero exactly.
    EXPECT_LT(peakOf(gated.out, released + 420, gated.out.size()), 1e-3f);

    // The pedal: its release with no key held releases the gate too.
    gated.dispatcher().noteOn(kKey, 1.0f, 0, 0);
    gated.render(2);
    EXPECT_FALSE(gated.gate().isReleaseActive());
    // The pedal goes down before the key comes up, so the note-off leaves the gate running and
    // lifting the pedal starts the release.
    gated.dispatcher().setSustain(true);
    gated.dispatcher().noteOff(kKey, 0, 0);
    EXPECT_FALSE(gated.gate().isReleaseActive());
    gated.dispatcher().setSustain(false);
    EXPECT_TRUE(gated.gate().isReleaseActive());
}

TEST(TranceGateDispatcher, AGateSwitchedOffKeepsMultiplyingByItsLastCurve)
{
    GatedEngine gated(true);
    GatedEngine plain(false);
    gated.dispatcher().noteOn(kKey, 1.0f, 0, 0);
    plain.dispatcher().noteOn(kKey, 1.0f, 0, 0);
    // 14 blocks are 896 samples, so the curve that freezes is taken from step 1, at a quarter.
    gated.render(14);
    plain.render(14);
    gated.setParam(CTranceGateModule::kEnabled, 0.0f);
    const std::vector<float> last(gated.curve.end() - 64, gated.curve.end());
    const size_t from = gated.out.size();
    gated.render(10);
    plain.render(10);

    const float amplitude = peakOf(plain.out, from, plain.out.size());
    ASSERT_GT(amplitude, 0.1f);
    for (size_t i = from; i < gated.out.size(); ++i) {
        // The frozen block repeats, hence the index modulo 64.
        ASSERT_EQ(gated.curve[i], last[(i - from) % 64]) << i;
        ASSERT_NEAR(gated.out[i], plain.out[i] * last[(i - from) % 64], kTolerance * amplitude) << i;
    }
}

TEST(TranceGateDispatcher, WithoutTheGlobalSyncAGateRestartsOnTheFirstKeyOfItsRange)
{
    GatedEngine gated(true);
    gated.dispatcher().setDrumSequencerSyncMode(0x617270);  // "arp"
    gated.gate().setKeyRange(60, 72);
    gated.render(2);
    struct Step {
        int32_t key;
        bool restarts;
    };
    // The keys stay held one after another. 40 lies outside the range, 64 is the first inside it
    // and restarts, 66 finds 64 still held, and 80 is outside again.
    const Step steps[] = {{40, false}, {64, true}, {66, false}, {80, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        gated.dispatcher().noteOn(s.key, 1.0f, 5, 0);
        // A restart at frame 5 sets the count to -5, so that it reaches 0 at the note's own frame.
        EXPECT_EQ(gated.gate().getSamplesSinceNoteOn() == -5, s.restarts);
        if (s.restarts) {
            // A voice already sounds (key 40's): the restart cross-fades from the last gains.
            EXPECT_EQ(gated.gate().getEngine().crossfadeCounter, CTranceGateEngine::kCrossfadeLength);
        }
        gated.render(1);
    }

    // With the global sync only the first held key restarts, wherever it lies.
    GatedEngine global(true);
    global.gate().setKeyRange(60, 72);
    global.render(2);
    global.dispatcher().noteOn(40, 1.0f, 7, 0);
    EXPECT_EQ(global.gate().getSamplesSinceNoteOn(), -7);
    EXPECT_EQ(global.gate().getEngine().crossfadeCounter, -1) << "no voice sounded before it";
    global.render(1);
    global.dispatcher().noteOn(64, 1.0f, 7, 0);
    // Key 64 lies in the range, but key 40 is still held; another restart at frame 7 would have
    // put the count back to -7.
    EXPECT_NE(global.gate().getSamplesSinceNoteOn(), -7);
}
