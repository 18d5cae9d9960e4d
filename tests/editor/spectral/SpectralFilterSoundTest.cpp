// What an edit in the harmonic view does to the sound: a held saw note loses its second harmonic
// when that column is pulled to the bottom, keeps its fundamental, and sounds as before while
// nothing is edited. Measured on the rendered output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lib/Merra_CSkinFile.h"
#include "source/editor/spectral/CSpectralHarmonicEditor.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/OscillatorVoiceRig.h"

namespace {

constexpr double kSpectralSoundRate = 44100.0;

// The amplitude of one frequency over the signal, Hann-windowed: the window holds no whole
// number of periods, and without it the leakage of the other harmonics moves from one window to
// the next.
double spectralToneLevel(const std::vector<float>& x, double hz)
{
    double re = 0.0, im = 0.0, weights = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(x.size() - 1));
        const double phase = 2.0 * M_PI * hz * double(i) / kSpectralSoundRate;
        re += w * x[i] * std::cos(phase);
        im += w * x[i] * std::sin(phase);
        weights += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / weights;
}

TEST(SpectralFilterSound, AHeldNoteFollowsAnEditOfTheHarmonicView)
{
    enginetest::OscillatorVoiceRig rig;
    rig.prepare(0);
    COscillator& osc = rig.oscillator(0);
    osc.presetWave.setPreset(0);  // the saw, an octave down: key 69 plays 220 Hz
    osc.manipulator.clearCache();
    osc.manipulator.invalidateAllRows();
    CQuorvel& core = rig.engine().core();

    voice_t* voice = rig.startVoice(0, 69);
    constexpr int32_t kBlocks = 48;
    rig.renderLeft(voice, kBlocks);
    const auto levels = [&] {
        const std::vector<float> tail = rig.renderLeft(voice, kBlocks);
        return std::vector<double>{spectralToneLevel(tail, 220.0), spectralToneLevel(tail, 440.0),
                                   spectralToneLevel(tail, 660.0)};
    };
    const std::vector<double> before = levels();
    ASSERT_GT(before[0], 0.05) << "the note sounds";
    ASSERT_GT(before[1], 0.2 * before[0]) << "a saw has its second harmonic";
    const std::vector<double> again = levels();
    EXPECT_NEAR(again[1], before[1], 0.03 * before[1]) << "nothing edited, nothing changes";

    // Column 1 (harmonic 2) pulled to the bottom of the view, as a click there does.
    auto view = std::make_unique<Merra::CSpectralHarmonicEditor>(Merra::CRect(0, 0, 518, 228), nullptr, &core);
    view->setOscillator(0);
    const Merra::CRect& display = view->getDisplayRect();
    Merra::CPoint at(display.left + 1.5 * view->getBarWidth(), display.bottom);
    view->onMouseDown(at, Merra::kLButton);
    view->onMouseUp(at, Merra::kLButton);
    float gains[2048];
    osc.manipulator.readSpectrum(gains);
    ASSERT_EQ(gains[2], 0.0f);
    // The dispatcher's worker renders the voices' tables again.
    osc.rebuildVoiceWave();
    rig.renderLeft(voice, kBlocks);
    const std::vector<double> after = levels();
    EXPECT_LT(after[1], 0.1 * before[1]) << "the second harmonic is gone";
    EXPECT_NEAR(after[0], before[0], 0.2 * before[0]) << "the fundamental stays";
    EXPECT_NEAR(after[2], before[2], 0.3 * before[2] + 0.01) << "the third stays";
    EXPECT_EQ(core.getUndoManager()->getStepCount(), 1);
}

}  // namespace
