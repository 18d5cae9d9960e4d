// Controls: values, dirty state, the default-reset gestures with what reaches the listener and
// the host, parameter binding through the editor, square law, hint texts and copies.
#include "lib/Merra_CControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using Merra::CFrame;
using Merra::CMerrabelEditor;
using Merra::CPoint;
using Merra::CRect;
using viewtree::FakeParameter;
using viewtree::Log;
using viewtree::RecordingListener;
using viewtree::TestControl;

namespace {

using Call = editortest::RecordingHostCallback::Call;

// An editor with a frame holding one panel; controls join the panel. Edits reach the host.
struct Editor {
    Editor() { frame.addView(panel); }
    // Order of declaration matters here: the editor takes the host's address and the frame takes
    // the editor's, so each must exist before the next. Destruction runs in reverse, so the frame
    // goes while the editor it points at still stands.
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host};
    CFrame frame{CRect(0, 0, 300, 200), nullptr, &editor};
    Merra::CViewContainer* panel = new Merra::CViewContainer(CRect(10, 10, 210, 110));
};

// Counts its updates without reading the parameter. It is a plain view, not a control, so it shows
// that the editor notifies whatever view is registered.
class UpdateCounter : public Merra::CView {
public:
    void updateFromParameter(Ostra::IPluginParameter*) override { ++updates; }
    int updates = 0;
};

TEST(CControl, FreshValuesDirtyStateAndBounce)
{
    TestControl control(CRect(0, 0, 10, 10), nullptr);
    EXPECT_EQ(control.getValue(), 0.0f);
    EXPECT_EQ(control.getMin(), 0.0f);
    EXPECT_EQ(control.getMax(), 1.0f);
    EXPECT_EQ(control.getDefaultValue(), 0.5f);
    EXPECT_EQ(control.getWheelInc(), 0.1f);
    // The old value -1 differs from the value 0, so a fresh control starts out dirty.
    EXPECT_EQ(control.getOldValue(), -1.0f);
    EXPECT_TRUE(control.isDirty());
    EXPECT_EQ(control.getTag(), 7);
    EXPECT_TRUE(control.isTypeOf("CControl"));
    EXPECT_TRUE(control.isTypeOf("CView"));
    // The class name is the one of the base, so it cannot tell a control from a plain view;
    // isTypeOf can, and answers for both.
    EXPECT_STREQ(control.getClassName(), "CView");

    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());
    // At -1 the value equals the old value that a fresh control uses to look changed.
    // setDirty(true) must therefore leave a different one, 0, or the two could not be told apart.
    control.setValue(-1.0f);
    EXPECT_TRUE(control.isDirty());
    control.setDirty(true);
    EXPECT_EQ(control.getOldValue(), 0.0f);
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());

    const struct {
        float min, max, value, bounced;
    } cases[] = {
        {0.2f, 0.8f, 0.9f, 0.8f},
        {0.2f, 0.8f, 0.1f, 0.2f},
        {0.2f, 0.8f, 0.5f, 0.5f},
        {0.9f, 0.3f, 0.5f, 0.3f},  // minimum above maximum: the maximum wins
    };
    // One control serves every row, so both limits are set again before the value. bounceValue()
    // must return the limited value and also store it. In the last row 0.5 is below the minimum
    // 0.9 and above the maximum 0.3, and ends at 0.3.
    for (const auto& c : cases) {
        control.setMin(c.min);
        control.setMax(c.max);
        control.setValue(c.value);
        EXPECT_EQ(control.bounceValue(), c.bounced) << c.value;
        EXPECT_EQ(control.getValue(), c.bounced) << c.value;
    }
    control.setAnchorPoint(CPoint(3, 4));
    control.resetAnchorPoint();
    EXPECT_EQ(control.getAnchorPoint().x, 0);
}

TEST(CControl, ResetGestures)
{
    // Without the alternative, bits 0x20 and 0x2 must both be set, and extra bits do no harm: 0x32
    // is 0x22 plus 0x10 and still resets. The alternative wants 0x400 in place of 0x20, so 0x22
    // stops working there. 0x4 resets in both modes.
    const struct {
        bool alternative;
        Merra::CButtonState buttons;
        bool resets;
    } cases[] = {
        {false, 0x22, true}, {false, 0x4, true}, {false, 0x2, false}, {false, 0x402, false},
        {false, 0x32, true}, {false, 0x2A, true}, {true, 0x402, true}, {true, 0x22, false},
        {true, 0x4, true},   {true, 0x400, false}, {false, 0x20, false},
    };
    for (const auto& c : cases) {
        // A new log and control for each row keep an earlier reset or the alternative setting from
        // reaching the next one.
        Log log;
        RecordingListener listener(&log);
        TestControl control(CRect(0, 0, 10, 10), &listener);
        if (c.alternative)
            control.setAlternativeDefaultReset();
        // Starts away from the default 0.5, so a reset and a refusal leave different values.
        control.setValue(0.9f);
        EXPECT_EQ(control.checkDefaultValue(c.buttons), c.resets) << c.alternative << " " << c.buttons;
        EXPECT_EQ(control.getValue(), c.resets ? 0.5f : 0.9f) << c.alternative << " " << c.buttons;
        // The end of the gesture is heard twice.
        EXPECT_EQ(log, c.resets ? (Log{"beginEdit", "valueChanged", "endEdit", "endEdit"}) : Log{})
            << c.alternative << " " << c.buttons;
    }
}

