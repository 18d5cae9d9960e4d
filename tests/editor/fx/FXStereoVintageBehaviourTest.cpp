// What the musician meets in the clipper's and vintage editors: the send rack taking the mix
// away, the vintage value texts, the stepped stages dial and the chorus's centre snap, the
// mix dial following the host, the phase button's look and the phaser's range captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CORE/CString.h"
#include "Controls/Merra_TextEdit.h"
#include "FXStereoVintageFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CFXClipperEditor.h"
#include "source/editor/fx/CYVEditors.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"

namespace {

using fxstereovintagetest::boundId;
using fxstereovintagetest::brightestIn;
using fxstereovintagetest::FXStereoVintageTest;
using fxstereovintagetest::kInsertBus;
using fxstereovintagetest::kSendRack;
using Merra::CRect;

// labelArea returns the first label whose text matches, so keptLabel has to name a caption that
// group 2 also draws in that spot. The name serves only the trace; the effect and its mix are
// found by number.
struct FXSendCase {
    const char* name;
    int32_t effectId;
    int32_t mixId;
    const char* labels;
    const char* keptLabel;  // a caption of both groups
};

const FXSendCase kFXSendCases[] = {
    {"clipper", 32, 3, "fx.insertfx.clipper.labels", "THRESHOLD"},
    {"rotary", 31, 11, "fx.insertfx.rotarysim.labels", "DRIVE"},
    {"phaser", 28, 10, "fx.insertfx.vintagephaser.labels", "STAGES"},
    {"flanger", 27, 9, "fx.insertfx.vintageflanger.labels", "DEPTH"},
    {"ensemble arp", 29, 9, "fx.insertfx.ensemble1.labels", "DEPTH 1"},
    {"ensemble 330", 30, 7, "fx.insertfx.ensemble2.labels", "SPREAD"},
    {"chorus", 26, 15, "fx.insertfx.vchorus.labels", "RATE"},
    {"fuzzbox", 13, 0, "fx.insertfx.fuzzbox.labels", "FUZZ"},
    {"distortion", 12, 2, "fx.insertfx.distortion.labels", "LEVEL"},
    {"bitcrusher", 11, 2, "fx.insertfx.bitcrusher.labels", "BITS"},
};

// The editor areas are filled with (30, 33, 38), a sum of 101, so 400 lies between bare background
// and a drawn caption.
constexpr int kLabelInk = 400;  // the captions' light grey sums to about 590

// Each effect goes on the insert bus first, as the reference with its mix in place, and then on
// the send rack. There the same expectations are checked three times: after placing, after a
// rebuild from the skin and after a repeated setSendMode.
TEST_F(FXStereoVintageTest, TheSendRackTakesTheMixAwayAndShowsOnlyTheSecondLabelGroup)
{
    for (const FXSendCase& c : kFXSendCases) {
        SCOPED_TRACE(c.name);
        place(kInsertBus, c.effectId);
        CFXGenericEditor* insert = editorOf(kInsertBus);
        const int32_t insertFrames = insert->getFramedViewCount();
        EXPECT_EQ(fxstereovintagetest::viewsBoundTo(insert, c.mixId), 3) << "dial, knob and box";
        {
            auto canvas = paint();
            EXPECT_GT(brightestIn(*canvas, fxstereovintagetest::labelArea(c.labels, "MIX")), kLabelInk) << "MIX shows on an insert bus";
        }

        place(kSendRack, c.effectId);
        // The pointer is taken once and used again after rebuildAndShow, so the test relies on
        // refreshEditors refilling this editor and not replacing the object.
        CFXGenericEditor* editor = editorOf(kSendRack);
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE(pass == 0 ? "placed" : pass == 1 ? "rebuilt" : "told twice");
            if (pass == 1)
                rebuildAndShow(kSendRack);
            // Read after the rebuild and before the repeated call, so that in the last pass a
            // difference can come only from setSendMode.
            const int32_t views = editor->getNbViews();
            if (pass == 2)
                editor->setSendMode(true);
            EXPECT_EQ(fxstereovintagetest::viewsBoundTo(editor, c.mixId), 0);
            EXPECT_EQ(editor->getFramedViewCount(), insertFrames - 1) << "only the mix box's frame goes";
            // Mask 1 shows the first label group alone and mask 2 the second, so send mode swaps
            // the groups; adding the second to the first would fail here.
            EXPECT_EQ(editor->getLabelLayer()->getMask(), 2);
            EXPECT_FALSE(editor->isSendMode()) << "no send marker for these editors";
            if (pass == 2) {
                EXPECT_EQ(editor->getNbViews(), views) << "a second call changes nothing more";
            }
            auto canvas = paint();
            EXPECT_LT(brightestIn(*canvas, fxstereovintagetest::labelArea(c.labels, "MIX")), kLabelInk) << "group 1 hidden";
            EXPECT_GT(brightestIn(*canvas, fxstereovintagetest::labelArea(c.labels, c.keptLabel)), kLabelInk) << "group 2 shown";
        }
        fx().removeEffect(kSendRack, fxstereovintagetest::kSlot);
    }
}

