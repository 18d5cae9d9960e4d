// The editor's buttons: the action button's identity and copy, the two drop-target instances
// over the action button and the control, the modulation-target button, the fading simple
// button, the flat text button, and the three-button bar, on CPU canvases and through the fake
// window system.
#include <gtest/gtest.h>

#include <memory>

#include "DialFixtures.h"
#include "SliderButtonFixtures.h"
#include "Controls/Merra_ActionButton.h"
#include "CORE/TickCount.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/CMultiButtonBar.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/editor/widgets/CSimpleButton.h"
#include "source/editor/widgets/CSimpleTextButton.h"
#include "source/engine/CoreNotifications.h"
#include "support/FakeGuiTick.h"
#include "support/FakeWindowInput.h"

namespace buttonstest {

namespace {

using Merra::CPoint;
using Merra::CRect;
using modwidgettest::sameColour;
using sliderbuttontest::kBlack;
using ActionDropTarget = Merra::CModResponderViewTemplate<Merra::Merra_ActionButton, Merra::IModDragNDropResponderMulti, 0>;
using ControlDropTarget = Merra::CModResponderViewTemplate<Merra::CControl, Merra::IModDragNDropResponderMulti, 0>;

// The expected outline of a highlighted drop zone. It is compared with a tolerance of 20 or 30 per
// use, since the line is blended with what lies under it.
const Merra::CColor kHighlightFrame(0, 128, 255, 255);

// The fake tick stands still unless the test moves it.
class FakeTickClock {
public:
    // Each clock starts from the same tick, so a fade's timing does not depend on what ran
    // earlier. Having two alive at once would not work, as they share the one global tick.
    FakeTickClock()
    {
        guitest::fakeTick = 100000;
        Merra::installTickCountSource(&guitest::readFakeTick);
    }
    // Takes the fake source out again, so code that runs after the test does not read a tick that
    // stands still.
    ~FakeTickClock() { Merra::installTickCountSource(nullptr); }
    void advance(uint32_t ms) { guitest::fakeTick += ms; }
};

using ButtonIdentity = sliderbuttontest::SliderButtonTest;

TEST_F(ButtonIdentity, ActionButtonsAnswerAsActionButtonsAndCopyTheirCallbacks)
{
    // The counters are declared before the buttons because the callbacks hold references to them;
    // the buttons are destroyed first.
    int clicks = 0, releases = 0, messages = 0;
    std::vector<std::unique_ptr<Merra::Merra_ActionButton>> buttons;
    buttons.emplace_back(new Merra::Merra_ActionButton(CRect(0, 0, 20, 20), nullptr, nullptr, 3, nullptr, 0, true, 2.0f));
    buttons.emplace_back(new CSimpleButton(CRect(0, 0, 20, 20), nullptr, nullptr, 3, nullptr, 10, true, 2.0f));
    buttons.emplace_back(new CSimpleTextButton(CRect(0, 0, 20, 20), nullptr, "GO"));
    for (auto& button : buttons) {
        SCOPED_TRACE(typeid(*button).name());
        // The subclasses answer with the base button's class name, so the name cannot tell them
        // apart. That is why the copy is compared by typeid further down.
        EXPECT_STREQ(button->getClassName(), "Merra_ActionButton");
        for (const char* name : {"Merra_ActionButton", "CControl", "CView"})
            EXPECT_TRUE(button->isTypeOf(name)) << name;
        EXPECT_FALSE(button->isTypeOf("CModResponderViewTemplate"));
        button->clickCallback = [&](int32_t) { ++clicks; };
        button->releaseCallback = [&](int32_t) { ++releases; };
        button->messageCallback = [&](Merra::CBaseObject*, const char*) {
            ++messages;
            return Merra::kMessageUnknown;
        };
        // Alpha and value are moved off their starting state before copying, so that a copy which
        // was merely constructed anew would be noticed.
        button->setAlpha(0.5f);
        button->setValue(1.0f);
        // The copy comes with a reference that belongs to the caller and is given back with
        // forget(). The original stays with its unique_ptr.
        Merra::CView* copy = button->newCopy();
        auto* twin = dynamic_cast<Merra::Merra_ActionButton*>(copy);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(typeid(*twin), typeid(*button));
        EXPECT_FLOAT_EQ(twin->getAlpha(), 0.5f);
        EXPECT_TRUE(twin->isOn());
        EXPECT_EQ(twin->getTag(), button->getTag());
        // The sum is taken here because setValue and the copying may already have run a callback;
        // only the three calls made on the twin are to count. They raise the same local counters,
        // since the copied functions keep the captured references.
        const int before = clicks + releases + messages;
        twin->clickCallback(0);
        twin->releaseCallback(0);
        twin->notify(nullptr, "anything");
        EXPECT_EQ(clicks + releases + messages, before + 3) << "all three callbacks came along";
        copy->forget();
    }
}

TEST_F(ButtonIdentity, TheTwoDropTargetInstancesDrawOnlyTheHighlightAndTellTheFrame)
{
    auto frame = makeHostFrame();
    // The button is given a picture on purpose, so that the black pixel checked below shows that
    // this class leaves it undrawn. The control has none to begin with.
    auto* button = new ActionDropTarget(CRect(20, 20, 60, 40), frame.get(), nullptr, 0, skinBitmap("editor/simple.png"),
                                        20, false, 1.0f);
    auto* control = new ControlDropTarget(CRect(100, 20, 140, 40), frame.get(), nullptr, 0, nullptr);
    frame->addView(button);
    frame->addView(control);
    // Each row holds the same object twice, once as a view and once as a drop responder, since the
    // two interfaces are separate bases and the checks need both.
    struct Row {
        const char* name;
        Merra::CView* view;
        Merra::IModDragNDropResponderMulti* responder;
        std::vector<const char*> types;
        CPoint inside;
    };
    const Row rows[] = {
        {"action button", button, button, {"CModResponderViewTemplate", "Merra_ActionButton", "CControl", "CView"}, CPoint(40, 30)},
        {"control", control, control, {"CModResponderViewTemplate", "CControl", "CView"}, CPoint(120, 30)},
    };
    mod_source_t* velocity = source("MMX_MIDI_VELO");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.view->getClassName(), "CModResponderViewTemplate");
        for (const char* name : row.types)
            EXPECT_TRUE(row.view->isTypeOf(name)) << name;
        // CMultiButtonBar answers to CModResponderViewTemplate as one of its types, but not the
        // other way round.
        EXPECT_FALSE(row.view->isTypeOf("CMultiButtonBar"));
        // One zone covering the whole view is set by hand here. The buttons tested later get
        // theirs from the parameter they are bound to.
        row.responder->setModTarget(macroTarget(1), row.view->getViewSize());
        const CRect r = row.view->getViewSize();
        {
            displaytest::AggCanvas canvas(400, 200);
            canvas.paint(kBlack);
            row.view->draw(canvas.context());
            EXPECT_TRUE(sameColour(canvas.at(int(r.left) + 10, int(r.top) + 10), kBlack, 0)) << "no picture";
        }
        sliderbuttontest::HeldModDrag held(velocity);
        // The move over the view is what lights its zone. Without it the second drawing would be
        // as black as the first.
        frame->onDragMove(held.drag, row.inside);
        {
            displaytest::AggCanvas canvas(400, 200);
            canvas.paint(kBlack);
            row.view->draw(canvas.context());
            // The pixel on the top edge must be the outline and the one 10 further down the grey
            // fill, so both parts of the highlight are seen.
            EXPECT_TRUE(sameColour(canvas.at(int(r.left) + 10, int(r.top)), kHighlightFrame, 20));
            EXPECT_TRUE(sameColour(canvas.at(int(r.left) + 10, int(r.top) + 10), Merra::CColor(100, 100, 100, 255), 8));
        }
        // The count is taken before the drop, because the host editor's list goes on growing over
        // both rows. Exactly one message more is expected, with the view as its sender.
        const size_t before = hostEditor.notified.size();
        EXPECT_TRUE(frame->onDrop(held.drag, row.inside));
        EXPECT_TRUE(routes(velocity, macroTarget(1)));
        ASSERT_EQ(hostEditor.notified.size(), before + 1);
        EXPECT_EQ(hostEditor.notifySenders.back(), row.view);
        // The route just made has to go before the disabled case, or routes() would find it there.
        // The table is rebuilt after the slots are cleared so that it reflects the empty matrix.
        matrix()->clearAllSlots();
        matrix()->rebuildRouteTable();
        // Disabled: the drop counts as handled and nothing happens, nothing is told.
        row.view->setEnabled(false);
        EXPECT_TRUE(frame->onDrop(held.drag, row.inside));
        EXPECT_FALSE(routes(velocity, macroTarget(1)));
        // Assigning directly, past the frame's drop handling, is refused as well, so the enabled
        // state is honoured in the responder itself.
        row.responder->assign(velocity, macroTarget(1));
        EXPECT_FALSE(routes(velocity, macroTarget(1)));
        EXPECT_EQ(hostEditor.notified.size(), before + 1);
        row.view->setEnabled(true);
        Merra::CView* copy = row.view->newCopy();
        auto* copied = dynamic_cast<Merra::IModDragNDropResponderMulti*>(copy);
        ASSERT_NE(copied, nullptr);
        // An assertion, not an expectation, because the next line reads element 0 and an empty
        // list would be read out of bounds.
        ASSERT_EQ(copied->getZones().size(), 1u);
        EXPECT_EQ(copied->getZones()[0].target, macroTarget(1));
        copy->forget();
    }
}

