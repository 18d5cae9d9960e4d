// The FM and AM shape menus' item handler on the oscillator page: row sizes and captions by tag,
// the live picture of an FM source oscillator (with no voice sounding: row 0 of the editor's
// display copy of its table; a sample player: its sample from the start), highlights and the
// disabled look, on CPU pixels.
#include "source/editor/osc/CAMFMShapeHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "OscAreaFixtures.h"
#include "CORE/VectorOps.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/osc/COscContainer.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CBasicWaveForm.h"
#include "source/engine/wavetable/CTableManipulator.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavWriter.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"

namespace amfmshapehandlertest {

using Merra::CColor;
using Merra::CMenuItem;
using Merra::CRect;
using oscareatest::OscAreaTest;

constexpr double kPi = 3.14159265358979323846;

// A single cycle the display copy renders from.
class ShapeHandlerCycle : public CBasicWaveForm {
public:
    // The cycle peaks at 0.6, not 1, so a test can tell a normalised picture from a plain copy.
    // Its crest falls on index 512 (a quarter of 2048) and its trough on 1536. The silent variant
    // is all zeros. The buffer comes from vec_alloc and is handed on through takeAllocatedBuffer,
    // so nothing here frees it.
    explicit ShapeHandlerCycle(bool silent)
    {
        float* data = Core::vec_alloc(2048);
        for (int i = 0; i < 2048; ++i)
            data[i] = silent ? 0.0f : float(0.6 * std::sin(2.0 * kPi * i / 2048.0));
        takeAllocatedBuffer(data, 2048);
    }
};

// Integer mean of the three colour channels, 0 to 255; alpha is left out.
int shapeHandlerBrightness(const CColor& c) { return (c.red + c.green + c.blue) / 3; }

class CAMFMShapeHandlerTest : public OscAreaTest {
protected:
    // All tests work on the panel of oscillator index 1, so that oscillator index 0 can serve as
    // its FM source.
    Merra::CCustomOptionMenu* fmMenu() { return panel(1)->getFMShapeMenu(); }
    Merra::CAMFMShapeHandler* handler() { return panel(1)->getShapeHandler(); }
    // Searches by tag because a row's position in the menu need not equal its tag. Returns the
    // first match, or null when the menu doesn't offer that tag, which callers check before
    // drawing.
    CMenuItem* entry(int32_t tag)
    {
        Merra::CCustomOptionMenu* menu = fmMenu();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (CMenuItem* item = menu->getEntry(i); item && item->getTag() == tag)
                return item;
        return nullptr;
    }
    // One row drawn at (0, 0) on a black canvas.
    std::unique_ptr<displaytest::Canvas> drawRow(CMenuItem* item, int32_t state)
    {
        // The size comes from the handler itself, so the canvas follows the icon; 4 spare pixels
        // are left to the right and below. Drawing an oscillator row also refreshes the handler's
        // wave buffer, which is why tests call getWave() after this.
        int32_t w = 0, h = 0;
        handler()->measureItem(item, &w, &h, fmMenu());
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, w + 4, h + 4);
        canvas->paint(CColor(0, 0, 0, 255));
        handler()->drawItem(canvas->context(), CRect(0, 0, w, h), item, state, fmMenu());
        canvas->finish();
        return canvas;
    }
    void useDisplayCycle(int32_t oscillator, CBasicWaveForm* cycle)
    {
        // The manipulator is given the bare pointer, so the cycle must stay alive for as long as
        // rows are drawn from it. A failed ASSERT leaves this helper, not the calling test.
        CTableManipulator* display = world->editor()->getTableManipulator(oscillator);
        ASSERT_NE(display, nullptr);
        display->setSource(cycle);
        // The pass band wide open, as the scope prepares the row from the oscillator's settings.
        display->setRowParam(0, CTableManipulator::kLPF, 1.0f);
        display->setRowParam(0, CTableManipulator::kHPF, 0.0f);
    }
    void TearDown() override
    {
        // The display copies outlive the test's sources otherwise.
        for (int32_t i = 0; i < 8; ++i)
            if (CTableManipulator* display = world->editor()->getTableManipulator(i))
                display->setSource(nullptr);
        OscAreaTest::TearDown();
    }
};

