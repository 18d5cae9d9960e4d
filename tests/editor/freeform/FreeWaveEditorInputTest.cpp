// The freeform wave editor through the fake window system: clicks, strokes, the centre snap,
// fast drags, the right-button line with its preview, the undo steps and the messages sent.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "FreeformFixtures.h"
#include "source/editor/freeform/FreeformEngineWrites.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "support/DisplayCanvas.h"

namespace {

using freeformtest::FreeformViewsTest;

class FreeWaveEditorInputTest : public FreeformViewsTest {
protected:
    std::vector<float> editorSamples() const
    {
        return std::vector<float>(editorView->getSamples(), editorView->getSamples() + 2048);
    }
    std::vector<float> processorWave() { return std::vector<float>(processor()->workWave, processor()->workWave + 2048); }
    // The view's x of a sample index at the inner rectangle's scale (4 samples per pixel).
    static double freeWaveX(int32_t index) { return 101.0 + index / 4.0 + 0.1; }
};

TEST_F(FreeWaveEditorInputTest, AClickSetsOneSampleAsOneUndoStepThatRestoresTheWave)
{
    const std::vector<float> before = processorWave();
    processor()->render(0);
    const std::vector<float> rowBefore(processor()->getRowWave(0), processor()->getRowWave(0) + 2048);
    ASSERT_EQ(editorSamples(), before) << "the editor starts from the processor's wave";
    const int32_t steps = undoSteps();
    const double x = freeWaveX(400);
    press(x, 151);
    release(x, 151);

    const std::vector<float> after = editorSamples();
    int32_t changed = 0;
    for (int32_t i = 0; i < 2048; ++i)
        changed += after[size_t(i)] != before[size_t(i)] ? 1 : 0;
    EXPECT_EQ(changed, 1);
    EXPECT_FLOAT_EQ(after[400], 0.5f) << "50 pixels above the centre of a 100-pixel half";
    EXPECT_EQ(processorWave(), after) << "written through to the processor";
    EXPECT_NE(std::vector<float>(processor()->getRowWave(0), processor()->getRowWave(0) + 2048), rowBefore)
        << "row 0 re-rendered";
    ASSERT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(lastStepName(), "Freeform Shape Edit");
    EXPECT_GE(recorder->count(Notify::OscFreeformChanged), 1);

    // The same click again changes nothing and records nothing.
    press(x, 151);
    release(x, 151);
    EXPECT_EQ(undoSteps(), steps + 1);

    core().getUndoManager()->undoToStep(core().getUndoManager()->getCurrentIndex());
    EXPECT_EQ(processorWave(), before) << "undo restores the wave";
}

TEST_F(FreeWaveEditorInputTest, PointsWithinThreePixelsOfTheCentreWriteTheCentreValue)
{
    // The inner rectangle's centre line is at 201.5; its row is 201.
    struct SnapCase {
        int32_t row;
        float value;
    };
    const std::vector<SnapCase> cases = {
        {197, 0.04f}, {198, 0.03f}, {199, 0.0f}, {201, 0.0f}, {203, 0.0f}, {204, 0.0f}, {205, -0.04f}, {206, -0.05f},
    };
    int32_t index = 100;
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.row);
        press(freeWaveX(index), 121);  // 0.8 first, so a snapped 0 is a change
        release(freeWaveX(index), 121);
        ASSERT_FLOAT_EQ(editorView->getSamples()[index], 0.8f);
        press(freeWaveX(index), c.row);
        release(freeWaveX(index), c.row);
        EXPECT_NEAR(editorView->getSamples()[index], c.value, 1e-6);
        index += 40;
    }

    // One stroke down across the centre, a pixel a move: the snapped rows write 0.
    press(freeWaveX(1200), 195);
    for (int32_t k = 1; k <= 12; ++k)
        moveTo(freeWaveX(1200 + 4 * k), 195 + k);
    release(freeWaveX(1248), 207);
    for (int32_t k = 0; k <= 12; ++k) {
        const int32_t row = 195 + k;
        const float expected = (row >= 199 && row <= 204) ? 0.0f : float(row - 201) / -100.0f;
        EXPECT_NEAR(editorView->getSamples()[1200 + 4 * k], expected, 1e-6) << "row " << row;
    }
}

TEST_F(FreeWaveEditorInputTest, AFastDragFromFarLeftToFarRightLeavesNoGap)
{
    press(101, 121);          // index 0, +0.8
    moveTo(612.9, 281);       // index 2047, -0.8, in one move
    release(612.9, 281);
    const float* s = editorView->getSamples();
    for (int32_t i = 0; i < 2048; ++i)
        ASSERT_NEAR(s[i], 0.8f - 1.6f * float(i) / 2047.0f, 1e-5) << "sample " << i;
    EXPECT_EQ(processorWave(), editorSamples());

    // Past the edges the indices and values are held to the surface.
    press(40, 20);
    release(40, 20);
    EXPECT_FALSE(editorView->isDrawing());
    press(101, 101);
    moveTo(700, 400);
    release(700, 400);
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[2047], -1.0f);
}