TEST_F(FXStereoVintageTest, TheClipperShowsOnlyItsFirstLabelGroupOnAnInsertBus)
{
    place(kInsertBus, 32);
    auto* clipper = dynamic_cast<Merra::CFXClipperEditor*>(editorOf(kInsertBus));
    ASSERT_NE(clipper, nullptr);
    EXPECT_EQ(clipper->getLabelLayer()->getMask(), 1);
    ASSERT_NE(clipper->getMixDial(), nullptr);
    EXPECT_EQ(boundId(clipper->getMixTextBox()->getParameter()), 3);
    rebuildAndShow(kInsertBus);
    EXPECT_EQ(clipper->getLabelLayer()->getMask(), 1);
    EXPECT_NE(clipper->getMixDial(), nullptr);
}

// The text the parameter's value box shows for a plain value.
std::string fxValueText(Ostra::ParameterProperty* property, float plain)
{
    // The plain value is normalised first because getDisplayText takes the normalised one. The
    // expected texts therefore cover that conversion too, which matters for values beside a
    // threshold, such as 0.97 and 0.98.
    Core::CStringBufferd<256> text;
    property->getDisplayText(property->toNormalized(plain), &text);
    return text.get();
}

TEST_F(FXStereoVintageTest, TheVintageValueTextsReadAsTheMusicianExpects)
{
    // Effect 31 reads its value around a stop at 1: 0.5 is halfway below and gives S50.00%, 1.25
    // is a quarter above and gives F25.00%. For effect 28, 0.98 plus the 0.02 allowance reaches 1
    // and shows 2, while 0.97 comes only to 0.99 and still shows 1.
    struct Case {
        int32_t effectId;
        int32_t id;
        float plain;
        const char* text;
    } const cases[] = {
        {31, 0, 0.0f, "S100.00%"}, {31, 0, 0.5f, "S50.00%"}, {31, 0, 1.0f, "STOP"},     {31, 0, 1.25f, "F25.00%"},
        {31, 0, 2.0f, "F100.00%"}, {28, 0, 0.97f, "1"},      {28, 0, 0.98f, "2"},       {28, 6, 0.08f, "0.080 Hz"},
        {27, 3, 0.5f, "neg"},      {27, 3, 1.0f, "pos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CInsertFX* effect = place(kInsertBus, c.effectId);
        EXPECT_EQ(fxValueText(effect->getProperty(c.id), c.plain), c.text);
    }

    // Typed into the stages box: "2" stands for the stored 1 (with the 0.02 allowance).
    CInsertFX* phaser = place(kInsertBus, 28);
    Ostra::ParameterProperty* stages = phaser->getProperty(0);
    Merra::Merra_TextEdit* box = nullptr;
    // Finds the first text box bound to id 0. A box of another id sets the pointer back to null,
    // which keeps the loop going, and null is left if none matches.
    for (int32_t i = 0; i < editorOf(kInsertBus)->getNbViews() && !box; ++i)
        if (auto* b = dynamic_cast<Merra::Merra_TextEdit*>(editorOf(kInsertBus)->getView(i)))
            box = boundId(b->getParameter()) == 0 ? b : nullptr;
    ASSERT_NE(box, nullptr);
    Core::CStringBufferd<16> typed;
    typed.set("2");
    stages->setFromText(&typed);
    EXPECT_NEAR(stages->getValue(), 1.02f, 1e-4);
    EXPECT_STREQ(box->getText(), "2");
    // The texts start at 1 for a stored 0, so an entered 0 lies below the range. The value must
    // end at exactly 0, without the allowance, and the box must read 1 and not what was entered.
    typed.set("0");
    stages->setFromText(&typed);
    EXPECT_EQ(stages->getValue(), 0.0f);
    EXPECT_STREQ(box->getText(), "1");
}

// The centre of the dial bound to the id.
TEST_F(FXStereoVintageTest, TheStagesDialLandsOnlyOnItsThreeSteps)
{
    CInsertFX* phaser = place(kInsertBus, 28);
    Ostra::ParameterProperty* stages = phaser->getProperty(0);
    stages->setNormalizedAndNotify(0.0f);
    const Merra::CPoint centre = fxstereovintagetest::dialCentre(editorOf(kInsertBus), 0);
    // dragThrough reads the value after every pixel, so a single reading between two steps is
    // enough to fail the loop below.
    std::vector<double> seen = dragThrough(stages, int(centre.x), int(centre.y), int(centre.y) - 170);
    // Pressed at the same point, but begun from the value the first drag left, since nothing
    // resets the parameter in between.
    const std::vector<double> down = dragThrough(stages, int(centre.x), int(centre.y), int(centre.y) + 170);
    seen.insert(seen.end(), down.begin(), down.end());
    for (double v : seen)
        EXPECT_TRUE(v == 0.0 || std::fabs(v - 0.5) < 1e-6 || v == 1.0) << v;
    // A dial that never moved would pass the loop with zeros alone, so the middle and the top step
    // must each have been reached.
    EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](double v) { return std::fabs(v - 0.5) < 1e-6; }), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 1.0), seen.end());
}

