// What a custom-shape edit does to the sound: an oscillator whose spectral FM reads "CUSTOM 1"
// plays a held note whose spectrum changes when a point of "C-LFO 1" is dragged in an LFO panel,
// and stays as it was while nothing is edited.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ModMatrixPageFixtures.h"
#include "source/editor/modmatrix/CCustomLFOShapeEditor.h"
#include "source/editor/modmatrix/CLFOContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/engine/OscillatorVoiceRig.h"

namespace {

// Must equal the rate the rig renders at, or the measured frequencies miss the harmonics. At 440
// Hz the phase advances by about 0.0627 radians a sample.
constexpr double kSoundRate = 44100.0;

// The magnitude of one frequency over the signal.
double customShapeToneLevel(const std::vector<float>& x, double hz)
{
    // Correlates the signal with a cosine and a sine; combining both makes the level independent
    // of the phase at which the tone starts.
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double phase = 2.0 * M_PI * hz * double(i) / kSoundRate;
        re += x[i] * std::cos(phase);
        im += x[i] * std::sin(phase);
    }
    // The factor 2 / N turns a sine of amplitude A into a level of about A. The signal must not be
    // empty, since its length is the divisor.
    return 2.0 * std::sqrt(re * re + im * im) / double(x.size());
}

class CustomLFOShapeSound : public testing::Test {
public:
    static constexpr int kWidth = 1743, kHeight = 1118;
    static constexpr int32_t kBlocks = 48;

    void SetUp() override
    {
        rig.prepare(0);
        rig.oscillator(0).presetWave.setPreset(3);
        rig.oscillator(0).manipulator.clearCache();
        // The cache is cleared and the rows invalidated after the preset is chosen, so that the
        // notes are not rendered from data of an earlier wave.
        rig.oscillator(0).manipulator.invalidateAllRows();
        rig.engine().core().getCustomLFOShape(0)->initDefaultShape();
        // The table is refreshed after the points are reset; the test later compares this table
        // before and after the drag.
        rig.engine().core().getCustomLFOShape(0)->updateShapeTable();
        rig.setParameter(0, 31, 0.5f);  // FM amount
        rig.setParameter(0, 32, 1.0f);  // spectral FM
        rig.setParameter(0, 33, 9.0f);  // "CUSTOM 1"
        window.open(Merra::CRect(0, 0, kWidth, kHeight), &editor);
        panel = new Merra::CLFOContainer(window.frame.get(), &rig.engine().core(), 0);
        window.frame->addView(panel);
        CDynamicTabView* tabs = panel->getTabs();
        // Tab 1 holds the editor of custom shape 0. It is selected so that the drag lands on a
        // visible page.
        tabs->selectTab(1);
        CTabContainer* page = tabs->getTabPage(1);
        // shapeEditor stays null when the page has no such editor, which is why the test asserts
        // it first.
        for (int32_t i = 0; page && i < page->getNbViews(); ++i)
            if (auto* e = dynamic_cast<Merra::CCustomLFOShapeEditor*>(page->getView(i)))
                shapeEditor = e;
        editortest::paintOnce(*window.frame);
    }
    void TearDown() override { editortest::paintOnce(*window.frame); }

    std::vector<double> harmonics(const std::vector<float>& tail)
    {
        std::vector<double> levels;
        // The pitch of MIDI note 69, which the test plays. The twelfth harmonic is 5280 Hz, well
        // below half the sample rate.
        const double f = 440.0;
        for (int32_t h = 1; h <= 12; ++h)
            levels.push_back(customShapeToneLevel(tail, f * h));
        return levels;
    }
    // Runs over the length of a, so b must be at least as long.
    static double largestChange(const std::vector<double>& a, const std::vector<double>& b)
    {
        double most = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            most = std::max(most, std::fabs(a[i] - b[i]));
        return most;
    }
    // Coordinates are cut to whole pixels, so callers should round first. As in X11, the button
    // mask describes the state before the event: absent on the press, still set on the release.
    void drag(Merra::CPoint from, Merra::CPoint to)
    {
        window.send(gui::RawInput::kButtonPress, int(from.x), int(from.y), 0, 1);
        window.send(gui::RawInput::kMotion, int(to.x), int(to.y), gui::kXButton1Mask, 0);
        window.send(gui::RawInput::kButtonRelease, int(to.x), int(to.y), gui::kXButton1Mask, 1);
    }

    mmxpagetest::MatrixFactorySkin skin;
    enginetest::OscillatorVoiceRig rig;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, kWidth, kHeight};
    testsupport::FakeFrameWindow window;
    Merra::CLFOContainer* panel = nullptr;
    Merra::CCustomLFOShapeEditor* shapeEditor = nullptr;
};

TEST_F(CustomLFOShapeSound, DraggingAPointOfTheShapeChangesTheNotesSpectrum)
{
    ASSERT_NE(shapeEditor, nullptr);
    // The same note from its start, each time over the same blocks.
    const auto note = [this] {
        voice_t* voice = rig.startVoice(0, 69);
        // The first 48 blocks are thrown away so that the onset is not measured; the levels come
        // from the next 48.
        rig.renderLeft(voice, kBlocks);
        const std::vector<double> levels = harmonics(rig.renderLeft(voice, kBlocks));
        rig.releaseVoice(voice);
        // Another 192 blocks let the released voice fade, so that its tail does not mix into the
        // next note.
        rig.renderLeft(voice, 4 * kBlocks);
        return levels;
    };
    const std::vector<double> first = note();
    const std::vector<double> again = note();
    double loudest = 0.0;
    for (double level : first)
        loudest = std::max(loudest, level);
    // Both limits below scale with this level: at 0.2 a repeated note may differ by less than
    // 0.002, while the edited one must differ by more than 0.01.
    ASSERT_GT(loudest, 0.05) << "the note sounds";
    EXPECT_LT(largestChange(first, again), 0.01 * loudest) << "the same shape, the same sound";

    // The end of the ramp pulled down to the middle of the cycle.
    const Merra::EnvelopePointView& end = shapeEditor->handles.back();
    Merra::CPoint from(std::round(shapeEditor->getArea().left + end.x), std::round(shapeEditor->getArea().top + end.y));
    // The handle's position is in the parent's coordinates, while the window's events use those of
    // the frame.
    shapeEditor->getParentView()->localToFrame(from);
    // Copied out because the pointer leads to the live table, which the drag changes; comparing
    // pointers would show no difference.
    const std::vector<float> before(rig.engine().core().getCustomLFOShape(0)->getShapeTable(),
                                    rig.engine().core().getCustomLFOShape(0)->getShapeTable() + 1024);
    drag(from, Merra::CPoint(from.x - 120, from.y + 70));
    const std::vector<float> after(rig.engine().core().getCustomLFOShape(0)->getShapeTable(),
                                   rig.engine().core().getCustomLFOShape(0)->getShapeTable() + 1024);
    // Separates a drag that missed the handle from an edit that does not reach the sound.
    ASSERT_NE(after, before) << "the drag edited the shape";
    const std::vector<double> edited = note();
    EXPECT_GT(largestChange(first, edited), 0.05 * loudest) << "the new shape is heard";
}

}  // namespace
