#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace libFX {
class CNPointEnvelope;
struct NPoint;
}  // namespace libFX

namespace Merra {

class CCustomOptionMenu;
class CFontDesc;
class CMenuItem;
class INPointChangeListener;

// One handle of the envelope editor: the start handle first, then one per envelope point.
struct EnvelopePointView {
    enum Kind : int32_t {
        kFixedStart = 0,   // neither drawn nor selectable
        kPlaceholder = 1,  // neither laid out nor drawn, no length
        kFree = 2,
        kTimeOnly = 3,
        kLevelOnly = 4,
    };
    static constexpr int32_t kStartLevelFlag = 0x1;

    int32_t kind = kFree;
    int32_t flags = 0;
    libFX::NPoint* point = nullptr;  // none for the start handle
    float curveFactor = 1.0f;
    double x = 0.0, y = 0.0;  // centre, relative to the area's top-left
    CRect handleRect;         // absolute
    CRect curveHandleRect;    // absolute, 16 x 16 from the point at 0.4 along the segment
    float curve = 0.0f;
    float direction = -1.0f;  // +1 when lower on screen than the previous handle
    int32_t previous = -1, next = -1;
    double startTime = 0.0;    // display time at which this handle's segment starts
    double segmentTime = 0.0;  // the point's time in display units
    float level = 0.0f;
};

// One drawn piece of the curve, in absolute coordinates.
struct EnvelopeSegment {
    CPoint start, end;
    float curve = 0.0f;
};

// The editor control of a multi-point envelope: the curve through point handles over a time axis
// (left to right) and a level axis (0 at the bottom, 1 at the top), with grids, a play marker and
// a readout of the hovered handle. The envelope is not owned; the audio thread reads it too.
//
// Every step is a virtual operation called through the object, so derived editors replace single
// steps. Two locks guard the state: the display lock (handles and segments) and the frame lock,
// always taken in this order. Drawing only tries the display lock.
class Merra_NPointEnvelopeDisplay : public CControl, public CControlListener {
public:
    static constexpr int32_t kNumPassCounters = 255;
    static constexpr int32_t kReadoutCapacity = 200;
    // A 1/32 note at 128 beats per minute, in display time units.
    static constexpr double kSyncUnit = 58.59375;
    static constexpr double kSyncTempo = 128.0;

    using CurvePointFunction = void (*)(CPoint& out, const CPoint& start, const CPoint& end, const double& curve,
                                        float t);
    using CurveValueFunction = float (*)(float t, const double& curve);

    // Curve kind 1: y follows t^(c + 1), mirrored for negative c.
    static void powerCurvePoint(CPoint& out, const CPoint& start, const CPoint& end, const double& curve, float t);
    static float powerCurve(float t, const double& curve);
    // Curve kind 2: t blended towards t^3 (or its mirror) by |c|.
    static void cubicBlendCurvePoint(CPoint& out, const CPoint& start, const CPoint& end, const double& curve,
                                     float t);
    static float cubicBlendCurve(float t, const double& curve);

    // The bitmap is not counted; its frames are stacked vertically, three of them with
    // threeFrames (picture, hover, highlight), else two.
    Merra_NPointEnvelopeDisplay(const CRect& size, CFrame* frame, libFX::CNPointEnvelope* envelope,
                                CBitmap* handleBitmap, bool threeFrames);
    // Shares the envelope, bitmap, font and change listener; a lock and a menu of its own; no drag,
    // hover or menu handle.
    Merra_NPointEnvelopeDisplay(const Merra_NPointEnvelopeDisplay& other);
    ~Merra_NPointEnvelopeDisplay() override;

    // CView and CControl
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new Merra_NPointEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "Merra_NPointEnvelopeDisplay"; }

    // CControlListener, for the context menu
    void valueChanged(CControl* control) override;
    int32_t controlModifierClicked(CControl* control, CButtonState buttons) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    using CControl::valueChanged;