TEST_F(FXStereoVintageTest, TheChorusPhaseAndWetDialsCatchAtTheirCentreUnlessShiftIsHeld)
{
    CInsertFX* chorus = place(kInsertBus, 26);
    struct Case {
        int32_t id;
        bool snaps;
    } const cases[] = {{14, true}, {13, true}, {17, false}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Ostra::ParameterProperty* p = chorus->getProperty(c.id);
        const Merra::CPoint centre = fxstereovintagetest::dialCentre(editorOf(kInsertBus), c.id);
        for (bool shift : {false, true}) {
            // Both drags start at 0.4 and cover 0.2 of the range, 40 of 200 pixels or 400 of 2,000
            // with shift, so without a catch they end near 0.6. The longer one runs past the top
            // of the 320 pixel area, and the dial has to follow the pointer there.
            p->setNormalizedAndNotify(0.4f);
            // 200 pixels cover the range (2,000 with shift): 40 pixels pass the middle.
            const int travel = shift ? 400 : 40;
            const std::vector<double> seen = dragThrough(p, int(centre.x), int(centre.y), int(centre.y) - travel, shift);
            const int atCentre = int(std::count(seen.begin(), seen.end(), 0.5));
            if (c.snaps && !shift) {
                // Held while the pointer covers 0.06 of the travel, then 0.03 nearer the
                // centre than the pointer: 0.57 is let go as 0.54.
                EXPECT_GE(atCentre, 11);
                // One pixel is 0.005 of the range, so a hold of 0.06 lasts 12 readings, give or
                // take one for rounding.
                EXPECT_LE(atCentre, 13);
                // A free drag would end at 0.4 + 0.2 = 0.6; the 0.06 spent at the centre leaves
                // 0.54. The tolerance is a little more than one pixel.
                EXPECT_NEAR(seen.back(), 0.54, 0.006);
            } else {
                // One exact hit is allowed, because a step may happen to land on 0.5 in passing.
                EXPECT_LE(atCentre, 1) << "passes the middle freely";
                EXPECT_GT(seen.back(), 0.55);
            }
        }
    }
}

TEST_F(FXStereoVintageTest, AHostChangeOfTheMixRedrawsTheMixDial)
{
    CInsertFX* rotary = place(kInsertBus, 31);
    auto* family = dynamic_cast<Merra::CYVEditorFamily*>(editorOf(kInsertBus));
    ASSERT_NE(family, nullptr);
    Ostra::ParameterProperty* mix = rotary->getProperty(11);
    const CRect ring = family->getMixDial()->getViewSize();
    // The ring's upper right quarter: lit only by a value past the middle.
    const CRect quarter(ring.left + ring.getWidth() / 2 + 4, ring.top, ring.right, ring.top + ring.getHeight() / 2 - 4);
    mix->setNormalizedAndNotify(0.0f);
    const int before = brightestIn(*paint(), quarter);
    // The change is made on the parameter with no mouse involved; fromNormalized turns 1.0 into
    // the plain value that setValue takes.
    mix->setValue(mix->fromNormalized(1.0));
    EXPECT_FLOAT_EQ(family->getMixDial()->getValue(), 1.0f);
    const int after = brightestIn(*paint(), quarter);
    EXPECT_GT(after, before + 100) << "the value arc reached the top right";
}

