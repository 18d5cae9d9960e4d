#pragma once

#include <atomic>
#include <cstdint>

#include "lib/Merra_CControl.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_HiddenMemo.h"
#include "lib/Merra_CViewContainer.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;

namespace Merra {

class CGranularEnvelopeDisplay;
class CGranularEnvelopeOptionBar;
class CZoomScrollView;

// The granular envelope editor of the granular page: the point editor in a horizontally zoomable
// scroll view, with its option bar below. It follows one oscillator and binds again after a
// preset change or "Notify:GranularEnvelopeChanged".
//
// Threads: everything but onTimer runs on the GUI thread. onTimer runs every 15 ms on the GUI
// timer thread; it only tries the frame lock and skips the tick when the lock is taken, and
// while the host renders it reads the render's readouts instead of the voices.
class CGranularEnvelopeContainer : public CViewContainer, public CControlListener, public CTimerObject {
public:
    static constexpr double kOptionBarMargin = 20.0;
    static constexpr double kScrollerGap = 10.0;
    static constexpr int32_t kTimerIntervalMs = 15;

    CGranularEnvelopeContainer(const CRect& size, CFrame* frame, CQuorvel* core, int32_t oscIndex);
    // Its own copied display, bar and trigger menu, and a timer of its own.
    CGranularEnvelopeContainer(const CGranularEnvelopeContainer& other);
    ~CGranularEnvelopeContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CGranularEnvelopeContainer(*this); }
    const char* getClassName() const override { return "CGranularEnvelopeContainer"; }
    void valueChanged(CControl* /*control*/) override {}
    // While shown and no voice sounds, the display's marker goes.
    void onTimer(int32_t elapsedMs) override;

    void setOscillator(int32_t oscIndex);
    void resetEnvelope();

    int32_t getOscIndex() const { return oscIndex; }
    CGranularEnvelopeDisplay* getDisplay() const { return display; }
    CGranularEnvelopeOptionBar* getOptionBar() const { return optionBar; }
    CZoomScrollView* getZoomView() const;

private:
    void bind();
    // Under the frame lock, from the tick; false when it cannot tell.
    bool soundsNoVoice() const;

    int32_t oscIndex;
    CQuorvel* core;
    ReadoutReader voiceReader;
    CGranularEnvelopeDisplay* display = nullptr;
    CGranularEnvelopeOptionBar* optionBar = nullptr;
    // The frame while attached, for the timer thread: the view's own pointer is the GUI's.
    std::atomic<CFrame*> polledFrame{nullptr};
    // The timer's last finding that the view is hidden, until the view tree changes.
    HiddenMemo hidden_;
};

}  // namespace Merra
