#pragma once

#include <atomic>
#include <cstdint>

#include "lib/Merra_CTimerObject.h"
#include "source/editor/widgets/CNPointEnvelopeDisplay.h"

class CFXMiniChain;

namespace Merra {

// The mini chain's envelope editor: the whole cycle at once (the time zoom stays 1.0), a grid
// of the cycle's quarters labelled by the time scale, a level scale in percent, and a play
// marker that a 15 ms timer follows while the editor is in a frame.
class CMiniEnvelopeDisplay : public CNPointEnvelopeDisplay, public CTimerObject {
public:
    // The look from the key's ".frame_color", ".grid_font", ".line_width" and ".line_color".
    CMiniEnvelopeDisplay(const CRect& size, libFX::CNPointEnvelope* envelope, CFXMiniChain* effect, const char* key);
    CMiniEnvelopeDisplay(const CMiniEnvelopeDisplay& other);
    ~CMiniEnvelopeDisplay() override;

    bool removed(CView* parent) override;
    bool attached(CView* parent) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CMiniEnvelopeDisplay(*this); }
    const char* getClassName() const override { return "CMiniEnvelopeDisplay"; }
    void drawGrid(CDrawContext* context, const CRect& rect) override;
    // The level scale: "0%" at the bottom, "75%", "50%" and "25%" over their lines.
    void drawLevelGrid(CDrawContext* context, const CRect& rect) override;
    void setTimeZoom(float zoom) override;
    // The one marker the timer placed, not the voices' positions.
    int32_t getPlayMarkerCount() override;
    void getPlayMarker(int32_t marker, int32_t& index, float& fraction) override;

    // Timer thread: reads the envelope's own play state and keeps the marker for the next idle
    // pass or drawing. Draws nothing and leaves the view tree alone.
    void onTimer(int32_t elapsedMs) override;

    // The marker of a play state: at the state's point while it runs, else past the last point
    // by the part of the cycle the points leave free (total time T, last point's time L).
    static void markerOf(bool running, int32_t index, float phase, double totalTime, double lastTime,
                         int32_t& markerIndex, float& markerPosition);
    // The marker the timer placed last.
    int32_t getMarkerIndex() const { return markerIndex_.load(std::memory_order_acquire); }
    float getMarkerPosition() const { return markerPosition_.load(std::memory_order_acquire); }

    CColor gridFontColour{255, 255, 255, 255};
    float gridFontSize = 12.0f;
    int32_t gridFontFace = 0;
    CColor gridFrameColour{255, 255, 255, 255};

private:
    // GUI thread: the framework's marker takes the timer's, and the view repaints when it moved.
    void takeMarker();

    CFXMiniChain* effect_;
    std::atomic<int32_t> markerIndex_{-1};
    std::atomic<float> markerPosition_{0.0f};
    std::atomic<bool> markerMoved_{false};
};

}  // namespace Merra
