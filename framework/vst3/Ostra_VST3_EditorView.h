#pragma once

#include <cstdint>

#include "lib/CKeyCode.h"
#include "platform/vst3/CPluginView.h"

class Ostra_VST3;

// The VST3 editor view: hands the host's parent window, wheel and keys to the core's editor.
// It holds one reference on the wrapper and is on the wrapper's list of open views for its
// whole life. Every call runs on the host's main thread.
class Ostra_VST3_EditorView : public vst3::CPluginView {
public:
    Ostra_VST3_EditorView(Ostra_VST3* controller, const vst3::ViewRect& rect);
    ~Ostra_VST3_EditorView() override;

    // Only the window type of our window layer.
    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    // Opens the core's editor in the parent; a parent of another type, or none, is refused.
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onWheel(float distance) override;
    vst3::tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override;

    // The framework's key record of the host's key arguments.
    static Merra::CKeyCode makeKeyCode(char16_t key, int16_t keyCode, int16_t modifiers);

private:
    Ostra_VST3* controller;
};