// ---- modulation-target button ----------------------------------------------------------------

class ModTargetButtonTest : public sliderbuttontest::SliderButtonTest {
protected:
    void SetUp() override
    {
        SliderButtonTest::SetUp();
        target = macroTarget(1);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->values, nullptr);
        // The tests overwrite this amount and the macro parameter, so both are kept here and put
        // back in TearDown. The null checks above must come first, since the value is read through
        // both pointers.
        savedValue = target->values[0];
        savedParameter = macroParameter(1)->getNormalized();
        macroParameter(1)->setNormalized(0.0, 4);
        frame = makeHostFrame();
        button = new CQuorvelModTargetButton(CRect(20, 20, 40, 40), frame.get(), nullptr, 0,
                                             skinBitmap("editor/target.png"), 20);
        frame->addView(button);
        // Binding gives the button its drop zone and the target it watches, so no zone is set by
        // hand.
        button->setParameter(macroParameter(1));
    }
    void TearDown() override
    {
        target->values[0] = savedValue;
        // The frame goes first and takes the button with it, so the parameter is put back when no
        // button is bound to it any more. The base class is torn down last because the macros are
        // still used until then.
        frame.reset();
        macroParameter(1)->setNormalized(savedParameter, 4);
        SliderButtonTest::TearDown();
    }
    // Paints the button alone on black and returns the pixel at its centre, which tells which of
    // the stacked images was drawn.
    Merra::CColor shown()
    {
        displaytest::AggCanvas canvas(400, 200);
        canvas.paint(kBlack);
        button->draw(canvas.context());
        return canvas.at(30, 30);
    }

    mod_target_t* target = nullptr;
    float savedValue = 0.0f;
    double savedParameter = 0.0;
    std::unique_ptr<CFrameHack> frame;
    // The frame owns the button after addView, so this pointer is only valid until frame is reset.
    CQuorvelModTargetButton* button = nullptr;
};