TEST(CControl, AResetOfABoundControlReachesTheParameterAndTheHostInOrder)
{
    for (const bool alternative : {false, true}) {
        Editor e;
        Log log;
        RecordingListener listener(&log);
        FakeParameter parameter;
        parameter.hostIndex = 12;
        parameter.value = 0.9;
        auto* control = new TestControl(CRect(0, 0, 20, 20), &listener);
        if (alternative)
            control->setAlternativeDefaultReset();
        // Joining the panel first gives the control an editor, so binding reads the parameter's
        // 0.9 at once.
        e.panel->addView(control);
        control->setParameter(&parameter);
        EXPECT_FLOAT_EQ(control->getValue(), 0.9f);
        // The default now comes from the parameter and replaces the 0.5 of an unbound control.
        EXPECT_EQ(control->getDefaultValue(), 0.3f);

        const Merra::CButtonState gestures[] = {alternative ? 0x402 : 0x22, 0x4};
        for (const Merra::CButtonState buttons : gestures) {
            // Written straight into the parameter, so the control is not told. In the second round
            // it still holds 0.3 from the first reset, yet the gesture must send the full sequence
            // again.
            parameter.value = 0.9;
            log.clear();
            e.host.calls.clear();
            ASSERT_TRUE(control->checkDefaultValue(buttons)) << buttons;
            EXPECT_FLOAT_EQ(float(parameter.value), 0.3f);
            EXPECT_EQ(parameter.lastOrigin, 4);
            // Through the frame and the editor to the host, with the default value.
            EXPECT_EQ(e.host.calls, (std::vector<Call>{{"beginEdit", 12, 0.0f}, {"automate", 12, 0.3f},
                                                       {"endEdit", 12, 0.0f}}))
                << buttons;
            // The listener hears the second endEdit, while the host above gets just one, so its
            // begin and end stay paired.
            EXPECT_EQ(log, (Log{"beginEdit", "valueChanged", "endEdit", "endEdit"}));
            EXPECT_EQ(e.frame.getFocusView(), control);
            EXPECT_TRUE(control->isDirty());
        }
    }
}

TEST(CControl, SquareLawBothWays)
{
    Editor e;
    FakeParameter parameter;
    parameter.value = 0.25;
    auto* control = new TestControl(CRect(0, 0, 20, 20), nullptr);
    // Set before binding, so the first read already takes the root: 0.25 becomes 0.5.
    control->setSquareLaw(true);
    e.panel->addView(control);
    control->setParameter(&parameter);
    EXPECT_FLOAT_EQ(control->getValue(), 0.5f);
    control->setValue(0.5f);
    // Cleared so that the 0.25 below can come only from valueChanged(), which writes the square,
    // 0.5 * 0.5.
    parameter.value = 0.0;
    control->valueChanged();
    EXPECT_DOUBLE_EQ(parameter.value, 0.25);

    // A parameter that is not the bound one is ignored.
    FakeParameter other;
    // Were this parameter accepted, the control would move to 1.
    other.value = 1.0;
    control->updateFromParameter(&other);
    EXPECT_FLOAT_EQ(control->getValue(), 0.5f);
}

TEST(CControl, BindingBeforeAFrameRegistersOnAttachAndLeavesOnRemoval)
{
    Editor e;
    FakeParameter parameter;
    parameter.value = 0.7;
    auto* control = new TestControl(CRect(0, 0, 20, 20), nullptr);
    control->setParameter(&parameter);
    EXPECT_EQ(control->getValue(), 0.0f);  // no editor: not read
    // A parameter that was never registered has no list at all; after the last view leaves, as at
    // the end of this test, the list exists but is empty.
    EXPECT_EQ(e.editor.getRegisteredViews(&parameter), nullptr);

    e.panel->addView(control);
    EXPECT_FLOAT_EQ(control->getValue(), 0.7f);
    ASSERT_NE(e.editor.getRegisteredViews(&parameter), nullptr);
    EXPECT_EQ(*e.editor.getRegisteredViews(&parameter), (std::vector<Merra::CView*>{control}));

    // Another view of the parameter follows the control's change; the control is not asked.
    auto* follower = new UpdateCounter;
    e.panel->addView(follower);
    follower->registerForParameter(&parameter);
    follower->registerForParameter(&parameter);  // listed once
    EXPECT_EQ(e.editor.getRegisteredViews(&parameter)->size(), 2u);
    // The change travels from the control through the parameter and the editor to the follower,
    // which counts 1.
    control->setValue(0.2f);
    control->valueChanged();
    EXPECT_EQ(follower->updates, 1);
    EXPECT_FLOAT_EQ(control->getValue(), 0.2f);
    // The view passed along is the source of the change and is skipped, so the follower's count
    // stays at 1.
    e.editor.parameterChanged(&parameter, static_cast<Merra::CView*>(follower));
    EXPECT_EQ(follower->updates, 1);
    e.editor.registerView(follower, nullptr);  // nothing for no parameter

    // The extra reference keeps the control alive outside the panel; forget() returns it once the
    // control has been added again.
    control->remember();
    e.panel->removeView(control, false);
    EXPECT_EQ(*e.editor.getRegisteredViews(&parameter), (std::vector<Merra::CView*>{follower}));
    e.panel->addView(control);  // re-attached: registered again
    EXPECT_EQ(e.editor.getRegisteredViews(&parameter)->size(), 2u);
    control->forget();
    e.panel->removeView(control, true);
    follower->unregisterForParameter(&parameter);
    EXPECT_TRUE(e.editor.getRegisteredViews(&parameter)->empty());
}

