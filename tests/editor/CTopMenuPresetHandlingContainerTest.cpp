// The top menu's preset area from the built factory skin in a core's open editor: its parts
// and tags, the name from the preset messages, a rename typed into the field as one undo step,
// the step buttons on the editor's preset parameters (dark when set from outside, lit while
// pressed), the drop outline; and the simple look-and-feel button's caption on and off.
#include "source/editor/CTopMenuPresetHandlingContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CQrvlSimpleLookFeelButton.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/EditorFixtures.h"
#include "support/MessageRecorderView.h"
#include "support/ViewTreeFixtures.h"
#include "TopBarFixtures.h"
#include "support/editor/RecordingEditorLayer.h"

namespace topmenupresetareatest {

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Call = editortest::RecordingHostCallback::Call;

constexpr uint32_t kReturnKey = 0x0D;

// Each test gets an open editor with the preset area already in its frame. The area sits at (672,
// 16) and is 400 by 40, so the helpers add that offset to a point in the area to get the frame
// coordinates the mouse events need. A fatal failure in SetUp keeps the test body from running, so
// tests may use area without a null check.
class PresetArea : public testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<gui::FakeTextFields>();
        // The raw pointer is taken before the move, because afterwards owned is empty and the
        // installed maker is the only owner. The fake has to be in place before the editor opens
        // so that the name field's edits go through it.
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        frame = world.open();
        ASSERT_NE(frame, nullptr);
        // Starts the history empty, so the step counts and step indices in the tests count only
        // what the test itself does.
        world.core().getUndoManager()->clear();
        area = createTopMenuPresetArea(frame, &world.core());
    }
    void TearDown() override
    {
        // The editor closes while the text field maker is still installed; after the next call the
        // fields pointer must not be used.
        world.close();
        gui::installTextFieldMaker(nullptr);
    }
    CQuorvelPreset& presets() { return *world.core().getPresetHolder(); }
    CUndoManager& undo() { return *world.core().getUndoManager(); }
    std::string stepName(int32_t index)
    {
        // The name stays null if getStepName sets nothing, and a null pointer must not reach the
        // std::string, so it becomes an empty string.
        const char* name = nullptr;
        undo().getStepName(index, &name);
        return name ? name : "";
    }
    // A double click opens the edit; the typed text replaces the selected name.
    void typeName(const char* text)
    {
        // The middle of the field in frame coordinates: x 672 + 200 = 872 and y 16 + 20 = 36.
        CPoint middle(672 + 200, 16 + 20);
        frame->onMouseDown(middle, Merra::kLButton | Merra::kDoubleClick);
        frame->onMouseUp(middle, Merra::kLButton);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // the old name still stored.
        ASSERT_TRUE(area->getNameField()->isEditing());
        fields->type(text);
        fields->press(kReturnKey);
    }
    void clickNext(bool andRelease)
    {
        // The next button spans 368 to 392 by 8 to 32 inside the area, so its centre (380, 20) is
        // (1052, 36) in the frame. Without the release the button stays pressed, and the caller
        // has to send the mouse up.
        CPoint centre(672 + 380, 16 + 20);
        frame->onMouseDown(centre, Merra::kLButton);
        if (andRelease)
            frame->onMouseUp(centre, Merra::kLButton);
    }

    topbartest::FactorySkinEditor world;
    gui::FakeTextFields* fields = nullptr;
    Merra::CFrame* frame = nullptr;
    Merra::CTopMenuPresetHandlingContainer* area = nullptr;
};

