// The game view's lifetime and its feed: it leaves the core before the game goes, a view
// without a core or without a game, MIDI through the queue, a repaint after every update,
// freeing a playing sound, and a sine played by the game reaching the instrument's main pair at
// the game's gain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "CORE/VectorOps.h"
#include "engine/CoreProcessTestSupport.h"
#include "lib/Merra_CViewContainer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/host/CZFDrawCallback.h"
#include "source/game/host/CZapfieldWrapper.h"
#include "source/game/host/GameSound.h"
#include "source/game/host/ZapfieldOverlay.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"
#include "support/TimerStepper.h"
#include "support/engine/EngineTestHarness.h"
#include "support/game/GameTestScopes.h"
#include "support/game/GameViewSearch.h"
#include "support/game/RecordingGame.h"

namespace zapfieldwrappertest {

using gametest::gameViewOf;
using gametest::RecordingGame;

// A sound with buffers of its own, as the host's loadSound makes them and freeSound frees them.
GameSound* newSound(const std::vector<float>& samples)
{
    auto* sound = new GameSound();
    sound->frames = int32_t(samples.size());
    sound->left = Core::vec_alloc(int(samples.size()));
    sound->right = Core::vec_alloc(int(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i)
        sound->left[i] = sound->right[i] = samples[i];
    sound->loopEnd = sound->frames - 1;
    return sound;
}

Zapfield::SoundHandle handleOf(GameSound* sound) { return reinterpret_cast<Zapfield::SoundHandle>(sound); }

class CZapfieldWrapperTest : public testing::Test {
protected:
    // The overlay's root, released at the end of the test unless the test did.
    Merra::CZapfieldWrapper* open(CQuorvel* core)
    {
        root = createZapfield(nullptr, core);
        return gameViewOf(root);
    }
    void close()
    {
        if (root)
            root->forget();
        root = nullptr;
    }
    ~CZapfieldWrapperTest() override { close(); }

    testsupport::ScratchConfig config;
    gametest::PaletteScope palette;
    testsupport::TimerStepper timer;
    Merra::CView* root = nullptr;
};

TEST_F(CZapfieldWrapperTest, ItLeavesTheCoreBeforeTheGameIsReleased)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    Merra::CZapfieldWrapper* view = open(&core);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(core2D::SceneControl::instance().currentScene, nullptr) << "the real game started";
    RecordingGame* game = RecordingGame::installIn(*view);

    core.playKeyboardNote(60, 1.0f);
    EXPECT_EQ(engine.dispatcher().getHeldKeyCount(), 0) << "attached: the note goes to the game";
    int32_t heldInRelease = -1;
    game->onRelease = [&] {
        core.playKeyboardNote(61, 1.0f);
        heldInRelease = engine.dispatcher().getHeldKeyCount();
    };
    bool released = false;
    game->released = &released;
    close();
    EXPECT_TRUE(released);
    EXPECT_EQ(heldInRelease, 1) << "by the game's release the core plays its notes itself";
    // The core no longer reaches the freed view.
    enginetest::HostBlocks blocks(256);
    blocks.process(core, 256);
    core.releaseKeyboardNote(61);
}

TEST_F(CZapfieldWrapperTest, WithoutACoreTheGameIsDrawnAndUpdatedAndMidiWaitsForTheTick)
{
    Merra::CZapfieldWrapper* view = open(nullptr);
    RecordingGame* game = RecordingGame::installIn(*view);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 100, 50);
    int blendInside = -1;
    game->onDraw = [&](Zapfield::IDrawCallback* callback) {
        Merra::CDrawContext* context = static_cast<Merra::CZFDrawCallback*>(callback)->context;
        blendInside = context->setBlendMode(2000);
    };
    canvas->context()->setBlendMode(7);
    timer.advance(30);
    view->draw(canvas->context());
    EXPECT_EQ(blendInside, 2000);
    EXPECT_EQ(canvas->context()->setBlendMode(0), 7) << "restored after the game's draw";

    const uint8_t notes[][4] = {{0x90, 60, 100, 0}, {0x80, 60, 0, 0}, {0xE0, 0, 70, 0}};
    for (const auto& bytes : notes)
        view->sendMidi(bytes);
    EXPECT_TRUE(game->callsOf("midi").empty()) << "only queued";
    ASSERT_TRUE(timer.pass());
    // The tick counts the 30 ms moved on and the 5 ms it slept since the view's first.
    EXPECT_EQ(game->takeCalls(), (std::vector<std::string>{"draw 30", "midi 90 60 100 0", "midi 80 60 0 0",
                                                           "midi E0 0 70 0", "update 35"}));
    EXPECT_EQ(game->overlaps, 0);
}

