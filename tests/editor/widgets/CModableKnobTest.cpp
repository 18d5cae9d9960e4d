// The modulation-aware knob: the dial its skin item chooses, the double click that resets it,
// a host change redrawing it, a parameter without a target, idle passes that draw only on a
// visible change, and the drop highlight over the dial at draw layer 20.
#include "source/editor/widgets/CModableKnob.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ModWidgetFixtures.h"
#include "lib/Merra_CControl.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CBitmapShadowDial.h"
#include "source/editor/widgets/CCompositeDial.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CMakroDial.h"
#include "source/editor/widgets/CModulateValueGauge.h"
#include "source/editor/widgets/CModulationController.h"
#include "source/engine/CoreNotifications.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"

namespace cmodableknobtest {

namespace {

using Call = editortest::RecordingHostCallback::Call;
using Merra::CColor;
using Merra::CRect;
using Merra::CSkinFile;
using modwidgettest::rectText;

// A 40 x 40 dial at (150, 40): the knob spans (142, 32) to (198, 88).
CSkinFile::dialinfo_item_t knobItem(int32_t useMacroDial)
{
    // Fields that are not set here keep the defaults of the item, and the tests add what they need
    // to the returned copy. The knob's rectangle is the item's grown by 8 on each side, so inside
    // the knob the item itself sits at (8, 8, 48, 48).
    CSkinFile::dialinfo_item_t item;
    item.pos = CRect(150, 40, 190, 80);
    item.use_macro_dial = useMacroDial;
    item.controller_offset = Merra::CPoint(-5, -5);
    return item;
}

// Counts the knob's own redraw requests.
class CountingKnob : public Merra::CModableKnob {
public:
    using CModableKnob::CModableKnob;
    // A request counts even if the knob is already dirty, while clearing the flag does not. The
    // call always goes on to the base class, so the knob behaves as usual.
    void setDirty(bool dirty = true) override
    {
        if (dirty)
            ++redraws;
        CModableKnob::setDirty(dirty);
    }
    int redraws = 0;
};

// The frame is made by the first addKnob call instead of in a SetUp, so a test must add a knob
// before it uses route() or the frame.
class ModableKnob : public modwidgettest::ModWidgetTest {
protected:
    // Only the knob in the member is unbound here, which is the last one added. A test that adds
    // several unbinds the others itself. The two macro parameters go back to 0, so a value set by
    // one test does not reach the next.
    void TearDown() override
    {
        if (knob)
            knob->setParameter(nullptr);
        frame.reset();
        macroParameter(1)->setNormalized(0.0, 2);
        macroParameter(2)->setNormalized(0.0, 2);
        ModWidgetTest::TearDown();
    }
    // The knob in a frame over the recording host.
    template <class Knob = Merra::CModableKnob>
    Knob* addKnob(const CSkinFile::dialinfo_item_t& item, CQuorvelParam* parameter, CQuorvelParam* second = nullptr)
    {
        // Later calls reuse the frame, so several knobs can be in it at once, even at the same
        // place.
        if (!frame)
            frame = std::make_unique<CFrameHack>(CRect(0, 0, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight),
                                                 &hostWindow, &hostEditor);
        auto* made = new Knob(item, frame.get(), core, parameter, second, nullptr);
        frame->addView(made);
        // The member is a bare pointer to a view in the frame. A test that removes the knob itself
        // has to set it to null, or TearDown would use a destroyed view.
        knob = made;
        return made;
    }
    // Adding appends a slot, so the strength goes to the last one. The notification comes after
    // the rebuild, when the knobs can read the new table.
    void route(mod_source_t* from, mod_target_t* to, float strength)
    {
        matrix()->addRoute(from, to, 0);
        matrix()->setSlotStrength(matrix()->getNumSlots() - 1, strength);
        matrix()->rebuildRouteTable();
        frame->notify(nullptr, Notify::ModMatrixModified);
    }

