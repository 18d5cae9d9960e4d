#pragma once

#include <cstdint>

#include "Controls/Merra_NPointEnvelopeDisplay.h"

class CQuorvel;
struct EnvelopePointsCapture;

namespace Merra {

// The product's editor of a multi-point envelope, over the framework's envelope control: loop and
// release markers moved by dragging them onto another point, tempo or millisecond grids with
// point-time snapping, unipolar or bipolar level scales with centre snapping, a two-line readout,
// the play positions of the sounding voices, undo of point edits, and "Flip Envelope", "Reverse"
// and "Reset Envelope" in the context menu. The base of the pages' envelope editors, which set the
// public settings below and feed the play positions.
//
// Marker positions count the handles that are not placeholders: 0 is the start handle, p >= 1
// stands for envelope point p - 1.
class CNPointEnvelopeDisplay : public Merra_NPointEnvelopeDisplay {
public:
    static constexpr int32_t kPlayPositionCapacity = 80;
    static constexpr int32_t kFlipTag = 0x464C4950;     // "FLIP"
    static constexpr int32_t kReverseTag = 0x52455653;  // "REVS"
    static constexpr int32_t kResetTag = 0x52455354;    // "REST"
    static constexpr float kMinTimeZoom = 400.0f;
    static constexpr float kMaxTimeZoom = 80000.0f;
    enum MarkerKind : int32_t { kLoopStartMarker = 0, kLoopEndMarker = 1, kReleaseMarker = 2 };
    enum LevelDisplayMode : int32_t { kUnipolar = 0, kBipolar = 1 };

    struct PlayPosition {
        int32_t pointIndex = -1;
        float phase = 0.0f;
    };

    CNPointEnvelopeDisplay(const CRect& size, CFrame* frame, libFX::CNPointEnvelope* envelope, CBitmap* handleBitmap,
                           bool threeFrames);
    // Every setting, the play positions and the undo context; no pending undo snapshot.
    CNPointEnvelopeDisplay(const CNPointEnvelopeDisplay& other);
    ~CNPointEnvelopeDisplay() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CNPointEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CNPointEnvelopeDisplay"; }
    // The context menu's choice; deleting a point moves the marker positions.
    void valueChanged(CControl* control) override;
    using Merra_NPointEnvelopeDisplay::valueChanged;

    // The undo snapshot, taken when an edit begins and committed when it ends.
    void beginEdit() override;
    void endEdit() override;

    // Steps of the framework display.
    void drawGrid(CDrawContext* context, const CRect& rect) override;
    // The level scale by the level display mode.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override;
    void drawCurve(CDrawContext* context, const CRect& rect) override;
    // The readout of the handle under the mouse.
    void drawReadoutBox(CDrawContext* context, EnvelopePointView* handle) override;
    // 400..80000 ms.
    void setTimeZoom(float zoom) override;
    // Tempo snap of a dragged point's segment time, then the framework's constraint.
    void constrainTime(EnvelopePointView* handle, double& time) override;
    // Centre snap of a dragged level in bipolar mode.
    void constrainPoint(EnvelopePointView* handle, float& level, double& time) override;
    // Half the view's width stays free after the last point.
    float getFollowMargin() override;
    void onEditBegin() override { beginEdit(); }
    void onEditEnd() override { endEdit(); }
    // A middle click on a point in bipolar mode puts it on the centre line.
    void onPointMiddleClick(EnvelopePointView* handle) override;
    void prepareContextMenu(const CPoint& where, CCustomOptionMenu* menu) override;
    void onMenuResult(CMenuItem* item) override;
    void drawPlayMarker(CDrawContext* context, const CPoint& point) override;
    int32_t getPlayMarkerCount() override;
    void getPlayMarker(int32_t marker, int32_t& index, float& fraction) override;

