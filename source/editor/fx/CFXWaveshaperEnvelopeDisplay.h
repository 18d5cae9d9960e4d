#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/CBezierCurve.h"
#include "Controls/Merra_INPointChangeListener.h"
#include "Controls/Merra_NPointEnvelopeDisplay.h"
#include "framework/ParameterProperty.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CViewContainer.h"

class CFXWaveshaper;

namespace libFX {
class CNPointEnvelope;
}

namespace Merra {

// The waveshaper's transfer-curve editor: the envelope's time axis (0..1000) is the input level,
// its level axis the output level, both in decibels from the floor up to 0 dB. Draws the grid
// with its dB labels, the raw point polyline under the smoothed transfer curve, and reads out
// "input -> output" for the hovered handle. Segments keep at least 15 time units.
class CFXWaveshaperEnvelope : public Merra_NPointEnvelopeDisplay {
public:
    static constexpr double kMinimumDuration = 15.0;
    static constexpr double kAxisLength = 1000.0;
    static constexpr float kPinnedZoom = 1000.1f;
    static constexpr int32_t kMoveCursor = 4;

    CFXWaveshaperEnvelope(const CRect& size, libFX::CNPointEnvelope* curve);
    // The look and axes; a transfer curve of its own.
    CFXWaveshaperEnvelope(const CFXWaveshaperEnvelope& other);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CView* newCopy() const override { return new CFXWaveshaperEnvelope(*this); }
    void updateReadout() override;
    void drawBackground(CDrawContext* context, const CRect& rect) override;
    void drawCurve(CDrawContext* context, const CRect& rect) override;
    void drawReadoutBox(CDrawContext* context, EnvelopePointView* handle) override;
    void setTimeZoom(float zoom) override;
    // A transfer curve has no play position.
    int32_t getPlayMarkerCount() override { return 0; }
    void constrainTime(EnvelopePointView* handle, double& time) override;
    float getFollowMargin() override { return 0.0f; }
    void insertPointAt(CPoint& where) override;
    bool deleteOnDragOut(EnvelopePointView* handle) override;

    // The handle under a point (list index, -1 none) and the hit kind: 2 on a handle, 1 near
    // the segment that ends at the handle, 0 otherwise.
    int32_t hitTestCurve(const CPoint& where, int32_t& kind);
    // The readout for the handle at a list index, as it would be shown.
    bool readoutFor(int32_t index, char* text, size_t capacity);

    float floor = 0.0f;  // dB at the bottom-left corner
    float smoothing = 0.0f;
    CColor gridFontColour{255, 255, 255, 255};
    float gridFontSize = 12.0f;
    int32_t gridFontFace = 0;

private:
    Core::Math::CBezierCurveLinFade transfer_;
};

// The view the waveshaper's editor adds: it owns the curve editor, follows the effect's
// smoothing and noise-floor parameters, and has the effect render its tables again after
// every edit. It hears its two parameters through the framework's registration and through
// its effect editor. Parameter changes from other threads are only noted there and shown at the GUI
// thread's next idle pass (applyPendingParameters).
class CFXWaveshaperEnvelopeDisplay : public CViewContainer,
                                     public INPointChangeListener,
                                     public Ostra::ParameterChangeListener {
public:
    CFXWaveshaperEnvelopeDisplay(const char* prefix, CFXWaveshaper* effect, libFX::CNPointEnvelope* curve);

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    // The effect editor passes its parameters' changes on to its children this way.
    void parameterChanged(Ostra::ParameterProperty* parameter) override { updateFromParameter(parameter); }
    // GUI thread: what other threads changed since the last pass.
    void applyPendingParameters();
    // Rebuilds the editor's handles from the curve. GUI thread.
    void refresh();
    void placeAt(const CPoint& point);
    void setWidth(double width);
    void markDirty() { setDirty(true); }

    void pointsChanged(Merra_NPointEnvelopeDisplay* editor) override;
    void pointRemoved(Merra_NPointEnvelopeDisplay* editor) override;
    void pointAdded(Merra_NPointEnvelopeDisplay* editor) override;

    CFXWaveshaperEnvelope* getCurveEditor() const { return editor_; }
    libFX::CNPointEnvelope* getCurve() const { return curve_; }
    float getFloor() const { return floor_; }
    float getSmoothing() const { return smoothing_; }
    bool hasPendingParameters() const { return pending_.load(std::memory_order_acquire); }

private:
    void applyParameter(Ostra::ParameterProperty* parameter);
    void rebuildEffectTables();

    CFXWaveshaper* effect_;
    libFX::CNPointEnvelope* curve_;
    CFXWaveshaperEnvelope* editor_ = nullptr;  // a child
    Ostra::ParameterProperty* smoothingParameter_ = nullptr;
    Ostra::ParameterProperty* floorParameter_ = nullptr;
    float floor_ = -100.0f;
    float smoothing_ = 0.0f;
    std::atomic<bool> pending_{false};
};

}  // namespace Merra
