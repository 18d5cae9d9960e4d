#pragma once

// The game's text entry: a native edit over the editor's frame, white on black and centred,
// that hands its text to the game's callback when editing ends (Return, Tab or focus lost: the
// text; Escape: none) and then deletes itself. It may outlive the game view: the callback runs
// only while the game's gate is open, under the game's lock.

#include <memory>
#include <string>

#include "lib/Merra_CRect.h"
#include "lib/Merra_ITextEditCallback.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/host/GameCallGate.h"

namespace Merra {

class CFrame;
class IOSTextEdit;

class CMiniTextEdit : public ITextEditCallback {
public:
    // Opens the frame's native edit for it; null (and nothing left behind) when the frame
    // makes none. The rect is in the frame's coordinates.
    static CMiniTextEdit* open(CFrame* frame, const CRect& rect, const std::string& text, int fontSize,
                               ZapfieldTextCallback callback, void* user, std::shared_ptr<GameCallGate> gate);
    ~CMiniTextEdit() override;
    CMiniTextEdit(const CMiniTextEdit&) = delete;
    CMiniTextEdit& operator=(const CMiniTextEdit&) = delete;

    CColor getEditBackColor() const override { return CColor(0, 0, 0, 255); }
    CColor getEditFontColor() const override { return CColor(255, 255, 255, 255); }
    double getEditFontSize() const override { return double(fontSize); }
    int32_t getEditAlignment() const override { return 1; }
    const char* getEditText() const override { return text.c_str(); }
    CRect getEditRect() const override { return rect; }
    CRect getEditVisibleRect() const override { return rect; }
    CPoint getEditInset() const override { return CPoint(0, 0); }
    // Calls the game back, then deletes the native edit and this object.
    void endEditing(int32_t reason) override;
    bool forwardKeyDown(CKeyCode& /*key*/) override { return true; }
    // The frame's zoom applied.
    void toWindowRect(CRect& rect) override;
    CFrame* getEditFrame() const override { return frame; }
    void editTextChanged(const char* /*text*/) override {}
    bool isPasswordEdit() const override { return false; }

    int fontSize;
    CFrame* frame;  // not owned
    std::string text;
    ZapfieldTextCallback callback;
    CRect rect;
    IOSTextEdit* platformEdit = nullptr;  // owned
    void* user;

private:
    CMiniTextEdit(CFrame* frame, const CRect& rect, const std::string& text, int fontSize,
                  ZapfieldTextCallback callback, void* user, std::shared_ptr<GameCallGate> gate);

    std::shared_ptr<GameCallGate> gate_;
};

}  // namespace Merra