    // Added operations, in this order.
    virtual void drawMarkers(CDrawContext* context, const CRect& rect);
    virtual void updateLoopMarkers();
    virtual void flipEnvelope();
    virtual void drawBipolarScale(CDrawContext* context, const CRect& rect);
    virtual void resetEnvelope();

    void clearPlayPositions() { playPositionCount = 0; }
    // Ignored once the capacity is reached.
    void addPlayPosition(int32_t pointIndex, float phase);
    // A play position for each of the module's active voices: locate(voice, &point, &phase) fills
    // them in over point -1 and the given phase; false from it stops after that voice.
    template <typename Module, typename Locate>
    void addActiveVoicePositions(Module& module, float unknownPhase, Locate locate)
    {
        const int32_t voices = module.getNumActiveVoices();
        for (int32_t i = 0; i < voices; ++i) {
            const int32_t voice = module.getActiveVoice(i);
            if (voice < 0)
                continue;
            int32_t point = -1;
            float phase = unknownPhase;
            const bool more = locate(voice, &point, &phase);
            addPlayPosition(point, phase);
            if (!more)
                return;
        }
    }
    void beginUndo() { beginEdit(); }
    // The drawn curve mirrored towards the other side by the amount, 0..1.
    void setFlipAmount(float amount);
    float getFlipAmount() const { return flipAmount; }
    bool hasPendingUndo() const { return pendingUndo != nullptr; }
    // The counted handle nearest to x, as a marker position.
    int32_t nearestMarkerPosition(double x) const;

    // Set by the pages.
    CQuorvel* undoContext = nullptr;  // null: edits record no undo step
    int32_t undoKind = 0;
    int32_t undoIndex = 0;
    int32_t levelDisplayMode = kUnipolar;  // any other value: no scale labels
    int32_t syncMode = 0;                  // 0 millisecond grid, 1 tempo grid in 1/32 notes, 2 triplets
    float readoutBias = 1.0f;

    // Marker state.
    int32_t loopStartPosition = -1;
    int32_t loopEndPosition = -1;
    int32_t playMode = 0;
    bool markerDragActive = false;
    int32_t draggedMarkerPosition = 0;
    int32_t draggedMarkerKind = kLoopStartMarker;
    CPoint dragPoint;

    PlayPosition playPositions[kPlayPositionCapacity];
    int64_t playPositionCapacity = kPlayPositionCapacity;
    int64_t playPositionCount = 0;

protected:
    // The list index of the handle at a marker position, -1 when there is none.
    int32_t handleIndexAtMarkerPosition(int32_t position) const;
    int32_t countedHandles() const;
    // The handle x a marker is drawn at, the position corrected as drawing corrects it.
    double markerX(int32_t kind, int32_t position) const;
    void drawMarker(CDrawContext* context, const CRect& area, double x, int32_t kind, bool faded);
    void drawTempoGrid(CDrawContext* context, const CRect& rect, double unit, double firstThreshold, int32_t group,
                       bool triplet);
    void drawMillisecondGrid(CDrawContext* context, const CRect& rect);
    // The readout's level text with the bias.
    void formatBiasedLevel(float level, char* text) const;
    bool shiftHeld();
    void reverseEnvelope();
    void tellPointsChanged();
    // One edit: the envelope becomes a single flat segment from the start level to the end
    // level, 250 ms long or the envelope's whole time when that is shorter.
    void resetToRamp(float startLevel, float endLevel);
    // Moves the handle so that its centre lies inside the curve area.
    void keepHandleInArea(EnvelopePointView* handle);
    // The page editors' width follows their zoom scroll view: the parent's width, mouse events
    // 5 pixels past both sides. Under the frame lock.
    void fitToParentWidth();
    // The snap mode from a SYNC parameter's plain value; 0.99 still counts as 1.
    void takeSyncMode(Ostra::IPluginParameter* sync);

    EnvelopePointsCapture* pendingUndo = nullptr;
    float flipAmount = 0.0f;
};

}  // namespace Merra
