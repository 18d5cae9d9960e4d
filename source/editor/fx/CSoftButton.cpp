/*
 * A captioned push button that asks its frame to open the EQ popup. It is its own listener, so a
 * click comes back to it as a value change, which it forwards as a frame message. Caption looks
 * come from its own skin key, box looks from a key shared with other text boxes.
 */
#include "source/editor/fx/CSoftButton.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/fx/CFXSmallEqEditor.h"

namespace Merra {

CSoftButton::CSoftButton(const char* key) : CCommonFXButton(key, nullptr)
{
    setMode(kMomentary);
    setListener(this);
    CSkinFile* skin = getSkinFile();
    if (skin->hasKey(key, ".font")) {
        const CSkinFile::font_item_t font = skin->getFont(key, ".font");
        captionColour_ = font.color;
        // A size of zero or less would leave the caption unreadable, so 12 is used.
        captionSize_ = font.size > 0.0f ? font.size : 12.0f;
        captionStyle_ = font.face;
    }
    const char* box = "fx.insertfx.default.textbox";
    if (skin->hasKey(box, ".style"))
        frameStyle_ = skin->getInt(box, ".style");
    if (skin->hasKey(box, ".line_width"))
        lineWidth_ = skin->getFloat(box, ".line_width");
    if (skin->hasKey(box, ".frame_color"))
        frameColour_ = skin->getColor(box, ".frame_color");
    if (skin->hasKey(box, ".fill_color"))
        fillColour_ = skin->getColor(box, ".fill_color");
}

CView* CSoftButton::newCopy() const
{
    auto* copy = new CSoftButton(*this);
    // The copy answers its own clicks.
    copy->setListener(copy);
    return copy;
}

void CSoftButton::setCaption(const char* caption)
{
    std::strncpy(caption_, caption ? caption : "", kCaptionSize - 1);
    // strncpy adds no terminator when the text fills the space; longer captions are cut and null
    // becomes empty.
    caption_[kCaptionSize - 1] = 0;
    setDirty(true);
}

void CSoftButton::valueChanged(CControl* control)
{
    // Only a low value acts: a report of 1.0 is ignored, one of 0.0 opens the popup.
    if (control != this || getValue() >= 0.5f)
        return;
    if (CFrame* frame = getFrame())
        frame->notify(this, EQMessages::OpenEQPopup);
}

void CSoftButton::draw(CDrawContext* context)
{
    if (context) {
        const CRect& r = getViewSize();
        // Style 1 uses the skin's box settings; every other style draws corner brackets with a
        // fixed width and colour.
        if (frameStyle_ == 1) {
            context->setLineWidth(double(lineWidth_));
            context->setFrameColor(frameColour_);
            context->setFillColor(fillColour_);
            context->drawRect(r, kDrawFilledAndStroked);
        } else {
            context->setLineWidth(1.0);
            context->setFrameColor(getSkinFile()->kDisplayColor4);
            drawCornerBrackets(context, r, 7, 4);
        }
        context->setFont(&kFontOswald, double(captionSize_), captionStyle_);
        context->setFontColor(captionColour_);
        context->drawString(caption_, r, true, kCenterText);
    }
    setDirty(false);
}

bool CSoftButton::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CSoftButton") == 0) || CCommonFXButton::isTypeOf(className);
}

}  // namespace Merra
