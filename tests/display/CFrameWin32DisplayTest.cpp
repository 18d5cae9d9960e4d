// The frame's window end to end on a real display: the VST2 wrapper in-process opens an editor
// whose frame holds one control bound to a parameter, in a host's top-level window; input comes
// through XTest and the edits reach the host's callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DisplayTestSupport.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginFactory.h"
#include "framework/vst2/OstraVSTEntry.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsWindow.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Plays the host for a small plug-in: it opens the editor through the effect's dispatcher, moves a
// slider with real pointer input and checks the calls that come back. A press, a move and a
// release in the Slider become begin, automate and end calls, which recordingHost appends to the
// list behind hostCalls. The factory leaves the new core in lastCore, through which the test
// reaches the editor and the parameter. Events are only handled while the test pumps, so each
// input is followed by a wait for its effect before the next one is sent.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// Points at the test's local list while the test runs. The callback records nothing while this is
// null.
std::vector<HostCall>* hostCalls = nullptr;

intptr_t recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    // Only these four opcodes are kept, so the test can demand exact call counts whatever else the
    // plug-in asks its host.
    if (hostCalls && (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit ||
                      opcode == audioMasterAutomate || opcode == audioMasterSizeWindow))
        hostCalls->push_back({opcode, index, value, opt});
    return opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit || opcode == audioMasterSizeWindow ? 1 : 0;
}

// A horizontal slider: a press opens the gesture, a drag sets the value from the pointer's x,
// the release closes it.
class Slider : public Merra::CControl {
public:
    explicit Slider(const Merra::CRect& size) : CControl(size, nullptr, nullptr, 1) {}
    void draw(Merra::CDrawContext*) override { setDirty(false); }
    CView* newCopy() const override { return new Slider(*this); }
    Merra::CMouseEventResult onMouseDown(Merra::CPoint&, const Merra::CButtonState&) override
    {
        beginEdit();
        dragging = true;
        return Merra::kMouseEventHandled;
    }
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override
    {
        // A move without a preceding press, or with the left button up, leaves the value alone, so
        // no edit is reported outside a gesture.
        if (dragging && (buttons & Merra::kLButton)) {
            const Merra::CRect& size = getViewSize();
            // The position becomes a share of the width, held within 0 to 1 when the pointer
            // leaves the control. At x = 150 in a slider 200 wide from 0 it gives 0.75.
            setValue(float(std::clamp((where.x - size.left) / size.getWidth(), 0.0, 1.0)));
            valueChanged();
            performEdit();
        }
        return Merra::kMouseEventHandled;
    }
    Merra::CMouseEventResult onMouseUp(Merra::CPoint&, const Merra::CButtonState&) override
    {
        // The end is sent only for a gesture that was begun, which keeps begin and end paired. The
        // releases are counted regardless.
        if (dragging)
            endEdit();
        dragging = false;
        ++releases;
        return Merra::kMouseEventHandled;
    }
    bool dragging = false;
    int releases = 0;
};

class SliderEditor : public Merra::CMerrabelEditor {
public:
    SliderEditor(Ostra::IPluginBase* plugin, Ostra::OstraCallback* callback, Ostra::IPluginParameter* parameter)
        : CMerrabelEditor(plugin, callback), parameter_(parameter)
    {
        // Sets the size before the editor is opened; the window is later expected to measure 200 x
        // 100.
        setEditorSize(200, 100);
    }
    // The slider exists only once a frame does, so the pointer stays null until the editor has
    // been opened.
    void onFrameCreated(Merra::CFrame* frame) override
    {
        slider = new Slider(Merra::CRect(0, 0, 200, 100));
        frame->addView(slider);
        slider->setParameter(parameter_);
    }
    Slider* slider = nullptr;

private:
    Ostra::IPluginParameter* parameter_;
};

class SliderCore : public Ostra::IPluginBase {
public:
    // Hands the editor the parameter's address. That works because parameter is declared before
    // editor and is therefore constructed first and destroyed last.
    explicit SliderCore(Ostra::OstraCallback* callback) : editor(this, callback, &parameter)
    {
        parameter.setName("Cutoff");
        parameter.setAutomatable(true);
    }
    void process(Ostra::IProcessContext*) override {}
    void parameterChanged(Ostra::IPluginParameter*) override {}
    int32_t getNumParameters() override { return 1; }
    // There is one parameter, so the index is not looked at.
    Ostra::IPluginParameter* getParameter(int32_t) override { return &parameter; }
    void setSampleRate(double) override {}
    void setBlockSize(int32_t) override {}
    int32_t getChunk(void** data) override
    {
        *data = nullptr;
        return 0;
    }
    void setChunk(const void*, int32_t) override {}
    void beginSetChunk() override {}
    void endSetChunk() override {}
    void setBypass(bool) override {}
    void reset() override {}
    Ostra::IPluginEditor* getEditor() override { return &editor; }
    int32_t getLatency() override { return 0; }
    int32_t reserved15() override { return 0; }
    void processMidi(Ostra::MidiList&) override {}
    int32_t reserved17() override { return 0; }
    bool getOutputName(int32_t, Core::IString*) override { return false; }

    Ostra::ParameterProperty parameter;
    SliderEditor editor;
};

// A bare pointer to the core made last. The test reads it only before effClose.
SliderCore* lastCore = nullptr;

Ostra::IPluginBase* makeSliderCore(Ostra::OstraCallback* callback, uint32_t)
{
    lastCore = new SliderCore(callback);
    return lastCore;
}

}  // namespace