// The image row follows from two states, the button's own and the modulated one: 0 is off, 1 on
// and modulated on, 2 on but modulated off, 3 off but modulated on. The cases below go through all
// four in the order 0, 3, 1, 2.
TEST_F(ModTargetButtonTest, ModulationAcrossHalfShowsTheModulatedImages)
{
    EXPECT_STREQ(button->getClassName(), "CModResponderViewTemplate");
    EXPECT_FALSE(button->isOn());
    EXPECT_TRUE(sameColour(shown(), sliderbuttontest::kTargetImages[0], 2)) << "off, row 0";
    target->values[0] = 0.8f;  // the macro's global amount: modulated to 0.8 while no voice sounds
    // The modulated state is worked out on the idle message, not while drawing, so a changed
    // amount has no effect on the picture before this call.
    button->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_TRUE(button->isModulatedOn());
    EXPECT_TRUE(sameColour(shown(), sliderbuttontest::kTargetImages[3], 2)) << "modulated on, row 3";
    EXPECT_FALSE(button->isOn()) << "the state comes back after the drawing";
    button->setValue(1.0f);
    EXPECT_TRUE(sameColour(shown(), sliderbuttontest::kTargetImages[1], 2)) << "on and modulated on: row 1";
    target->values[0] = -1.0f;
    // The parameter at 1.0 and the amount of -1.0 add up to 0, below half, so the modulated state
    // is off although the button is on.
    macroParameter(1)->setNormalized(1.0, 4);
    button->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_TRUE(sameColour(shown(), sliderbuttontest::kTargetImages[2], 2)) << "on, modulated off: row 2";
    // A preset load holds the last modulated state.
    target->values[0] = 0.0f;
    button->notify(nullptr, Notify::BeginSetPreset);
    // With the amount at 0 the parameter's own 1.0 is left, which would mean modulated on. Between
    // the two preset messages the idle pass leaves the old state, and the first one after
    // EndSetPreset catches up.
    button->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_FALSE(button->isModulatedOn());
    button->notify(nullptr, Notify::EndSetPreset);
    button->notify(nullptr, Notify::kOnEditorIdle);
    EXPECT_TRUE(button->isModulatedOn());
}