TEST_F(CAMFMShapeHandlerTest, RowsAreSizedFromTheSineIconAndCaptionedByTag)
{
    // One handler instance serves both the FM and the AM menu of a panel.
    ASSERT_NE(handler(), nullptr);
    EXPECT_EQ(fmMenu()->getItemHandler(), handler());
    EXPECT_EQ(panel(1)->getAMShapeMenu()->getItemHandler(), handler());
    Merra::CBitmap* sine = handler()->getRecord(0).image;
    ASSERT_NE(sine, nullptr);
    ASSERT_GT(sine->getWidth(), 0);
    // The item is free-standing and carries no icon: the size is derived from record 0's bitmap.
    // Both dimensions are scaled by 0.75 and truncated, then 100 px are added to the width for the
    // caption; a bitmap 40 px high gives a row of 30 px.
    CMenuItem row("Sine");
    int32_t w = 0, h = 0;
    handler()->measureItem(&row, &w, &h, fmMenu());
    EXPECT_EQ(w, int32_t(0.75 * sine->getWidth()) + 100);
    EXPECT_EQ(h, int32_t(0.75 * sine->getHeight()));
    // A separator has a fixed size that doesn't depend on the icon; w and h still hold the
    // previous row's values, so both must be overwritten.
    CMenuItem separator("-", CMenuItem::kSeparator);
    handler()->measureItem(&separator, &w, &h, fmMenu());
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 5);

    // Oscillator tags run from 12 to 19, so tag 12 + n is captioned OSC(n + 1): 19 gives OSC8. LFO
    // and oscillator rows have no bitmap. Tags outside the table, below as well as above, fall
    // back to the sine record instead of indexing past it.
    const struct {
        int32_t tag;
        const char* caption;
        bool image;
    } rows[] = {{0, "SINE", true},          {5, "NOISE STEPPY", true}, {8, "TRAPEZE", true},
                {9, "CUSTOM LFO 1", false}, {12, "OSC1 FM", false},    {19, "OSC8 FM", false},
                {-1, "SINE", true},         {40, "SINE", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tag);
        EXPECT_STREQ(handler()->getRecord(r.tag).caption, r.caption);
        EXPECT_EQ(handler()->getRecord(r.tag).image != nullptr, r.image);
    }
}