TEST_F(FreeWaveEditorInputTest, ARightDragPreviewsALineAndWritesItAtTheReleaseOnly)
{
    const std::vector<float> before = editorSamples();
    const int32_t steps = undoSteps();
    press(freeWaveX(200), 121, 3);
    moveTo(freeWaveX(1000), 281, 3);
    EXPECT_TRUE(editorView->isLineMode());
    EXPECT_EQ(editorSamples(), before) << "the preview changes no sample";

    // The preview line in the display text colour runs from the press to the pointer.
    displaytest::AggCanvas canvas(720, 420);
    canvas.paint(Merra::CColor(0, 0, 0, 255));
    editorView->draw(canvas.context());
    canvas.finish();
    const Merra::CColor text = Merra::getSkinFile()->kDisplayTextColor;
    const int midX = int((freeWaveX(200) + freeWaveX(1000)) / 2), midY = 201;
    const Merra::CColor mid = canvas.at(midX, midY);
    EXPECT_GT(int(mid.red) + mid.green + mid.blue, 200) << "the preview line's middle";
    EXPECT_NEAR(mid.green, text.green, 60);

    const int32_t sent = recorder->count(Notify::OscFreeformChanged);
    release(freeWaveX(1000), 281, 3);
    EXPECT_FALSE(editorView->isLineMode());
    const float* s = editorView->getSamples();
    for (int32_t i = 200; i <= 1000; ++i)
        ASSERT_NEAR(s[i], 0.8f - 1.6f * float(i - 200) / 800.0f, 1e-5) << "sample " << i;
    EXPECT_FLOAT_EQ(s[199], before[199]);
    EXPECT_FLOAT_EQ(s[1001], before[1001]);
    EXPECT_EQ(processorWave(), editorSamples());
    EXPECT_EQ(recorder->count(Notify::OscFreeformChanged), sent) << "a line sends no freeform message";
    ASSERT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(lastStepName(), "Freeform Shape Edit");
}

TEST_F(FreeWaveEditorInputTest, TheDisplayShowsTheReRenderedRowAndTheEditorItsSplitLine)
{
    // Upper half on the left, lower half on the right.
    press(101, 121);
    moveTo(freeWaveX(1023), 121);
    release(freeWaveX(1023), 121);
    press(freeWaveX(1024), 281);
    moveTo(612.9, 281);
    release(612.9, 281);

    frame()->notify(nullptr, Notify::kOnEditorIdle);
    displaytest::AggCanvas canvas(720, 420);
    canvas.paint(Merra::CColor(0, 0, 0, 255));
    display->draw(canvas.context());
    canvas.finish();
    auto lit = [&](int x, int y) {
        const Merra::CColor c = canvas.at(x, y);
        return int(c.red) + c.green + c.blue > 300;
    };
    // The display is 514 pixels for its own buffer: a quarter in lies in the upper half's fill.
    EXPECT_TRUE(lit(228, 170)) << "filled above the centre on the left";
    EXPECT_FALSE(lit(228, 240)) << "nothing below it";
    EXPECT_TRUE(lit(485, 240)) << "filled below the centre on the right";
    EXPECT_FALSE(lit(485, 170));

    // Busy between the begin and the end of a preset load: the picture stays.
    const std::vector<float> shown(display->getBuffer(), display->getBuffer() + display->getBufferLength());
    frame()->notify(nullptr, Notify::BeginSetPreset);
    press(101, 281);
    moveTo(612.9, 281);
    release(612.9, 281);
    frame()->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(std::vector<float>(display->getBuffer(), display->getBuffer() + display->getBufferLength()), shown);
    frame()->notify(nullptr, Notify::EndSetPreset);
    frame()->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_LT(display->getBuffer()[100], -0.5f) << "reloaded after the load";

    // The editor draws the split controller's handle as a white line.
    splitParameter()->setNormalized(0.5, 4);
    split->updateFromParameter(splitParameter());
    displaytest::AggCanvas wave(720, 420);
    wave.paint(Merra::CColor(0, 0, 0, 255));
    editorView->draw(wave.context());
    wave.finish();
    const int lineX = int(100 + split->getHandle());
    const Merra::CColor line = wave.at(lineX, 110);
    EXPECT_GT(int(line.red) + line.green + line.blue, 150) << "split line at " << lineX;
    const Merra::CColor beside = wave.at(lineX + 20, 110);
    EXPECT_LT(int(beside.red) + beside.green + beside.blue, int(line.red) + line.green + line.blue);
}

TEST_F(FreeWaveEditorInputTest, AnIdlePassWithTheRowUnchangedTakesNoEngineLockAndAChangedRowIsReloaded)
{
    frame()->notify(nullptr, Notify::kOnEditorIdle);
    const std::vector<float> shown(display->getBuffer(), display->getBuffer() + display->getBufferLength());

    // Another thread holds the processing lock, as a long render block would, until the idle
    // passes below are done (or a generous limit passes, so a pass that waits ends the test).
    std::atomic<bool> holding{false}, idleDone{false}, heldThroughout{false};
    std::thread holder([&] {
        Core::Threads::ScopedLock processing(core().getProcessingLock());
        holding.store(true);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!idleDone.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heldThroughout.store(idleDone.load());
    });
    while (!holding.load())
        std::this_thread::yield();
    for (int pass = 0; pass < 3; ++pass)
        display->notify(nullptr, Notify::kOnEditorIdle);
    idleDone.store(true);
    holder.join();
    EXPECT_TRUE(heldThroughout.load()) << "the idle passes waited for the processing lock";
    EXPECT_EQ(std::vector<float>(display->getBuffer(), display->getBuffer() + display->getBufferLength()), shown);

    // A wave written and rendered elsewhere (a preset, an undo) shows at the next pass.
    std::vector<float> falling(2048);
    for (size_t i = 0; i < falling.size(); ++i)
        falling[i] = 0.9f - 1.8f * float(i) / 2047.0f;
    Merra::writeFreeformLocked(&core(), oscIndex, falling.data(), int32_t(falling.size()));
    frame()->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_GT(display->getBuffer()[2], 0.5f);
    EXPECT_LT(display->getBuffer()[display->getBufferLength() - 3], -0.5f);
}

}  // namespace