TEST_F(ModTargetButtonTest, ADroppedSourceRoutesToItsParameterAndLightsItsRectangle)
{
    // The zone comes from setParameter in SetUp, and its target is the one that belongs to that
    // macro parameter.
    ASSERT_EQ(button->getZones().size(), 1u);
    EXPECT_EQ(button->getZones()[0].target, target);
    mod_source_t* velocity = source("MMX_MIDI_VELO");
    sliderbuttontest::HeldModDrag held(velocity);
    frame->onDragMove(held.drag, CPoint(30, 30));
    ASSERT_TRUE(button->hasHighlightedZone());
    {
        displaytest::AggCanvas canvas(400, 200);
        canvas.paint(kBlack);
        button->draw(canvas.context());
        // y = 20 is the button's top edge, where the outline runs. The centre is only required to
        // differ from the plain image, as the fill is blended over the picture there.
        EXPECT_TRUE(sameColour(canvas.at(30, 20), kHighlightFrame, 30)) << "the frame";
        EXPECT_FALSE(sameColour(canvas.at(30, 30), sliderbuttontest::kTargetImages[0], 10)) << "lit over the picture";
    }
    EXPECT_TRUE(frame->onDrop(held.drag, CPoint(30, 30)));
    EXPECT_TRUE(routes(velocity, target));
    // The drop ends the highlight itself, without a separate leave message.
    EXPECT_FALSE(button->hasHighlightedZone());
    EXPECT_EQ(hostEditor.notified.back(), Notify::ModMatrixModified);
    // Its copy is a plain drop-target button with the same zone.
    Merra::CView* copy = button->newCopy();
    EXPECT_STREQ(copy->getClassName(), "CModResponderViewTemplate");
    EXPECT_EQ(dynamic_cast<CQuorvelModTargetButton*>(copy), nullptr);
    auto* copied = dynamic_cast<ActionDropTarget*>(copy);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->getZones().size(), 1u);
    EXPECT_EQ(copied->getZones()[0].target, target);
    copy->forget();
}

// ---- simple button ---------------------------------------------------------------------------

using SimpleButtonTest = sliderbuttontest::SliderButtonTest;