TEST(CFrameWin32Display, ADragOnABoundControlReachesTheHostAsAGestureAndCloseLeavesNoWindow)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
    std::vector<HostCall> calls;
    hostCalls = &calls;
    // Has to come before VSTPluginMain, which obtains its core through this factory.
    Ostra::installPluginInstanceFactory(makeSliderCore);
    AEffect* effect = VSTPluginMain(recordingHost);
    ASSERT_NE(effect, nullptr);
    const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    gui::WindowSystem& system = gui::activeWindowSystem();
    const auto idleUntil = [&](const std::function<bool()>& done) {
        // Each round first gives the editor its idle call, as a host would, and then looks at the
        // condition.
        return displaytest::pumpUntil(system, [&] {
            dispatch(effEditIdle);
            return done();
        });
    };

    const Window hostWindow = host.createTopLevel(40, 40, 400, 300);
    ASSERT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<void*>(hostWindow)), 1);
    SliderEditor& editor = lastCore->editor;
    ASSERT_NE(editor.getFrame(), nullptr);
    ASSERT_NE(editor.slider, nullptr);
    Merra::IFrame* window = editor.getFrame()->getPlatformFrame();
    ASSERT_NE(window, nullptr);
    os::WindowInfo info;
    // The frame reports a platform handle. The X11 window id behind it is what the pointer input
    // and the Xlib calls need.
    ASSERT_TRUE(os::getWindowInfo(window->getWindowHandle(), info));
    const Window frameWindow = Window(info.nativeId);
    ASSERT_NE(frameWindow, 0u);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(host.display(), frameWindow, &attributes));
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.height, 100);
    const int32_t index = lastCore->parameter.hostIndex;
    ASSERT_GE(index, 0);

    // Press, drag to three quarters of the width, release.
    host.movePointer(frameWindow, 20, 50);
    host.button(1, true);
    // The move is sent only after the press has been handled; otherwise the slider would see it
    // while not dragging and ignore it.
    ASSERT_TRUE(idleUntil([&] { return editor.slider->dragging; }));
    host.movePointer(frameWindow, 150, 50);
    // Waits for the begin and the first automate call, so the release cannot overtake the drag.
    ASSERT_TRUE(idleUntil([&] { return calls.size() >= 2; }));
    host.button(1, false);
    ASSERT_TRUE(idleUntil([&] { return editor.slider->releases == 1; }));
    // Exactly one begin, one automate and one end: the single move must not be reported twice.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[0].index, index);
    EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[1].index, index);
    // The pointer stood at 150 of 200, so the host is told 0.75.
    EXPECT_NEAR(calls[1].opt, 0.75f, 1e-6f);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(calls[2].index, index);
    EXPECT_NEAR(lastCore->parameter.getNormalized(), 0.75, 1e-6);

    // The click gave the window the focus: a key nobody takes goes on to the host's window.
    XSelectInput(host.display(), hostWindow, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    // Makes sure the server has taken the event selection before the key is sent, because events
    // that were not selected are not delivered later.
    XSync(host.display(), False);
    host.key(XK_q, true);
    host.key(XK_q, false);
    XEvent received{};
    // This check returns at once when no such event is queued, so the idle loop keeps running
    // between attempts.
    ASSERT_TRUE(idleUntil([&] { return XCheckTypedWindowEvent(host.display(), hostWindow, KeyPress, &received); }));
    EXPECT_EQ(XLookupKeysym(&received.xkey, 0), XK_q);

    // A view's cursor, through its frame, reaches the X11 window without an X error.
    system.lastError();  // clears it
    editor.slider->getFrame()->setCursor(2);
    XSync(host.display(), False);
    dispatch(effEditIdle);
    EXPECT_EQ(system.lastError(), 0u);

    // A resize changes only the windows this module made, then tells the host.
    calls.clear();
    // The gesture's calls were cleared just above, so the single call expected next can only come
    // from this resize.
    ASSERT_TRUE(window->setSize(Merra::CRect(0, 0, 260, 140)));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterSizeWindow);
    // The width travels in the index argument and the height in the value argument.
    EXPECT_EQ(calls[0].index, 260);
    EXPECT_EQ(calls[0].value, 140);
    // Our connection's requests are done before the host's connection looks.
    XSync(static_cast<Display*>(dynamic_cast<gui::X11WindowSystem&>(system).display()), False);
    ASSERT_TRUE(XGetWindowAttributes(host.display(), frameWindow, &attributes));
    EXPECT_EQ(attributes.width, 260);
    EXPECT_EQ(attributes.height, 140);
    const std::vector<Window> ours = host.children(hostWindow);
    // The host's window has exactly one child, whose width must follow the resize while the host's
    // own window stays at 400 x 300.
    ASSERT_EQ(ours.size(), 1u);
    ASSERT_TRUE(XGetWindowAttributes(host.display(), ours[0], &attributes));
    EXPECT_EQ(attributes.width, 260);
    ASSERT_TRUE(XGetWindowAttributes(host.display(), hostWindow, &attributes));
    EXPECT_EQ(attributes.width, 400);
    EXPECT_EQ(attributes.height, 300);

    dispatch(effEditClose);
    XSync(host.display(), False);
    EXPECT_TRUE(host.children(hostWindow).empty());
    // The editor object outlives its window: it belongs to the core, which is still there until
    // effClose.
    EXPECT_EQ(editor.getFrame(), nullptr);

    dispatch(effClose);
    Ostra::installPluginInstanceFactory(nullptr);
    // Cleared after effClose, so calls made while closing still find the list, and before the list
    // itself goes out of scope.
    hostCalls = nullptr;
}
