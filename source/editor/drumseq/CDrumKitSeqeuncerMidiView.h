#pragma once

// The drum sequencer's trigger keyboard: one piano-coloured row per drum slot beside the grid's
// rows, slot 0 at the bottom. A row flashes when the sequencer plays its slot and a click or a
// drag over the rows previews the slots. GUI thread, except slotTriggered.

#include <array>
#include <atomic>
#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"
#include "source/engine/drumkit/IDrumKitSequencerCallback.h"

class CQuorvel;

namespace Merra {

class CDrumKitSeqeuncerMidiView : public CView, public IDrumKitSequencerTriggerCallback {
public:
    static constexpr int32_t kNumRows = 12;
    static constexpr int32_t kFlashMs = 200;

    CDrumKitSeqeuncerMidiView(const CRect& size, CQuorvel* core);
    CDrumKitSeqeuncerMidiView(const CDrumKitSeqeuncerMidiView& other);
    ~CDrumKitSeqeuncerMidiView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // The bottom always becomes top + notes height - extra velocity height.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // A flash the playing thread asked for counts as a pending redraw.
    bool isDirty() const override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDrumKitSeqeuncerMidiView(*this); }
    const char* getClassName() const override { return "CDrumKitSeqeuncerMidiView"; }

    // The sequencer's playing thread: only a per-row flag and the tick are stored; the flash
    // starts when the GUI thread draws.
    void slotTriggered(int32_t slot) override;

    // The slot of a point's row (11 at the top); -1 outside the rows.
    int32_t rowAt(const CPoint& where) const;
    int32_t getPressedRow() const { return pressed_; }
    bool isMuted(int32_t slot) const { return slot >= 0 && slot < kNumRows && muted_[size_t(slot)].load(); }
    bool isFlashRunning() const { return flashRunning_; }
    float getExtraVelocityHeight() const { return extraVelocityHeight_; }

private:
    void readMuteFlags();
    void preview(int32_t row);

    CQuorvel* core_;
    int32_t pressed_ = -1;
    bool flashRunning_ = false;
    std::array<std::atomic<bool>, kNumRows> muted_{};
    std::array<CAnimationTimer, kNumRows> flashes_{};
    std::array<bool, kNumRows> flashActive_{};
    // Set by the playing thread: the row's hit waits for the next draw, with its tick.
    std::array<std::atomic<bool>, kNumRows> pendingFlash_{};
    std::array<std::atomic<uint32_t>, kNumRows> pendingTick_{};
    float extraVelocityHeight_ = 0.0f;
    float notesHeight_ = 0.0f;
    CColor whiteKey_{255, 255, 255, 255};
    CColor blackKey_{255, 255, 255, 255};
    bool registered_ = false;
};

}  // namespace Merra
