// A held note on a freeform oscillator playing a sine: a square drawn in the editor replaces the wave the voice
// plays (its harmonics measured in the output), and a note after undoing the strokes plays the
// sine it replaced.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

#include "FreeformFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "support/engine/MidiRecords.h"

namespace {

class FreeformSoundTest : public freeformtest::FreeformViewsTest {
protected:
    FreeformSoundTest() { oscIndex = 0; }

    // Blocks of the host rendered, and the main left output of the last 8192 frames kept.
    std::vector<float> renderFreeform(int32_t settleBlocks)
    {
        for (int32_t b = 0; b < settleBlocks; ++b)
            host.process(core(), 512);
        std::vector<float> out;
        for (int32_t b = 0; b < 16; ++b) {
            host.process(core(), 512);
            out.insert(out.end(), host.channel(0).begin(), host.channel(0).begin() + 512);
        }
        return out;
    }
    // The magnitude at the frequency, Hann-windowed.
    static double freeformMagnitude(const std::vector<float>& x, double hz)
    {
        std::complex<double> sum;
        const double n = double(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / n);
            sum += std::polar(double(x[i]) * w, -2.0 * std::numbers::pi * hz * double(i) / 44100.0);
        }
        return std::abs(sum);
    }
    // The strongest frequency between 40 Hz and 1 kHz, in steps of 0.2 %.
    static double freeformFundamental(const std::vector<float>& x)
    {
        double best = 0.0, at = 0.0;
        for (double f = 40.0; f < 1000.0; f *= 1.002)
            if (const double m = freeformMagnitude(x, f); m > best)
                best = m, at = f;
        return at;
    }
    // The largest magnitude within 3 % around hz.
    static double freeformPeakNear(const std::vector<float>& x, double hz)
    {
        double best = 0.0;
        for (double f = hz * 0.97; f <= hz * 1.03; f += hz * 0.002)
            best = std::max(best, freeformMagnitude(x, f));
        return best;
    }

    enginetest::HostBlocks host{512};
};

TEST_F(FreeformSoundTest, ASquareDrawnUnderAHeldNoteIsWhatTheVoicePlays)
{
    // A sine to start from, as a loaded freeform wave would be.
    std::vector<float> sine(2048);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.7f * float(std::sin(2.0 * std::numbers::pi * double(i) / 2048.0));
    processor()->setWaveFromBuffer(sine.data(), 2048);
    processor()->render(0);
    osc()->invalidateTables();
    editorView->setProcessor(processor());
    host.process(core(), 512);  // the first block starts the engine
    Ostra::MidiList note({enginetest::midi(0, 0x90, 57, 110)});
    core().processMidi(note);
    const std::vector<float> before = renderFreeform(8);

    // Upper half on the left, lower half on the right: odd harmonics only, the third a third.
    press(101, 121);
    moveTo(101 + 255.9, 121);
    release(101 + 255.9, 121);
    press(101 + 256.1, 281);
    moveTo(612.9, 281);
    release(612.9, 281);
    // The drawn wave reaches the voice through the worker's table rebuild, which a loaded
    // machine runs late: the note is heard again until the square plays or ten seconds passed.
    std::vector<float> after;
    double f0 = 0.0, h1 = 0.0, h2 = 0.0, h3 = 0.0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        after = renderFreeform(4);
        f0 = freeformFundamental(after);
        h1 = freeformPeakNear(after, f0), h2 = freeformPeakNear(after, 2 * f0), h3 = freeformPeakNear(after, 3 * f0);
    } while (h1 > 1.0 && std::abs(h3 / h1 - 1.0 / 3.0) > 0.08 && std::chrono::steady_clock::now() < giveUp);
    const double h1Before = freeformPeakNear(before, f0), h2Before = freeformPeakNear(before, 2 * f0),
                 h3Before = freeformPeakNear(before, 3 * f0);
    ASSERT_GT(h1, 1.0) << "the note sounds";
    EXPECT_NEAR(h3 / h1, 1.0 / 3.0, 0.08) << "a square's third harmonic";
    EXPECT_LT(h2 / h1, 0.08) << "and no second";
    ASSERT_GT(h1Before, 1.0) << "the sine sounded";
    EXPECT_LT(h3Before / h1Before, 0.05) << "a sine has no third";
    EXPECT_LT(h2Before / h1Before, 0.05);

    core().getUndoManager()->undoToStep(core().getUndoManager()->getCurrentIndex());
    core().getUndoManager()->undoToStep(core().getUndoManager()->getCurrentIndex());
    Ostra::MidiList off({enginetest::midi(0, 0x80, 57, 0)});
    core().processMidi(off);
    renderFreeform(40);
    core().processMidi(note);
    const std::vector<float> undone = renderFreeform(4);
    const double u1 = freeformPeakNear(undone, f0);
    ASSERT_GT(u1, 1.0);
    EXPECT_LT(freeformPeakNear(undone, 3 * f0) / u1, 0.05) << "a note after the undo plays the sine again";
}

}  // namespace
