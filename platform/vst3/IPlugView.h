#pragma once

#include <cstdint>

#include "platform/vst3/FUnknown.h"

namespace vst3 {

struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
};

// Modifier bits of the view's key calls.
enum KeyModifier : int16_t {
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,  // the Ctrl key on Windows and Linux
    kControlKey = 1 << 3,
};

class IPlugFrame;

// A plug-in's editor view as the host shows it in a window of its own.
class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(bool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IPlugView");

protected:
    ~IPlugView() = default;
};

// The host's frame around a view: the view asks it for a new size.
class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IPlugFrame");

protected:
    ~IPlugFrame() = default;
};

}  // namespace vst3
