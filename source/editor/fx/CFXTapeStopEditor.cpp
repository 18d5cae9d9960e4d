/*
 * Builds the tape stop's editor: a curve display, dials, a STOP button and two beat-time boxes
 * with a small arrow. The button and the boxes are views of their own that draw themselves and
 * adjust a mouse press before handing it to their base class. All positions, fonts and colours
 * come from the skin, so a reskin goes through the same build as construction.
 */
#include "source/editor/fx/CFXTapeStopEditor.h"

#include <cmath>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/fx/CCurvesDisplayCurve.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXTapeStop.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

// The power-down and power-up lengths are missing here because their boxes are beat-time edits,
// which build adds by hand.
const FXDialRow kTapeStopDials[] = {
    {"fx.insertfx.ministop.dial_pitch", "fx.insertfx.ministop.textbox.pitch", CFXTapeStop::kRange},
    {"fx.insertfx.ministop.dial_volume", "fx.insertfx.ministop.textbox.volume", CFXTapeStop::kVolumeModifier},
    {"fx.insertfx.ministop.dial_filter", "fx.insertfx.ministop.textbox.filter", CFXTapeStop::kFilterAmount},
    {"fx.insertfx.ministop.dial_step", "fx.insertfx.ministop.textbox.step", CFXTapeStop::kStepSize},
};

constexpr int32_t kArrowSize = 10;
constexpr uint8_t kFillAlphaLit = 80;

}  // namespace

// ---- STOP button --------------------------------------------------------------------------------

CStopButton::CStopButton(const CRect& size, Ostra::IPluginParameter* parameter, const float* modulation)
    : Merra_ActionButton(size, nullptr, parameter, nullptr, 0, false, 0.0f), modulation_(modulation)
{
    setMode(kMomentary);
    setAlpha(0.0f);
}

// Modulation can light the button while it is off: the two values are added, so 0.3 and 0.3 give
// 0.6 and light it, whereas a sum of exactly 0.5 does not. With no modulation pointer only the
// button's own state counts.
bool CStopButton::isLit() const
{
    return isOn() || (modulation_ && modulation_[0] + modulation_[1] > 0.5f);
}

// The mode is chosen anew at each press, before the base acts on it: the left button works as
// momentary, any other as a toggle.
CMouseEventResult CStopButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    setMode((buttons & kLButton) ? kMomentary : kToggle);
    return Merra_ActionButton::onMouseDown(where, buttons);
}

void CStopButton::draw(CDrawContext* context)
{
    if (context) {
        const CRect r = getViewSize();
        drawControlFrame(context, r);
        if (isLit()) {
            CColor fill = kColorWhite;
            fill.alpha = kFillAlphaLit;
            context->setFillColor(fill);
            context->drawRect(r, kDrawFilled);
        }
        context->setFont(&kFontOswald, double(fontSize), fontFace);
        context->setFontColor(fontColour);
        context->drawString("STOP", r, true, kCenterText);
    }
    // Done even without a context, so the view doesn't stay marked for redrawing.
    setDirty(false);
}

// ---- Beat-time edit with its arrow --------------------------------------------------------------

CBeatTimeTextEditWithLeftOpenContext::CBeatTimeTextEditWithLeftOpenContext(const CRect& size,
                                                                           Ostra::IPluginParameter* parameter,
                                                                           bool arrowOnLeft)
    : Merra_BeatTimeEdit(size, nullptr, 0, "", parameter), textRect_(size), arrowRect_(0, 0, kArrowSize, kArrowSize)
{
    // The box is split into text and a 10 pixel wide arrow strip. For a box from x = 100 to 160
    // with top 20 and the arrow on the right, the text gets 100 to 150 and the arrow 150 to 160,
    // from y = 22 to 32.
    if (arrowOnLeft) {
        textRect_.left = size.left + kArrowSize;
        arrowRect_ = CRect(size.left, size.top + 2, size.left + kArrowSize, size.top + 12);
    } else {
        textRect_.right = size.right - kArrowSize;
        arrowRect_ = CRect(size.right - kArrowSize, size.top + 2, size.right, size.top + 12);
    }
    // A triangle pointing down. In the same example q runs from (150, 24) to (158, 32), giving the
    // corners (150, 24), (158, 24) and the tip (154, 30.8).
    const CRect q(arrowRect_.left, arrowRect_.top + 2, arrowRect_.right - 2, arrowRect_.bottom);
    arrow_[0] = CPoint(q.left, q.top);
    arrow_[1] = CPoint(q.right, q.top);
    arrow_[2] = CPoint(q.left + (q.right - q.left) * 0.5, q.bottom - (q.bottom - q.top) * 0.15);
}

// All four edges count as inside. The test uses the whole arrow rectangle, which is larger than
// the triangle drawn in it.
bool CBeatTimeTextEditWithLeftOpenContext::insideArrow(const CPoint& where) const
{
    return where.x >= arrowRect_.left && where.x <= arrowRect_.right && where.y >= arrowRect_.top &&
           where.y <= arrowRect_.bottom;
}