TEST_F(PresetArea, HoldsTheNameFieldBetweenTheStepButtonsOfTheEditorsPresetParameters)
{
    EXPECT_TRUE(frame->isChild(area));
    EXPECT_EQ(editortest::text(area->getViewSize()), "(672, 16, 1072, 56)");
    EXPECT_TRUE(area->getTransparency());
    EXPECT_STREQ(area->getClassName(), "CTopMenuPresetHandlingContainer");
    for (const char* name : {"CTopMenuPresetHandlingContainer", "CViewContainer", "CView"})
        EXPECT_TRUE(area->isTypeOf(name)) << name;

    EXPECT_EQ(Merra::CTopMenuPresetHandlingContainer::kNameTag, 0x6E616D65);  // 'n' 'a' 'm' 'e'
    // Packed like the name tag, one ASCII code per byte: 70 72 65 76 is p r e v, and the next
    // tag's 6E 65 78 74 is n e x t.
    EXPECT_EQ(Merra::CTopMenuPresetHandlingContainer::kPreviousTag, 0x70726576);
    EXPECT_EQ(Merra::CTopMenuPresetHandlingContainer::kNextTag, 0x6E657874);

    Merra::CDragAbleTextEdit* name = area->getNameField();
    ASSERT_EQ(area->getNbViews(), 3);
    EXPECT_EQ(area->getView(0), name);
    // The field fills the whole area, so both step buttons lie on top of its ends; a click there
    // still has to reach the button, which the next button's test relies on.
    EXPECT_EQ(editortest::text(name->getViewSize()), "(0, 0, 400, 40)");
    EXPECT_EQ(name->getTag(), Merra::CTopMenuPresetHandlingContainer::kNameTag);
    EXPECT_EQ(name->getListener(), area);
    EXPECT_EQ(name->getFont(), &Merra::kFontOswald);
    EXPECT_EQ(name->getFontSize(), 16);
    EXPECT_TRUE(topbartest::nearColour(name->getFontColor(), CColor(220, 224, 235, 255), 0));
    // This point goes straight to the field, not through the frame, so it is in the area's own
    // coordinates without the 672 and 16.
    CPoint inField(200, 20);
    EXPECT_EQ(name->onMouseDown(inField, Merra::kLButton), Merra::kMouseEventHandled)
        << "a single click opens no edit but is the field's";
    EXPECT_FALSE(name->isEditing());
    name->onMouseUp(inField, Merra::kLButton);
    // The grip, 22 high, in the font colour 60 pixels in from the left; the name in the middle.
    name->setText("Glass Keys");
    // The canvas has the field's size and the field starts at (0, 0), so the rectangles counted
    // below are field coordinates.
    displaytest::AggCanvas canvas(400, 40);
    canvas.paint(CColor(0, 0, 0, 255));
    name->draw(canvas.context());
    canvas.finish();
    const CColor ink = name->getFontColor();
    // A grip 22 high centred in 40 leaves (40 - 22) / 2 = 9 above it, hence rows 9 to 31.
    EXPECT_GT(topbartest::countNear(canvas, CRect(60, 9, 78, 31), ink, 110), 4) << "the grip's dots";
    EXPECT_EQ(topbartest::countNear(canvas, CRect(0, 0, 58, 40), ink, 110), 0) << "nothing before the grip";
    EXPECT_GT(topbartest::countNear(canvas, CRect(150, 0, 250, 40), ink, 60), 10) << "the name";

    // The two buttons mirror each other, 24 wide and 8 in from their end: 400 - 392 = 8 on the
    // right. The parameter numbers run against the screen order, with 0 for next and 1 for
    // previous.
    struct Row {
        Merra::Merra_ActionButton_MIDIDrop* button;
        const char* rect;
        int32_t tag;
        int32_t dummy;
    } const rows[] = {
        {area->getPreviousButton(), "(8, 8, 32, 32)", Merra::CTopMenuPresetHandlingContainer::kPreviousTag, 1},
        {area->getNextButton(), "(368, 8, 392, 32)", Merra::CTopMenuPresetHandlingContainer::kNextTag, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        ASSERT_NE(row.button, nullptr);
        EXPECT_EQ(editortest::text(row.button->getViewSize()), row.rect);
        EXPECT_EQ(row.button->getTag(), row.tag);
        EXPECT_EQ(row.button->getParameter(), world.editor().getDummyParameter(row.dummy));
        EXPECT_EQ(row.button->getMode(), Merra::Merra_ActionButton::kMomentary);
        EXPECT_EQ(row.button->getHeightOfOneState(), 24);
        ASSERT_NE(row.button->getBackground(), nullptr);
        // Two states of 24 make 48. The off face starts at row 0 of the strip and the on face at
        // row 24.
        EXPECT_EQ(row.button->getBackground()->getHeight(), 48) << "off above on";
        // The class name is that of the base class, so neither it nor isTypeOf tells the two
        // button types apart; the check on the copy below needs a dynamic_cast.
        EXPECT_STREQ(row.button->getClassName(), "Merra_ActionButton");
        EXPECT_TRUE(row.button->isTypeOf("Merra_ActionButton"));
        EXPECT_TRUE(row.button->isTypeOf("CView"));
        // The copy keeps the tag but drops the derived type. It belongs to the caller, who gives
        // it back with forget.
        Merra::CView* copy = row.button->newCopy();
        EXPECT_EQ(dynamic_cast<Merra::Merra_ActionButton_MIDIDrop*>(copy), nullptr) << "a plain button";
        EXPECT_EQ(static_cast<Merra::Merra_ActionButton*>(copy)->getTag(), row.tag);
        copy->forget();
    }
}

TEST_F(PresetArea, TheNameIsEmptyUntilAPresetMessageThenThePresetsName)
{
    presets().setPresetName("Warm Strings");
    // Storing a name in the preset does not touch the field by itself; the field reads it when a
    // message comes.
    EXPECT_STREQ(area->getNameField()->getText(), "");
    world.core().notify(Notify::PresetChanged);
    EXPECT_STREQ(area->getNameField()->getText(), "Warm Strings");
    presets().setPresetName("Cold Strings");
    // This message goes directly to the frame, which passes it down to the area, whereas the first
    // one went in through the core.
    frame->notify(nullptr, Notify::PresetNameChanged);
    EXPECT_STREQ(area->getNameField()->getText(), "Cold Strings");
    frame->notify(nullptr, Notify::PresetSaved);
    presets().setPresetName("Other");
    EXPECT_STREQ(area->getNameField()->getText(), "Cold Strings") << "other messages leave it";
}

TEST_F(PresetArea, ATypedNameIsOneUndoStepWithTheOldNameThenStored)
{
    presets().setPresetName("Init Preset");
    // Brings the old name into the field first, so that the edit starts from the name the undo
    // step has to restore.
    world.core().notify(Notify::PresetChanged);
    typeName("Glass Keys");
    EXPECT_STREQ(presets().presetName, "Glass Keys");
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "preset name changed");

    typeName("Glass Keys");
    EXPECT_EQ(undo().getStepCount(), 1) << "the same name records nothing";

    // The setup above already sent this message, so the count is taken as a base and the undo must
    // add exactly one.
    const int32_t changes = testsupport::coreMessages(world.engine.core()).count(Notify::PresetChanged);
    // Undoing to step 0 takes back step 0 itself, so the old name returns; applyStep(0) then puts
    // the typed one back.
    undo().undoToStep(0);
    EXPECT_STREQ(presets().presetName, "Init Preset");
    EXPECT_EQ(testsupport::coreMessages(world.engine.core()).count(Notify::PresetChanged), changes + 1);
    EXPECT_STREQ(area->getNameField()->getText(), "Init Preset") << "the message reached the field";
    undo().applyStep(0);
    EXPECT_STREQ(presets().presetName, "Glass Keys");
    EXPECT_STREQ(area->getNameField()->getText(), "Glass Keys");
}

