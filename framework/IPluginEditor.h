#pragma once

#include <cstdint>

namespace Merra {
struct CKeyCode;
class CView;
}

namespace Ostra {

class IPluginParameter;

// What the host wrappers call on the core's editor; the core owns it. Sizes are window
// pixels: the editor's GUI size times its zoom factor.
class IPluginEditor {
public:
    virtual ~IPluginEditor() = default;
    virtual void open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual int32_t setOpenMode(int32_t mode) = 0;
    // The zoomed size, truncated to whole pixels; returns 1.
    virtual int32_t getSize(int32_t& width, int32_t& height) = 0;
    // The host's size for the open frame.
    virtual void setSize(int32_t width, int32_t height) = 0;
    virtual bool isOpen() = 0;
    // From the idle list's timer on the GUI thread, while open: the editor's animation step.
    virtual void idle() = 0;
    // A named message for the open frame; nothing while closed.
    virtual void notify(const char* message) = 0;
    // Every view that shows the parameter, except the source view, follows its value.
    virtual void parameterChanged(IPluginParameter* parameter, Merra::CView* source) = 0;
    virtual void updateAllParameters() = 0;
    // 1 when the open frame used the event.
    virtual int32_t onWheel(float distance) = 0;
    virtual int32_t onKeyDown(Merra::CKeyCode* key) = 0;
    virtual int32_t onKeyUp(Merra::CKeyCode* key) = 0;
};

}  // namespace Ostra
