// Knobs end to end on a real display: the VST2 wrapper in-process opens an editor with a
// film-strip knob and a general knob, each bound to a host parameter; XTest drags and wheel
// turns reach the host's callback as gestures, and after a glide the window shows the target's
// film-strip frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CKnob.h"
#include "DisplayTestSupport.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginFactory.h"
#include "framework/vst2/OstraVSTEntry.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "platform/os/OsWindow.h"
#include "support/FilmStripPng.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// One recorded callback. For an automate call opt carries the normalized value.
struct HostCall {
    int32_t opcode;
    int32_t index;
    float opt;
};

// The host callback is a plain function and can capture nothing, so it finds the test's vector
// through this pointer. Null means nothing is recorded.
std::vector<HostCall>* knobHostCalls = nullptr;

intptr_t knobHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    // The version query is answered before the recording below, so it never shows up among the
    // recorded calls.
    if (opcode == audioMasterVersion)
        return kVstVersion;
    // Just the three gesture opcodes are kept, which lets the test address calls by position and
    // count them exactly.
    if (knobHostCalls && (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit || opcode == audioMasterAutomate))
        knobHostCalls->push_back({opcode, index, opt});
    return opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit ? 1 : 0;
}

// The strip stacks its frames vertically, each kSide high, so frame k starts at row k * 40 and the
// last one at row 160.
constexpr int kFrames = 5;
constexpr int kSide = 40;

// A 200 x 100 editor: the film-strip knob at (20, 30), the general knob at (120, 30).
class KnobsEditor : public Merra::CMerrabelEditor {
public:
    // The parameters are only stored here and bound to the knobs once the frame exists.
    KnobsEditor(Ostra::IPluginBase* plugin, Ostra::OstraCallback* callback, Ostra::IPluginParameter* first,
                Ostra::IPluginParameter* second)
        : CMerrabelEditor(plugin, callback), first_(first), second_(second)
    {
        setEditorSize(200, 100);
        strip = testsupport::filmStripBitmap(kSide, kSide, testsupport::distinctColours(kFrames));
    }
    // The editor holds its own reference to the strip from construction on and gives it up here.
    ~KnobsEditor() override { strip->forget(); }
    void onFrameCreated(Merra::CFrame* frame) override
    {
        frame->setBackgroundColor(Merra::CColor(0, 0, 0, 255));
        animKnob = new Merra::Merra_AnimKnob(Merra::CRect(20, 30, 20 + kSide, 30 + kSide), nullptr, nullptr, 1,
                                             kFrames, double(kSide), strip, Merra::CPoint(), nullptr);
        knob = new Merra::CKnob(Merra::CRect(120, 30, 120 + kSide, 30 + kSide), nullptr, nullptr, 2, nullptr, nullptr);
        frame->addView(animKnob);
        frame->addView(knob);
        animKnob->setParameter(first_);
        knob->setParameter(second_);
    }
    Merra::CBitmap* strip = nullptr;
    Merra::Merra_AnimKnob* animKnob = nullptr;
    Merra::CKnob* knob = nullptr;

private:
    Ostra::IPluginParameter* first_;
    Ostra::IPluginParameter* second_;
};

class KnobsCore : public Ostra::IPluginBase {
public:
    explicit KnobsCore(Ostra::OstraCallback* callback) : editor(this, callback, &first, &second)
    {
        first.setName("Drive");
        first.setAutomatable(true);
        second.setName("Tone");
        second.setAutomatable(true);
    }
    void process(Ostra::IProcessContext*) override {}
    void parameterChanged(Ostra::IPluginParameter*) override {}
    int32_t getNumParameters() override { return 2; }
    // Any index but 0 yields the second parameter, so callers have to stay below getNumParameters.
    Ostra::IPluginParameter* getParameter(int32_t index) override { return index == 0 ? &first : &second; }
    void setSampleRate(double) override {}
    void setBlockSize(int32_t) override {}
    // There is no state to save: the data pointer is cleared and the size is 0.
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

    // The parameters must stay declared before the editor. Its constructor receives their
    // addresses, and destruction in reverse order removes the editor before the parameters it
    // points to.
    Ostra::ParameterProperty first, second;
    KnobsEditor editor;
};

// The entry point returns just an AEffect, so the factory leaves the core here for the test to
// reach its editor and parameters. The test does not read it after effClose.
KnobsCore* lastKnobsCore = nullptr;

