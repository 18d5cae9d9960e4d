#pragma once

// The two small buttons of a sample-stacker row: the delete cross, which empties the row's slot,
// and the solo "S", which plays the row's sample alone. GUI thread.

#include <cstdint>

#include "Controls/Merra_ActionButton.h"
#include "lib/Merra_CColor.h"

class CQuorvel;

namespace Merra {

// Empties its stack slot on press: one undo step, the solo cleared when it was the slot's, the
// samples above moved down.
class CDeleteButton : public Merra_ActionButton, public CControlListener {
public:
    CDeleteButton(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator, int32_t slot);
    void draw(CDrawContext* context) override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CDeleteButton"; }

    void valueChanged(CControl* control) override;
    using Merra_ActionButton::valueChanged;

    // The whole delete; also what a press runs.
    static void deleteStackSlot(CQuorvel* core, int32_t oscillator, int32_t slot, CFrame* frame);

private:
    CQuorvel* core_;
    int32_t oscillator_;
    int32_t slot_;
};

// A toggle: on solos its slot in every voice, off unmutes all; every solo button of the
// oscillator follows the engine's solo state.
class CSampleSoloButton : public Merra_ActionButton, public CControlListener {
public:
    CSampleSoloButton(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator, int32_t slot);
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CView* newCopy() const override;
    const char* getClassName() const override { return "CSampleSoloButton"; }

    void valueChanged(CControl* control) override;
    using Merra_ActionButton::valueChanged;

    // The text's colours, lit and unlit.
    static const CColor kOnColour;
    static const CColor kOffColour;

private:
    CQuorvel* core_;
    int32_t oscillator_;
    int32_t slot_;
};

}  // namespace Merra
