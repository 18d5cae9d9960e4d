#pragma once

#include <cstdint>

#include "framework/IPluginEditor.h"
#include "platform/os/OsWindow.h"
#include "platform/vst2/AEffEditor.h"

namespace Ostra {

// The VST2 editor window: one child window in the host's window, in which the core's editor
// opens. Each object registers a window class of its own. Animation comes from the idle list,
// so the host's idle call does nothing here.
class COstraVST2_Editor : public AEffEditor {
public:
    COstraVST2_Editor(AudioEffect* wrapper, IPluginEditor* editor);
    ~COstraVST2_Editor() override;
    COstraVST2_Editor(const COstraVST2_Editor&) = delete;
    COstraVST2_Editor& operator=(const COstraVST2_Editor&) = delete;

    int32_t getRect(ERect** rect) override;
    // 0 when the class is not registered, the parent is null or the child cannot be created;
    // the reason of a failed creation is kept in getOpenError.
    int32_t open(void* parent) override;
    void close() override;
    // The host's idle call pumps the window system: no other message loop runs the windows,
    // posted work or the idle list's timer here.
    void idle() override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;
    int32_t onWheel(float distance) override;

    const char16_t* getClassName() const { return className; }
    bool isRegistered() const { return registered; }
    os::WindowHandle getChildWindow() const { return childWindow; }
    void* getParentWindow() const { return parentWindow; }
    uint32_t getOpenError() const { return openError; }

private:
    void editorSize(int32_t& width, int32_t& height);

    IPluginEditor* editor;
    ERect rect{};
    void* parentWindow = nullptr;
    os::WindowHandle childWindow = nullptr;
    bool registered = false;
    os::WindowClass windowClass{};
    char16_t className[32] = {};
    uint32_t openError = 0;
};

}  // namespace Ostra