TEST_F(CZapfieldWrapperTest, EachUpdateLeavesTheViewToBePaintedAgain)
{
    Merra::CZapfieldWrapper* view = open(nullptr);
    RecordingGame::installIn(*view);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 100, 50);
    for (int round = 0; round < 2; ++round) {
        view->draw(canvas->context());
        EXPECT_FALSE(view->isDirty()) << round;
        ASSERT_TRUE(timer.pass());
        EXPECT_TRUE(view->isDirty()) << round;
    }
}

TEST_F(CZapfieldWrapperTest, MidiBeyondTheQueuesRoomBeforeATickIsDropped)
{
    Merra::CZapfieldWrapper* view = open(nullptr);
    RecordingGame* game = RecordingGame::installIn(*view);
    constexpr int kSent = int(GameMidiQueue::kCapacity) + 100;
    for (int i = 0; i < kSent; ++i) {
        const uint8_t bytes[4] = {0xB0, uint8_t(i & 0x7F), uint8_t(i >> 7), 0};
        view->sendMidi(bytes);
    }
    ASSERT_TRUE(timer.pass());
    const std::vector<std::string> delivered = game->callsOf("midi");
    ASSERT_EQ(delivered.size(), GameMidiQueue::kCapacity) << "the oldest are kept";
    EXPECT_EQ(delivered.back(), "midi B0 127 7 0") << "message 1023";
    const uint8_t later[4] = {0x90, 1, 2, 3};
    view->sendMidi(later);
    ASSERT_TRUE(timer.pass());
    EXPECT_EQ(game->callsOf("midi").back(), "midi 90 1 2 3") << "room again after the drain";
}

TEST_F(CZapfieldWrapperTest, WithoutAGameDrawingOnlySetsAndRestoresTheBlendMode)
{
    Merra::CZapfieldWrapper* view = open(nullptr);
    view->game->release();
    view->game = nullptr;
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 100, 50);
    canvas->paint(Merra::CColor(10, 20, 30, 255));
    canvas->context()->setBlendMode(7);
    view->draw(canvas->context());
    EXPECT_EQ(canvas->context()->setBlendMode(0), 7);
    const uint8_t note[4] = {0x90, 60, 100, 0};
    view->sendMidi(note);
    EXPECT_TRUE(timer.pass()) << "a tick without a game does nothing";
    canvas->finish();
    const Merra::CColor pixel = canvas->at(50, 25);
    EXPECT_EQ(pixel.red, 10);
    EXPECT_EQ(pixel.blue, 30) << "nothing drawn";
    EXPECT_EQ(view->playSound(nullptr, 1.0f), 0) << "the host services still work";
}

TEST_F(CZapfieldWrapperTest, FreeingAPlayingSoundSilencesItsVoicesFirst)
{
    Merra::CZapfieldWrapper* view = open(nullptr);
    GameSound* effect = newSound(std::vector<float>(10000, 0.5f));
    GameSound* music = newSound(std::vector<float>(10000, 0.25f));
    ASSERT_EQ(view->playSound(handleOf(effect), 1.0f), 0);
    view->playMusic(handleOf(music), 1.0f);
    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    float* pair[2] = {left.data(), right.data()};
    view->mixInto(pair, 64);
    EXPECT_FLOAT_EQ(left[10], 0.75f * GameMixer::kMixGain);

    view->freeSound(handleOf(effect));
    view->freeSound(handleOf(music));
    view->freeSound(nullptr);
    std::fill(left.begin(), left.end(), 0.0f);
    view->mixInto(pair, 64);  // reads nothing freed
    for (float s : left)
        EXPECT_EQ(s, 0.0f);
}

TEST_F(CZapfieldWrapperTest, AHalfSineFromTheGameReachesTheMainPairAtTheGameGainAndNotesStartNoVoice)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    enginetest::settleMasterMixer(core);
    Merra::CZapfieldWrapper* view = open(&core);
    // 441 Hz: a whole period every 100 frames, its crest on a sample.
    std::vector<float> sine(8820);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * float(std::sin(2.0 * M_PI * double(i) / 100.0));
    GameSound* sound = newSound(sine);
    ASSERT_GE(view->playSound(handleOf(sound), 1.0f), 0);

    core.playKeyboardNote(60, 1.0f);
    enginetest::HostBlocks blocks(512);
    float peak = 0.0f;
    for (int block = 0; block < 8; ++block) {
        blocks.process(core, 512);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 512; ++i)
                peak = std::max(peak, std::fabs(blocks.channel(c)[size_t(i)]));
    }
    EXPECT_EQ(engine.dispatcher().getHeldKeyCount(), 0) << "the note went to the game";
    const double expected =
        0.7943282 * 0.35481337 * double(engine.dispatcher().getMasterMixer()->getModulatedVolume()) * 0.5;
    ASSERT_GT(expected, 0.0);
    EXPECT_NEAR(20.0 * std::log10(double(peak) / expected), 0.0, 0.1);
    view->freeSound(handleOf(sound));
    close();  // before the core goes
}

}  // namespace zapfieldwrappertest