TEST_F(SimpleButtonTest, BindingShowsTheStateAtOnceAndHostChangesFadeOver200Ms)
{
    // Installed before the button exists, so that no fade can start on the real tick.
    FakeTickClock clock;
    viewtree::FakeParameter parameter;
    parameter.value = 1.0;
    // In a frame over an editor: binding reads the parameter through the editor as well.
    auto frame = makeHostFrame();
    auto* added = new CSimpleButton(CRect(20, 20, 40, 40), frame.get(), nullptr, 0, skinBitmap("editor/simple.png"), 20,
                                    false, 1.0f);
    frame->addView(added);
    CSimpleButton& button = *added;
    // Each call draws once, and drawing is what starts, advances and ends a fade. The calls are
    // therefore steps of the test, and an additional one would change what follows.
    auto paint = [&] {
        displaytest::AggCanvas canvas(400, 200);
        canvas.paint(kBlack);
        button.draw(canvas.context());
        return canvas.at(30, 30);
    };
    button.setParameter(&parameter);
    EXPECT_TRUE(button.isOn());
    EXPECT_TRUE(sameColour(paint(), sliderbuttontest::kSimpleOn, 1)) << "bound: on at once";
    // The dirty flag is how the button asks for another frame: set while a fade runs, clear once
    // the picture is final.
    EXPECT_FALSE(button.isDirty());

    // The host turns it off: the same paint starts the fade from fully on.
    parameter.value = 0.0;
    // The fake parameter does not tell the button by itself, so the host's change is passed on by
    // hand.
    button.updateFromParameter(&parameter);
    EXPECT_FALSE(button.isOn());
    EXPECT_TRUE(sameColour(paint(), sliderbuttontest::kSimpleOn, 1));
    EXPECT_TRUE(button.isDirty()) << "still fading";
    clock.advance(100);
    // Off at alpha 128 over black, then on at alpha 127 over that.
    const Merra::CColor half = paint();
    // The layer drawn last counts 127 / 255, about half. The one below is weakened twice, 128 /
    // 255 x 128 / 255, about a quarter, which gives 127 and 64 rather than two equal halves.
    EXPECT_NEAR(half.blue, 127, 4);
    EXPECT_NEAR(half.red, 64, 4);
    EXPECT_TRUE(button.isDirty());
    // Together with the 100 before, 201 ms have passed, just over the fade time, so the end does
    // not hang on an exact comparison at 200.
    clock.advance(101);
    EXPECT_TRUE(sameColour(paint(), sliderbuttontest::kSimpleOff, 1));
    EXPECT_FALSE(button.isDirty()) << "done after 200 ms";

    // 0.3 keeps it off: nothing to fade.
    button.setValue(0.3f);
    EXPECT_FALSE(button.isOn());
    EXPECT_TRUE(sameColour(paint(), sliderbuttontest::kSimpleOff, 1));
    EXPECT_FALSE(button.isDirty());
    // A press turns it on with a fade from off.
    button.setValue(1.0f);
    // No time has passed since the change, so the first picture is still the old one. The fade
    // back up then gives the same mixture at half time as the one going down.
    EXPECT_TRUE(sameColour(paint(), sliderbuttontest::kSimpleOff, 1));
    clock.advance(100);
    const Merra::CColor rising = paint();
    EXPECT_NEAR(rising.blue, 127, 4);
    EXPECT_NEAR(rising.red, 64, 4);
    // Unbinds the button before the local parameter goes out of scope.
    button.setParameter(nullptr);
}

// ---- text button -----------------------------------------------------------------------------