    // The added operations, in this order.
    virtual void setChangeListener(INPointChangeListener* listener);
    virtual void setArea(const CRect& rect);
    // Bit 1 of the reason (2 and 3) adjusts the zoom to the envelope first.
    virtual void rebuildHandles(int32_t reason);
    virtual void updateReadout();
    // The hovered handle's text into readoutText (an envelope is set); the cursor kind to show.
    virtual int32_t writeHoverReadout(EnvelopePointView* handle);
    virtual void pollPlayPosition();
    virtual void drawBackground(CDrawContext* context, const CRect& rect);
    virtual void drawGrid(CDrawContext* context, const CRect& rect);
    virtual void drawLevelGrid(CDrawContext* context, const CRect& rect);
    virtual void drawHandles(CDrawContext* context, const CRect& rect);
    virtual void drawCurve(CDrawContext* context, const CRect& rect);
    virtual void drawReadoutBox(CDrawContext* context, EnvelopePointView* handle);
    virtual void resetCurve(EnvelopePointView* handle);
    virtual void onPointMiddleClick(EnvelopePointView* handle);
    virtual void notifyEnvelopeChanged();
    virtual void setEditable(bool on);
    virtual void setSpareValue1(float value);
    virtual void setSpareValue2(float value);
    // At least 1; in tempo-synchronised mode times 128 / tempo.
    virtual void setTimeZoom(float zoom);
    virtual float getTimeZoom();
    virtual void setScrollTime(float time);
    // 10..1000 beats per minute.
    virtual void setTempo(float bpm);
    virtual float getTempo();
    virtual double timeToXSpan(EnvelopePointView* handle, double span);
    virtual double xSpanToTime(EnvelopePointView* handle, double pixels);
    virtual double yToLevel(EnvelopePointView* handle, double y);
    virtual double levelToY(EnvelopePointView* handle, double level);
    // The envelope time and level under a point relative to the area's top-left; the time is
    // relative to the handle's segment start when a handle is given.
    virtual void pointInfo(EnvelopePointView* handle, const CPoint& where, double& time, float& level);
    virtual void setPlayPosition(int32_t index, float fraction);
    virtual void setCurveKind(int32_t kind);
    virtual void constrainTime(EnvelopePointView* handle, double& time);
    virtual void constrainPoint(EnvelopePointView* handle, float& level, double& time);
    virtual void snapCurveValue(EnvelopePointView* handle, float& value);
    virtual float getCurveSnapWidth();
    virtual float getCurveSnapCentre();
    virtual bool isCurveSnapEnabled();
    virtual float getFollowMargin();
    virtual void setTimeScale(float scale);
    virtual void reservedHook();
    virtual void onEditBegin();
    virtual void onEditEnd();
    virtual void onHandleLaidOut(EnvelopePointView* handle);
    virtual void prepareContextMenu(const CPoint& where, CCustomOptionMenu* menu);
    virtual void onMenuResult(CMenuItem* item);
    virtual void drawPlayMarker(CDrawContext* context, const CPoint& point);
    virtual void drawPlayMarkers(CDrawContext* context, const CRect& rect);
    virtual int32_t getPlayMarkerCount();
    virtual void getPlayMarker(int32_t marker, int32_t& index, float& fraction);
    // (-1, -1) for an index that names no drawn segment.
    virtual void playMarkerPoint(CPoint& out, int32_t index, float fraction);
    virtual CMouseEventResult dragPoint(EnvelopePointView* handle, CPoint& where, const CButtonState& buttons);
    virtual void popUpContextMenu(CPoint& where, const CButtonState& buttons);
    virtual void layoutHandle(EnvelopePointView* handle, EnvelopePointView* previous, EnvelopePointView* next);
    virtual void insertPointAt(CPoint& where);
    virtual bool deleteOnDragOut(EnvelopePointView* handle);

    // Attaches an envelope (not owned) and rebuilds the handles from it.
    void setEnvelope(libFX::CNPointEnvelope* newEnvelope);
    // Rebuilds the handle list from the envelope; without one the list stays.
    void syncFromEnvelope();
    void setGhostAmount(float amount);
    void clearHandles();
    // Adds one segment sampled per pixel to the context's current path.
    void drawSegment(CDrawContext* context, const CPoint& end, const CPoint& start, float curve, bool moveFirst);
    void strokeSegment(CDrawContext* context, const CPoint& start, const CPoint& end, float curve,
                       const CColor& colour);

