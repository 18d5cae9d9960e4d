#pragma once

// Stands in for the sound browsers' lambda button until that subsystem brings its own: a bitmap
// button whose press and message handling are callables of its owner.

#include <cstdint>
#include <functional>

#include "lib/Merra_CView.h"

namespace Merra {
class CBitmap;
}

// A button drawn from a picture of two frames stacked vertically (off over on). In toggle mode
// each press flips its on state before the press callable runs. GUI thread.
class CLambdaButton_Bitmap : public Merra::CView {
public:
    using PressCallback = std::function<Merra::CMouseEventResult(Merra::CPoint& where, const Merra::CButtonState& buttons)>;
    using MessageCallback = std::function<Merra::CMessageResult(Merra::CBaseObject* sender, const char* message)>;

    explicit CLambdaButton_Bitmap(const Merra::CRect& size);

    void draw(Merra::CDrawContext* context) override;
    Merra::CMouseEventResult onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons) override;
    // The message callable first; a result of 0 goes on to the view's own handling.
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    Merra::CView* newCopy() const override { return new CLambdaButton_Bitmap(*this); }
    const char* getClassName() const override { return "CLambdaButton_Bitmap"; }

    // Not owned: the skin's bitmap cache keeps it.
    void setBitmap(Merra::CBitmap* bitmap) { bitmap_ = bitmap; }
    Merra::CBitmap* getBitmap() const { return bitmap_; }
    void setToggleMode(bool on) { toggle_ = on; }
    bool isToggleMode() const { return toggle_; }
    void setOn(bool on);
    bool isOn() const { return on_; }
    void setPressCallback(PressCallback callback) { press_ = std::move(callback); }
    void setMessageCallback(MessageCallback callback) { message_ = std::move(callback); }

private:
    Merra::CBitmap* bitmap_ = nullptr;
    bool toggle_ = false;
    bool on_ = false;
    PressCallback press_;
    MessageCallback message_;
};