// A left press on the arrow is passed to the base as a right press, so it does what a right click
// on the box does. Presses elsewhere go through unchanged.
CMouseEventResult CBeatTimeTextEditWithLeftOpenContext::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CButtonState pressed = buttons;
    if ((buttons & kLButton) && insideArrow(where))
        pressed = kRButton;
    return Merra_BeatTimeEdit::onMouseDown(where, pressed);
}

// Redraws on each move, as the arrow's brightness depends on hovered_.
CMouseEventResult CBeatTimeTextEditWithLeftOpenContext::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    hovered_ = insideArrow(where);
    setDirty(true);
    return Merra_BeatTimeEdit::onMouseMoved(where, buttons);
}

CMouseEventResult CBeatTimeTextEditWithLeftOpenContext::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    hovered_ = false;
    setDirty(true);
    return Merra_BeatTimeEdit::onMouseExited(where, buttons);
}

void CBeatTimeTextEditWithLeftOpenContext::draw(CDrawContext* context)
{
    if (context) {
        drawControlFrame(context, getViewSize());
        context->setFont(getFont(), double(getFontSize()), getTextFace());
        context->setFontColor(getFontColor());
        context->drawString(getText(), textRect_, true, CTextAlignment(getHoriAlign()));
        // The arrow shares the text's colour and is dimmed to 35 percent of its alpha unless the
        // mouse is over it: 255 becomes 89.
        CColor fill = getFontColor();
        if (!hovered_)
            fill.alpha = uint8_t(double(fill.alpha) * 0.35);
        context->setFillColor(fill);
        context->drawPolygon(arrow_, 3, kDrawFilled, true, false);
    }
    setDirty(false);
}

// ---- Editor -------------------------------------------------------------------------------------

CFXTapeStopEditor::CFXTapeStopEditor(CFXTapeStop* effect) : CFXGenericEditor(effect), tapeStop_(effect)
{
    build();
}

void CFXTapeStopEditor::build()
{
    CSkinFile* skin = getSkinFile();
    // Gives null when there is no effect, so the controls can still be built.
    auto property = [this](int32_t id) { return tapeStop_ ? tapeStop_->getProperty(id) : nullptr; };

    addLabelLayer("fx.insertfx.ministop.labels");
    addView(createTapeStopCurveDisplay(skin->getRect("fx.insertfx.ministop.display.pos"), tapeStop_,
                                       property(CFXTapeStop::kPowerDownCurve), property(CFXTapeStop::kRange)));

    Ostra::ParameterProperty* stop = property(CFXTapeStop::kStop);
    auto* button = new CStopButton(skin->getRect("fx.insertfx.ministop.textbox.stop.pos"), stop,
                                   tapeStop_ ? tapeStop_->getParameter(CFXTapeStop::kStop) : nullptr);
    const CSkinFile::font_item_t font = skin->getFont("fx.insertfx.ministop.textbox.stop.font");
    // The button's draw reads these three fields directly, so a font change in the skin takes
    // effect when build makes a new button.
    button->fontColour = font.color;
    button->fontSize = font.size;
    button->fontFace = font.face;
    addView(button);
    // A modulation responder is created only if the stop parameter exists and carries a target
    // under this label key.
    if (auto* target = stop ? static_cast<mod_target_t*>(stop->getValueLabel(CFXManager::kTargetLabelKey)) : nullptr)
        createModResponderViewForEditor(this, "fx.insertfx.ministop.textbox.stop", target);

    addFXDialRows(*this, kTapeStopDials, int32_t(sizeof(kTapeStopDials) / sizeof(kTapeStopDials[0])));
    // These dials share their parameters with the beat-time boxes added below, so each length can
    // be set in either place.
    addDial(nullptr, "fx.insertfx.ministop.dial_down", property(CFXTapeStop::kPowerDownLength));
    addDial(nullptr, "fx.insertfx.ministop.dial_up", property(CFXTapeStop::kPowerUpLength));

    for (const auto& [key, id] : {std::pair{"fx.insertfx.ministop.textbox.down", int32_t(CFXTapeStop::kPowerDownLength)},
                                  std::pair{"fx.insertfx.ministop.textbox.up", int32_t(CFXTapeStop::kPowerUpLength)}}) {
        const CSkinFile::textbox_item_t item = skin->getTextBox(key);
        // False puts the arrow on the right of the text.
        auto* edit = new CBeatTimeTextEditWithLeftOpenContext(item.pos, property(id), false);
        edit->setFont(&kFontOswald, int32_t(item.font.size));
        edit->setFontColor(item.font.color);
        edit->setTextFace(item.font.face);
        addView(edit);
    }
    addPresetBrowser();
}

// build only adds views, so the base's pass must come before it.
void CFXTapeStopEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

void CFXTapeStopEditor::setStopPosition(double /*position*/) {}

bool CFXTapeStopEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXTapeStopEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
