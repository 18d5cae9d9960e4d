#pragma once

#include <cstdint>

#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

class COscillator;
class CQuorvel;
class CQuorvelParam;

namespace Merra {

// The point editor of an oscillator's granular envelope (level 0 at the bottom to 1 at the top):
// a percent scale with a shaded band where the envelope strength and the grain position overlap,
// or, with the oscillator's granular loop on, numbered grid lines that dragged points snap to
// (Shift holds the snap off); a marker per sounding voice; and while the oscillator records its
// envelope, the recorded curve filled under the points and red markers. Point edits are undo
// steps named "Edit Granular Envelope points". GUI thread.
class CGranularEnvelopeDisplay : public CNPointEnvelopeDisplay {
public:
    static constexpr int32_t kUndoKind = 18;
    static constexpr float kHandleCurveFactor = 5.0f;
    static constexpr int32_t kScaleMode = 2;
    static constexpr int32_t kParamPosition = 139;
    static constexpr int32_t kParamSpeedSync = 150;
    static constexpr int32_t kParamSpeed = 151;
    static constexpr int32_t kParamStrength = 154;
    // Pixels within which a dragged level lands on a grid line.
    static constexpr double kSnapPixels = 3.0;

    CGranularEnvelopeDisplay(const CRect& size, CFrame* frame, CQuorvel* core, int32_t oscIndex);
    // Registers for nothing: the copy's parameters follow at its first binding.
    CGranularEnvelopeDisplay(const CGranularEnvelopeDisplay& other);
    ~CGranularEnvelopeDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void onSizeChanged() override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CGranularEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CGranularEnvelopeDisplay"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The scale labels: percent lines with the band, or the loop grid.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override;
    // The grid snap of a dragged level.
    void constrainPoint(EnvelopePointView* handle, float& level, double& time) override;
    // A voice's marker, red while the oscillator records.
    void drawPlayMarker(CDrawContext* context, const CPoint& point) override;
    // The oscillator's default envelope, one undo step.
    void resetEnvelope() override;

    // Rebinds to the oscillator: its four parameters, its envelope, its undo index.
    void bindToOscillator(int32_t oscIndex);

    int32_t getOscIndex() const { return oscIndex; }
    CQuorvel* getCore() const { return core; }
    float getBandFraction() const { return bandFraction; }
    CQuorvelParam* getSpeedParameter() const { return speedParameter; }

private:
    COscillator* oscillator() const;
    bool isRecording() const;
    void registerParameters();
    void unregisterParameters();
    void addVoicePositions();
    void drawRecordedCurve(CDrawContext* context);

    int32_t oscIndex;
    CQuorvel* core;
    CQuorvelParam* speedSyncParameter = nullptr;
    CQuorvelParam* speedParameter = nullptr;
    CQuorvelParam* strengthParameter = nullptr;
    CQuorvelParam* positionParameter = nullptr;
    float bandFraction = 0.0f;
    bool registered = false;
};

}  // namespace Merra
