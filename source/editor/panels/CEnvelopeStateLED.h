#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_HiddenMemo.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;

namespace Merra {

class CBitmap;
class GuiHandOver;

// The light beside an amplifier's or a filter's envelope dials that glows while the envelope
// driving that module sounds: the picture's upper half unlit, the lower half blended over it
// with an opacity of 255 x level squared.
//
// Threads: onTimer runs on the GUI timer thread every 5 ms. It only tries the frame lock (to ask
// whether the light is shown, once per change of the view trees; a hidden light's entry rests),
// then reads the level the render published at its last block's end (a running load skips the
// tick) and hands the redraw to the GUI event loop; it never takes the processing lock. A dark
// light while no voice plays rests until a voice starts. The level is an atomic float that draw
// reads on the GUI thread.
class CEnvelopeStateLED : public CView, public CTimerObject {
public:
    static constexpr int32_t kPollIntervalMs = 5;

    // Module type 0 an amplifier, 2 a filter; index 0..3.
    CEnvelopeStateLED(const CRect& size, int32_t moduleType, int32_t moduleIndex, CQuorvel* core);
    CEnvelopeStateLED(const CEnvelopeStateLED& other);
    ~CEnvelopeStateLED() override;

    // The skin's two-frame picture, not owned (the bitmap cache keeps it); no redraw.
    void setBitmap(CBitmap* bitmap) { bitmap_ = bitmap; }
    CBitmap* getBitmap() const { return bitmap_; }
    float getLevel() const { return level_.load(std::memory_order_relaxed); }
    int32_t getModuleType() const { return moduleType_; }
    int32_t getModuleIndex() const { return moduleIndex_; }

    void draw(CDrawContext* context) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CEnvelopeStateLED(*this); }
    const char* getClassName() const override { return "CEnvelopeStateLED"; }
    void onTimer(int32_t elapsedMs) override;

    // The alpha of the lit frame at a level: 255 x level squared, truncated; 0 at or below 0.
    static int32_t litAlpha(float level);

private:
    // Known without a lock while no view tree changes, else asked under a frame lock that is
    // only tried; false when it is taken elsewhere.
    bool tryIsShown() const;
    // The level, whether no voice plays and the sound starts counted by then, as the render
    // published them at its last block's end; false (nothing read) while a load runs or before
    // the first block.
    bool tryReadLevel(float& level, bool& silent, uint32_t& soundStarts) const;

    int32_t moduleType_;
    int32_t moduleIndex_;
    std::atomic<float> level_{0.0f};
    CQuorvel* core_;
    // The render publishes the levels while a light is there to read them.
    ReadoutReader levelsReader_;
    CBitmap* bitmap_ = nullptr;
    std::unique_ptr<GuiHandOver> handOver_;
    // The frame while attached, for the timer thread: the view's own pointer is the GUI's.
    std::atomic<CFrame*> polledFrame_{nullptr};
    HiddenMemo hidden_;
    std::atomic<bool> redrawPosted_{false};
};

}  // namespace Merra