TEST_F(SimpleButtonTest, TheTextButtonsColoursOffAndOn)
{
    CSimpleTextButton button(CRect(10, 10, 110, 40), nullptr, "MIDI");
    // Starts at a value that neither state of the button has, so a callback that never ran cannot
    // pass for one that reported 0 or 1.
    long pressed = -1;
    button.setPressCallback([&](long value) { pressed = value; });
    struct Row {
        bool on;
        Merra::CColor fillOverBlack;
        bool orangeInk;
    };
    // (161, 163, 193) at alpha 120 and 200 over black.
    const Row rows[] = {{false, Merra::CColor(76, 77, 91, 255), false}, {true, Merra::CColor(126, 128, 151, 255), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.on);
        button.setValue(row.on ? 1.0f : 0.0f);
        displaytest::AggCanvas canvas(400, 200);
        canvas.paint(kBlack);
        button.draw(canvas.context());
        EXPECT_TRUE(sameColour(canvas.at(12, 12), row.fillOverBlack, 2)) << "the fill, away from the label";
        int orange = 0, light = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 10; x < 110; ++x) {
                const Merra::CColor c = canvas.at(x, y);
                // The margin of 80 separates the orange label, where red exceeds blue by 144, from
                // the bluish fill and the light label, where blue is the larger of the two.
                orange += c.red > c.blue + 80 ? 1 : 0;
                // Measured against the row's own fill: off, the fill's blue is 91 and the label
                // blended over it reaches about 171, well over the limit of 131. On, the limit is
                // 191, which the orange label with its blue of 70 does not reach.
                light += c.blue > row.fillOverBlack.blue + 40 && c.blue >= c.red ? 1 : 0;
            }
        // More than 10 pixels are asked for, so a few blended edge pixels do not count as a label
        // of that colour.
        EXPECT_EQ(orange > 10, row.orangeInk) << "the on label in (214, 145, 70)";
        EXPECT_EQ(light > 10, !row.orangeInk) << "the off label in (161, 163, 193, 200)";
    }
    // Momentary: on while pressed, its callback told at the press.
    button.setValue(0.0f);
    CPoint inside(50, 20);
    button.onMouseDown(inside, Merra::kLButton);
    EXPECT_TRUE(button.isOn());
    EXPECT_EQ(pressed, 1);
    button.onMouseUp(inside, Merra::kLButton);
    EXPECT_FALSE(button.isOn());
}

// ---- button bar ------------------------------------------------------------------------------

class ButtonBarTest : public sliderbuttontest::SliderButtonTest {
protected:
    void SetUp() override
    {
        SliderButtonTest::SetUp();
        frame = makeHostFrame(&hostWindow);
        // The bar gets no rectangle here. Place, picture and button rectangles come from the entry
        // named by the first argument, and the tests below rely on (20, 140, 110, 160).
        bar = new CMultiButtonBar("test.bar", frame.get(), &listener, 0x73796E63);  // 'sync'
        frame->addView(bar);
        bar->setParameter(&parameter);
        ASSERT_TRUE(input.attach(*frame));
    }
    void TearDown() override
    {
        // Has to happen here and not in the destructor: listener and parameter are declared after
        // frame, so they would be destroyed before it while the bar still refers to them.
        frame.reset();
        input.pump();
        SliderButtonTest::TearDown();
    }
    // Row 150 is the middle of the bar, so the x alone decides which button is looked at.
    Merra::CColor shownAt(int x)
    {
        displaytest::AggCanvas canvas(400, 200);
        canvas.paint(kBlack);
        bar->draw(canvas.context());
        return canvas.at(x, 150);
    }

    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    viewtree::Log log;
    // Needs log to be constructed first, as it keeps a pointer to it.
    viewtree::RecordingListener listener{&log};
    sliderbuttontest::ThreeStepParameter parameter;
    CMultiButtonBar* bar = nullptr;
};

TEST_F(ButtonBarTest, TheSelectionIsTheValuePlusTwoHundredthsTruncated)
{
    EXPECT_EQ(modwidgettest::rectText(bar->getViewSize()), "(20, 140, 110, 160)");
    EXPECT_EQ(bar->getImageHeight(), 20);
    EXPECT_EQ(modwidgettest::rectText(bar->getButtonRect(1)), "(52, 140, 80, 160)");
    // The small addition makes up for values that come in slightly below a step: 0.99 + 0.02 =
    // 1.01 gives 1, where plain truncation would give 0. 0.97 + 0.02 = 0.99 still gives 0, so this
    // is not rounding to the nearest step.
    const std::pair<float, int32_t> rows[] = {{1.98f, 2}, {0.97f, 0}, {0.99f, 1}, {2.0f, 2}, {0.0f, 0}};
    for (const auto& [value, selection] : rows) {
        bar->setValue(value);
        EXPECT_EQ(bar->getSelection(), selection) << value;
        // One pixel is enough, because the picture for a selection covers the whole bar and x = 60
        // shows a different colour for each.
        EXPECT_TRUE(sameColour(shownAt(60), sliderbuttontest::kBarImages[selection], 2)) << value;
    }
    // The normalized 0.5 stands for the plain value 1 of the three steps 0, 1 and 2, and it is the
    // plain value that the bar selects by.
    parameter.value = 0.5;
    bar->updateFromParameter(&parameter);
    EXPECT_EQ(bar->getSelection(), 1) << "the parameter's plain value";
}

