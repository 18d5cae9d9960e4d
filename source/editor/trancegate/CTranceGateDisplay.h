#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"
#include "source/engine/trancegate/CTranceGateEngine.h"

class CQuorvel;
struct TranceGateUndoRecord;
namespace Ostra {
class IPluginParameter;
}

namespace Merra {

// One step of the display: the gate's record and where the layout put it.
struct TranceGateDisplayStep {
    TranceGateStep step;
    TranceGateDisplayStep* next = nullptr;  // the row's next step below the step count
    int32_t index = 0;                      // 0..255; 128 and up is the right row
    TranceGateDisplayStep* groupFirst = nullptr;
    bool head = false;      // first step of a linked group (or a lone on step)
    bool hasArrow = false;  // the next step is on, so a link arrow sits between them
    CRect column;
    CRect bar;
    CRect handle;
    CRect arrow;
};

// The step editor of one trance gate: a row of steps (two in stereo, left on top), each with an
// on state and a level bar, link arrows that tie neighbours into one longer gate, the playing
// step while voices sound, and the gain curve as the gate renders it (drawn by a private copy of
// the gate engine). Every mouse edit is written straight into the gate's step table and becomes
// one undo step "Edit TranceGate".
//
// GUI thread only. The gate's table is read by the audio thread, which never sees half an edit:
// while the host renders the display posts the whole table to the gate's next block (nothing
// here holds the engine then); otherwise it writes it under the core's processing lock, held
// only for the copy.
class CTranceGateDisplay : public CView {
public:
    static constexpr int32_t kSteps = 2 * kTGMaxSteps;
    static constexpr int32_t kCurvePoints = 1010;
    static constexpr int32_t kCurveFrames = 1000;
    enum Mode : int32_t { kNone = 0, kToggle = 1, kSetLevel = 2, kRamp = 3, kDragHandle = 4, kToggleLink = 5 };
    // The gate's host parameters the display follows, in the order it binds them.
    static constexpr int32_t kBoundParameters[7] = {3, 0, 2, 1, 7, 5, 8};

    CTranceGateDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t gateIndex);
    CTranceGateDisplay(const CTranceGateDisplay& other);
    ~CTranceGateDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CTranceGateDisplay(*this); }
    const char* getClassName() const override { return "CTranceGateDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    void layoutSteps();
    // The display's steps into the gate's table and the preview's.
    void writeBack();
    // What the mouse would edit at the point: the mode, and the step through target.
    int32_t hitTest(const CPoint& where, const CButtonState& buttons, TranceGateDisplayStep*& target);
    // The curve as last drawn: point counts, and the points (view coordinates).
    int32_t getCurvePointCount() const { return curveCount_; }
    const CPoint* getLeftCurve() const { return curveLeft_; }
    const CPoint* getRightCurve() const { return curveRight_; }

    const TranceGateDisplayStep& getStep(int32_t i) const { return steps_[i]; }
    const CRect& getInnerRect() const { return inner_; }
    int32_t getGateIndex() const { return gateIndex_; }
    int32_t getStepCount() const { return stepCount_; }
    int32_t getMode() const { return mode_; }
    bool isGateEnabled() const { return enabled_; }
    float getStepPitch() const { return stepPitch_; }
    float getRowHeight() const { return rowHeight_; }
    int32_t getDragMode() const { return dragMode_; }
    int32_t getHoverMode() const { return hoverMode_; }
    CTranceGateEngine& getPreviewEngine() { return preview_; }

private:
    void readFromEngine();
    void applyParameter(int32_t index, Ostra::IPluginParameter* parameter);
    void layoutRow(int32_t row, double top, double bottom);
    // The step under a point in the row (clamped to the step count); -1 when none.
    int32_t stepAt(double x, int32_t row) const;
    int32_t rowOf(double y) const;
    void paint(TranceGateDisplayStep& step, const CPoint& where);
    void dragLevel(const CPoint& where, const CButtonState& buttons);
    void dragRamp(const CPoint& where);
    void showHint(const TranceGateDisplayStep* step, int32_t mode, float level);
    void setCursor(int32_t kind);
    void redraw();
    void drawStep(CDrawContext* context, TranceGateDisplayStep& step);
    void drawCurve(CDrawContext* context);
    void bindParameters();
    void unbindParameters();

    int32_t gateIndex_;
    CQuorvel* core_;
    CTranceGateEngine* gate_ = nullptr;
    CTranceGateEngine preview_;
    TranceGateDisplayStep steps_[kSteps];
    TranceGateDisplayStep backup_[kSteps];
    CRect inner_;
    int32_t stepCount_ = 32;
    int32_t mode_ = 0;
    int32_t previousMode_ = 0;
    int32_t speedIndex_ = 1;
    bool enabled_ = true;
    bool constructed_ = false;
    float stepWidth_ = 0.0f;
    float stepPitch_ = 1.0f;
    float rowHeight_ = 0.0f;
    float shuffle_ = 0.0f;
    float gateLength_ = 1.0f;  // 0.5..1: how much of its column a bar covers
    float decay_ = 0.0f;
    float contour_ = 0.0f;
    bool running_ = false;
    int32_t currentStep_ = -1;
    float phase_ = -1.0f;
    bool drawnRunning_ = false;
    int32_t dragMode_ = kNone;
    int32_t hoverMode_ = kNone;
    TranceGateDisplayStep* dragTarget_ = nullptr;
    TranceGateDisplayStep* hoverTarget_ = nullptr;
    int32_t paintState_ = 0;
    CPoint dragStart_;
    CPoint lastPoint_;
    CPoint rampEnd_;
    float startLevel_ = 0.0f;
    TranceGateUndoRecord* capture_ = nullptr;
    Ostra::IPluginParameter* parameters_[7] = {};
    bool bound_ = false;
    CPoint curveLeft_[kCurvePoints];
    CPoint curveRight_[kCurvePoints];
    int32_t curveCount_ = 0;
    CColor tickBackground_{255, 255, 255, 255};
    CColor tickHigh_{255, 255, 255, 255};
    CColor tickLow_{255, 255, 255, 255};
    CColor arrowColour_{255, 255, 255, 255};
    CColor contourColour_{255, 255, 255, 255};
};

}  // namespace Merra
