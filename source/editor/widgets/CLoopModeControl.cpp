/*
 * Paints the mode caption and value, and turns a pop-up choice into a mode of the envelope. No
 * mode is stored here: draw reads it from the envelope and leaves the text in currentText_, where
 * the parameter's display function picks it up. A click places the menu over the control, and the
 * menu reports back through valueChanged. Both constructors call build for the menu and the
 * parameter, and the destructor gives them up again.
 */
#include "source/editor/widgets/CLoopModeControl.h"

#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/CEnvDummyParameter.h"

namespace Merra {

namespace {

using E = libFX::CNPointEnvelope;

// The mode travels as the entry's tag, so the order of the menu need not follow the values of the
// modes.
struct ModeEntry {
    const char* title;
    int32_t mode;
};

// The pop-up's entries, in menu order, tagged with their mode words.
constexpr ModeEntry kModeEntries[CEnvelopeOptionBar::CLoopModeControl::kModeCount] = {
    {"ONE SHOT", E::kModeOneShot},      {"SUSTAIN", E::kModeSustain},    {"SUSTAIN RLS JUMP", E::kModeSustainReleaseJump},
    {"LOOP", E::kModeLoop},             {"LOOP+RLS", E::kModeLoopRelease}, {"PINGPONG", E::kModePingPong},
    {"PINGPONG+RLS", E::kModePingPongRelease},
};

// The selector's texts by the mode word without its timed-release bit.
constexpr const char* kModeTexts[8] = {"ONE SHOT", "SUSTAIN", "LOOP", "LOOP+RLS", "PINGPONG", "PGPG+RLS", "SUS-RLSJUMP", ""};

constexpr int kBracketX = 7;
constexpr int kBracketY = 4;
// In the bar's rectangle from 119 to 219, the label takes 119 to 149 and the value 160 to 219.
constexpr double kValueWidth = 59.0;
constexpr double kLabelWidth = 30.0;
constexpr double kSmallestTextSize = 9.0;

// Centred in the box, half a size smaller at a time until it fits.
void drawFittedString(CDrawContext* context, const char* text, const CRect& box)
{
    // From 13 down to 9 there are at most eight steps. A box 59 wide offers the text 57; a text
    // still too wide at 9 is drawn at that size all the same.
    double size = CEnvelopeOptionBar::kTextSize;
    context->setFont(&kFontOswald, size, CEnvelopeOptionBar::kTextFace);
    while (size > kSmallestTextSize && context->getStringWidth(text) > box.getWidth() - 2) {
        size -= 0.5;
        context->setFont(&kFontOswald, size, CEnvelopeOptionBar::kTextFace);
    }
    context->drawString(text, box, true, kCenterText);
}

}  // namespace

CEnvelopeOptionBar::CLoopModeControl::CLoopModeControl(const CRect& rect, CFrame* frame,
                                                       libFX::CNPointEnvelope* envelope, const CColor& labelColour,
                                                       const CColor& valueColour)
    : CControl(rect, frame, nullptr, 0, nullptr),
      envelope_(envelope),
      valueRect_(rect.right - kValueWidth, rect.top + 1, rect.right, rect.bottom - 1),
      labelRect_(rect.left, rect.top, rect.left + kLabelWidth, rect.bottom),
      labelColour_(labelColour),
      valueColour_(valueColour)
{
    build(frame);
}

CEnvelopeOptionBar::CLoopModeControl::CLoopModeControl(const CLoopModeControl& other)
    : CControl(other),
      CControlListener(other),
      envelope_(other.envelope_),
      currentText_(other.currentText_),
      valueRect_(other.valueRect_),
      labelRect_(other.labelRect_),
      labelColour_(other.labelColour_),
      valueColour_(other.valueColour_)
{
    // The copied binding names the original's parameter: the copy binds its own.
    CControl::setParameter(nullptr);
    // The original's menu supplies the frame; the control's own frame serves only when there is no
    // such menu.
    build(other.menu_ ? other.menu_->getFrame() : getFrame());
}

CEnvelopeOptionBar::CLoopModeControl::~CLoopModeControl()
{
    // Unbinds before the delete, so that the base destructor does not find a pointer to a dead
    // parameter.
    CControl::setParameter(nullptr);
    delete parameter_;
    if (menu_) {
        // The pop-up is closed while this object, its listener, still exists; forget then gives up
        // the control's reference.
        menu_->closePopup();
        menu_->forget();
    }
}

void CEnvelopeOptionBar::CLoopModeControl::build(CFrame* frame)
{
    parameter_ = new CEnvDummyParameter();
    // The function captures this control, which is why a copy cannot share the parameter: it would
    // show the original's text and could outlive the original.
    parameter_->setDisplayTextFunction([this](double, Core::IString* out) {
        if (out)
            out->set(currentText_);
    });
    // The menu is held by pointer and not added as a child view. Its rectangle here is
    // provisional, as each click sets it again.
    menu_ = new CCustomOptionMenu(getViewSize(), frame, nullptr, nullptr, 0);
    for (const ModeEntry& entry : kModeEntries)
        if (CMenuItem* item = menu_->addEntry(entry.title))
            item->setTag(entry.mode);
    // Attached after the entries are in, so filling the menu cannot reach valueChanged.
    menu_->setListener(this);
    menu_->setStyle(kCheckStyle);
    setParameter(parameter_);
}

const char* CEnvelopeOptionBar::CLoopModeControl::modeText(int32_t mode)
{
    // The timed-release bit does not alter the text: 0x1002 becomes 2 and reads "LOOP". A negative
    // index or one from 8 on gives the empty text.
    const int32_t index = mode & ~kTimedReleaseBit;
    return index >= 0 && index < 8 ? kModeTexts[index] : "";
}

const char* CEnvelopeOptionBar::CLoopModeControl::textOfEnvelope() const
{
    // Without an envelope the selector reads as mode 0, "ONE SHOT".
    return modeText(envelope_ ? envelope_->mode : 0);
}

void CEnvelopeOptionBar::CLoopModeControl::setEnvelope(libFX::CNPointEnvelope* envelope)
{
    // The envelope is not owned, so it must stay alive until another one or null is set. The hint
    // text follows only at the next draw.
    envelope_ = envelope;
    setDirty(true);
}

void CEnvelopeOptionBar::CLoopModeControl::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CRect saved = context->getClipRectLocal();
    // The brackets surround the value box by one unit, and that box ends at the view's right edge.
    // Their right side therefore lies outside the view and would be lost to its clip.
    context->resetClipRect();
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor4);
    drawCornerBrackets(context,
                       CRect(valueRect_.left - 1, valueRect_.top - 1, valueRect_.right + 1, valueRect_.bottom + 1),
                       kBracketX, kBracketY);
    context->setClipRect(saved);

    // The longest texts are wider than their boxes in some faces: they shrink, never clip.
    context->setFontColor(labelColour_);
    drawFittedString(context, "MODE:", labelRect_);
    const char* text = textOfEnvelope();
    context->setFontColor(valueColour_);
    drawFittedString(context, text, valueRect_);
    // A pointer into the static text table, so nothing has to be freed or kept alive.
    currentText_ = text;
    setDirty(false);
}