TEST_F(ButtonBarTest, AClickSelectsItsButtonsPlainValueAndAClickBetweenChangesNothing)
{
    struct Row {
        int x;
        int32_t selection;
        double normalized;
    };
    // The x values are chosen at the edges: 82 is the first pixel of the last button and 109 the
    // last one inside the bar, whose right side is 110. The last row clicks the button that is
    // already selected, which still runs the full edit.
    const Row rows[] = {{60, 1, 0.5}, {50, 0, 0.0}, {82, 2, 1.0}, {109, 2, 1.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        // Cleared for each click, so that the three calls counted below belong to this one alone.
        host.calls.clear();
        input.send(gui::RawInput::kButtonPress, row.x, 150, 1, 0);
        input.send(gui::RawInput::kButtonRelease, row.x, 150, 1, testsupport::FakeWindowInput::kLeftHeld);
        EXPECT_EQ(bar->getSelection(), row.selection);
        EXPECT_DOUBLE_EQ(parameter.value, row.normalized);
        EXPECT_EQ(parameter.lastOrigin, 4);
        ASSERT_EQ(host.calls.size(), 3u);
        // The order matters to a host: the automated value has to lie between the begin and the
        // end of the edit, or it is not taken as one gesture.
        EXPECT_EQ(host.calls[0], (editortest::RecordingHostCallback::Call{"beginEdit", 7, 0.0f}));
        EXPECT_EQ(host.calls[1], (editortest::RecordingHostCallback::Call{"automate", 7, float(row.normalized)}));
        EXPECT_EQ(host.calls[2], (editortest::RecordingHostCallback::Call{"endEdit", 7, 0.0f}));
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "valueChanged"), 4);
    // Between the first two buttons: handled, nothing changes.
    const int writes = parameter.writes;
    host.calls.clear();
    CPoint gap(51, 150);
    // Called directly to see the return value. The bar takes the click even though it hits no
    // button.
    EXPECT_EQ(bar->onMouseDown(gap, Merra::kLButton), Merra::kMouseEventHandled);
    // x = 81 lies in the 2-pixel gap between the middle button, which ends at 80, and the last,
    // which starts at 82. The selection stays at 2 from the last row above.
    input.send(gui::RawInput::kButtonPress, 81, 150, 1, 0);
    EXPECT_EQ(bar->getSelection(), 2);
    EXPECT_EQ(parameter.writes, writes);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(std::count(log.begin(), log.end(), "valueChanged"), 4);
}

TEST_F(ButtonBarTest, TheCopyCoversTheDialShadowsAndTheLayerEndsAtZero)
{
    bar->setValue(1.0f);
    displaytest::GlCanvas canvas(400, 200);
    canvas.paint(kBlack);
    bar->draw(canvas.context());
    // setBlendMode returns the layer that was set before, so this reads the state the bar left
    // behind. Had it stayed on its own layer, whatever is drawn next would land there too.
    EXPECT_EQ(canvas.context()->setBlendMode(0), 0) << "layer 0 afterwards";
    // A dial shadow filed at layer 10 over the bar.
    canvas.context()->setBlendMode(10);
    canvas.context()->setFillColor(Merra::CColor(0, 0, 0, 255));
    canvas.context()->drawRect(CRect(20, 140, 110, 160), Merra::kDrawFilled);
    canvas.context()->setBlendMode(0);
    // The layered drawing becomes pixels here, so at() may only be used afterwards.
    canvas.finish();
    const Merra::CColor c = canvas.at(60, 150);
    // The shadow has blacked out the bar's first picture, so only the copy is left: 200 x 140 /
    // 255 is about 109.
    EXPECT_NEAR(c.green, 200 * 140 / 255, 4) << "the layer-11 copy at alpha 140 over the shadow";
    EXPECT_EQ(c.red, 0);
}

