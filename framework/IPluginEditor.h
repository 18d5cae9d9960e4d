#pragma once

#include <cstdint>

namespace Merra {
struct CKeyCode;
class CControl;
}

namespace Ostra {

// What the host wrappers call on the core's editor; the core owns it.
class IPluginEditor {
public:
    virtual ~IPluginEditor() = default;
    virtual void open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual int32_t setOpenMode(int32_t mode) = 0;
    virtual int32_t getSize(int32_t& width, int32_t& height) = 0;
    virtual void setSize(int32_t width, int32_t height) = 0;
    virtual bool isOpen() = 0;
    virtual void notify(const char* message) = 0;
    virtual int32_t registerControl(const char* parameterKey, Merra::CControl* control) = 0;
    virtual void updateControls() = 0;
    virtual int32_t onWheel(float distance) = 0;
    virtual int32_t onKeyDown(Merra::CKeyCode* key) = 0;
    virtual int32_t onKeyUp(Merra::CKeyCode* key) = 0;
};

}  // namespace Ostra