// The phase button's ring at its left edge and its diagonal, on the dark area.
TEST_F(FXStereoVintageTest, ThePhaseButtonsRingIsFaintAndThinWhenOffAndFullAndBoldWhenOn)
{
    CInsertFX* flanger = place(kInsertBus, 27);
    Merra::CPhaseButton* button = nullptr;
    for (int32_t i = 0; i < editorOf(kInsertBus)->getNbViews() && !button; ++i)
        button = dynamic_cast<Merra::CPhaseButton*>(editorOf(kInsertBus)->getView(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(boundId(button->getParameter()), 3);
    const CRect r = button->getViewSize();
    const Merra::CColor colour = button->getColor();
    const int full = colour.red + colour.green + colour.blue;
    const int cy = int(r.top + r.getHeight() / 2);
    // The ring crosses the left inset line at mid height; the diagonal passes the centre.
    const CRect ringEdge(r.left + 1, cy - 1, r.left + 6, cy + 1);
    const CRect centre(r.left + r.getWidth() / 2 - 1, cy - 1, r.left + r.getWidth() / 2 + 1, cy + 1);
    // The area's graphite under the ring; a quarter of the colour's alpha stays well under half.
    const int dark = 30 + 33 + 38;
    // The brightness limits of the ring and the least number of full-colour columns. For a colour
    // summing to 501, the ring may read 121 to 241 when off, since 101 + 400 * 35 / 100 = 241, and
    // 375 to 511 when on.
    struct Look {
        float value;
        int ringMin, ringMax, litColumns;
    } const looks[] = {{0.0f, dark + 20, dark + (full - dark) * 35 / 100, 0}, {1.0f, full * 3 / 4, full + 10, 2}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.value);
        flanger->getProperty(3)->setValue(look.value);
        auto canvas = paint();
        const int ring = brightestIn(*canvas, ringEdge);
        EXPECT_GE(ring, look.ringMin);
        EXPECT_LE(ring, look.ringMax);
        EXPECT_GT(brightestIn(*canvas, centre), 30) << "the diagonal";
        // Walks six single pixels across the ring's left edge on the middle row and counts those
        // above three quarters of the colour, which measures the line's width.
        int lit = 0;
        for (int x = int(r.left) + 1; x < int(r.left) + 7; ++x)
            lit += brightestIn(*canvas, CRect(x, cy, x + 1, cy + 1)) > full * 3 / 4;
        EXPECT_GE(lit, look.litColumns) << "two columns of full colour at width 2";
        // With litColumns at 0 the check above holds for any count, so the off look needs its own
        // demand for none.
        if (look.litColumns == 0) {
            EXPECT_EQ(lit, 0);
        }
    }
}

TEST_F(FXStereoVintageTest, ThePhasersRangeSliderCarriesLowAndHighAtItsEnds)
{
    place(kInsertBus, 28);
    // Skin positions are used as canvas positions unchanged, which works while the editor begins
    // at the frame's 0, 0.
    const CRect grid = Merra::getSkinFile()->getRect("fx.insertfx.vintagephaser.slider.color.grid.pos");
    const double fontSize = Merra::getSkinFile()->getFont("kDefault_label_font").size;
    auto canvas = paint();
    const CRect below(grid.left - 14, grid.bottom + 2, grid.left + 14, grid.bottom + fontSize);
    const CRect belowRight(grid.right - 16, grid.bottom + 2, grid.right + 16, grid.bottom + fontSize);
    EXPECT_GT(brightestIn(*canvas, below), 250) << "LOW under the left end";
    EXPECT_GT(brightestIn(*canvas, belowRight), 250) << "HIGH under the right end";
    // Forty pixels around the middle of the same row. The bare area reads about 101, under the
    // limit of 150, so only extra ink fails this.
    const CRect middle(grid.left + grid.getWidth() / 2 - 20, grid.bottom + 2, grid.left + grid.getWidth() / 2 + 20,
                       grid.bottom + fontSize);
    EXPECT_LT(brightestIn(*canvas, middle), 150) << "no caption between them";
}

}  // namespace
