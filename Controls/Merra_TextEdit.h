#pragma once

#include <cstdint>
#include <functional>

#include "Controls/Merra_CTextEdit.h"
#include "lib/Merra_ITextEditCallback.h"
#include "lib/Merra_ObjectConstructorInfoBase.h"

namespace Merra {

class IOSTextEdit;

// The maker's text field. A click opens a native edit over the control through the frame;
// Return, Tab, Escape or a loss of focus end it, and the typed text is committed to the bound
// parameter, to the string-to-value hook or to the control's own text, with commit, cancel and
// text-changed callbacks for the owner. It can also be dragged vertically like a knob, masks a
// password, and can show the bound parameter's unit on a second line. The callback base is
// private: to the frame the field is an ordinary view, and looseFocus is where edits end.
// GUI thread only.
class Merra_TextEdit : public CTextEdit, private ITextEditCallback {
public:
    // Edit options.
    static constexpr uint8_t kEditOnSingleClick = 0x1;
    static constexpr uint8_t kCommitOnFocusLoss = 0x2;
    static constexpr uint8_t kClearOnEdit = 0x4;
    static constexpr float kDefaultDragRange = 200.0f;  // pixels for the whole range
    static constexpr float kDefaultFineFactor = 10.0f;
    // Display-text options of the bound parameter in the two format modes.
    static constexpr int32_t kFormatModeOption = 24;
    static constexpr int32_t kPlainFormatOption = 20;

    using TextCallback = std::function<void(const char* text, Merra_TextEdit* edit)>;
    using CancelCallback = std::function<void(Merra_TextEdit* edit)>;

    // What the skin layer builds a text field from.
    class CInfo : public Merra_ObjectConstructorInfoBase {
    public:
        void* build() override;

        double left = 0, top = 0, right = 0, bottom = 0;
        Ostra::IPluginParameter* parameter = nullptr;
        bool interactive = true;
        CColor fontColour{255, 255, 255, 255};
        CColor backColour{0, 0, 0, 255};
        CFontDesc* font = nullptr;
        int32_t alignment = 1;
        int32_t fontSize = 10;
        bool unitLine = false;
        bool formatMode = true;
        int32_t maxLength = kMaxTextLength;
        int32_t editFontSize = kDefaultEditFontSize;
        bool dragEnabled = false;
    };

    explicit Merra_TextEdit(const CInfo& info);
    // The product's look for a plain text field: transparent, the editor font at 9 in amber.
    static void applyDefaultStyle(Merra_TextEdit* edit);
    Merra_TextEdit(const CRect& size, int32_t tag, const char* text, CBitmap* background = nullptr,
                   uint32_t style = 0, Ostra::IPluginParameter* parameter = nullptr);
    // The frame is set before the parameter is bound.
    Merra_TextEdit(const CRect& size, CFrame* frame, int32_t tag, const char* text, CBitmap* background,
                   uint32_t style, Ostra::IPluginParameter* parameter);
    // The settings and callbacks, not an edit or a drag in progress.
    Merra_TextEdit(const Merra_TextEdit& other);
    // Ends an edit in progress as looseFocus does.
    ~Merra_TextEdit() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    // While editing, to the native edit; otherwise -1.
    int32_t onKeyDown(CKeyCode& key) override;
    int32_t onKeyUp(CKeyCode& key) override;
    // Ends the edit: commits or cancels by the end reason and the edit options.
    void looseFocus() override;
    // Opens the native edit through the frame.
    void takeFocus() override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void setValue(float value) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new Merra_TextEdit(*this); }
    const char* getClassName() const override { return "Merra_TextEdit"; }

    // Mouse events over the whole rectangle, or none.
    virtual void setReadoutVisible(bool visible);

    void setCommitCallback(TextCallback callback) { commitCallback_ = std::move(callback); }
    void setTextCallback(TextCallback callback) { textCallback_ = std::move(callback); }
    // With a bound parameter the text follows at once.
    void setFormatMode(bool on);
    bool getFormatMode() const { return formatMode_; }
    void setDragEnabled(bool on) { dragEnabled_ = on; }
    bool getDragEnabled() const { return dragEnabled_; }
    void setSnapEnabled(bool on) { snapEnabled_ = on; }
    void setSnapValue(float value) { snapValue_ = value; }
    void setSnapWidth(float width) { snapWidth_ = width; }
    void setUnitLine(bool on) { unitLine_ = on; }
    bool getUnitLine() const { return unitLine_; }
    void setDragRange(float pixels) { dragRange_ = pixels; }
    bool isEditing() const { return nativeEdit_ != nullptr; }
    bool isDragging() const { return dragging_; }

    // Called when an edit ends without commit; owners assign it directly.
    CancelCallback cancelCallback;
    // kEditOnSingleClick, kCommitOnFocusLoss, kClearOnEdit; owners set them directly.
    uint8_t editOptions = 0;

protected:
    // The frame the edit's callback part answers, for derived fields.
    CFrame* getCallbackFrame() const { return getEditFrame(); }
    // What every field's drawing starts with: the background unless transparent, half alpha
    // while disabled, the font set; the text colour to draw in (halved while disabled).
    CColor drawFieldBackground(CDrawContext* context);

private:
    // The callback part.
    CColor getEditBackColor() const override { return getBackColor(); }
    CColor getEditFontColor() const override;
    double getEditFontSize() const override { return double(editFontSize()); }
    int32_t getEditAlignment() const override { return getHoriAlign(); }
    const char* getEditText() const override { return text_; }
    CRect getEditRect() const override;
    CRect getEditVisibleRect() const override;
    CPoint getEditInset() const override { return CPoint(0, 0); }
    void endEditing(int32_t reason) override;
    bool forwardKeyDown(CKeyCode& key) override;
    void toWindowRect(CRect& rect) override;
    CFrame* getEditFrame() const override { return getFrame(); }
    void editTextChanged(const char* text) override;
    bool isPasswordEdit() const override { return isPassword(); }

    // The fields' defaults, the parameter bound and the text taken from it.
    void bindAndFill(Ostra::IPluginParameter* parameter);
    // The end of an edit, without the reference that looseFocus holds on the field.
    void finishEdit();
    // The value drag's snap mapping and its inverse.
    float snapped(float v) const;
    float unsnapped(float v) const;
    void reportDragValue();

    IOSTextEdit* nativeEdit_ = nullptr;
    TextCallback commitCallback_;
    TextCallback textCallback_;
    bool dragEnabled_ = false;
    bool snapEnabled_ = false;
    float snapValue_ = 0.5f;
    float snapWidth_ = 0.03f;
    bool unitLine_ = false;
    bool formatMode_ = true;
    CPoint firstPoint_;
    CPoint lastPoint_;
    float entryValue_ = 0.0f;
    float currentRange_ = kDefaultDragRange;
    float coefficient_ = 0.0f;
    CButtonState lastButtons_ = 0;
    float fineFactor_ = kDefaultFineFactor;
    bool dragging_ = false;
    float dragRange_ = kDefaultDragRange;
};

}  // namespace Merra
