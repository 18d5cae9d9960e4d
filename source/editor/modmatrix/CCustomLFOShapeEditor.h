#pragma once

// The point editor of one of the instrument's three custom LFO shapes: a bipolar shape over one
// cycle whose levels snap to the zero line, with phase and value readouts. Every LFO panel shows
// all three, so twelve editors edit three shapes: each finished edit tells the others through
// "Notify:CustomLFOShapeChanged", and every drag step re-renders the shape's table (heard at once
// by the LFOs and the oscillators' custom modulator shapes) and sends "Notify:CustomLFOPerformEdit"
// for the shape previews. Edits of custom shapes record no undo steps. GUI thread.

#include <cstdint>

#include "Controls/Merra_INPointChangeListener.h"
#include "lib/Merra_CColor.h"
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"
#include "source/modmatrix/CCustomLFOShape.h"

class CDynamicTabView;
class CQuorvel;

namespace Merra {

class CCustomLFOShapeEditor : public CNPointEnvelopeDisplay, public INPointChangeListener {
public:
    static constexpr float kSnapWidth = 0.025f;
    static constexpr int32_t kCustomShapes = 3;
    static constexpr int32_t kOscillators = 8;

    // A negative shape index: the envelope is no custom LFO shape, the oscillators are left alone.
    CCustomLFOShapeEditor(const CRect& rect, CFrame* frame, CQuorvel* core, libFX::CNPointEnvelope* shapeEnvelope,
                          int32_t shapeIndex);
    CCustomLFOShapeEditor(const CCustomLFOShapeEditor& other) = default;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CCustomLFOShapeEditor(*this); }
    const char* getClassName() const override { return "CCustomLFOShapeEditor"; }

    int32_t writeHoverReadout(EnvelopePointView* handle) override;
    // The quarter-cycle lines and their labels at the top and the bottom.
    void drawGrid(CDrawContext* context, const CRect& rect) override;
    // The lines of the values 0.5, 0 and -0.5 with their labels.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override;
    // The base's handles, then guide lines through the dragged one.
    void drawHandles(CDrawContext* context, const CRect& rect) override;
    // One cycle always fills the view.
    void setTimeZoom(float zoom) override;
    // A level within the snap width of the snap level lands on it.
    void constrainPoint(EnvelopePointView* handle, float& level, double& time) override;
    void onHandleLaidOut(EnvelopePointView* handle) override;
    // A rising ramp from the lowest to the highest level.
    void resetEnvelope() override;

    // The framework's listener calls: an edit begins, points move (also after a menu edit, which
    // then counts as ended), an edit ends, a point was removed or added.
    void beginChange(Merra_NPointEnvelopeDisplay* editor) override;
    void pointsChanged(Merra_NPointEnvelopeDisplay* editor) override;
    void endChange(Merra_NPointEnvelopeDisplay* editor) override;
    void pointRemoved(Merra_NPointEnvelopeDisplay* editor) override;
    void pointAdded(Merra_NPointEnvelopeDisplay* editor) override;

    // While points move: the table rendered again, the oscillators refreshed and the previews told.
    virtual void pointsMoved();

    int32_t getShapeIndex() const { return shapeIndex; }
    CQuorvel* getCore() const { return core; }

    bool notifyEnabled = true;
    float snapLevel = 0.5f;
    float labelFontSize = 10.0f;
    CColor labelColour;
    CColor gridColour;
    CColor highlightColour;

protected:
    void sendShapeChanged();
    void pointCountChanged();

    CQuorvel* core;
    libFX::CNPointEnvelope* shapeEnvelope;  // not owned
    int32_t shapeIndex;
};

}  // namespace Merra

// The tabs "C-LFO 1" to "C-LFO 3", each with an editor of its custom shape on a page of the rect.
void addCustomLFOShapeTabs(const Merra::CRect& pageRect, Merra::CFrame* frame, CQuorvel* core, CDynamicTabView* tabs);
