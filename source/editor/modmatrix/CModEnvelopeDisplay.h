#pragma once

#include <cstdint>

#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

class CQuorvel;
class CQuorvelParam;

namespace Merra {

class IModControl;

// The point editor of one modulation envelope: a level scale that follows the envelope's
// (modulated) OFFSET, a marker for every sounding voice, the snap grid from its SYNC setting and
// the host tempo, and a width that follows its zoom scroll view. Point edits are undo steps
// named "Edit Mod.Envelope points". GUI thread.
// (The control-listener base comes with the framework display.)
class CModEnvelopeDisplay : public CNPointEnvelopeDisplay {
public:
    static constexpr int32_t kUndoKind = 10;
    static constexpr float kHandleCurveFactor = 5.0f;
    static constexpr int32_t kNoSnapLevelMode = 2;

    CModEnvelopeDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t index);
    // A control of its own for the offset.
    CModEnvelopeDisplay(const CModEnvelopeDisplay& other);
    ~CModEnvelopeDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Drawing and the mouse skip a turn while a load rebuilds the points (the next one draws or
    // takes the event), and read the handles again first when a load freed the points.
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // A drag that ends while a load replaces the points it edited leaves no undo step.
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    void onSizeChanged() override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CModEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CModEnvelopeDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The level labels -80..80 of the offset range.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override;

    int32_t getIndex() const { return index; }
    CQuorvel* getCore() const { return core; }
    float getDisplayedOffset() const { return displayedOffset; }
    float getRangeTop() const { return rangeTop; }
    float getRangeBottom() const { return rangeBottom; }
    IModControl* getOffsetModControl() const { return offsetModControl; }

private:
    void setRange(float offset);
    void takeSnapMode();
    void takeHostTempo();
    bool handlesPointAtThePoints() const;
    // Tries the preset holder's lock (a load holds it) and brings stale handles back to the
    // points; false while a load runs. On true the caller unlocks with releasePoints.
    bool holdThePoints();
    void releasePoints();
    void addVoicePositions();

    int32_t index;
    CQuorvel* core;
    CQuorvelParam* offsetParameter = nullptr;
    CQuorvelParam* syncParameter = nullptr;
    CQuorvelParam* speedParameter = nullptr;
    IModControl* offsetModControl = nullptr;  // owned
    bool hostTempoPending = false;
    float displayedOffset = 0.0f;
    float rangeTop = 1.0f;
    float rangeBottom = -1.0f;
    bool registered = false;
};

}  // namespace Merra
