#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CFrame;
struct CKeyCode;

// The text field a native edit is editing: the native edit asks it for everything it shows and
// tells it of changes and of the end of the edit. Texts are UTF-8.
class ITextEditCallback {
public:
    // Why an edit ends.
    static constexpr int32_t kCommit = 1;   // Return, Tab
    static constexpr int32_t kCancel = 2;   // Escape
    static constexpr int32_t kLostFocus = 4;

    virtual ~ITextEditCallback() = default;
    virtual CColor getEditBackColor() const = 0;
    virtual CColor getEditFontColor() const = 0;
    virtual double getEditFontSize() const = 0;
    // 0 left, 2 right, anything else centred.
    virtual int32_t getEditAlignment() const = 0;
    virtual const char* getEditText() const = 0;
    // In frame coordinates.
    virtual CRect getEditRect() const = 0;
    virtual CRect getEditVisibleRect() const = 0;
    virtual CPoint getEditInset() const = 0;
    // The owner deletes the native edit inside this call.
    virtual void endEditing(int32_t reason) = 0;
    virtual bool forwardKeyDown(CKeyCode& key) = 0;
    // GUI units to window pixels, in place.
    virtual void toWindowRect(CRect& rect) = 0;
    virtual CFrame* getEditFrame() const = 0;
    virtual void editTextChanged(const char* text) = 0;
    virtual bool isPasswordEdit() const { return false; }
};

}  // namespace Merra