    // Members are destroyed in reverse order, so the declaration order is part of the design:
    // hostEditor holds the address of host, and the frame is given the addresses of hostWindow and
    // hostEditor. Each has to come before its user.
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor hostEditor{&host, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight};
    int hostWindow = 0;
    testsupport::FakeWindowInput input;  // outlives the frame
    std::unique_ptr<CFrameHack> frame;
    Merra::CModableKnob* knob = nullptr;
};

TEST_F(ModableKnob, TheSkinItemChoosesTheDialAndItsLook)
{
    // item changes a fresh knobItem(0) before the knob is built, dialRect is the expected place in
    // the knob's own coordinates, and check looks at what is special to that kind of dial.
    struct Row {
        const char* name;
        std::function<void(CSkinFile::dialinfo_item_t&)> item;
        bool second;  // a second parameter makes a composite dial
        const char* dialRect;
        std::function<void(Merra::CControl*)> check;
    };
    const Row rows[] = {
        {"a film strip at (8, 8, w + 8, h + 8) for use_macro_dial 0 with a picture",
         [](CSkinFile::dialinfo_item_t& item) {
             item.bitmap_path = "editor/strip.png";
             item.height_of_one = 20;
             item.num_bitmaps = 2;
             item.disable_shadow = true;
         },
         false, "(8, 8, 48, 48)",
         [](Merra::CControl* dial) {
             auto* film = dynamic_cast<Merra::CBitmapShadowDial*>(dial);
             ASSERT_NE(film, nullptr);
             EXPECT_TRUE(film->isShadowDisabled());
         }},
        {"a macro dial 3 larger for use_macro_dial 1",
         [](CSkinFile::dialinfo_item_t& item) { item.use_macro_dial = 1; }, false, "(5, 5, 51, 51)",
         [](Merra::CControl* dial) {
             EXPECT_STREQ(dial->getClassName(), "CMakroDial");
             // This row leaves disable_shadow alone, so it covers the default, while the strip and
             // composite rows cover the flag being set.
             EXPECT_FALSE(static_cast<Merra::CMakroDial*>(dial)->isShadowDisabled());
         }},
        {"a macro dial at the strip's place for use_macro_dial 0 without a picture",
         [](CSkinFile::dialinfo_item_t& item) { item.bitmap_path = "editor/none.png"; }, false, "(8, 8, 48, 48)",
         [](Merra::CControl* dial) { EXPECT_STREQ(dial->getClassName(), "CMakroDial"); }},
        {"a corona with its ring and inner circle for use_macro_dial 2",
         [](CSkinFile::dialinfo_item_t& item) {
             item.use_macro_dial = 2;
             item.line_width = 4;
             item.corona_color = CColor(10, 200, 30, 255);
             item.corona_bg = CColor(40, 40, 40, 255);
             item.style = 1;
             item.inner_size = 12.0f;
             item.inner_color = CColor(1, 2, 3, 255);
         },
         false, "(5, 5, 51, 51)",
         [](Merra::CControl* dial) {
             auto* corona = dynamic_cast<Merra::CCoronaDial*>(dial);
             ASSERT_NE(corona, nullptr);
             // The last argument is the allowed difference, and 0 asks for the exact colour from
             // the item.
             EXPECT_EQ(modwidgettest::sameColour(corona->ringColor, CColor(10, 200, 30, 255), 0), true);
             EXPECT_FLOAT_EQ(corona->ringWidth, 4.0f);
             EXPECT_EQ(corona->getStyle(), 1);
             EXPECT_FLOAT_EQ(corona->getInnerDiameter(), 12.0f);
             EXPECT_TRUE(modwidgettest::sameColour(corona->getInnerColour(), CColor(1, 2, 3, 255), 0));
         }},
        {"a composite dial with its colours and radius for a second parameter",
         [](CSkinFile::dialinfo_item_t& item) {
             item.use_macro_dial = 1;
             item.composite_color = CColor(200, 10, 10, 255);
             item.composite_zero_color = CColor(10, 10, 200, 255);
             item.composite_zero_width = 3.0f;
             item.composite_radius = 14.7f;
             item.disable_shadow = true;
         },
         true, "(5, 5, 51, 51)",
         [](Merra::CControl* dial) {
             auto* composite = dynamic_cast<Merra::CCompositeDial*>(dial);
             ASSERT_NE(composite, nullptr);
             EXPECT_EQ(composite->getCompositeParameter(), macroParameter(2));
             EXPECT_TRUE(modwidgettest::sameColour(composite->compositeColor, CColor(200, 10, 10, 255), 0));
             EXPECT_TRUE(modwidgettest::sameColour(composite->zeroColor, CColor(10, 10, 200, 255), 0));
             EXPECT_FLOAT_EQ(composite->zeroWidth, 3.0f);
             // The radius of 14.7 is cut down to 14; rounding would have given 15.
             EXPECT_EQ(composite->getCompositeRadius(), 14);
             EXPECT_TRUE(composite->isShadowDisabled());
         }},
    };
    // The value is set before any knob exists, so the 0.6 checked below shows that a dial takes
    // the parameter's value when it is built, without a change message.
    macroParameter(1)->setNormalized(0.6, 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a new item, so a picture or colour set by one row cannot decide the
        // dial of the next.
        CSkinFile::dialinfo_item_t item = knobItem(0);
        row.item(item);
        Merra::CModableKnob* made = addKnob(item, macroParameter(1), row.second ? macroParameter(2) : nullptr);
        // The knob has the same size for each kind of dial: (150 - 8, 40 - 8) to (190 + 8, 80 +
        // 8). Only the dial inside it differs, by 3 pixels on each side.
        EXPECT_EQ(rectText(made->getViewSize()), rectText(CRect(142, 32, 198, 88)));
        ASSERT_NE(made->dial, nullptr);
        EXPECT_EQ(rectText(made->dial->getViewSize()), row.dialRect);
        EXPECT_EQ(made->getView(made->getNbViews() - 1), made->dial) << "the dial is drawn last, over gauge and handle";
        EXPECT_EQ(made->dial->getParameter(), macroParameter(1));
        EXPECT_FLOAT_EQ(made->dial->getValue(), 0.6f);
        EXPECT_FLOAT_EQ(made->dial->getDefaultValue(), float(macroParameter(1)->getDefaultNormalized()));
        EXPECT_TRUE(made->dial->getAlternativeDefaultReset());
        row.check(made->dial);
        // The dial is unbound before the frame drops the knob, and the member is cleared because
        // TearDown would otherwise go to the removed view.
        made->setParameter(nullptr);
        frame->removeView(made, true);
        knob = nullptr;
    }
}

TEST_F(ModableKnob, EffectParametersBindThroughTheirTargetAndTheEffectConstructorHostsItsDial)
{
    // The list stands for a parameter outside the macros with a modulation target of its own. It
    // is declared before both blocks because the second one relies on the route made in the first.
    modwidgettest::ListParameterWithTarget list(core);
    {
        SCOPED_TRACE("setParameter with the target kept under 'mmxt'");
        Merra::CModableKnob* made = addKnob(knobItem(1), macroParameter(1));
        // The knob starts on macro parameter 1, so this tests a change of binding: target, zone,
        // handle and dial must move over together.
        made->setParameter(&list.property);
        EXPECT_EQ(made->getModTarget(), list.target);
        ASSERT_EQ(made->getZones().size(), 1u);
        EXPECT_EQ(rectText(made->getZones()[0].rect), rectText(made->getDialRect())) << "the dial is the only zone";
        EXPECT_EQ(made->getModHandler(), matrix());
        EXPECT_EQ(made->dial->getParameter(), &list.property);
        route(source("MMX_MIDI_CC1"), list.target, 0.4f);
        EXPECT_TRUE(made->getController()->isVisible()) << "the handle follows the rebound target";
        // Only the field for the route's mode holds the strength and the other stays at 0, so the
        // sum is 0.4 whichever mode the route has.
        EXPECT_NEAR(made->getGauge()->strength[0] + made->getGauge()->strength[1], 0.4f, 1e-6);
        made->setParameter(nullptr);
        EXPECT_EQ(made->getModTarget(), list.target) << "a parameter of neither kind keeps the binding";
        frame->removeView(made, true);
        knob = nullptr;
    }
    {
        SCOPED_TRACE("the effect editors' constructor");
        // The dial comes with a 10 by 10 rectangle and no parameter, so the size found below can
        // only come from the knob's constructor.
        auto* ready = new Merra::CMakroDial(CRect(0, 0, 10, 10), nullptr, nullptr);
        // This knob is made without addKnob, so the fixture's member does not know it and the test
        // removes it itself. The frame is the one that addKnob made in the first block.
        auto* made = new Merra::CModableKnob(knobItem(1), frame.get(), core, list.target, &list.property, ready);
        frame->addView(made);
        EXPECT_EQ(made->dial, static_cast<Merra::CControl*>(ready));
        EXPECT_EQ(rectText(ready->getViewSize()), "(5, 5, 51, 51)");
        // The mouse area has to move along with the view, or the resized dial would still react
        // only in its old rectangle.
        EXPECT_EQ(rectText(ready->getMouseableArea()), "(5, 5, 51, 51)");
        EXPECT_TRUE(ready->getAlternativeDefaultReset());
        EXPECT_EQ(made->getView(made->getNbViews() - 1), ready);
        EXPECT_EQ(made->getModTarget(), list.target);
        EXPECT_EQ(made->getKnobParameter(), nullptr);
        ASSERT_EQ(made->getZones().size(), 1u);
        // No route is added in this block. The handle shows because the one from the first block
        // is still in the matrix and leads to the same target.
        EXPECT_TRUE(made->getController()->isVisible());

        // A copy has children of its own, the handle reading the copy's target.
        std::unique_ptr<Merra::CView> copied(made->newCopy());
        auto* copy = dynamic_cast<Merra::CModableKnob*>(copied.get());
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->getController(), nullptr);
        EXPECT_NE(copy->getController(), made->getController());
        EXPECT_TRUE(copy->isChild(copy->getController()) && copy->isChild(copy->getGauge()) && copy->isChild(copy->dial));
        EXPECT_EQ(copy->getController()->getGauge(), copy->getGauge());
        // The copy is not in a frame and gets no notification, so it is asked directly to read its
        // routes.
        copy->refreshController();
        EXPECT_EQ(copy->getController()->getSlotList(), made->getController()->getSlotList());
        // Views are reference counted. The unique_ptr therefore gives up the pointer, and forget()
        // drops the reference instead of a plain delete.
        copied.release()->forget();
        frame->removeView(made, true);
    }
    // The route still names list.target, so the matrix is emptied while list exists. By the time
    // TearDown runs, list is already gone.
    matrix()->clearAllSlots();
    matrix()->rebuildRouteTable();
}

// Three knobs share one frame here. Only the last is in the fixture's member, so the first two are
// unbound inside the test.
TEST_F(ModableKnob, DialAlphaReachesOnlyAMacroDial)
{
    Merra::CModableKnob* macro = addKnob(knobItem(1), macroParameter(1));
    macro->setDialAlpha(0.4f);
    EXPECT_FLOAT_EQ(static_cast<Merra::CMakroDial*>(macro->dial)->getOpacity(), 0.4f);
    Merra::CModableKnob* composite = addKnob(knobItem(1), macroParameter(1), macroParameter(2));
    composite->setDialAlpha(0.7f);
    // The cast holds for a composite dial as well, because it is a kind of macro dial, and that is
    // why the alpha reaches it.
    EXPECT_FLOAT_EQ(static_cast<Merra::CMakroDial*>(composite->dial)->getOpacity(), 0.7f);
    composite->setParameter(nullptr);
    Merra::CModableKnob* corona = addKnob(knobItem(2), macroParameter(1));
    // A corona is not a macro dial, so the knob must not treat it as one when it passes the alpha
    // on.
    corona->setDialAlpha(0.2f);  // ignored
    EXPECT_NE(dynamic_cast<Merra::CCoronaDial*>(corona->dial), nullptr);
    macro->setParameter(nullptr);
}

TEST_F(ModableKnob, ALeftDoubleClickResetsTheDialToTheParametersDefaultInOneGesture)
{
    Merra::CModableKnob* made = addKnob(knobItem(1), macroParameter(1));
    ASSERT_TRUE(input.attach(*frame));
    macroParameter(1)->setNormalized(0.8, 2);
    // Setting the parameter is not enough for the dial to follow; the change has to be announced
    // through the editor, as it is for a host change.
    hostEditor.parameterChanged(macroParameter(1), nullptr);
    EXPECT_FLOAT_EQ(made->dial->getValue(), 0.8f) << "a host change reaches the dial";
    EXPECT_TRUE(made->dial->isDirty()) << "and redraws it";
    // The log is emptied so that it holds only what the clicks cause.
    host.calls.clear();
    input.send(gui::RawInput::kButtonPress, 170, 60, 1, 0);
    input.send(gui::RawInput::kButtonRelease, 170, 60, 1, testsupport::FakeWindowInput::kLeftHeld, 50);
    input.send(gui::RawInput::kButtonPress, 170, 60, 1, 0, 50);
    input.send(gui::RawInput::kButtonRelease, 170, 60, 1, testsupport::FakeWindowInput::kLeftHeld, 50);
    const float standard = float(macroParameter(1)->getDefaultNormalized());
    EXPECT_NEAR(macroParameter(1)->getNormalized(), standard, 1e-6);
    EXPECT_NEAR(made->dial->getValue(), standard, 1e-6);
    // The first click may log a gesture of its own, so only the last three calls are looked at.
    // The size is asserted first because n is unsigned and n - 3 would wrap around for a shorter
    // log.
    ASSERT_GE(host.calls.size(), 3u);
    const size_t n = host.calls.size();
    EXPECT_EQ(host.calls[n - 3].kind, "beginEdit");
    EXPECT_EQ(host.calls[n - 2].kind, "automate");
    EXPECT_NEAR(host.calls[n - 2].value, standard, 1e-6);
    EXPECT_EQ(host.calls[n - 1].kind, "endEdit");
}

// Such a knob must still work as a plain dial. Its handle stays hidden because there is no target
// whose routes it could show.
TEST_F(ModableKnob, AParameterWithoutATargetGivesNoZoneNoHandleAndAWorkingDial)
{
    // Some parameter of the core that the matrix keeps no target for.
    CQuorvelParam* plain = nullptr;
    // Both loops stop as soon as a parameter is found. Indexes without a parameter give null and
    // are passed over, so the upper bound of 200 need not match the real number.
    for (int32_t kind = 0; kind <= kParamKindGlobal && !plain; ++kind)
        for (int32_t index = 0; index < 200 && !plain; ++index) {
            CQuorvelParam* p = core->getModuleParam(kind, 0, index);
            if (p && !Merra::findModTargetOfParameter(p))
                plain = p;
        }
    ASSERT_NE(plain, nullptr);
    // This parameter is not among those that TearDown resets, so its value is kept and restored by
    // the test.
    const double before = plain->getNormalized();
    Merra::CModableKnob* made = addKnob(knobItem(1), plain);
    EXPECT_EQ(made->getModTarget(), nullptr);
    EXPECT_TRUE(made->getZones().empty());
    EXPECT_FALSE(made->getController()->isVisible());
    EXPECT_TRUE(made->getController()->getSlotList().empty());
    // The notification reaches this knob too, so the handle has had the chance to show itself for
    // a route that is not its own.
    route(source("MMX_MIDI_CC1"), macroTarget(1), 0.5f);
    EXPECT_FALSE(made->getController()->isVisible()) << "routes to other targets show nothing";
    made->dial->setValue(0.25f);
    made->dial->valueChanged();
    // The dial was set directly, without mouse input, and the parameter has to follow it.
    EXPECT_NEAR(plain->getNormalized(), 0.25, 1e-6);
    made->setParameter(nullptr);
    plain->setNormalized(before, 2);
}

TEST_F(ModableKnob, IdlePassesRedrawOnlyWhenTheShownModulationMovesByAThousandth)
{
    auto* made = addKnob<CountingKnob>(knobItem(1), macroParameter(1));
    made->modFlags = Merra::IModControl::kUseLastShown;  // the amounts come from the target's last shown values
    mod_target_t* target = macroTarget(1);
    route(source("MMX_MIDI_CC1"), target, 0.5f);
    ASSERT_TRUE(made->getController()->isVisible());
    target->lastShownValue = 0.25f;
    target->lastShownOffset = 0.0f;
    // Building the knob and adding the route may already have asked for redraws, so counting
    // starts from here.
    made->redraws = 0;
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(made->redraws, 1);
    EXPECT_FLOAT_EQ(made->getGauge()->scaledAmount, 0.25f);
    // The repeated passes show that the knob compares with the amount it last showed, and does not
    // redraw on each idle message.
    for (int i = 0; i < 5; ++i)
        frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(made->redraws, 1) << "unchanged modulation draws nothing";
    // 0.2505 is half a thousandth from the shown 0.25, so neither the counter nor the gauge's
    // amount changes.
    target->lastShownValue = 0.2505f;  // the same thousandth
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(made->redraws, 1);
    EXPECT_FLOAT_EQ(made->getGauge()->scaledAmount, 0.25f);
    // 0.2515 is one and a half thousandths from the shown 0.25, which is enough. The gauge takes
    // the exact new amount, not a rounded one, and the second idle pass finds nothing left to do.
    target->lastShownValue = 0.2515f;
    frame->notify(nullptr, Notify::kOnEditorIdle);
    frame->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_EQ(made->redraws, 2) << "one redraw for the change";
    EXPECT_FLOAT_EQ(made->getGauge()->scaledAmount, 0.2515f);
    target->lastShownValue = 0.0f;
}

TEST_F(ModableKnob, AHoveringSourceLightsAnEllipseOverTheDialAtLayerTwenty)
{
    Merra::CModableKnob* made = addKnob(knobItem(1), macroParameter(1));
    // Each call draws the whole frame on a canvas of its own, with the clip opened to the full
    // frame. Earlier pictures thus stay readable and can be compared with later ones.
    const auto paint = [&] {
        frame->setBackgroundColor(modwidgettest::kBackdrop);
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, modwidgettest::kFrameWidth,
                                              modwidgettest::kFrameHeight);
        canvas->context()->setClipRect(CRect(0, 0, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight));
        frame->draw(canvas->context());
        canvas->finish();
        return canvas;
    };
    // The dial spans (147, 37) to (193, 83) in the frame.
    const auto plainCanvas = paint();
    mod_source_t* velocity = source("MMX_MIDI_VELO");
    Merra::CModDragContainer* drag = Merra::CModDragContainer::create(velocity, Merra::CPoint(0, 0));
    // The knob is told of the hover directly, at the middle of the dial, without a real drag
    // through the window.
    made->onDragMove(drag, Merra::CPoint(170, 60));
    ASSERT_TRUE(made->hasHighlightedZone());
    const auto lit = paint();
    const CColor centreBefore = plainCanvas->at(170, 60), centreLit = lit->at(170, 60);
    // White at alpha 50 over the dial's cap, which the dial draws at layer 11.
    EXPECT_NEAR(centreLit.red, centreBefore.red + (255 - centreBefore.red) * 50 / 255, 4);
    EXPECT_NEAR(centreLit.blue, centreBefore.blue + (255 - centreBefore.blue) * 50 / 255, 4);
    // (148, 38) is inside the dial's rectangle but about 31 pixels from its centre at (170, 60),
    // and the ellipse reaches only 23. A highlight drawn as a rectangle would fail here.
    EXPECT_TRUE(modwidgettest::sameColour(lit->at(148, 38), plainCanvas->at(148, 38), 2)) << "the dial's corner is outside the ellipse";
    // (147, 60) is the leftmost point of the ellipse, 23 pixels from the centre, where its frame
    // is drawn.
    const CColor rim = lit->at(147, 60);
    EXPECT_GT(int(rim.blue), int(rim.red) + 60) << "the ellipse's blue frame at the dial's left edge";
    made->onDragLeave(drag, Merra::CPoint(300, 150));
    EXPECT_FALSE(made->hasHighlightedZone());
    const auto after = paint();
    // The centre must have its old colour again, which shows that the highlight is gone from the
    // picture and not just from the knob's state.
    EXPECT_TRUE(modwidgettest::sameColour(after->at(170, 60), centreBefore, 2));
    drag->forget();
}

}  // namespace

}  // namespace cmodableknobtest
