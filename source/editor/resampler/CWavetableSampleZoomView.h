#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_HiddenMemo.h"
#include "lib/Merra_CValueDragger.h"
#include "source/editor/sample/CSampleRenderer.h"
#include "source/editor/widgets/CModResponderViewTemplate.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/engine/ReadoutReaders.h"

class COscillator;
class CQuorvel;
class CWaveTableProcessor;
struct mod_target_t;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CScrollViewScrollbar;

// The resampler's source sample of one oscillator: the waveform, the START and END markers, one
// block per wave of the table with the two around the table position lit, the newest voice's
// play dot with its fading trail, and the volume envelope with its handles, curves and
// modulation drop zones. Zoom and scroll are kept per oscillator. GUI thread, except onTimer
// (the timer thread), which only reads the newest voice and its position.
class CWavetableSampleZoomView : public CModResponderViewTemplate<CView, IModDragNDropResponderMulti, 0>,
                                 public CTimerObject,
                                 public CControlListener {
public:
    static constexpr int32_t kOscillators = 8;
    static constexpr int32_t kMaxWaves = 256;
    static constexpr int32_t kTrailLength = 40;
    static constexpr int32_t kTrailMs = 200;
    static constexpr int32_t kRefreshMs = 15;
    static constexpr float kMinZoom = 0.0001f;
    static constexpr float kFramesPerMs = 44.1f;
    // Parameter indices of the oscillator's table.
    static constexpr int32_t kPositionIndex = 131;
    static constexpr int32_t kNumWavesIndex = 133;
    static constexpr int32_t kStartIndex = 134;
    static constexpr int32_t kEndIndex = 135;

    // Drag modes and hovered handles.
    enum Handle : int32_t {
        kNoHandle = 0,
        kStartLevel,
        kStartTime,
        kEndTime,
        kEndLevel,
        kStartCurve,
        kEndCurve
    };
    enum Marker : int32_t { kNoMarker = -1, kStartMarker = 0, kEndMarker = 1 };

    CWavetableSampleZoomView(const CRect& size, CViewContainer* parent, CQuorvel* core);
    // Shares core, scrollbar and parameters; has its own renderer and no timer.
    CWavetableSampleZoomView(const CWavetableSampleZoomView& other);
    CWavetableSampleZoomView& operator=(const CWavetableSampleZoomView&) = delete;
    ~CWavetableSampleZoomView() override;

    // ---- CView --------------------------------------------------------------------------------
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CWavetableSampleZoomView(*this); }
    const char* getClassName() const override { return "CWavetableSampleZoomView"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    virtual void setScrollPosition(float value);

    // ---- CTimerObject and CControlListener ----------------------------------------------------
    void onTimer(int32_t elapsedMs) override;
    void valueChanged(CControl* control) override;

    // Re-reads the current oscillator under the frame lock: parameters and listening, the
    // source, the mode, the modulation zones and the scrollbar.
    void refreshFromOscillator();
    // The previous index takes the current one; then the oscillator and its position parameter.
    void selectOscillator(int32_t index);
    void setScrollbar(CScrollViewScrollbar* bar);
    void updateHint(const CPoint& where);

    CSampleRenderer* getRenderer() const { return renderer_.get(); }
    int32_t getOscillatorIndex() const { return oscIndex_; }
    float getZoom() const { return zoom_[size_t(osc())]; }
    float getScroll() const { return scroll_[size_t(osc())]; }
    float getSampleLengthMs() const { return sampleLengthMs_; }
    float getLeftEdgeMs() const { return leftEdgeMs_; }
    const CRect& getDisplayRect() const { return displayRect_; }
    const CRect& getTableArea() const { return tableArea_; }
    int32_t getNumWaves() const { return numWaves_; }
    void setNumWaves(int32_t n);
    bool isSampleMode() const { return sampleMode_; }
    bool isEndMarkerShown() const { return endMarkerShown_; }
    float getMarkerTime(int32_t marker) const { return markerTime_[marker == kEndMarker ? 1 : 0]; }
    const CRect& getMarkerLabelRect(int32_t marker) const { return labelRect_[marker == kEndMarker ? 1 : 0]; }
    int32_t getHoveredMarker() const { return hoveredMarker_; }
    int32_t getDraggedMarker() const { return draggedMarker_; }
    int32_t getDragMode() const { return dragMode_; }
    int32_t getHoveredHandle() const { return hoveredHandle_; }
    bool isPositionDragging() const { return positionDrag_; }
    // P0..P3 of the last envelope drawn.
    const CPoint& getHandlePoint(int32_t i) const { return handle_[size_t(i & 3)]; }
    bool drewModulatedEnvelope() const { return drewModulated_; }
    float getPlayPosition() const { return playPosition_; }
    // The trail entries the last draw joined (0 when it restarted the trail).
    int32_t getTrailDrawn() const { return trailDrawn_; }
    // The x of the play dot in the last draw; negative when none was drawn.
    double getPlayDotX() const { return playDotX_; }
    // Display x of a time, and back.
    double xOfTime(double ms) const;
    double timeAtX(double x) const;
    // The left and right of block i laid out as the draw lays it out; false for no block.
    bool blockSpan(int32_t i, double& left, double& right) const;

    CColor scopeColor{255, 255, 255, 255};
    CColor tableGridColor{255, 255, 255, 255};
    CColor envelopeFillColor{255, 255, 255, 255};
    CColor envelopeLineColor{255, 255, 255, 255};

private:
    struct TrailEntry {
        float position = -1.0f;
        bool live = false;  // written since the trail last restarted
        CAnimationTimer timer;
    };
    // Everything the layout of the blocks depends on.
    struct BlockLayout {
        int32_t n = 0;
        int64_t s0 = 0;
        int64_t step = 0;
        int64_t window = 0;
    };

    int32_t osc() const { return oscIndex_ >= 0 && oscIndex_ < kOscillators ? oscIndex_ : 0; }
    COscillator* oscillator() const;
    CWaveTableProcessor* processor() const;
    bool hasSourceData() const;
    float visibleLength() const { return zoom_[size_t(osc())] * sampleLengthMs_; }
    void updateLeftEdge();
    void updateDisplayRect();
    void listen(bool on);
    BlockLayout blockLayout() const;
    void computeTableArea();
    void computeHandles(const float* values, CPoint* points, double& startCurve, double& endCurve) const;
    void placeZones(const CPoint* points);
    void drawMarker(CDrawContext* context, float offsetMs, int32_t marker);
    void drawBlocks(CDrawContext* context);
    void drawTrail(CDrawContext* context, const BlockLayout& layout);
    void drawEnvelope(CDrawContext* context);
    void drawEnvelopePath(CDrawContext* context, const CPoint* p, double startCurve, double endCurve, bool main);
    void drawHoveredLabel(CDrawContext* context);
    bool hitHandle(const CPoint& where, int32_t handle) const;
    bool hitCurve(const CPoint& where, int32_t curve) const;
    bool hitMarker(const CPoint& where, int32_t marker, bool withLabel) const;
    void startCurveDrag(int32_t curve, const CPoint& where, const CButtonState& buttons);
    void panTo(const CPoint& where);
    void applyScroll(float value);

    CQuorvel* core_ = nullptr;
    // Of the oscillator shown.
    ReadoutReader voiceReader_;
    int32_t oscIndex_ = 0;
    int32_t previousOscIndex_ = 0;
    std::unique_ptr<CSampleRenderer> renderer_;
    // Keeps the buffer the renderer shows alive while the processor exchanges its tables.
    std::shared_ptr<float[]> shownSource_;
    CScrollViewScrollbar* scrollbar_ = nullptr;  // a sibling; not owned
    std::array<float, kOscillators> zoom_{};
    std::array<float, kOscillators> scroll_{};
    int32_t sourceFrames_ = 0;
    float sampleLengthMs_ = 100.0f;
    float leftEdgeMs_ = 0.0f;
    CRect displayRect_;
    CRect tableArea_;
    Ostra::IPluginParameter* positionParameter_ = nullptr;
    Ostra::IPluginParameter* numWavesParameter_ = nullptr;
    Ostra::IPluginParameter* startParameter_ = nullptr;
    Ostra::IPluginParameter* endParameter_ = nullptr;
    Ostra::IPluginParameter* listenedPosition_ = nullptr;
    Ostra::IPluginParameter* listenedNumWaves_ = nullptr;
    float tablePosition_ = 0.0f;
    int32_t numWaves_ = 0;
    float markerTime_[2] = {0.0f, 0.0f};
    CRect labelRect_[2];
    bool sampleMode_ = false;
    bool endMarkerShown_ = false;
    int32_t draggedMarker_ = kNoMarker;
    int32_t hoveredMarker_ = kNoMarker;
    int32_t dragMode_ = kNoHandle;
    int32_t hoveredHandle_ = kNoHandle;
    CPoint handle_[4];
    double shownCurve_[2] = {0.0, 0.0};
    bool zonesPlaced_ = false;
    bool drewModulated_ = false;
    CValueDragger curveDragger_;
    bool positionDrag_ = false;
    bool panning_ = false;
    CPoint panAnchor_;
    CPoint lastMarkerPoint_{-1, -1};
    // Written by the tick under the frame lock, read by the draw under it.
    float playPosition_ = -1.0f;
    int32_t lastNewestVoice_ = -1;
    // The count of position starts the tick last saw in the render's readout.
    uint32_t shownPositionResets_ = 0;
    bool trailReset_ = false;
    std::array<TrailEntry, kTrailLength> trail_{};
    int32_t trailWrite_ = 0;
    int32_t trailDrawn_ = 0;
    double playDotX_ = -1.0;
    std::array<mod_target_t*, 4> targets_{};
    bool timerRegistered_ = false;
    // The timer's last finding that the view is hidden, until the view tree changes.
    HiddenMemo hidden_;
};

}  // namespace Merra
