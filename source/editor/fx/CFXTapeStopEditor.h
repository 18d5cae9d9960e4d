#pragma once

#include <cstdint>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_BeatTimeEdit.h"
#include "source/editor/fx/CFXGenericEditor.h"

class CFXTapeStop;

namespace Merra {

// The tape stop's "STOP" button: held by a left press, latched by any other; lit while on or
// while the modulation of the STOP parameter sums over 0.5.
class CStopButton : public Merra_ActionButton {
public:
    // The modulation values are the two floats the effect host writes for the parameter; may be null.
    CStopButton(const CRect& size, Ostra::IPluginParameter* parameter, const float* modulation);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CStopButton(*this); }

    bool isLit() const;

    CColor fontColour{255, 255, 255, 255};
    float fontSize = 12.0f;
    int32_t fontFace = 0;

private:
    const float* modulation_;
};

// A beat-time edit with a small downward arrow: a left click on the arrow opens the division
// menu, a left click beside it edits the text. The arrow is drawn at full strength while the
// pointer is over it.
class CBeatTimeTextEditWithLeftOpenContext : public Merra_BeatTimeEdit {
public:
    CBeatTimeTextEditWithLeftOpenContext(const CRect& size, Ostra::IPluginParameter* parameter, bool arrowOnLeft);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new CBeatTimeTextEditWithLeftOpenContext(*this); }

    const CRect& getTextRect() const { return textRect_; }
    const CRect& getArrowRect() const { return arrowRect_; }
    const CPoint* getArrow() const { return arrow_; }
    bool isArrowHovered() const { return hovered_; }

private:
    bool insideArrow(const CPoint& where) const;

    CRect textRect_;
    CRect arrowRect_;
    CPoint arrow_[3];
    bool hovered_ = false;
};

// The tape stop's editor: the stop curve, the STOP button with its modulation drop zone, range,
// volume, filter and step dials, and the power-down and power-up lengths as dials and
// beat-time edits.
class CFXTapeStopEditor : public CFXGenericEditor {
public:
    explicit CFXTapeStopEditor(CFXTapeStop* effect);

    void applySkinLayout() override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXTapeStopEditor"; }
    CView* newCopy() const override { return new CFXTapeStopEditor(*this); }

    // Audio thread, every processed block: nothing to do, the curve display reads the effect's
    // stop position when it draws. Touches no view.
    void setStopPosition(double position) override;

private:
    void build();

    CFXTapeStop* tapeStop_;
};

}  // namespace Merra
