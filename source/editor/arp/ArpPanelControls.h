#pragma once

// The small self-drawn controls of the arpeggiator panel: flat buttons that shift and transpose
// the pattern, the "Strum" button that reads "Strum Edit" while on or hovered, and the octave
// shift menu framed by corner brackets. With them, the builders of skin-item buttons and
// labels that the panels share. GUI thread.

#include <cstdint>
#include <functional>
#include <utility>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"

class CQuorvelModTargetButton;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CFrame;
class CTextLabel2;

// A flat rounded button in the key's shape colours showing a text or an icon glyph; momentary.
class CArpSimplebutton : public Merra_ActionButton {
public:
    using Callback = std::function<void()>;

    CArpSimplebutton(const char* key, CFrame* frame, const char* text);
    CArpSimplebutton(const char* key, CFrame* frame, uint32_t glyph);

    void draw(CDrawContext* context) override;
    // The button's own press, then the callback when it is now on or toggles.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CArpSimplebutton(*this); }
    const char* getClassName() const override { return "CArpSimplebutton"; }

    // Takes the callback over; the argument is left empty.
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    const CSkinFile::shapeinfo_item_t& getShape() const { return shape_; }
    const char* getText() const { return text_; }
    uint32_t getGlyph() const { return glyph_; }

private:
    CSkinFile::shapeinfo_item_t shape_;
    const char* text_ = nullptr;
    Callback callback_;
    uint32_t glyph_ = 0;
};

// A framed rounded button whose text is replaced by the hover text while it is on or the mouse
// is over it; half opaque and always the plain text while disabled.
class CArpSimplebuttonHoverText : public Merra_ActionButton {
public:
    using Callback = std::function<void()>;

    CArpSimplebuttonHoverText(const char* key, CFrame* frame, const char* text, const char* hoverText);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CArpSimplebuttonHoverText(*this); }
    const char* getClassName() const override { return "CArpSimplebuttonHoverText"; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // What the face shows now.
    const char* shownText() const;

    const CSkinFile::shapeinfo_item_t& getShape() const { return shape_; }

private:
    CSkinFile::shapeinfo_item_t shape_;
    const char* text_;
    const char* hoverText_;
    Callback callback_;
};

// A transparent modulation-aware menu framed by corner brackets in the key's frame colour.
class CArpSimpleOptionMenu : public CCustomOptionMenuModable {
public:
    CArpSimpleOptionMenu(const char* key, CFrame* frame, Ostra::IPluginParameter* parameter);

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CArpSimpleOptionMenu(*this); }
    const char* getClassName() const override { return "CArpSimpleOptionMenu"; }

    const CSkinFile::shapeinfo_item_t& getShape() const { return shape_; }

private:
    CSkinFile::shapeinfo_item_t shape_;
};

// The text at the item's rectangle in the editor font at the item's size, colour and face;
// transparent, no callbacks. Not added.
CTextLabel2* createTextLabel2(const CSkinFile::textbox_item_t& item, const char* text);
// A toggle button from the key's bitmap item. Not added.
Merra_ActionButton* createActionButtonFromSkin(const char* key, CFrame* frame);
// The same as a modulation target button, bound to the parameter when one is given. Not added.
CQuorvelModTargetButton* createModTargetButtonFromSkin(const char* key, CFrame* frame,
                                                       Ostra::IPluginParameter* parameter);

}  // namespace Merra
