// The effect editor base's building operations, with input through the frame's window on the
// fake window system: the corona dial and the modulation knob over it, value boxes and menus
// over their frames, modulated or plain by the parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FXEditorModFixtures.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/presets/CInsertFXPresetInterface.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/modmatrix/CModHandler.h"

namespace {

using fxmodtest::FXEditorModTest;
using Merra::CColor;
using Merra::CRect;

// The parameters of a probe effect without slot targets; its last one is not automatable.
struct FXBuildingPlainParameters {
    FXBuildingPlainParameters() : effect(new fxtest::ProbeEffect(1.0f, 3, 1)) {}
    // The effect is reference counted, so forget gives up the constructor's reference instead of a
    // delete. Every test that uses the struct keeps it as a local, so the parameters it hands out
    // live to the end of the test body.
    ~FXBuildingPlainParameters() { effect->forget(); }
    fxtest::ProbeEffect* effect;
};

// Scans pixel by pixel and stops at the first match. Right and bottom are exclusive: for (110,
// 100, 170, 116) it reads x 110 to 169 and y 100 to 115. An empty rectangle has no ink.
bool fxBuildingHasInk(const displaytest::Canvas& canvas, const CRect& r, bool (*matches)(const CColor&))
{
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            if (matches(canvas.at(x, y)))
                return true;
    return false;
}

// Matches only nearly solid text in the skin's yellow (255, 255, 0). The box fill (40, 0, 40) and
// its frame line (0, 90, 0) fail, and so does a half covered glyph edge over the fill, whose red
// is about 147.
bool fxBuildingYellowInk(const CColor& c) { return c.red > 150 && c.green > 150 && c.blue < 80; }
// Cannot match a pixel the yellow test accepts: that one needs blue below 80, this one above 150.
// The two together therefore tell which of the two texts was drawn.
bool fxBuildingModulationInk(const CColor& c) { return c.blue > 150 && c.green > 100 && c.red < 110; }

using FXEditorBuilding = FXEditorModTest;

TEST_F(FXEditorBuilding, ADialTurnsItsParameterAndADoubleClickResetsIt)
{
    Merra::modable_knob_result_t out;
    editor->addDial(&out, "fx.insertfx.probe.dial.drive", parameter(CFXClipper::kMix));
    auto* dial = dynamic_cast<Merra::CCoronaDial*>(out.dial);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(out.view, out.dial);
    // The skin gives position and size, (120,40) and (40,40), so right is 120 + 40 = 160 and
    // bottom is 40 + 40 = 80.
    EXPECT_EQ(modwidgettest::rectText(dial->getViewSize()), "(120, 40, 160, 80)");
    EXPECT_EQ(dial->getParameter(), parameter(CFXClipper::kMix));
    EXPECT_EQ(dial->ringWidth, 4.0f);
    EXPECT_EQ(dial->getStyle(), 1);
    EXPECT_EQ(dial->getInnerDiameter(), 20.0f);
    EXPECT_TRUE(dial->getAlternativeDefaultReset());

    // The inner disc in its colour at the centre, the ring's background at the bottom left.
    auto canvas = paint();
    // (140, 60) is the middle of the dial, and the inner disc is 20 across, so the sample lies
    // well inside it. The tolerance of 8 allows for drawing differences.
    EXPECT_TRUE(modwidgettest::sameColour(canvas->at(140, 60), CColor(0, 0, 200, 255), 8));

    parameter(CFXClipper::kMix)->setNormalized(0.2, 0);
    // Starting at 0.2 leaves room to turn up. Window y grows downwards, so going from 60 to 20 is
    // a drag of 40 pixels up.
    drag(140, 60, 140, 20);
    const double turned = parameter(CFXClipper::kMix)->getNormalized();
    EXPECT_GT(turned, 0.3) << "an upward drag turns it up";
    EXPECT_NEAR(dial->getValue(), turned, 1e-4);

    // A double click (a second press 100 ms after the first) goes back to the default.
    send(gui::RawInput::kButtonPress, 140, 60, 1);
    // The last argument is the time gap before the event. Two gaps of 50 put the second press 100
    // ms after the first, while the default of 700 sets the first press well apart from the drag
    // before it. The state is that from before the event, so a release carries the held button and
    // a press does not.
    send(gui::RawInput::kButtonRelease, 140, 60, 1, testsupport::FakeWindowInput::kLeftHeld, 50);
    send(gui::RawInput::kButtonPress, 140, 60, 1, 0, 50);
    send(gui::RawInput::kButtonRelease, 140, 60, 1, testsupport::FakeWindowInput::kLeftHeld, 50);
    EXPECT_NEAR(parameter(CFXClipper::kMix)->getNormalized(), parameter(CFXClipper::kMix)->getDefaultNormalized(),
                1e-4);
}

TEST_F(FXEditorBuilding, OnlyAParameterWithATargetGetsAKnobThatTakesDrops)
{
    FXBuildingPlainParameters plain;
    struct Case {
        const char* name;
        Ostra::IPluginParameter* parameter;
        mod_target_t* target;
    } const cases[] = {
        {"slot parameter", parameter(CFXClipper::kThreshold), targetOf(CFXClipper::kThreshold)},
        {"no target", plain.effect->getProperty(0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the editor between the cases, so that the view counts and indices below refer to
        // this case's dial alone.
        editor->removeAll(true);
        Merra::modable_knob_result_t out;
        editor->addDial(&out, "fx.insertfx.probe.dial.drive", c.parameter);
        ASSERT_NE(out.dial, nullptr);
        EXPECT_EQ(out.knob != nullptr, c.target != nullptr);
        if (!c.target) {
            // Without a target the dial is the only view, and the checks on a second view must be
            // skipped.
            EXPECT_EQ(editor->getNbViews(), 1);
            continue;
        }
        // The knob over the dial, 8 larger on each side, bound to the target.
        ASSERT_EQ(editor->getNbViews(), 2);
        EXPECT_EQ(editor->getView(0), out.dial);
        EXPECT_EQ(editor->getView(1), out.knob);
        EXPECT_EQ(modwidgettest::rectText(out.knob->getViewSize()), "(112, 32, 168, 88)");
        EXPECT_EQ(out.knob->getModTarget(), c.target);
        EXPECT_EQ(out.knob->getKnobParameter(), nullptr) << "the dial, not the knob, edits the parameter";

        // (140, 60) is the centre of both the dial and the knob, so the point alone does not
        // decide which of them gets the drop.
        dropVelocityAt(140, 60);
        EXPECT_TRUE(routes(velocity(), c.target)) << "the knob on top takes the drop";
        // A press still reaches the dial underneath.
        c.parameter->setNormalized(0.1, 0);
        drag(140, 60, 140, 30);
        // The bound lies just above the 0.1 set before the drag: it shows that the press arrived,
        // not how far the dial turns per pixel.
        EXPECT_GT(c.parameter->getNormalized(), 0.15);
    }
}

TEST_F(FXEditorBuilding, AValueBoxFollowsItsDialAndShowsTheModulatedValueOfAnAutomatableParameter)
{
    FXBuildingPlainParameters plain;
    Merra::modable_knob_result_t out;
    editor->addDialWithTextBox(&out, "fx.insertfx.probe.dial.drive", "fx.insertfx.probe.textbox.drive",
                               parameter(CFXClipper::kMix));
    ASSERT_NE(out.dial, nullptr);
    // Only the value box has a frame; the dial and its knob are not counted here.
    ASSERT_EQ(editor->getFramedViewCount(), 1);
    // Dial, knob, then the box's frame and the box.
    ASSERT_EQ(editor->getNbViews(), 4);
    auto* frameView = dynamic_cast<CBGView*>(editor->getView(2));
    auto* box = dynamic_cast<Merra::Merra_TextEditModable*>(editor->getView(3));
    ASSERT_NE(frameView, nullptr);
    ASSERT_NE(box, nullptr) << "an automatable parameter's box shows modulation";
    EXPECT_EQ(frameView->getWrappedView(), box);
    EXPECT_EQ(modwidgettest::rectText(frameView->getViewSize()), "(110, 100, 170, 116)");
    EXPECT_EQ(box->getShowModulatedText(), Merra::Merra_TextEditModable::kShowModulatedText);
    EXPECT_EQ(box->getParameter(), parameter(CFXClipper::kMix));
    EXPECT_TRUE(box->getTransparency());

    parameter(CFXClipper::kMix)->setNormalized(0.2, 0);
    // A copy of the characters, so the comparison after the drag is between two texts and not
    // between two looks at the box's present one.
    const std::string before = box->getText();
    drag(140, 60, 140, 20);
    EXPECT_NE(std::string(box->getText()), before) << "the editor passed the dial's change on to the box";

    const CRect boxArea(110, 100, 170, 116);
    {
        auto canvas = paint();
        // Two pixels in from the top left corner is past the frame's line of width 1 and still
        // clear of the text, so the fill colour shows.
        EXPECT_TRUE(modwidgettest::sameColour(canvas->at(112, 102), fxmodtest::kBoxFill, 4)) << "the frame under it";
        EXPECT_TRUE(fxBuildingHasInk(*canvas, boxArea, fxBuildingYellowInk));
        EXPECT_FALSE(fxBuildingHasInk(*canvas, boxArea, fxBuildingModulationInk));
    }
    // No voice plays: the box reads the target all the same.
    parameter(CFXClipper::kMix)->setNormalized(0.2, 0);
    // Written straight into the parameter's second float, beside the value. Setting the value back
    // to 0.2 first keeps the sum at 0.7, inside the normalised range.
    setModulationOffset(CFXClipper::kMix, 0.5f);
    {
        auto canvas = paint();
        EXPECT_TRUE(fxBuildingHasInk(*canvas, boxArea, fxBuildingModulationInk)) << "the modulated value's text";
        EXPECT_FALSE(fxBuildingHasInk(*canvas, boxArea, fxBuildingYellowInk));
    }
    setModulationOffset(CFXClipper::kMix, 0.0f);

    // Plain boxes: a parameter that is not automatable, and none.
    editor->removeAll(true);
    // The casts give both elements one type, which the braced list needs for its type to be
    // deduced. Property 2 is the last of the probe's parameters.
    for (Ostra::IPluginParameter* p : {static_cast<Ostra::IPluginParameter*>(plain.effect->getProperty(2)),
                                       static_cast<Ostra::IPluginParameter*>(nullptr)}) {
        Merra::Merra_TextEdit* plainBox = editor->addTextBox("fx.insertfx.probe.textbox.drive", p);
        ASSERT_NE(plainBox, nullptr);
        EXPECT_EQ(dynamic_cast<Merra::Merra_TextEditModable*>(plainBox), nullptr);
        EXPECT_EQ(plainBox->getParameter(), p);
        EXPECT_EQ(plainBox->getFontColor().red, 255);
        EXPECT_EQ(plainBox->getFontColor().blue, 0);
    }
    // removeAll also took the first box's frame off the count, which was 1 before; otherwise this
    // would be 3. The box without a parameter is framed as well.
    EXPECT_EQ(editor->getFramedViewCount(), 2);
}

TEST_F(FXEditorBuilding, AnOptionMenuOffersItsChoicesOverItsFrame)
{
    FXBuildingPlainParameters plain;
    static const char* const kChoices[] = {"SOFT", "HARD", "FOLD"};
    Merra::CCustomOptionMenu* menu =
        editor->addOptionMenu("fx.insertfx.probe.textbox.mode", parameter(CFXClipper::kThreshold), kChoices, 3);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<Merra::CCustomOptionMenuModable*>(menu), nullptr);
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_STREQ(menu->getEntry(2)->getTitle(), "FOLD");
    EXPECT_EQ(menu->getParameter(), parameter(CFXClipper::kThreshold));
    ASSERT_EQ(editor->getNbViews(), 2);
    EXPECT_EQ(dynamic_cast<CBGView*>(editor->getView(0))->getWrappedView(), menu);
    EXPECT_EQ(modwidgettest::rectText(menu->getViewSize()), "(200, 100, 280, 116)");

    // A press pops the choices up; a source dropped on the menu is routed to its target.
    click(240, 108);
    EXPECT_NE(frame->getModalView(), nullptr);
    // The popup is the frame's modal view at this point. It has to go before the next drag, whose
    // first press must reach the dropper outside the menu.
    menu->closePopup();
    dropVelocityAt(240, 108);
    EXPECT_TRUE(routes(velocity(), targetOf(CFXClipper::kThreshold)));

    Merra::CCustomOptionMenu* plainMenu =
        editor->addOptionMenu("fx.insertfx.probe.textbox.mode", plain.effect->getProperty(2), kChoices, 3);
    EXPECT_EQ(dynamic_cast<Merra::CCustomOptionMenuModable*>(plainMenu), nullptr);
    EXPECT_EQ(plainMenu->getParameter(), plain.effect->getProperty(2));
    EXPECT_EQ(plainMenu->getNbEntries(), 3);
    // Nothing was removed in between, so the second menu lies over the first at the same place and
    // both frames count.
    EXPECT_EQ(editor->getFramedViewCount(), 2);
}

TEST_F(FXEditorBuilding, ACopiedEditorSharesTheEffectAndItsMenuActsOnTheCopy)
{
    Merra::modable_knob_result_t out;
    editor->addDialWithTextBox(&out, "fx.insertfx.probe.dial.drive", "fx.insertfx.probe.textbox.drive",
                               parameter(CFXClipper::kMix));
    editor->setSendMode(true);
    editor->setMarkerRect(CRect(1, 2, 3, 4));
    // Taken while only the original is attached, so this count includes the original's reference
    // but not the copy's.
    const int32_t areaReferences = area->getReferenceCount();
    const int32_t views = editor->getNbViews();

    auto* copy = static_cast<CFXGenericEditor*>(editor->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getEffect(), clipper);
    EXPECT_STREQ(copy->getEffectName(), "Clipper");
    EXPECT_TRUE(copy->isSendMode());
    EXPECT_EQ(modwidgettest::rectText(copy->getMarkerRect()), "(1, 2, 3, 4)");
    EXPECT_EQ(copy->getFramedViewCount(), 1);
    // No attach call was made for the copy: newCopy puts it into the same container and rebuilds
    // its views there.
    EXPECT_EQ(copy->getContainer(), area);
    EXPECT_EQ(copy->getNbViews(), views);
    // A reference into the copy's own preset interface, so it must not be used once the copy is
    // forgotten.
    const auto& entries = copy->getPresetInterface()->menuEntries;
    // Guards the indices below: size is unsigned, and size - 3 would wrap round on a shorter list.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[entries.size() - 3].label, "-");
    EXPECT_EQ(entries[entries.size() - 2].label, "Copy settings");
    EXPECT_EQ(entries[entries.size() - 1].label, "Paste Settings");

    // The original goes; the copy's own entries still work on the shared effect.
    editor->detachFromContainer();
    editor->forget();
    // TearDown detaches and forgets any editor still set here, so the pointer must be cleared to
    // avoid a second release.
    editor = nullptr;
    parameter(CFXClipper::kMix)->setNormalized(0.3, 0);
    entries[entries.size() - 2].onSelect();
    parameter(CFXClipper::kMix)->setNormalized(0.9, 0);
    // Asked only after the copy entry has run, when there are settings to paste. The value goes
    // 0.3, copied, then 0.9, and pasting must bring 0.3 back.
    ASSERT_TRUE(entries[entries.size() - 1].isEnabled());
    entries[entries.size() - 1].onSelect();
    EXPECT_NEAR(parameter(CFXClipper::kMix)->getNormalized(), 0.3, 1e-4);
    copy->forget();
    // The copy added one reference, the original's detaching took one and the copy's end took
    // another: from 3, say, to 4, 3 and 2. The copy lets go of the container through forget alone,
    // without being detached first.
    EXPECT_EQ(area->getReferenceCount(), areaReferences - 1) << "only the original's reference is gone";
    // The clipboard is static and outlives the test, so settings left in it would be seen by later
    // tests.
    FXSettingsClipboard::clear();
}

TEST_F(FXEditorBuilding, ACopiedSliderKeepsItsOwnModulationControls)
{
    FXBuildingPlainParameters plain;
    auto* original = new Merra::CCommenFXSlider("fx.insertfx.probe.slider.freq", parameter(CFXClipper::kFilter),
                                                parameter(CFXClipper::kThreshold), 20.0f, 20000.0f, true);
    ASSERT_NE(original->getLowModControl(), nullptr);
    auto* copy = static_cast<Merra::CCommenFXSlider*>(original->newCopy());
    // Forgotten before any check on the copy, so a control still shared with the original would
    // show up in what follows.
    original->forget();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSquareRoot());
    EXPECT_EQ(copy->getMaximum(), 20000.0f);
    ASSERT_NE(copy->getLowModControl(), nullptr);
    EXPECT_EQ(copy->getZones().size(), 2u);
    editor->addView(copy);
    // Drawn and dropped on after the original is gone: nothing of it is used.
    paint();
    // The slider spans x 190 to 390 and y 10 to 30, so this point is 5 pixels from its right edge
    // and halfway down.
    dropVelocityAt(385, 20);  // the high handle at the right end
    // The high handle belongs to the first parameter given to the constructor, kFilter, so the
    // route must lead to that one and not to kThreshold.
    EXPECT_TRUE(routes(velocity(), targetOf(CFXClipper::kFilter)));
}

}  // namespace