TEST_F(ButtonBarTest, TheModulatedSelectionShowsOverTheValue)
{
    CMultiButtonBar* modulated = new CMultiButtonBar("test.bar", frame.get(), nullptr, 0);
    frame->addView(modulated);
    mod_target_t* target = macroTarget(2);
    // The macro's amount and parameter are shared beyond this test, so both are kept and put back
    // at its end. The checks in between do not abort the test, which means the restoring is
    // reached even if one fails.
    const float saved = target->values[0];
    const double savedParameter = macroParameter(2)->getNormalized();
    macroParameter(2)->setNormalized(0.0, 4);
    modulated->setParameter(macroParameter(2));
    modulated->setIdleMode(0);
    EXPECT_EQ(modulated->getZones().size(), 1u);
    displaytest::AggCanvas plain(400, 200);
    plain.paint(kBlack);
    modulated->draw(plain.context());
    EXPECT_TRUE(sameColour(plain.at(60, 150), sliderbuttontest::kBarImages[0], 2));
    target->values[0] = 0.6f;  // modulated to 0.6: trunc(1.2 + 0.02) = 1
    displaytest::AggCanvas canvas(400, 200);
    canvas.paint(kBlack);
    modulated->draw(canvas.context());
    const Merra::CColor c = canvas.at(60, 150);
    // Image 1 at 0.95 over image 0, and its copy at 140 x 0.95 over that.
    EXPECT_GT(c.green, 185);
    EXPECT_LT(c.red, 12);
    // The 0.95 is set on the context as a whole, so it must be back at 1 or the views drawn next
    // would be faint.
    EXPECT_FLOAT_EQ(canvas.context()->getGlobalAlpha(), 1.0f);
    target->values[0] = saved;
    macroParameter(2)->setNormalized(savedParameter, 4);
}

TEST_F(ButtonBarTest, WithoutAPictureNothingIsDrawnNotEvenTheHighlight)
{
    auto* plainBar = new CMultiButtonBar("test.plainbar", frame.get(), nullptr, 0);
    frame->addView(plainBar);
    plainBar->setParameter(macroParameter(1));
    // The point of the test depends on this entry having no picture, so it stops here if the skin
    // supplies one.
    ASSERT_EQ(plainBar->getBackground(), nullptr);
    sliderbuttontest::HeldModDrag held(source("MMX_MIDI_VELO"));
    frame->onDragMove(held.drag, CPoint(60, 150));
    // Makes sure that there is a highlight to suppress; otherwise the black canvas would prove
    // nothing.
    ASSERT_TRUE(plainBar->hasHighlightedZone());
    displaytest::GlCanvas canvas(400, 200);
    canvas.paint(kBlack);
    plainBar->draw(canvas.context());
    EXPECT_EQ(canvas.context()->setBlendMode(0), 0);
    canvas.finish();
    // The scan begins 2 pixels outside the bar on each side, so an outline drawn on or just beyond
    // the edge would be caught too. The assertion stops at the first wrong pixel instead of
    // reporting hundreds.
    for (int y = 138; y < 162; y += 2)
        for (int x = 18; x < 112; x += 2)
            ASSERT_TRUE(sameColour(canvas.at(x, y), kBlack, 0)) << x << "," << y;
    frame->onDragLeave(held.drag, CPoint(60, 150));
    EXPECT_STREQ(plainBar->getClassName(), "CMultiButtonBar");
    for (const char* name : {"CMultiButtonBar", "CModResponderViewTemplate", "CControl", "CView"})
        EXPECT_TRUE(plainBar->isTypeOf(name)) << name;
    // The copy is made from the bar with the picture, not from plainBar, so that the button
    // rectangles and the image height have something to carry over.
    Merra::CView* copy = bar->newCopy();
    auto* twin = dynamic_cast<CMultiButtonBar*>(copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(modwidgettest::rectText(twin->getButtonRect(2)), "(82, 140, 110, 160)");
    EXPECT_EQ(twin->getImageHeight(), 20);
    copy->forget();
}

}  // namespace

}  // namespace buttonstest