TEST_F(PresetArea, TheNextButtonStaysDarkForOutsideValuesAndLightsWhilePressed)
{
    Merra::Merra_ActionButton_MIDIDrop* next = area->getNextButton();
    CPrevNextDummyParameter* parameter = world.editor().getDummyParameter(0);
    Merra::CBitmap* strip = next->getBackground();
    const CRect place = next->getViewSize();
    // The button as drawn against the strip's off (top) and on (bottom) halves.
    const auto drawn = [&](Merra::CView* view, int stripTop) {
        // A new black canvas for each call keeps one state's pixels from showing through
        // another's. It ends 4 pixels past the button, at 396 by 36.
        displaytest::AggCanvas canvas(int(place.right) + 4, int(place.bottom) + 4);
        canvas.paint(CColor(0, 0, 0, 255));
        if (view)
            view->draw(canvas.context());
        else
            strip->draw(canvas.context(), place, CPoint(0, stripTop));
        canvas.finish();
        // Half of the 24 pixel button in each direction gives its centre, (380, 20).
        return canvas.at(int(place.left) + 12, int(place.top) + 12);
    };
    const CColor off = drawn(nullptr, 0), on = drawn(nullptr, 24);
    // If both faces had the same colour here, the comparisons below would pass whatever the button
    // drew.
    ASSERT_FALSE(topbartest::nearColour(off, on, 10)) << "the two states differ at the centre";

    parameter->setNormalized(1.0, 0);
    world.editor().parameterChanged(parameter, nullptr);  // the bound views follow
    EXPECT_FLOAT_EQ(next->getValue(), 1.0f);
    // In momentary mode the value and the lit state are separate: the value has followed the
    // parameter to 1, yet the button stays off because nobody presses it.
    EXPECT_FALSE(next->isOn());
    EXPECT_TRUE(topbartest::nearColour(drawn(next, -1), off, 2));
    parameter->setNormalized(0.0, 0);
    world.editor().parameterChanged(parameter, nullptr);

    gui::activeWindowSystem().pump();  // the outside value's step arrives, and is not counted
    // Drops the calls recorded so far, so the count below comes from the press alone.
    testsupport::editorCalls(world.editor()).clear();
    clickNext(false);
    EXPECT_TRUE(next->isOn());
    EXPECT_TRUE(topbartest::nearColour(drawn(next, -1), on, 2));
    EXPECT_EQ(parameter->getNormalized(), 1.0);
    // The request for the next preset travels through the window system's queue and is recorded
    // only once that is pumped.
    gui::activeWindowSystem().pump();
    EXPECT_EQ(testsupport::editorCalls(world.editor()).count(Notify::NextPreset), 1) << "the next preset was asked for";
    CPoint centre(672 + 380, 16 + 20);
    // The release puts the parameter back to 0, so the next press is again a change from 0 to 1.
    frame->onMouseUp(centre, Merra::kLButton);
    EXPECT_FALSE(next->isOn());
    EXPECT_EQ(parameter->getNormalized(), 0.0);
    EXPECT_TRUE(topbartest::nearColour(drawn(next, -1), off, 2));
}

