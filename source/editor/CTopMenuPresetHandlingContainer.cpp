/*
 * Builds the preset area of the top menu, a name field with a previous and a next button placed
 * from the skin, and keeps the field and the current preset's name in step. A typed name arrives
 * in valueChanged, which tells the undo handler and then stores it in the preset holder. In the
 * other direction, notify copies the holder's name into the field when the preset or its name has
 * changed. The step buttons act through parameters borrowed from the editor, not through this
 * class.
 */
#include "source/editor/CTopMenuPresetHandlingContainer.h"

#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/IconGlyph.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"

namespace Merra {

// ---- Name field ---------------------------------------------------------------------------------

CDragAbleTextEdit::CDragAbleTextEdit(const CRect& size, int32_t tag) : Merra_TextEdit(size, tag, "", nullptr, 0) {}

// The grip glyph goes down first, so the text is painted over it. The font colour is set
// beforehand because the text edit has not yet prepared the context.
void CDragAbleTextEdit::draw(CDrawContext* context)
{
    context->setFontColor(getFontColor());
    CRect grip = getViewSize();
    grip.left += kGripInset;
    grip.right -= kGripInset;
    drawIconGlyph(context, grip, kGripSize, kGripGlyph, true);
    Merra_TextEdit::draw(context);
}

// The text edit's own answer is dropped: a press on the field always counts as handled.
CMouseEventResult CDragAbleTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    Merra_TextEdit::onMouseDown(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CDragAbleTextEdit::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    return Merra_TextEdit::onMouseUp(where, buttons);
}

// ---- Step buttons -------------------------------------------------------------------------------

void Merra_ActionButton_MIDIDrop::setValue(float value)
{
    // Calls CControl's setter directly. Outside momentary mode the on state follows the value,
    // with exactly 0.5 still off; a momentary button, as made by addStepButton, just stores the
    // value.
    CControl::setValue(value);
    if (getMode() != kMomentary) {
        setOnState(value > 0.5f);
        setDirty(true);
    }
}

void Merra_ActionButton_MIDIDrop::drawDropShape(CDrawContext* context, const CRect& rect)
{
    context->drawRect(rect, kDrawStroked);
}

// ---- Area ---------------------------------------------------------------------------------------

CTopMenuPresetHandlingContainer::CTopMenuPresetHandlingContainer(const CRect& size, CQuorvel* owner)
    : CViewContainer(size, nullptr, nullptr), core(owner)
{
    setTransparency(true);
    const CSkinFile::font_item_t font = getSkinFile()->getFont("main.quickbrowser", ".font");
    // Child positions are relative to the area, so the field starts at 0, 0 and fills it.
    nameField = new CDragAbleTextEdit(CRect(0, 0, size.getWidth(), size.getHeight()), kNameTag);
    // The skin's size loses its fraction here: 13.5 becomes 13.
    nameField->setFont(&kFontOswald, int32_t(font.size));
    nameField->setTextFace(font.face);
    nameField->setListener(this);
    nameField->setFontColor(font.color);
    nameField->setTransparency(true);
    addView(nameField);

    CQuorvelEditor* editor = core ? core->getQuorvelEditor() : nullptr;
    // Index 0 belongs to the next button and index 1 to the previous one, the reverse of the order
    // in which the buttons are added. Without a core or an editor both stay null and the buttons
    // are made without a parameter.
    Ostra::IPluginParameter* next = editor ? editor->getDummyParameter(0) : nullptr;
    Ostra::IPluginParameter* previous = editor ? editor->getDummyParameter(1) : nullptr;
    previousButton_ = addStepButton("main.quickbrowser.button.previous", previous, kPreviousTag);
    nextButton_ = addStepButton("main.quickbrowser.button.next", next, kNextTag);
}

Merra_ActionButton_MIDIDrop* CTopMenuPresetHandlingContainer::addStepButton(const char* skinKey,
                                                                           Ostra::IPluginParameter* parameter,
                                                                           int32_t tag)
{
    const CSkinFile::bitmap_item_t item = getSkinFile()->getBitmapItem(skinKey);
    CBitmap* bitmap = getSkinFile()->getBitmapByPath(item.bitmap_path.c_str());
    auto* button = new Merra_ActionButton_MIDIDrop(item.pos, nullptr, this, tag, bitmap, item.height_of_one, false,
                                                   1.0f);
    button->setAlpha(1.0f);
    if (parameter)
        button->setParameter(parameter);
    button->setMode(Merra_ActionButton::kMomentary);
    addView(button);
    return button;
}

CMessageResult CTopMenuPresetHandlingContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged || message == Notify::PresetNameChanged) {
        // Held while the field's text is replaced, and released before the message goes on to the
        // base class.
        CFrameLock lock(this);
        if (nameField && core)
            nameField->setText(core->getPresetHolder()->presetName);
    }
    return CViewContainer::notify(sender, message);
}

void CTopMenuPresetHandlingContainer::valueChanged(CControl* control)
{
    // The step buttons have this area as their listener too, so their changes also arrive here and
    // are ignored.
    if (control != nameField || !nameField || !core)
        return;
    // Told before the holder is changed, so the holder still has the old name during this call.
    if (CUndoHandler* undo = core->getUndoHandler())
        undo->presetNameChanged(nameField->getText());
    core->getPresetHolder()->setPresetName(nameField->getText());
}

bool CTopMenuPresetHandlingContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CTopMenuPresetHandlingContainer") == 0) ||
           CViewContainer::isTypeOf(className);
}

}  // namespace Merra

// Without a frame the area is returned unattached, and adding it to a view is left to the caller.
// The skin file must be loaded by then, since it is used unchecked.
Merra::CTopMenuPresetHandlingContainer* createTopMenuPresetArea(Merra::CFrame* frame, CQuorvel* core)
{
    auto* area = new Merra::CTopMenuPresetHandlingContainer(Merra::getSkinFile()->getRect("main.quickbrowser", ".pos"),
                                                           core);
    if (frame)
        frame->addView(area);
    return area;
}
