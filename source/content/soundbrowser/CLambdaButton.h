#pragma once

// The editor's general-purpose button: a plain view whose drawing, mouse and message handling
// are callbacks of the code that creates it, with an optional hint for the editor's hint line
// and an on state that works as a push button (mode 0) or a toggle (mode 1). GUI thread.

#include <cstdint>
#include <functional>

#include "lib/Merra_CPoint.h"
#include "lib/Merra_CView.h"

namespace Merra {
class CBitmap;
}

class CLambdaButton : public Merra::CView {
public:
    using DrawCallback = std::function<void(Merra::CDrawContext* context, CLambdaButton* button)>;
    using MouseCallback = std::function<Merra::CMouseEventResult(Merra::CPoint& where, Merra::CButtonState buttons)>;
    using MessageCallback = std::function<Merra::CMessageResult(Merra::CBaseObject* sender, const char* message)>;

    CLambdaButton(const Merra::CRect& size, Merra::CFrame* frame);
    ~CLambdaButton() override = default;

    // The message callback's answer when it gives one, else the view's own handling.
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseUp(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseEntered(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    Merra::CMouseEventResult onMouseExited(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    Merra::CView* newCopy() const override { return new CLambdaButton(*this); }
    const char* getClassName() const override { return "CLambdaButton"; }
    // At most 255 characters are kept.
    void setHintText(const char* text);
    const char* getHintText() const { return hint; }

    bool on = false;
    int32_t mode = 0;
    char hint[256] = {};
    DrawCallback drawCallback;
    MouseCallback mouseDownCallback;
    MouseCallback mouseMovedCallback;
    MouseCallback mouseUpCallback;
    MessageCallback messageCallback;
};

// A lambda button drawn from a skin bitmap: with frame count -1 the bitmap holds the off image
// above the on image; with 0 or more it is one image, read from the offset whatever the state
// (derived buttons pick their frames by moving the offset). The draw callback is not called.
class CLambdaButton_Bitmap : public CLambdaButton {
public:
    // The view rectangle is the skin rectangle key + ".pos", the bitmap key + ".bitmap_path".
    explicit CLambdaButton_Bitmap(const char* skinKey);

    void draw(Merra::CDrawContext* context) override;

    Merra::CBitmap* bitmap = nullptr;  // the skin's bitmap cache owns it
    int32_t frameCount = -1;
    int32_t imageHeight = 0;  // one image's height, for derived buttons
    Merra::CPoint offset;
};