// The step button's press and release reach the host as one gesture of its parameter.
TEST(MerraActionButtonMIDIDrop, APressIsOneHostGestureAndToggleModeLightsFromOutside)
{
    // The factory must be installed before the frame is constructed below.
    Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor(&host, 100, 60);
    int parent = 0;
    Merra::CFrame frame(CRect(0, 0, 100, 60), &parent, &editor);
    viewtree::FakeParameter parameter;
    parameter.hostIndex = 9;
    auto* button = new Merra::Merra_ActionButton_MIDIDrop(CRect(10, 10, 34, 34), nullptr, nullptr, 1, nullptr, 24,
                                                          false, 1.0f);
    button->setMode(Merra::Merra_ActionButton::kMomentary);
    frame.addView(button);
    button->setParameter(&parameter);
    CPoint centre(22, 22);
    frame.onMouseDown(centre, Merra::kLButton);
    frame.onMouseUp(centre, Merra::kLButton);
    // Both values lie inside one begin and end pair: the return to 0 on release is sent before the
    // gesture closes.
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 9, 0.0f},
                                             {"automate", 9, 1.0f},
                                             {"automate", 9, 0.0f},
                                             {"endEdit", 9, 0.0f}}));

    // Unlike momentary mode, toggle mode takes its lit state from the value, even when it is set
    // from outside.
    button->setMode(Merra::Merra_ActionButton::kToggle);
    button->setValue(0.8f);
    EXPECT_TRUE(button->isOn());
    button->setValue(0.2f);
    EXPECT_FALSE(button->isOn());
    // Locals are destroyed in reverse order, so the parameter goes before the frame that holds the
    // button. Unbinding here keeps the button from being left with a dangling pointer.
    button->setParameter(nullptr);
}

