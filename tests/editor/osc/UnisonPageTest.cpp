// The B-Saw page: the voices and octaves fields with their prefix and modulated entry, the voice
// schematic's marks on pixels (count, place, opacity), the vibrato shape's pictures and the
// vibrato source's show callback with its lifetime.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "VoicingPageFixtures.h"
#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/osc/CUnisonLFOShapeSelector.h"
#include "source/editor/osc/CUnisonVoiceAnimation.h"
#include "source/editor/osc/UnisonoTextEdit.h"
#include "source/editor/widgets/ShapeIconMenuHandlers.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/CCustomLFOShape.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/DisplayCanvas.h"

namespace unisonpagetest {

using Merra::CColor;
using Merra::CRect;
using voicingpagetest::VoicingPageTest;

// Views draw at their own place in the parent, so the canvas has to reach past the right and
// bottom edges of the views under test. The reference picture in the custom shape test uses the
// same size, so both can be read at the same coordinates.
constexpr int32_t kCanvasWidth = 300;
constexpr int32_t kCanvasHeight = 200;

// The animation alone on black, in its parent's coordinates.
std::unique_ptr<displaytest::AggCanvas> drawnOnBlack(Merra::CView& view)
{
    auto canvas = std::make_unique<displaytest::AggCanvas>(kCanvasWidth, kCanvasHeight);
    canvas->paint(CColor(0, 0, 0, 255));
    // The view is not moved to the origin. Callers therefore read pixels at getViewSize()
    // coordinates, not from 0, 0.
    view.draw(canvas->context());
    return canvas;
}

// Row just above the middle line: inside a mark's ellipse, clear of the line.
double markRow(const Merra::CUnisonVoiceAnimation& animation)
{
    const CRect& r = animation.getViewSize();
    // With top 10 and height 41 the middle is 30.5, cut to 30, and the row read is 28.
    return std::trunc(r.getHeight() * 0.5 + r.top) - 2.0;
}

// The three channels are summed, so faint traces still count as dark: 10, 10, 10 gives 30 and is
// dark, 11, 10, 10 is lit.
bool lit(const CColor& c) { return c.red + c.green + c.blue > 30; }

// The fill a colour at the alpha leaves over black.
CColor overBlack(const CColor& colour, int alpha)
{
    // Over black only the source's share is left, and the integer division drops the fraction: 200
    // at alpha 156 gives 122. The colour's own alpha is not used.
    return CColor(uint8_t(colour.red * alpha / 255), uint8_t(colour.green * alpha / 255),
                  uint8_t(colour.blue * alpha / 255), 255);
}

// The tolerance holds for each channel by itself, and alpha is not compared. A tolerance of 0 asks
// for identical red, green and blue.
bool near(const CColor& a, const CColor& b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

TEST_F(VoicingPageTest, TheVoicesFieldAndTheSchematicCountTheUnisonVoices)
{
    Merra::CUnisonContainer* page = unison(1);
    ASSERT_NE(page, nullptr);
    Merra::UnisonoTextEdit* voices = page->getVoicesField();
    Merra::CUnisonVoiceAnimation* animation = page->getAnimation();
    ASSERT_NE(voices, nullptr);
    ASSERT_NE(animation, nullptr);
    Ostra::IPluginParameter* count = oscParameter(1, Merra::CUnisonContainer::kVoices);
    // Full mix makes the side voices visible and full detune spreads them. Without both, the pixel
    // loop below could not tell a missing mark from a hidden or stacked one.
    setPlainValue(oscParameter(1, Merra::CUnisonContainer::kMix), 1.0);
    setPlainValue(oscParameter(1, Merra::CUnisonContainer::kDetune), 1.0);
    // The plain value counts from two voices up, so plain 0 is 2 voices and plain 5 is 7.
    struct Row {
        double plain;
        const char* text;
        int32_t marks;
    };
    // The count goes down from 7 to 2 and up again to 5, so marks or text left from the previous
    // row would show.
    for (const Row& row : {Row{5.0, "VCS: 7", 7}, Row{0.0, "VCS: 2", 2}, Row{3.0, "VCS: 5", 5}}) {
        SCOPED_TRACE(row.text);
        setPlainValue(count, row.plain);
        frame()->notify(nullptr, Notify::PresetChanged);
        voices->updateFromParameter(count);
        // The picture is dropped. The draw comes first so that the text and the modulated state
        // are read after a paint.
        drawnOnBlack(*voices);
        EXPECT_EQ(voices->getShownText(), row.text);
        EXPECT_FALSE(voices->shownModulated());
        EXPECT_EQ(animation->getVoiceCount(), row.marks);
        // With full detune every voice has a place of its own; a voice past the count none.
        auto canvas = drawnOnBlack(*animation);
        const double y = markRow(*animation);
        // Both sides are checked by the equality: with 5 marks, voices 0 to 4 must be lit and
        // those from 5 on must be dark at the place markX gives them.
        for (int32_t i = 0; i < Merra::CUnisonVoiceAnimation::kVoices; ++i)
            EXPECT_EQ(lit(canvas->at(int(std::lround(animation->markX(i))), int(y))), i < row.marks) << "voice " << i;
    }
    EXPECT_EQ(page->getOctavesField()->getPrefix(), "OCTS: ");
}

TEST_F(VoicingPageTest, TheMixSetsWhichMarksShowAndHowBrightAndNoDetuneStacksThemInTheMiddle)
{
    Merra::CUnisonContainer* page = unison(0);
    ASSERT_NE(page, nullptr);
    Merra::CUnisonVoiceAnimation* animation = page->getAnimation();
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const CColor base = skin->getColor("osc.bsaw.unisondisplay.color_base");
    const CColor other = skin->getColor("osc.bsaw.unisondisplay.color_other");
    // Plain 5 is seven voices, which is why the loops below run over voices 0 to 6.
    setPlainValue(oscParameter(0, Merra::CUnisonContainer::kVoices), 5.0);
    setPlainValue(oscParameter(0, Merra::CUnisonContainer::kDetune), 1.0);
    const double y = markRow(*animation);

    setPlainValue(oscParameter(0, Merra::CUnisonContainer::kMix), 0.0);
    auto alone = drawnOnBlack(*animation);
    // At zero mix only voice 0 shows, at level 0.99785. Alpha does not follow the level linearly:
    // at full mix the centre's level falls to about 45 percent of this one, yet its stroke only
    // goes from 223 to 149.
    const Merra::CUnisonVoiceAnimation::mark_alpha_t centreAlone = Merra::CUnisonVoiceAnimation::alphaOfLevel(0.99785f);
    EXPECT_EQ(centreAlone.stroke, 223);
    EXPECT_EQ(centreAlone.fill, 156);
    // The fill's opacity read off the pixel inside the mark (one unit for the rounding).
    EXPECT_TRUE(near(alone->at(int(std::lround(animation->markX(0))), int(y)), overBlack(base, 156), 2));
    // A hidden voice still has a position, so its pixel can be probed and must have stayed black.
    for (int32_t i = 1; i < 7; ++i)
        EXPECT_FALSE(lit(alone->at(int(std::lround(animation->markX(i))), int(y)))) << "voice " << i << " hidden";

    setPlainValue(oscParameter(0, Merra::CUnisonContainer::kMix), 1.0);
    auto all = drawnOnBlack(*animation);
    // Full mix lowers the centre to 0.44419 and raises the sides to about 0.58196, so the side
    // marks end up brighter than the centre, 119 against 104 in the fill.
    const auto centre = Merra::CUnisonVoiceAnimation::alphaOfLevel(0.99785f - 0.55366f);
    const auto side = Merra::CUnisonVoiceAnimation::alphaOfLevel(0.54646f + 0.0354976f);
    EXPECT_EQ(centre.stroke, 149);
    EXPECT_EQ(centre.fill, 104);
    EXPECT_EQ(side.stroke, 170);
    EXPECT_EQ(side.fill, 119);
    EXPECT_TRUE(near(all->at(int(std::lround(animation->markX(0))), int(y)), overBlack(base, 104), 2));
    for (int32_t i = 1; i < 7; ++i)
        EXPECT_TRUE(near(all->at(int(std::lround(animation->markX(i))), int(y)), overBlack(other, 119), 2)) << i;

    setPlainValue(oscParameter(0, Merra::CUnisonContainer::kDetune), 0.0);
    const CRect& r = animation->getViewSize();
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_NEAR(animation->markX(i), r.left + 0.5 * r.getWidth(), 1e-3) << "the span is a hair under 0.3";
    auto stacked = drawnOnBlack(*animation);
    EXPECT_TRUE(lit(stacked->at(int(r.left + 0.5 * r.getWidth()), int(y))));
    // Probes a spot well left of the middle: in a view 150 wide this is about 20 from the left
    // edge, while the stacked marks sit at 75.
    EXPECT_FALSE(lit(stacked->at(int(std::lround(r.left + 0.133 * r.getWidth())), int(y)))) << "no mark off the middle";
}

TEST_F(VoicingPageTest, TheSchematicStopsFollowingItsParametersWhenRemoved)
{
    Merra::CUnisonContainer* page = unison(0);
    ASSERT_NE(page, nullptr);
    Merra::CUnisonVoiceAnimation* animation = page->getAnimation();
    Ostra::IPluginParameter* count = oscParameter(0, Merra::CUnisonContainer::kVoices);
    setPlainValue(count, 1.0);
    // No updateFromParameter call is made here, so the 3 can only come from the animation
    // following the parameter by itself.
    EXPECT_EQ(animation->getVoiceCount(), 3) << "followed while in the tree";
    // The extra reference keeps the animation alive once the page gives up its own in removeView.
    // Without it the calls below would touch a deleted view.
    animation->remember();
    page->removeView(animation, true);
    setPlainValue(count, 4.0);
    // Even a direct update must be ignored after removal. Had it been taken, plain 4 would give 6
    // voices instead of the 3 checked next.
    animation->updateFromParameter(count);
    EXPECT_EQ(animation->getVoiceCount(), 3);
    // Balances the remember() above, so the animation must not be used after this.
    animation->forget();
}

TEST_F(VoicingPageTest, AModulatedVoiceCountShowsInTheModulationColour)
{
    Merra::CUnisonContainer* page = unison(0);
    ASSERT_NE(page, nullptr);
    Merra::UnisonoTextEdit* voices = page->getVoicesField();
    setPlainValue(oscParameter(0, Merra::CUnisonContainer::kVoices), 5.0);
    voices->updateFromParameter(voices->getParameter());
    ASSERT_NE(voices->getModControlTarget(), nullptr) << "the voice count is a modulation target";
    // Every voice's offset brings the count from 7 down to 4 (plain 2 of 0..5).
    std::vector<float> offsets(Merra::IModControl::kVoices, -0.6f);
    // The offset works on the normalized value: 5 of 5 is 1.0, less 0.6 leaves 0.4, which is plain
    // 2 and so 4 voices. The field is given a raw pointer into the local vector.
    voices->setVoiceValueSource(offsets.data(), true);
    auto canvas = drawnOnBlack(*voices);
    EXPECT_EQ(voices->getShownText(), "VCS: 4");
    EXPECT_TRUE(voices->shownModulated());
    const CColor modulation = Merra::getSkinFile()->kDialModulationColor;
    EXPECT_TRUE(near(voices->getModulationTextColor(), modulation, 0));
    int inModulationColour = 0;
    const CRect& r = voices->getViewSize();
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            inModulationColour += near(canvas->at(x, y), modulation, 24) ? 1 : 0;
    // Counting several pixels, with a tolerance of 24 per channel, allows for softened glyph edges
    // while a stray pixel or two is not enough to pass.
    EXPECT_GT(inModulationColour, 5) << "the text is drawn in the modulation colour";
    // The offsets vector dies with this test, so the pointer into it is replaced before the field
    // can be drawn again.
    voices->setVoiceValueSource(nullptr, false);
}

TEST_F(VoicingPageTest, ACustomShapeShowsTheEditorsPictureAndFollowsItsEdit)
{
    Merra::CUnisonContainer* page = unison(0);
    ASSERT_NE(page, nullptr);
    Merra::CUnisonLFOShapeSelector* shape = page->getShapeSelector();
    ASSERT_NE(shape, nullptr);
    // The loop below dereferences twelve entries, so a shorter menu has to end the test here.
    ASSERT_EQ(shape->getNbEntries(), 12);
    const char* const titles[] = {"Sine", "Tri", "Ramp Up", "Ramp Down", "Sqr", "Random SQR",
                                  "Random Tri", "AbsDblSine", "Trapeze", "Cus1", "Cus2", "Cus3"};
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_STREQ(shape->getEntry(i)->getTitle(), titles[i]);
        // The tag equals the index, which ties menu position to the parameter's plain value: plain
        // 10 selects entry 10, "Cus2".
        EXPECT_EQ(shape->getEntry(i)->getTag(), i);
        EXPECT_NE(shape->getImage(i), nullptr) << titles[i];
    }
    setPlainValue(oscParameter(0, Merra::CUnisonContainer::kVibratoShape), 10.0);
    shape->updateFromParameter(shape->getParameter());
    ASSERT_EQ(shape->getCurrentIndex(false), 10);
    // The numbering differs by place: entry 10 goes with the editor's icon 2 and with the core's
    // custom shape 1 used below.
    Merra::CBitmap* picture = world->editor()->getCustomShapeIcon(2);
    // Compares pointers, not pixels: the selector must show the editor's own bitmap, so a redraw
    // of that bitmap reaches it without a new image being set.
    ASSERT_EQ(shape->getImage(10), picture);

    // Draws the selector and, separately, the editor's bitmap at the same rectangle, and requires
    // identical pixels. The selector's pixels are returned row by row, so two results can be
    // compared index by index.
    auto expectPicture = [&](const char* when) {
        SCOPED_TRACE(when);
        auto shown = drawnOnBlack(*shape);
        displaytest::AggCanvas expected(kCanvasWidth, kCanvasHeight);
        expected.paint(CColor(0, 0, 0, 255));
        picture->drawTransparent(expected.context(), shape->getViewSize(), Merra::CPoint(0, 0));
        const CRect& r = shape->getViewSize();
        int differing = 0, inked = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                differing += near(shown->at(x, y), expected.at(x, y), 0) ? 0 : 1;
                inked += lit(shown->at(x, y)) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
        // Two blank pictures would also be identical, so some ink is required as well.
        EXPECT_GT(inked, 50);
        std::vector<CColor> pixels;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                pixels.push_back(shown->at(x, y));
        return pixels;
    };
    CCustomLFOShape::envelope_t* custom = core().getCustomLFOShape(1);
    ASSERT_NE(custom, nullptr);
    // Starts from a known shape, so the comparison does not depend on what the slot held before.
    custom->initDefaultShape();
    // The envelope is changed directly through its pointer, so this notification is what announces
    // the change to the editor's side.
    frame()->notify(nullptr, Notify::CustomLFOShapeChanged);
    const std::vector<CColor> before = expectPicture("the default shape");
    // The shape now falls where it rose.
    for (libFX::NPointNode* node = custom->firstPoint; node; node = node->next) {
        // Mirrors the curve about zero: a level of 0.5 becomes -0.5, and a point at 0 stays where
        // it is.
        node->point.level = -node->point.level;
        custom->updatePoint(node);
    }
    frame()->notify(nullptr, Notify::CustomLFOShapeChanged);
    // Read before expectPicture draws the selector again, since drawing can clear the dirty flag.
    EXPECT_TRUE(shape->isDirty()) << "the edit asks for a repaint";
    const std::vector<CColor> after = expectPicture("after the edit");
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += near(before[i], after[i], 0) ? 0 : 1;
    // Matching the bitmap is not enough, as both could still hold the old picture. The pixels must
    // also have moved on from the first drawing.
    EXPECT_GT(changed, 50);
}

TEST_F(VoicingPageTest, CopiesOfTheShapeMenuEachOwnTheirHandler)
{
    Merra::CUnisonContainer* page = unison(0);
    ASSERT_NE(page, nullptr);
    Merra::CUnisonLFOShapeSelector* shape = page->getShapeSelector();
    auto* copy = static_cast<Merra::CUnisonLFOShapeSelector*>(shape->newCopy());
    ASSERT_NE(copy, nullptr);
    // A shared handler would be left dangling in one menu when the other is destroyed.
    EXPECT_NE(copy->getOwnHandler(), shape->getOwnHandler());
    // The cast brings both sides to the interface type, so the check says that the copy calls its
    // own handler and not the one of the selector it was made from.
    EXPECT_EQ(copy->getItemHandler(), static_cast<Merra::IMenuItemHandler*>(copy->getOwnHandler()));
    EXPECT_EQ(copy->getImage(10), shape->getImage(10));
    EXPECT_TRUE(copy->isTypeOf("CUnisonLFOShapeSelector"));
    EXPECT_TRUE(copy->isTypeOf("COptionMenu"));
    copy->forget();
    // The page's own selector still draws through its handler (the address sanitizer watches).
    EXPECT_EQ(shape->getItemHandler(), static_cast<Merra::IMenuItemHandler*>(shape->getOwnHandler()));
    // The picture is not examined. The draw is there to run the handler after the copy has been
    // released.
    drawnOnBlack(*shape);
}

TEST_F(VoicingPageTest, TheVibratoSourceShowsThePageAndHighlightsRateAndAmount)
{
    Merra::CUnisonContainer* page = unison(2);
    ASSERT_NE(page, nullptr);
    mod_source_t* source = core().getModHandler()->findSourceByName("OSC_VIBRATO_2");
    ASSERT_NE(source, nullptr);
    // The page registers itself as the callback's argument, a raw pointer that is valid only while
    // the page lives.
    ASSERT_EQ(source->locateArgument, page);
    ASSERT_NE(source->locateCallback, nullptr);
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const CRect rate = skin->getRect("osc.bsaw.dial.vibratorfreq.pos");
    const CRect amount = skin->getRect("osc.bsaw.dial.vibratoramount.pos");
    const CRect& highlight = page->getHighlightRect();
    // The highlight takes its left and bottom from the amount dial and its top and right from the
    // rate dial. With rate at 60, 10, 90, 40 and amount at 20, 30, 50, 60 it is 20, 10, 90, 60.
    EXPECT_EQ(highlight.left, amount.left);
    EXPECT_EQ(highlight.top, rate.top);
    EXPECT_EQ(highlight.right, rate.right);
    EXPECT_EQ(highlight.bottom, amount.bottom);
    // Rectangles that were all zero would pass the four checks above, so a real width is required
    // too.
    EXPECT_GT(page->getHighlightRect().getWidth(), 0);

    // Both the oscillator tab and the voicing switch are first moved away, so the callback has to
    // bring back each of them.
    tabs->selectTab(0);
    voicingSwitch(2)->selectTab(1);
    auto* hack = dynamic_cast<CFrameHack*>(frame());
    ASSERT_NE(hack, nullptr);
    // The old count is also the index of the next highlight: with 3 present, the new one is number
    // 3 and the count becomes 4.
    const int32_t highlights = hack->getHighlightCount();
    source->locateCallback(source, source->locateArgument);
    EXPECT_EQ(tabs->getSelected(), 2);
    EXPECT_EQ(voicingSwitch(2)->getSelected(), 0) << "B-Saw";
    ASSERT_EQ(hack->getHighlightCount(), highlights + 1);
    // The page's children share its coordinates.
    const CRect shownAt = hack->getHighlight(highlights).rect;
    const CRect expectedAt = inFrame(page->getAnimation(), page->getHighlightRect());
    EXPECT_EQ(shownAt.left, expectedAt.left);
    EXPECT_EQ(shownAt.top, expectedAt.top);
    EXPECT_EQ(shownAt.right, expectedAt.right);
    EXPECT_EQ(shownAt.bottom, expectedAt.bottom);

    // Without a source of its oscillator nothing is installed.
    auto* stray = new Merra::CUnisonContainer(CRect(0, 0, 292, 196), frame(), 8, &core());
    // The stray page is made for index 8, which has no vibrato source, so the lookup must end in
    // null even though valid tabs are passed.
    stray->assignShowModGUIEvent(tabs, voicingSwitch(2));
    EXPECT_EQ(stray->getVibratoSource(), nullptr);
    stray->forget();

    // The editor closes: the callback points nowhere that is gone.
    world->editor()->close();
    // The source is still readable after the close because it belongs to the core's modulation
    // handler, while the page it pointed to goes with the editor.
    EXPECT_EQ(source->locateCallback, nullptr);
    EXPECT_EQ(source->locateArgument, nullptr);
    // Leaves the editor open again, as the test found it. The page and frame pointers taken before
    // the close must not be used from here on.
    world->open();
}

}  // namespace unisonpagetest