CMouseEventResult CEnvelopeOptionBar::CLoopModeControl::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // The view's rectangle is relative to its parent, while the menu is placed in the frame, hence
    // the conversion. Doing it at each click keeps the menu right after the bar has moved or
    // changed its frame.
    CRect inFrame = getViewSize();
    convertRectToAncestor(nullptr, this, inFrame);
    menu_->setFrame(getFrame());
    menu_->setViewSize(inFrame, false);
    menu_->popup();
    return kMouseEventHandled;
}

CMouseEventResult CEnvelopeOptionBar::CLoopModeControl::onMouseMoved(CPoint& where, const CButtonState& /*buttons*/)
{
    lastMouse_ = where;
    // The redraw also reads the mode again, so a change made elsewhere shows at the next mouse
    // move.
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CEnvelopeOptionBar::CLoopModeControl::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    lastMouse_ = CPoint(-1, -1);
    setDirty(true);
    CControl::onMouseExited(where, buttons);
    return kMouseEventNotImplemented;
}

bool CEnvelopeOptionBar::CLoopModeControl::removed(CView* parent)
{
    // Comes before the base call, while the control is still attached.
    menu_->closePopup();
    return CControl::removed(parent);
}

bool CEnvelopeOptionBar::CLoopModeControl::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CLoopModeControl") == 0) || CControl::isTypeOf(className);
}

void CEnvelopeOptionBar::CLoopModeControl::valueChanged(CControl* control)
{
    if (control != menu_)
        return;
    // The mode is written before the frame is told, so that those who react read the new one.
    // Without a current entry or an envelope nothing is written, but the notice still goes out.
    CMenuItem* current = menu_->getCurrent();
    if (current && envelope_)
        envelope_->setMode(current->getTag());
    if (CFrame* frame = getFrame())
        frame->notify(this, Notify::LoopModeChanged);
    setDirty(true);
}

}  // namespace Merra