TEST(MerraActionButtonMIDIDrop, TheDropShapeIsAPlainRectangleInTheContextsFrameColour)
{
    displaytest::AggCanvas canvas(60, 40);
    canvas.paint(CColor(0, 0, 0, 255));
    Merra::Merra_ActionButton_MIDIDrop button(CRect(0, 0, 60, 40), nullptr, nullptr, 0, nullptr, 0, false, 1.0f);
    // The shape has no colour of its own, so colour and line width have to be set on the context
    // before the call.
    canvas.context()->setFrameColor(CColor(255, 0, 0, 255));
    canvas.context()->setLineWidth(1.0);
    // A line one pixel wide centred on 10.5 covers 10 to 11, which is exactly pixel 10. On whole
    // coordinates it would be spread over two pixels and miss the full red.
    button.drawDropShape(canvas.context(), CRect(10.5, 10.5, 50.5, 30.5));
    canvas.finish();
    const CColor red(255, 0, 0, 255);
    for (const CPoint& p : {CPoint(10, 10), CPoint(30, 10), CPoint(50, 20), CPoint(30, 30), CPoint(10, 20),
                            CPoint(50, 30)})
        EXPECT_TRUE(topbartest::nearColour(canvas.at(int(p.x), int(p.y)), red, 30)) << p.x << ", " << p.y;
    // The middle and a point just inside the corner show that the shape is not filled; the other
    // two lie outside it. Tolerance 0 means these pixels are untouched.
    for (const CPoint& p : {CPoint(30, 20), CPoint(12, 12), CPoint(5, 5), CPoint(55, 35)})
        EXPECT_TRUE(topbartest::nearColour(canvas.at(int(p.x), int(p.y)), CColor(0, 0, 0, 255), 0)) << p.x << ", " << p.y;
}

// The first row from the top inside the button holding bright caption ink.
int firstBrightRow(const displaytest::Canvas& canvas, const CRect& button)
{
    // The margins leave out the button's border. For the button at (10, 10, 110, 34) the search
    // covers rows 14 to 30 and columns 15 to 104.
    for (int y = int(button.top) + 4; y < int(button.bottom) - 3; ++y)
        for (int x = int(button.left) + 5; x < int(button.right) - 5; ++x) {
            const CColor c = canvas.at(x, y);
            // All three channels must be bright, so the grey 128 behind the button never counts as
            // caption.
            if (c.red > 200 && c.green > 200 && c.blue > 200)
                return y;
        }
    // No row is negative, so -1 means no ink was found, and the caller's check for a row above 0
    // fails on it.
    return -1;
}

TEST(CQrvlSimpleLookFeelButton, TheLookDrawsItsCaptionAndPressesItWhileOn)
{
    skinmodeltest::InstalledModel skin{""};
    const CRect place(10, 10, 110, 34);
    Merra::CQrvlSimpleLookFeelButton button(place, nullptr, nullptr, 3, "SAVE");
    button.setMode(Merra::Merra_ActionButton::kToggle);
    EXPECT_EQ(button.getText(), "SAVE");
    int rows[2] = {};
    CColor faces[2];
    for (int on = 0; on < 2; ++on) {
        SCOPED_TRACE(on);
        // The loop counter doubles as the value: 0 draws the released look and 1 the pressed one.
        button.setValue(float(on));
        EXPECT_EQ(button.isOn(), on == 1);
        displaytest::AggCanvas canvas(120, 44);
        canvas.paint(CColor(128, 128, 128, 255));
        button.draw(canvas.context());
        canvas.finish();
        rows[on] = firstBrightRow(canvas, place);
        EXPECT_GT(rows[on], 0) << "the caption's ink";
        // The same pixel, 4 in from the button's top left corner, is read in both states, so the
        // faces can be compared directly.
        faces[on] = canvas.at(14, 14);
    }
    EXPECT_EQ(rows[1], rows[0] + 1) << "pressed: a row lower";
    EXPECT_LT(faces[1].red, faces[0].red) << "the pressed gradient is darker";
}

}  // namespace

}  // namespace topmenupresetareatest
