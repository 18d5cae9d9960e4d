#pragma once

// The floating panel that shows an analogue envelope's shape while one of its parameters is
// edited: attack, hold, decay, sustain and release as one filled curve whose segment widths
// follow the stage times, the edited segment in the active colour, the newest voice's stage in
// red, and the edited time with the nearest note length at the host tempo. GUI thread.

#include <cstddef>
#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CView.h"
#include "source/editor/panels/PopUpFade.h"

class CAnalogEnvelopeBase;
class CQuorvel;

namespace Merra {

// One row of the note lengths the time label names: a label and a length in quarter notes.
struct NoteLengthRow {
    const char* label;
    float quarters;
};

// The time label of an edited stage: "~1/4 (500 ms)" when the time lies within
// (1 + 4 n^2) x 440 samples (at 44.1 kHz) of a note length at the tempo, else "500 ms"; n is
// the parameter's normalised value. A tempo that is not a positive number counts as 120.
void formatEnvelopeTime(char* buffer, size_t size, int32_t ms, float normalized, float tempo);

class CAnalogEnvelopePreview : public CView {
public:
    static constexpr int32_t kNumBound = 8;
    static constexpr int32_t kNumNoteLengths = 9;
    static const NoteLengthRow kNoteLengths[kNumNoteLengths];

    // The drawn shape: stage widths in units (attack, hold, decay, sustain, release) and the six
    // corner points P0..P5 in frame coordinates.
    struct Shape {
        float widths[5] = {};
        float scale = 0.0f;  // pixels per unit
        CPoint points[6];
    };

    CAnalogEnvelopePreview(CFrame* frame, CQuorvel* core);

    // Binds the pop-up to the envelope of the parameter's instance and places it: filter
    // envelopes (4 to 7) at "popup.envelope.filter.pos", the others at "popup.envelope.amp.pos".
    void showForModule(Ostra::IPluginParameter* edited);

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // True shows at once; false starts the wait and the fade (nothing bound: hidden at once).
    void setVisible(bool visible) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    // The shape of the bound parameters' values in the display rectangle.
    Shape computeShape() const;
    Ostra::IPluginParameter* getShownParameter() const { return edited_; }
    const CRect& getDisplayRect() const { return display_; }
    bool isAmplifierEnvelope() const { return amplifier_; }
    bool isShown() const { return fade_.isShown(); }
    CAnalogEnvelopeBase* getEnvelope() const { return envelope_; }

private:
    void unbind();
    float normalized(int32_t index) const;
    float plain(int32_t index) const;
    // The stroke colour of a segment that the listed parameter indexes edit.
    bool isEdited(int32_t first, int32_t second) const;

    Ostra::IPluginParameter* parameters_[kNumBound] = {};
    Ostra::IPluginParameter* edited_ = nullptr;
    CQuorvel* core_;
    bool amplifier_ = true;
    CPopUpFade fade_;
    CRect display_;
    CColor labelColour_{255, 255, 255, 255};
    float labelSize_ = 12.0f;
    int32_t labelStyle_ = 0;
    CColor fillTop_{255, 255, 255, 255};
    CColor fillBottom_{255, 255, 255, 255};
    CColor activeLine_{255, 255, 255, 255};
    CColor inactiveLine_{255, 255, 255, 255};
    CAnalogEnvelopeBase* envelope_ = nullptr;
};

}  // namespace Merra