Ostra::IPluginBase* makeKnobsCore(Ostra::OstraCallback* callback, uint32_t)
{
    lastKnobsCore = new KnobsCore(callback);
    return lastKnobsCore;
}

}  // namespace

TEST(KnobDisplay, DragsAndWheelReachTheHostAndTheGlideEndsOnTheTargetFrame)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
    std::vector<HostCall> calls;
    knobHostCalls = &calls;
    // The factory has to be in place before VSTPluginMain, which creates the instance through it.
    Ostra::installPluginInstanceFactory(makeKnobsCore);
    AEffect* effect = VSTPluginMain(knobHost);
    ASSERT_NE(effect, nullptr);
    const auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    };
    gui::WindowSystem& system = gui::activeWindowSystem();
    // Each poll first sends the idle call a host would send and then checks the condition, so the
    // editor keeps working while the test waits.
    const auto idleUntil = [&](const std::function<bool()>& done) {
        return displaytest::pumpUntil(system, [&] {
            dispatch(effEditIdle);
            return done();
        });
    };

    const Window hostWindow = host.createTopLevel(40, 40, 300, 200);
    ASSERT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<void*>(hostWindow)), 1);
    displaytest::keepGlDriversLoaded();
    KnobsEditor& editor = lastKnobsCore->editor;
    ASSERT_NE(editor.animKnob, nullptr);
    Merra::IFrame* window = editor.getFrame()->getPlatformFrame();
    os::WindowInfo info;
    // XTest moves and screenshots need the native X window, so the frame's handle is translated
    // into its id.
    ASSERT_TRUE(os::getWindowInfo(window->getWindowHandle(), info));
    const Window frameWindow = Window(info.nativeId);
    const int32_t first = lastKnobsCore->first.hostIndex, second = lastKnobsCore->second.hostIndex;
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    // The film-strip knob: press at its centre, 40 pixels up (a fifth of its 200), release.
    const float start = editor.animKnob->getValue();
    // The drag adds 0.2, so a start above 0.8 would run into the upper end of the range and the
    // expected value could not be reached.
    ASSERT_LE(start, 0.8f);
    host.movePointer(frameWindow, 40, 50);
    host.button(1, true);
    ASSERT_TRUE(idleUntil([&] { return editor.animKnob->isDragging(); }));
    host.movePointer(frameWindow, 40, 10);
    // The threshold sits just below the full 0.2, so the wait ends only when practically the whole
    // movement has arrived. The exact value is checked after the release.
    ASSERT_TRUE(idleUntil([&] { return editor.animKnob->getValue() > start + 0.19f; }));
    host.button(1, false);
    ASSERT_TRUE(idleUntil([&] { return !editor.animKnob->isDragging(); }));
    const float dragged = start + 0.2f;
    EXPECT_NEAR(editor.animKnob->getValue(), dragged, 1e-6);
    EXPECT_NEAR(lastKnobsCore->first.getNormalized(), dragged, 1e-6);
    // A whole gesture is one begin, at least one automate and one end, so the final value is in
    // the next to last call. With three calls that is index 1.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls.front().index, first);
    EXPECT_EQ(calls[calls.size() - 2].opcode, audioMasterAutomate);
    EXPECT_NEAR(calls[calls.size() - 2].opt, dragged, 1e-6);
    EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
    EXPECT_EQ(calls.back().index, first);
    // Everything between the first and the last call must be an automate of the same parameter; a
    // second begin or end inside the gesture would fail here.
    for (size_t k = 1; k + 1 < calls.size(); ++k) {
        EXPECT_EQ(calls[k].opcode, audioMasterAutomate) << k;
        EXPECT_EQ(calls[k].index, first) << k;
    }

    // The general knob: from 15 pixels right of its centre (140, 50) straight up by 15, from 0
    // to 45 degrees, 225 and 180 degrees clockwise from the start of its 270-degree sweep.
    calls.clear();
    host.movePointer(frameWindow, 155, 50);
    host.button(1, true);
    // The press alone already produces host calls, so the first recorded call shows that it has
    // arrived.
    ASSERT_TRUE(idleUntil([&] { return !calls.empty(); }));
    host.movePointer(frameWindow, 155, 35);
    // At the press the angle stands for 225 / 270, about 0.833, and after the move for 180 / 270,
    // about 0.667. The limit of 0.7 lies between them, so it is passed only by the move.
    ASSERT_TRUE(idleUntil([&] { return editor.knob->getValue() < 0.7f; }));
    host.button(1, false);
    ASSERT_TRUE(idleUntil([&] { return !calls.empty() && calls.back().opcode == audioMasterEndEdit; }));
    // The tolerance of 0.002 is about half a degree of the sweep, room for pointer positions being
    // whole pixels.
    EXPECT_NEAR(editor.knob->getValue(), 180.0f / 270.0f, 2e-3);
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls.front().index, second);
    EXPECT_EQ(calls[calls.size() - 2].opcode, audioMasterAutomate);
    EXPECT_NEAR(calls[calls.size() - 2].opt, 180.0f / 270.0f, 2e-3);
    EXPECT_NEAR(lastKnobsCore->second.getNormalized(), 180.0 / 270.0, 2e-3);

    // The wheel over the film-strip knob: the increment, a hundredth with shift.
    calls.clear();
    host.movePointer(frameWindow, 40, 50);
    // X reports wheel turns as buttons, 4 for up and 5 for down. Each turn is a complete gesture
    // of begin, automate and end, hence the waits for 3 and then 6 calls.
    host.click(4);
    ASSERT_TRUE(idleUntil([&] { return calls.size() >= 3; }));
    EXPECT_NEAR(editor.animKnob->getValue(), dragged + 0.1f, 1e-6);
    // Shift may be released before anything is pumped, because X events keep their order and a
    // button event carries the modifiers held when it was made. The step down is 0.01, so 0.1
    // above the dragged value becomes 0.09.
    host.key(XK_Shift_L, true);
    host.click(5);
    host.key(XK_Shift_L, false);
    ASSERT_TRUE(idleUntil([&] { return calls.size() >= 6; }));
    EXPECT_NEAR(editor.animKnob->getValue(), dragged + 0.09f, 1e-6);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[3].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[4].opcode, audioMasterAutomate);
    EXPECT_NEAR(calls[4].opt, dragged + 0.09f, 1e-6);
    EXPECT_EQ(calls[5].opcode, audioMasterEndEdit);

    // The host sets the parameter to its maximum: the knob glides there over the paints. No
    // repaint timer runs in this editor, so each step invalidates the window as that timer would.
    lastKnobsCore->first.setNormalized(1.0, 0);
    editor.animKnob->updateFromParameter(&lastKnobsCore->first);
    Merra::CFrame* frame = editor.getFrame();
    int steps = 0;
    ASSERT_TRUE(idleUntil([&] {
        ++steps;
        frame->invalidRect(frame->getViewSize());
        // The glide has to land exactly on 1. The dirty check matters as well: the displayed value
        // can be there while its last paint is still due.
        return editor.animKnob->getDisplayedValue() == 1.0f && !editor.animKnob->isDirty();
    })) << "displayed " << editor.animKnob->getDisplayedValue() << " value " << editor.animKnob->getValue();
    EXPECT_GT(steps, 5) << "a glide, not a jump";
    frame->invalidRect(frame->getViewSize());
    // A few more idle calls give the window time to show the finished paint before the screenshot.
    for (int k = 0; k < 5; ++k)
        dispatch(effEditIdle);
    const testsupport::RgbaImage shot = host.screenshot(frameWindow);
    ASSERT_EQ(shot.width, 200);
    // The frames have distinct colours, so one pixel from row 160 of the strip, the top of the
    // last frame, identifies it.
    const Merra::CColor last = testsupport::storedPixel(*editor.strip, 0, (kFrames - 1) * kSide);
    // The points lie near two opposite corners and at the centre of the knob's rectangle, (20, 30)
    // to (60, 70), so a frame drawn shifted or only in part would show.
    for (auto [x, y] : {std::pair{21, 31}, {40, 50}, {58, 68}}) {
        const uint8_t* p = shot.at(x, y);
        EXPECT_TRUE(testsupport::colourNear(Merra::CColor(p[0], p[1], p[2], 255), last, 1))
            << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " against "
            << testsupport::colourText(last);
    }
    // Ten pixels left of the knob the black background must be untouched.
    const uint8_t* outside = shot.at(10, 50);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);

    // The editor closes before the effect does. The recorder stays set through both calls, so
    // callbacks made on the way still find the vector, and is cleared before that local vector
    // goes away.
    dispatch(effEditClose);
    dispatch(effClose);
    Ostra::installPluginInstanceFactory(nullptr);
    knobHostCalls = nullptr;
}
