#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CValueDragger.h"
#include "lib/Merra_CView.h"
#include "source/engine/chords/CChord.h"

struct ArpPatternEvent;

namespace Merra {

class CPatternArpDisplay;
class GuiHandOver;

// The small floating panel over a chord event's note box: a circle per chord note that mutes or
// unmutes it, the "SUB" switch of the chord's sub note and a box whose vertical drag sets the
// sub note's offset. It opens when the mouse rests on a note box, fades in, and closes when the
// mouse leaves it. The frame holds it, so that it lies over every other view.
//
// Threads: the GUI thread, but for the 800 ms timer, whose call on the GUI timer thread only
// hands the showing to the GUI event loop. The event is the display's: it is looked up in the
// display's shown list before every use.
class CGUI_NoteMutePopup : public CView, public CTimerObject {
public:
    static constexpr int32_t kMaxNotes = 5;
    static constexpr int32_t kRestMs = 800;
    static constexpr int32_t kFadeMs = 100;
    static constexpr int32_t kReopenMs = 300;
    static constexpr int32_t kCloseMs = 1000;
    static constexpr int32_t kMinOffset = -12;
    static constexpr int32_t kMaxOffset = 24;

    // Hidden; adds itself to the frame when there is one.
    explicit CGUI_NoteMutePopup(CFrame* frame);
    ~CGUI_NoteMutePopup() override;

    // The note box in the display's coordinates.
    void showForEvent(CPatternArpDisplay* display, const CRect& noteBox, ArpPatternEvent* event);
    // Unless skipTime, the hiding counts for the quick reopen.
    void hide(bool skipTime);
    void cancelPendingShow();
    bool isClosing() const { return closing; }
    void offsetContent(const CPoint& distance);
    // The display's list changed: the event and the last one are forgotten and the pop-up hides.
    void forgetEvents();
    // The display goes: nothing of it is used any more.
    void detachDisplay(CPatternArpDisplay* display);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    // The 800 ms rest has passed; on the GUI timer thread.
    void onTimer(int32_t elapsedMs) override;
    const char* getClassName() const override { return "CGUI_NoteMutePopup"; }

    ArpPatternEvent* getEvent() const { return event; }
    bool isPendingShow() const { return pendingShow.load(); }
    bool isFading() const { return !fadeTimer.isFinished(); }

    int32_t noteCount = 0;
    char noteNames[kMaxNotes][4] = {};
    CRect noteCells[kMaxNotes];
    CRect subBox;
    CRect offsetBox;
    uint32_t muteMask = 0;
    bool subFlag = false;
    ArpPatternEvent* event = nullptr;      // compared with the display's list before use
    ArpPatternEvent* lastEvent = nullptr;  // only compared
    CChord chord;
    CAnimationTimer fadeTimer;
    std::atomic<bool> pendingShow{false};
    bool offsetDragging = false;
    CValueDragger dragger;
    CAnimationTimer closeTimer;
    bool closing = false;
    uint32_t hideTime = 0;
    CRect noteRect;  // frame coordinates

private:
    // Runs work with the event while it is still in the display's list, then hands the
    // display's pattern over unless work only read; otherwise forgets the event. False when it
    // did not run.
    template <typename Work>
    bool withLiveEvent(Work work, bool reads = false);
    bool mouseOnNoteRect() const;
    void showNow(bool fade);
    int32_t currentOffset();

    CPatternArpDisplay* display_ = nullptr;
    std::unique_ptr<GuiHandOver> handOver_;
};

}  // namespace Merra