TEST_F(CAMFMShapeHandlerTest, WithNoVoiceTheSourceIconDrawsRowZeroOfTheEditorsDisplayCopy)
{
    COscillator* source = core().getOscillator(0);
    // Preconditions of the case under test: a sounding voice or the sample player mode would make
    // the icon take its picture from elsewhere.
    ASSERT_EQ(source->getNewestVoiceOrNone(), -1) << "nothing sounds";
    ASSERT_EQ(source->generatorMode, 0);
    CMenuItem* item = entry(12);
    ASSERT_NE(item, nullptr) << "oscillator 1 is offered as FM source of oscillator 2";

    ShapeHandlerCycle sine(false), silence(true);
    useDisplayCycle(0, &sine);
    auto lit = drawRow(item, 0);
    // The source peaks at 0.6 but the buffer must reach 1 and -1. These values are read before the
    // next drawRow refills the buffer with silence.
    const float* wave = handler()->getWave();
    EXPECT_NEAR(wave[512], 1.0f, 0.02f) << "the cycle normalised";
    EXPECT_NEAR(wave[1536], -1.0f, 0.02f);
    useDisplayCycle(0, &silence);
    auto flat = drawRow(item, 0);
    // A silent cycle has a peak of zero, so scaling it must yield zeros; a NaN from dividing by
    // that peak would fail this check too.
    EXPECT_NEAR(handler()->getWave()[512], 0.0f, 1e-6f);

    // The wave area is the 30-px image square widened by 2 px and narrowed by 2 px at top and
    // bottom; the renderer keeps 5 px clear, so the sine's crest sits 8 px above the centre.
    int32_t w = 0, h = 0;
    handler()->measureItem(item, &w, &h, fmMenu());
    ASSERT_EQ(h, 30);
    const int centre = 15;
    // The wave area runs from x = -2 to 32, 34 px wide. Integer division puts the crest at -2 + 8
    // = 6 and the trough at -2 + 25 = 23. Its height is 30 - 4 = 26, so the half height of 13 less
    // the 5 px margin gives the swing of 8: rows 7 and 23.
    const int crestX = -2 + 34 / 4, troughX = -2 + 3 * 34 / 4;
    // Takes the brightest of three rows, so a line that lands one pixel off through rounding or
    // antialiasing still counts.
    auto litNear = [](displaytest::Canvas& canvas, int x, int y) {
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            best = std::max(best, shapeHandlerBrightness(canvas.at(x, y + dy)));
        return best;
    };
    // Each point is compared with the same point of the silent picture, which cancels out whatever
    // the icon's ground contributes there.
    EXPECT_GT(litNear(*lit, crestX, centre - 8), litNear(*flat, crestX, centre - 8) + 60);
    EXPECT_GT(litNear(*lit, troughX, centre + 8), litNear(*flat, troughX, centre + 8) + 60);
    EXPECT_GT(litNear(*flat, crestX, centre), litNear(*flat, crestX, centre - 8) + 60) << "silence is a flat line";
    // The caption starts 10 px right of the image square.
    bool captionInk = false;
    // Starts just past 30 + 10 = 40 and stops at the first bright pixel.
    for (int x = 41; x < 90 && !captionInk; ++x)
        for (int y = 5; y < 25 && !captionInk; ++y)
            captionInk = shapeHandlerBrightness(lit->at(x, y)) > 128;
    EXPECT_TRUE(captionInk);
    // Column 38 lies in the gap between the wave area's end at 32 and the caption's start at 40,
    // so neither may leave ink there.
    for (int y = 0; y < 30; ++y)
        EXPECT_LT(shapeHandlerBrightness(lit->at(38, y)), 40) << "the gap before the caption, row " << y;
}

TEST_F(CAMFMShapeHandlerTest, ASamplePlayerSourceShowsItsSampleFromTheStartWhenNoVoiceSounds)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("amfm-handler");
    const std::string path = (folder / "ramp.wav").string();
    // The left channel climbs steadily from 0 to just under 0.5 and the right one is silent. On a
    // steady ramp the position of a value reveals which frames were read.
    std::vector<float> left(4096), right(4096, 0.0f);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.5f * float(i) / 4096.0f;
    float* channels[2] = {left.data(), right.data()};
    Core::writeWavStereo16(path.c_str(), channels, 4096, 44100.0f, nullptr, 0);
    ASSERT_EQ(core().getPresetHolder()->loadOscillatorSample(0, path.c_str(), 0, -1, -1, 2).code, 0);
    ASSERT_EQ(core().getOscillator(0)->generatorMode, 1);
    ASSERT_NE(core().getOscillator(0)->stackSlots[0], nullptr);

    drawRow(entry(12), 0);
    const float* wave = handler()->getWave();
    // The first 2048 frames of the ramp, scaled to a peak of 1 (16-bit steps of the file).
    EXPECT_NEAR(wave[1024], 0.5f, 2e-3f);
    EXPECT_NEAR(wave[2047], 1.0f, 1e-6f);
    EXPECT_NEAR(wave[1], 1.0f / 2047.0f, 2e-3f);
    std::filesystem::remove_all(folder);
}