TEST(CControl, HintTexts)
{
    Editor e;
    FakeParameter parameter;
    auto* control = new TestControl(CRect(0, 0, 20, 20), nullptr);
    e.panel->addView(control);
    control->setParameter(&parameter);
    CPoint inside(5, 5);
    CPoint outside(50, 50);

    // Of the five calls here, two reach the editor: this move shows the text, and the exit without
    // a button sends an empty one to clear it.
    EXPECT_EQ(control->onMouseMoved(inside, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(control->onMouseMoved(outside, 0), Merra::kMouseEventNotImplemented);
    EXPECT_EQ(control->onMouseEntered(inside, Merra::kLButton), Merra::kMouseEventHandled);  // held: kept
    EXPECT_EQ(control->onMouseExited(inside, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(control->onMouseExited(inside, 0), Merra::kMouseEventHandled);
    EXPECT_EQ(e.editor.hints, (std::vector<std::string>{"Cutoff: 440 Hz", ""}));
    // Clearing what is shown leaves the control's own text in place.
    EXPECT_STREQ(control->getHintText(), "Cutoff: 440 Hz");

    // A disabled control sends no hints, so the count stays at 2.
    control->setEnabled(false);
    control->onMouseEntered(inside, 0);
    control->onMouseMoved(inside, 0);
    control->onMouseExited(inside, 0);
    EXPECT_EQ(e.editor.hints.size(), 2u);

    // Cut to 254 characters, both by the setter and when built from a long name.
    TestControl loose(CRect(0, 0, 1, 1), nullptr);
    const std::string longText(400, 'x');
    loose.setHintText(longText.c_str());
    EXPECT_EQ(std::string(loose.getHintText()), std::string(254, 'x'));
    // 63 + 2 + 63 gives 128 characters, which is within the limit, so the whole text is expected.
    FakeParameter longName(std::string(63, 'n').c_str(), std::string(63, 'v').c_str());
    loose.setParameter(&longName);
    loose.updateHint(nullptr);  // no frame: built, shown to nobody
    EXPECT_EQ(std::string(loose.getHintText()), std::string(63, 'n') + ": " + std::string(63, 'v'));
}

TEST(CControl, ACopyIsUnboundAndNotSquareLawButKeepsResetAndHint)
{
    Editor e;
    FakeParameter parameter;
    Log log;
    RecordingListener listener(&log);
    auto* control = new TestControl(CRect(0, 0, 20, 20), &listener);
    control->setSquareLaw(true);
    control->setAlternativeDefaultReset();
    control->setHintText("Drive");
    control->setAnchorPoint(CPoint(4, 4));
    e.panel->addView(control);
    control->setParameter(&parameter);
    control->setMin(0.1f);

    // The caller owns the copy and releases it with forget(). As the copy has neither parameter
    // nor frame, its end must leave the original's registration alone, and the list keeps one
    // entry.
    auto* copy = static_cast<TestControl*>(control->newCopy());
    EXPECT_EQ(copy->getParameter(), nullptr);
    EXPECT_FALSE(copy->getSquareLaw());
    EXPECT_TRUE(copy->getAlternativeDefaultReset());
    EXPECT_STREQ(copy->getHintText(), "Drive");
    EXPECT_EQ(copy->getListener(), &listener);
    EXPECT_EQ(copy->getMin(), 0.1f);
    EXPECT_EQ(copy->getAnchorPoint().x, 0);
    EXPECT_EQ(copy->getFrame(), nullptr);
    copy->forget();
    EXPECT_EQ(e.editor.getRegisteredViews(&parameter)->size(), 1u);

    // Removal unregisters the control, re-attaching registers it again.
    control->remember();
    e.panel->removeView(control, true);
    e.panel->addView(control);
    EXPECT_EQ(e.editor.getRegisteredViews(&parameter)->size(), 1u);
    e.panel->removeAll(true);
    EXPECT_TRUE(e.editor.getRegisteredViews(&parameter)->empty());
}

}  // namespace
