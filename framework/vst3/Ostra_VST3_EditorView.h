#pragma once

#include <cstdint>
#include <vector>

#include "framework/CKeyCode.h"
#include "platform/vst3/CPluginView.h"
#include "platform/vst3/IRunLoop.h"

class Ostra_VST3;

// The Linux hosts' parent type: the parent is their X11 window id, which is what our window
// layer takes as a parent handle.
inline constexpr char kX11EmbedWindowType[] = "X11EmbedWindowID";

// The host's run-loop timer that drives the open editor's GUI loop. Lives inside its view:
// references are counted for the host's sake but never delete it.
class EditorRunLoopTimer final : public vst3::ITimerHandler {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    // Pumps the window system (input, paints, posted work and the idle list's timers), then
    // hands the host the notices raised meanwhile.
    void onTimer() override;

    uint32_t references = 0;
    Ostra_VST3* owner = nullptr;
};

// The handler of the window system's file descriptors (the display connection and the GUI
// loop's wake-up) in the host's run loop: input and posted work are handled as they come, not
// at the next timer tick. Lives inside its view like the timer.
class EditorRunLoopEvents final : public vst3::IEventHandler {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    void onFDIsSet(vst3::FileDescriptor fd) override;

    uint32_t references = 0;
    Ostra_VST3* owner = nullptr;
    // Descriptors the host took.
    std::vector<vst3::FileDescriptor> watched;
};

// The VST3 editor view: hands the host's parent window, wheel and keys to the core's editor.
// It holds one reference on the wrapper and is on the wrapper's list of open views for its
// whole life. Every call runs on the host's main thread.
class Ostra_VST3_EditorView : public vst3::CPluginView {
public:
    Ostra_VST3_EditorView(Ostra_VST3* controller, const vst3::ViewRect& rect);
    ~Ostra_VST3_EditorView() override;

    // The window type of our window layer and the X11 embedding type.
    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    // Opens the core's editor in the parent; a parent of another type, or none, is refused.
    // When the host's frame answers IRunLoop, its timer runs the GUI loop at the idle interval
    // and its event handler pumps it whenever the window system's descriptors are readable. An
    // X11 parent needs the run loop: without one nothing would ever pump, so the attach fails
    // and no window is made.
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    // Gives the run loop's handler and timer back before the editor's window goes.
    vst3::tresult removed() override;
    vst3::tresult onWheel(float distance) override;
    vst3::tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override;
    // A size the host grants: the editor's window takes it.
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    // The editor is sized by its zoom, not by dragging: the only size allowed is its own.
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

    // The wrapper asks the host for this size (a zoom change); the window has it already.
    void noteRequestedSize(int32_t width, int32_t height);

    // The framework's key record of the host's key arguments.
    static Merra::CKeyCode makeKeyCode(char16_t key, int16_t keyCode, int16_t modifiers);

    const EditorRunLoopTimer& getRunLoopTimer() const { return runLoopTimer; }
    // The timer the host's run loop calls.
    EditorRunLoopTimer& getRunLoopTimer() { return runLoopTimer; }
    const EditorRunLoopEvents& getRunLoopEvents() const { return runLoopEvents; }

private:
    // False when the host's run loop would not take the timer.
    bool startRunLoop(vst3::IRunLoop* loop);
    void stopRunLoop();

    Ostra_VST3* controller;
    EditorRunLoopTimer runLoopTimer;
    EditorRunLoopEvents runLoopEvents;
    vst3::IRunLoop* runLoop = nullptr;  // one reference while the timer is registered
    // The window's size in pixels as last asked of or granted by the host; 0 while closed.
    int32_t windowWidth = 0, windowHeight = 0;
};