TEST_F(CAMFMShapeHandlerTest, TheCaptionsAndIconsStandOutOfTheOpaqueGround)
{
    CMenuItem* sine = entry(0);
    ASSERT_NE(sine, nullptr);
    // Makes another row the current one, so the sine row is drawn without the green highlight.
    fmMenu()->setCurrentByTag(1);
    int32_t w = 0, h = 0;
    handler()->measureItem(sine, &w, &h, fmMenu());
    // Over a red canvas: none of it may show through the pop-up's ground.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, w + 4, h + 4);
    canvas->paint(CColor(255, 0, 0, 255));
    handler()->drawBackground(canvas->context(), CRect(0, 0, w + 4, h + 4), fmMenu());
    handler()->drawItem(canvas->context(), CRect(2, 2, w + 2, h + 2), sine, 0, fmMenu());
    canvas->finish();
    // A point near the row's right end, beyond the caption. A translucent ground would let the
    // canvas through and lift red above green.
    const CColor ground = canvas->at(w - 2, 4);
    EXPECT_LE(std::abs(int(ground.red) - int(ground.green)), 8) << "opaque";
    // The row starts at x = 2: the first h columns are the image square, and the caption begins 10
    // px after it, at h + 12.
    int caption = 0, icon = 0;
    for (int y = 2; y < h + 2; ++y) {
        for (int x = 2; x < h + 2; ++x)
            icon = std::max(icon, shapeHandlerBrightness(canvas->at(x, y)));
        for (int x = h + 12; x < w; ++x)
            caption = std::max(caption, shapeHandlerBrightness(canvas->at(x, y)));
    }
    const int backdrop = shapeHandlerBrightness(ground);
    EXPECT_GT(caption - backdrop, 120) << "the caption's ink against its ground";
    EXPECT_GT(icon - backdrop, 120) << "the icon's lines against its ground";
}

TEST_F(CAMFMShapeHandlerTest, HoveredCurrentAndDisabledRowsAreDrawnAsTheyShouldLook)
{
    CMenuItem* sine = entry(0);
    ASSERT_NE(sine, nullptr);
    fmMenu()->setCurrentByTag(1);
    // A point of the caption band right of the text: the plain backdrop.
    const int x = 125, y = 2;
    const CColor plain = drawRow(sine, 0)->at(x, y);
    const CColor hovered = drawRow(sine, Merra::IMenuItemHandler::kHovered)->at(x, y);
    // 255 * 100 / 255 = 100 in each channel, since the canvas beneath is black.
    EXPECT_NEAR(hovered.red, 100, 3) << "white at alpha 100 over black";
    EXPECT_NEAR(plain.red, 0, 3);
    // The green highlight follows the menu's current entry, not the state argument, which stays 0
    // here.
    fmMenu()->setCurrentByTag(0);
    const CColor current = drawRow(sine, 0)->at(x, y);
    EXPECT_NEAR(current.green, 60, 3) << "green at alpha 60";
    EXPECT_NEAR(current.red, 0, 3);

    // Disabled: the icon at half strength.
    auto brightest = [](displaytest::Canvas& canvas) {
        int best = 0;
        for (int yy = 0; yy < 30; ++yy)
            for (int xx = 0; xx < 30; ++xx)
                best = std::max(best, shapeHandlerBrightness(canvas.at(xx, yy)));
        return best;
    };
    // The current entry moves away again, because the green highlight would otherwise add to the
    // brightness being compared.
    fmMenu()->setCurrentByTag(1);
    const int enabled = brightest(*drawRow(sine, 0));
    sine->setEnabled(false);
    const int disabled = brightest(*drawRow(sine, 0));
    // The item belongs to the menu and is drawn again in the list below, so its enabled state is
    // put back.
    sine->setEnabled(true);
    ASSERT_GT(enabled, 100);
    EXPECT_NEAR(disabled, enabled / 2, 8);

    // The whole list as the pop-up shows it, for a look (QUORVEL_TEST_PNG_DIR).
    int32_t w = 0, h = 0;
    handler()->measureItem(sine, &w, &h, fmMenu());
    // Rows are stacked at multiples of the sine row's height h, with the third one hovered.
    // Nothing is asserted on this picture.
    auto list = displaytest::makeCanvas(displaytest::Backend::kSoftware, w, h * fmMenu()->getNbEntries());
    handler()->drawBackground(list->context(), CRect(0, 0, w, h * fmMenu()->getNbEntries()), fmMenu());
    for (int32_t i = 0; i < fmMenu()->getNbEntries(); ++i)
        handler()->drawItem(list->context(), CRect(0, h * i, w, h * (i + 1)), fmMenu()->getEntry(i),
                            i == 2 ? Merra::IMenuItemHandler::kHovered : 0, fmMenu());
    list->finish();
    mixertest::writeCanvasPng(*list, "osc-fm-shape-menu");
}

}  // namespace amfmshapehandlertest
