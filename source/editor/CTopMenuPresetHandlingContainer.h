#pragma once

#include <cstdint>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_TextEdit.h"
#include "framework/PluginInfo.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/IMidiDropShapeDraw.h"

class CQuorvel;

namespace Merra {

// The preset name field: a text edit with a grip in front of the name; a press is always its.
class CDragAbleTextEdit : public Merra_TextEdit {
public:
    static constexpr float kGripSize = 22.0f;
    static constexpr double kGripInset = 60.0;

    CDragAbleTextEdit(const CRect& size, int32_t tag);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
};

// A bitmap button that takes MIDI controller assignments. Momentary buttons light only while
// pressed: a value set from outside (the bound parameter, a controller) leaves them dark.
class Merra_ActionButton_MIDIDrop : public Merra_ActionButton, public IMidiDropShapeDraw {
public:
    using Merra_ActionButton::Merra_ActionButton;

    // The value is kept; outside the momentary mode it also sets the lit state, with no fade.
    void setValue(float value) override;
    // A plain rectangle in the context's frame colour and line width.
    void drawDropShape(CDrawContext* context, const CRect& rect) override;
    // A plain action button with the same settings and callbacks.
    CView* newCopy() const override { return new Merra_ActionButton(*this); }
};

// The top menu's preset area: the current preset's name, editable (a rename is an undo step),
// between the previous and next buttons, which drive the editor's two preset-stepping
// parameters. Built from "main.quickbrowser". GUI thread; preset messages may come from a
// preset load's job and refresh the name under the frame's lock.
class CTopMenuPresetHandlingContainer : public CViewContainer, public CControlListener {
public:
    // Four-character codes, first character in the highest byte.
    static constexpr int32_t kNameTag = int32_t(Ostra::fourCharCode("name"));
    static constexpr int32_t kPreviousTag = int32_t(Ostra::fourCharCode("prev"));
    static constexpr int32_t kNextTag = int32_t(Ostra::fourCharCode("next"));

    CTopMenuPresetHandlingContainer(const CRect& size, CQuorvel* core);

    // "Notify:PresetChanged" and "Notify:PresetNameChanged" show the preset's name.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // A name typed into the field: the undo step with the old name first, then the new name.
    void valueChanged(CControl* control) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CTopMenuPresetHandlingContainer"; }

    CDragAbleTextEdit* getNameField() const { return nameField; }
    Merra_ActionButton_MIDIDrop* getPreviousButton() const { return previousButton_; }
    Merra_ActionButton_MIDIDrop* getNextButton() const { return nextButton_; }

private:
    Merra_ActionButton_MIDIDrop* addStepButton(const char* skinKey, Ostra::IPluginParameter* parameter, int32_t tag);

    CQuorvel* core;
    CDragAbleTextEdit* nameField = nullptr;
    Merra_ActionButton_MIDIDrop* previousButton_ = nullptr;
    Merra_ActionButton_MIDIDrop* nextButton_ = nullptr;
};

}  // namespace Merra

// The preset area from "main.quickbrowser", added to the frame.
Merra::CTopMenuPresetHandlingContainer* createTopMenuPresetArea(Merra::CFrame* frame, CQuorvel* core);