    // The handle at a list index; none outside the list.
    EnvelopePointView* handleAt(int32_t index);
    // The handle under a point as a list index (-1 none) and the hit kind: 2 on a point handle, 1 on
    // the curve of the segment ending at the handle, 0 nothing (the index may still name the handle
    // where the walk stopped).
    int32_t handleAtPoint(const CPoint& where, int32_t& kind);
    // Removes the handle's point, or for the start handle lets the start level take over the first
    // point; the handle list is stale until the next syncFromEnvelope.
    void deletePoint(EnvelopePointView* handle);
    static constexpr int32_t kDeletePointTag = 0x444C54;  // "DLT"
    libFX::CNPointEnvelope* getEnvelope() const { return envelope; }
    Core::Threads::Lock& getDisplayLock() { return displayLock; }
    CCustomOptionMenu* getMenu() const { return contextMenu; }
    INPointChangeListener* getChangeListener() const { return changeListener; }
    const CRect& getArea() const { return area; }
    int32_t getCurveKind() const { return passCounters[kNumPassCounters]; }
    float getSpareValue1() const { return spareValue1; }
    float getSpareValue2() const { return spareValue2; }

    // Settings and state, read and written by derived editors.
    float handleCurveFactor = 1.0f;
    bool tempoSync = false;
    bool absoluteTimeReadout = false;
    float tempo = 1.0f;
    float scrollTime = 0.0f;
    CBitmap* handleBitmap = nullptr;  // not counted
    double handleWidth = 8.0;
    double handleHeight = 8.0;
    CRect area;
    CColor lineColour{255, 255, 255, 255};
    float spareValue1 = 5.0f;
    float spareValue2 = -1.0f;
    float timeZoom = 1000.0f;
    CColor outlineColour{0, 0, 0, 200};
    float outlineWidth = 1.0f;
    bool drawTail = false;
    int32_t hitInset = 0;
    std::vector<EnvelopePointView> handles;
    std::vector<EnvelopeSegment> segments;
    bool mouseIsDown = false;
    // Handles are named by their list index (-1 none): a resynchronisation may grow the list and
    // move its storage while a drag or the menu still refers to a handle.
    int32_t dragHandle = -1;
    int32_t hoverHandle = -1;
    CFontDesc* labelFont;
    float readoutFontSize = 8.0f;
    CColor readoutTextColour{214, 145, 70, 255};
    CColor frameColour{161, 163, 193, 200};
    CPoint lastMouse, virtualMouse, dragStart, grabOffset;
    float curveBaseValue = 0.0f, curveDirection = 0.0f, curveSensitivity = 0.0f;
    int32_t dragButtons = 0;
    char readoutText[kReadoutCapacity] = {};
    bool editable = true;
    int32_t playIndex = 4;
    float playFraction = 0.0f;
    // A highlight counter per point, then the curve kind.
    int32_t passCounters[kNumPassCounters + 1] = {};
    CColor guideColour{161, 163, 193, 200};
    CColor handleColour{214, 145, 70, 255};
    float lineWidth = 2.0f;
    float timeScale = 1.0f;
    int32_t followMode = 1;  // bit 0: keep the end in view; clear: fit the whole envelope
    libFX::CNPointEnvelope* envelope = nullptr;
    int32_t editMode = 0;
    int32_t hoverKind = 0;  // 0 nothing, 1 curve handle, 2 point handle
    INPointChangeListener* changeListener = nullptr;
    bool fillCurve = false;
    bool fillFromCentre = false;
    int32_t menuHandle = -1;
    float ghostAmount = 0.0f;
    std::function<void()> callbacks[3];  // for derived editors; never called here
    CurvePointFunction curveFunction;
    CurveValueFunction curveValueFunction;

protected:
    // The area of a view size: the handles' half size in from the sides and the top, 10 pixels
    // for the time labels below, edges on pixel centres.
    void computeArea(const CRect& size);
    // The segments through the handles, with y mirrored towards the other side by the ghost
    // amount, and a flat piece to the area's right edge.
    void buildSegments(const CRect& rect, float ghost);
    bool segmentVisible(const EnvelopeSegment& segment, const CRect& clip) const;
    void strokeVisibleSegments(CDrawContext* context, const CColor& colour, float width);
    void strokeTail(CDrawContext* context, const CRect& rect, const CColor& colour);
    void fillBody(CDrawContext* context, const CRect& rect);

    Core::Threads::Lock displayLock;
    CCustomOptionMenu* contextMenu = nullptr;  // owned
};

}  // namespace Merra
