/*
 * Checks an effect that multiplies its input by the gain curves of one of the core's gate modules.
 * renderVaryingCurves() leaves a module with curves that change within the block; run() passes one
 * block through the effect, and tests compare the result with those same curves. The effect reads
 * them from the transport's frame offset on, blends gated and dry signal by its mix and follows
 * the gate index it was given. It also registers as a listener with the core's module keeper, so
 * `core` must outlive it; the tests hold effects in local variables, which go before the fixture's
 * members.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "engine/trancegate/TranceGateModuleTestSupport.h"
#include "source/editor/fx/CFXTranceGateEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXTranceGate.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using Gate = CFXTranceGate;

struct Block {
    std::vector<float> left;
    std::vector<float> right;
};

class CFXTranceGateTest : public fxtest::ContentLocationTest {
protected:
    // The core's own manager creates the effect, so the effect is tied to this core. The cast
    // gives null for another type, which the factory test checks.
    EffectRef<Gate> make()
    {
        CInsertFX* effect = core.getDispatcher()->getFXManager()->createEffect(24);
        return EffectRef<Gate>(dynamic_cast<Gate*>(effect));
    }

    CTranceGateModule& gate(int32_t index) { return *core.getDispatcher()->getTranceGateModule(index); }

    // Hard steps alternating between two levels, left and right apart, rendered until a block
    // whose curve changes inside it (a step edge): its values differ from one frame to another.
    void renderVaryingCurves(CTranceGateModule& module)
    {
        tgtest::setPlain(module, CTranceGateModule::kEnabled, 1.0f);
        tgtest::setUpHardGate(module);
        CTranceGateEngine& engine = module.getEngine();
        // The left alternates between 0.2 and 1.0, the right between 0.9 and 0.4. The two move in
        // opposite directions, so a mix-up of the channels shows.
        for (int32_t i = 0; i < kTGMaxSteps; ++i) {
            engine.stepsLeft[i].level = i % 2 ? 1.0f : 0.2f;
            engine.stepsRight[i].level = i % 2 ? 0.4f : 0.9f;
        }
        tgtest::setPlain(module, CTranceGateModule::kMode, 1.0f);
        tgtest::setPlain(module, CTranceGateModule::kLength, 16.0f);
        module.setTempo(120.0f);
        module.restartAtStep(0, false);
        // Stops at the first block whose left gain ends more than 0.1 away from where it began; a
        // step of 0.8 passes that easily. That block stays in the module for the test to read. The
        // cap of 200 blocks keeps the search finite.
        for (int32_t b = 0; b < 200; ++b) {
            module.process(64);
            const float* g = module.getGainLeft();
            if (std::fabs(g[63] - g[0]) > 0.1f)
                return;
        }
        // FAIL() leaves just this helper; the calling test runs on with whatever curves are there.
        FAIL() << "no block with a step edge";
    }

    // One call of frames from the sub-block's frame offset on.
    Block run(Gate* effect, const std::vector<float>& left, const std::vector<float>& right, int32_t offset = 0)
    {
        // The outputs start as zeros, so frames the effect does not write read as silence. `right`
        // must be as long as `left`, whose size sets the frame count.
        Block out{std::vector<float>(left.size(), 0.0f), std::vector<float>(right.size(), 0.0f)};
        float* inputs[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
        float* outputs[2] = {out.left.data(), out.right.data()};
        FXTransport transport{0.0, 0.0, 120.0f, 1, offset};
        effect->process(inputs, outputs, &transport, int32_t(left.size()));
        return out;
    }

    CQuorvel core{nullptr};
};

TEST_F(CFXTranceGateTest, TheFactoryMakesItOnTheCoreWithItsRow)
{
    EffectRef<Gate> effect = make();
    ASSERT_NE(effect.get(), nullptr);
    // Preset files store and compare this exact spelling, so changing it would make files saved
    // under it fail to load.
    EXPECT_STREQ(effect->getName(), "TraceGateFX");
    EXPECT_EQ(effect->getCore(), &core);
    fxtest::expectRows(effect.get(), {{"TranceGateMix", "TranceGateMix", "GT Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1}});
    EXPECT_EQ(effect->getMix(), 1.0f);
    EXPECT_EQ(effect->getGateIndex(), 0);
    EXPECT_EQ(effect->getTempo(), 120.0f);
    EXPECT_EQ(effect->getTailLength(), 1);
    const auto& listeners = core.getModuleKeeper()->getListeners();
    EXPECT_NE(std::find(listeners.begin(), listeners.end(), static_cast<CModuleListener*>(effect.get())),
              listeners.end());
    effect->createEditor();
    auto* editor = dynamic_cast<Merra::CFXTranceGateEditor*>(effect->getEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getCore(), &core);
}

TEST_F(CFXTranceGateTest, TheMixBlendsGatedAndDry)
{
    CTranceGateModule& module = gate(0);
    renderVaryingCurves(module);
    const std::vector<float> left = testsupport::noise(64, 3, 0.8f);
    const std::vector<float> right = testsupport::noise(64, 4, 0.8f);
    for (float mix : {1.0f, 0.0f, 0.25f}) {
        SCOPED_TRACE(mix);
        EffectRef<Gate> effect = make();
        effect->getProperty(Gate::kMix)->setValue(mix);
        EXPECT_EQ(effect->getMix(), mix);
        const Block out = run(effect.get(), left, right);
        for (size_t i = 0; i < 64; ++i) {
            // With mix 0.25, sample 0.8 and gain 0.2 the result is 0.25 x 0.8 x 0.2 + 0.75 x 0.8 =
            // 0.64.
            EXPECT_NEAR(out.left[i], mix * left[i] * module.getGainLeft()[i] + (1.0f - mix) * left[i], 1e-6f) << i;
            EXPECT_NEAR(out.right[i], mix * right[i] * module.getGainRight()[i] + (1.0f - mix) * right[i], 1e-6f)
                << i;
        }
    }
}

TEST_F(CFXTranceGateTest, TheModulationPairMovesTheMix)
{
    EffectRef<Gate> effect = make();
    float* pair = effect->getParameter(Gate::kMix);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(effect->getParameter(1), nullptr);
    effect->getProperty(Gate::kMix)->setValue(0.5f);
    // The first element holds the modulation amount: 0.5 lifts a mix of 0.5 to 0.75, and -0.5
    // lowers it to 0.25. A plain write to the array tells nobody, so notifyChange() follows to
    // have the mix worked out again.
    pair[0] = 0.5f;
    effect->getProperty(Gate::kMix)->notifyChange();
    EXPECT_FLOAT_EQ(effect->getMix(), 0.75f);
    pair[0] = -0.5f;
    effect->getProperty(Gate::kMix)->notifyChange();
    EXPECT_FLOAT_EQ(effect->getMix(), 0.25f);
}

TEST_F(CFXTranceGateTest, ACallAfterARetriggerSplitTakesItsOwnCurveValues)
{
    CTranceGateModule& module = gate(0);
    renderVaryingCurves(module);
    EffectRef<Gate> effect = make();
    // An input of ones makes the output equal the gain itself. The 64 frames are split into 10 and
    // 54, and the second call passes offset 10, so its frame 0 must use curve value 10.
    const Block first = run(effect.get(), std::vector<float>(10, 1.0f), std::vector<float>(10, 1.0f), 0);
    const Block second = run(effect.get(), std::vector<float>(54, 1.0f), std::vector<float>(54, 1.0f), 10);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(first.left[i], module.getGainLeft()[i]) << i;
    // The block holds a step edge, so reading from the curve's start would differ.
    bool fromStartDiffers = false;
    for (size_t i = 0; i < 54; ++i) {
        fromStartDiffers = fromStartDiffers || second.left[i] != module.getGainLeft()[i];
        EXPECT_EQ(second.left[i], module.getGainLeft()[10 + i]) << i;
        EXPECT_EQ(second.right[i], module.getGainRight()[10 + i]) << i;
    }
    EXPECT_TRUE(fromStartDiffers);
    // A call reaching past the curves holds their last value.
    const Block late = run(effect.get(), std::vector<float>(20, 1.0f), std::vector<float>(20, 1.0f), 60);
    // From offset 60 the first four frames use values 60 to 63; the other sixteen repeat value 63
    // instead of reading past the end.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(late.left[i], module.getGainLeft()[std::min<size_t>(60 + i, 63)]) << i;
}

TEST_F(CFXTranceGateTest, TheChosenGateIsFollowedAndASwitchedOffGateFreezes)
{
    CTranceGateModule& module = gate(3);
    renderVaryingCurves(module);
    core.getModuleKeeper()->setModuleActive(&module, true);
    EffectRef<Gate> effect = make();
    effect->setGateIndex(3);
    effect->createEditor();
    auto* editor = static_cast<Merra::CFXTranceGateEditor*>(effect->getEditor());
    const std::vector<float> last(module.getGainLeft(), module.getGainLeft() + 64);

    core.getModuleKeeper()->setModuleActive(&module, false);
    EXPECT_TRUE(editor->isMenuStale()) << "the menu refills at the next idle pass";
    // Switched off, the module keeps its last curves through further blocks, so the effect goes on
    // applying them and does not jump to full gain.
    tgtest::setPlain(module, CTranceGateModule::kEnabled, 0.0f);
    module.process(64);
    module.process(64);
    const Block out = run(effect.get(), std::vector<float>(64, 2.0f), std::vector<float>(64, 2.0f));
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(out.left[i], 2.0f * last[i]) << i;

    // Gate 0 still has its unit curves.
    effect->setGateIndex(0);
    EXPECT_EQ(run(effect.get(), std::vector<float>(64, 2.0f), std::vector<float>(64, 2.0f)).left,
              std::vector<float>(64, 2.0f));
    // Out of range selects gate 0.
    effect->setGateIndex(3);
    // The valid indices are 0 to 7. Starting from 3 shows that 8 changes the choice to gate 0 and
    // is not just ignored.
    effect->setGateIndex(8);
    EXPECT_EQ(effect->getGateIndex(), 0);
}

TEST_F(CFXTranceGateTest, ChunksCarryTheMixAndTheGateIndex)
{
    EffectRef<Gate> source = make();
    source->getProperty(Gate::kMix)->setValue(0.3f);
    source->setGateIndex(5);
    const std::vector<uint8_t> chunk = fxtest::chunkOf(source.get());
    EffectRef<Gate> restored = make();
    restored->createEditor();
    auto* restoredEditor = static_cast<Merra::CFXTranceGateEditor*>(restored->getEditor());
    EXPECT_FALSE(restoredEditor->isMenuStale());
    restored->setChunk(chunk.data(), int32_t(chunk.size()));
    EXPECT_FLOAT_EQ(restored->getMix(), 0.3f);
    EXPECT_EQ(restored->getGateIndex(), 5);
    EXPECT_TRUE(restoredEditor->isMenuStale());

    // Hand-made stores: "tg_index" missing, of another size or out of range selects gate 0.
    struct Case {
        const char* name;
        std::vector<uint8_t> index;
        int32_t expected;
    };
    const int32_t seven = 7;
    const int32_t minusOne = -1;
    const int32_t eight = 8;
    const auto bytes = [](const int32_t& v) {
        return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
    };
    // The entries of two and eight bytes begin with 7, a valid index, so it is their size that
    // rules them out. The last two have the right size but lie just outside 0 to 7.
    const Case cases[] = {
        {"seven", bytes(seven), 7},   {"missing", {}, 0},         {"two bytes", {7, 0}, 0},
        {"eight bytes", {7, 0, 0, 0, 0, 0, 0, 0}, 0}, {"minus one", bytes(minusOne), 0}, {"eight", bytes(eight), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        if (!c.index.empty())
            store.set_data("tg_index", c.index.data(), uint32_t(c.index.size()));
        void* form = nullptr;
        uint32_t length = 0;
        store.save_to_memory(&form, &length);
        // Gate 4 is set first so that a result of 0 must come from the load.
        restored->setGateIndex(4);
        restored->setChunk(form, int32_t(length));
        EXPECT_EQ(restored->getGateIndex(), c.expected);
        // Without "ppChunk" the mix stays.
        EXPECT_FLOAT_EQ(restored->getMix(), 0.3f);
    }
    restored->setChunk(nullptr, 0);
    EXPECT_EQ(restored->getGateIndex(), 0);
}

TEST_F(CFXTranceGateTest, PresetFilesCarryTheTypeNameAsSpelled)
{
    EffectRef<Gate> source = make();
    source->getProperty(Gate::kMix)->setValue(0.6f);
    const std::string path = (root / "gate.fxPreset").string();
    ASSERT_TRUE(CInsertFX::savePresetFile(source.get(), path.c_str()));
    const std::vector<uint8_t> bytes = fxtest::readBytes(path);
    ASSERT_GT(bytes.size(), 200u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "TraceGateFX");
    EffectRef<Gate> loaded = make();
    ASSERT_TRUE(CInsertFX::loadPresetFile(loaded.get(), path.c_str()));
    EXPECT_FLOAT_EQ(loaded->getMix(), 0.6f);

    // The other spelling is another type.
    const std::vector<uint8_t> chunk(bytes.begin() + 200, bytes.end());
    const std::filesystem::path other = root / "other.fxPreset";
    // The same chunk goes under another type name, so that the name is what the refusal depends
    // on.
    fxtest::writeBytes(other, fxtest::presetImage("TranceGateFX", "x", int32_t(chunk.size()), chunk));
    EffectRef<Gate> refused = make();
    EXPECT_FALSE(CInsertFX::loadPresetFile(refused.get(), other.string().c_str()));
    // The refused load leaves the mix at its default of 1.0 and does not take the 0.6 from the
    // chunk.
    EXPECT_EQ(refused->getMix(), 1.0f);
}

TEST_F(CFXTranceGateTest, BypassAndMissingCore)
{
    EffectRef<Gate> effect = make();
    effect->setBypass(true);
    const Block bypassed = run(effect.get(), std::vector<float>(64, 1.0f), std::vector<float>(64, 1.0f));
    // The input of ones does not come through under bypass: the output is written as silence or
    // stays at the zeros run() put there.
    EXPECT_TRUE(testsupport::isSilent(bypassed.left, 0.0f));

    EffectRef<Gate> alone(new CFXTranceGate(nullptr));
    const std::vector<float> signal = testsupport::noise(64, 1, 0.5f);
    EXPECT_EQ(run(alone.get(), signal, signal).left, signal);
}

TEST_F(CFXTranceGateTest, TheEffectLeavesTheKeeperWhenItGoes)
{
    {
        EffectRef<Gate> effect = make();
        EXPECT_FALSE(core.getModuleKeeper()->getListeners().empty());
    }
    // The cast reads each listener object, so an entry left behind by a destroyed effect would be
    // a dangling pointer here. The effect therefore has to leave the list by the time it is gone.
    for (CModuleListener* listener : core.getModuleKeeper()->getListeners())
        EXPECT_EQ(dynamic_cast<CFXTranceGate*>(listener), nullptr);
}

}  // namespace
