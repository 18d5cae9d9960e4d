#pragma once

#include <atomic>
#include <cstdint>

#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_HiddenMemo.h"
#include "lib/Merra_CViewContainer.h"
#include "source/engine/wavetable/EnvelopeSequencerDisplayValues.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;
class CEnvelopeSequencer;
class COscillator;

namespace Merra {

class CCustomOptionMenu;
class CEnvelopeSequencerView;
class CWTEnvelopeOnOffControl;
class CWTEnvelopeShapeEditor;

// The wavetable envelope page of one oscillator: the envelope's point editor on top, the step
// view of its sequencer below (0, 1 or 2 pattern rows, the split sliding over 200 ms when rows
// come or go) and a 20-pixel option bar with "ENABLE", "TRIGGER:", "MODE:", "CENTER SNAP" and
// "EDITOR". A 5 ms timer shows where the newest voice (or the sequencer's display voice) is.
//
// Threads: everything runs on the GUI thread except onTimer, which only tries the frame lock
// and the engine's processing lock, reads the voice's position and marks views dirty; the
// layout itself runs in the container's drawing.
class CWavetableEnvelopeContainer : public CViewContainer, public CControlListener, public CTimerObject {
public:
    static constexpr int32_t kBarHeight = 20;
    static constexpr int32_t kAnimationMs = 200;
    static constexpr int32_t kTimerMs = 5;

    // Corner brackets around an option-bar control.
    class BGView : public CView {
    public:
        explicit BGView(const CRect& size) : CView(size) {}
        void draw(CDrawContext* context) override;
        CView* newCopy() const override { return new BGView(*this); }
    };

    CWavetableEnvelopeContainer(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillatorIndex);
    // Copies every field; the child pointers name the copy's own children.
    CWavetableEnvelopeContainer(const CWavetableEnvelopeContainer& other);
    ~CWavetableEnvelopeContainer() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CWavetableEnvelopeContainer(*this); }
    const char* getClassName() const override { return "CWavetableEnvelopeContainer"; }
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void valueChanged(CControl* control) override;
    void onTimer(int32_t elapsedMs) override;

    // The page's sequencer-mode menu and steps dial, enabled while the envelope is on and the
    // sequencer shows; either may be null. Takes effect at the next refresh.
    void setLinkedControls(CView* menu, CView* dial);
    // Rebinds the page and its children to the oscillator.
    void setOscillator(int32_t index);
    // Moves the editor and the step view to the split animation's current progress; nothing
    // once it has finished. GUI thread.
    void layoutStep();
    // The row count the sequencer's flags ask for: 0, 1 or 2.
    int32_t computeRows() const;

    CWTEnvelopeShapeEditor* getShapeEditor() const { return shapeEditor; }
    CEnvelopeSequencerView* getStepView() const { return stepView; }
    CCustomOptionMenu* getModeMenu() const { return modeMenu; }
    CCustomOptionMenu* getTriggerMenu() const { return triggerMenu; }
    CCustomOptionMenu* getEditorMenu() const { return editorMenu; }
    CWTEnvelopeOnOffControl* getEnableSwitch() const { return enableSwitch; }
    CWTEnvelopeOnOffControl* getCentreSnapSwitch() const { return centreSnapSwitch; }
    CViewContainer* getOptionBar() const { return optionBar; }
    int32_t getOscillatorIndex() const { return oscIndex; }
    int32_t getVisibleRows() const { return visibleRows; }
    int32_t getPatternHeight() const { return patternHeight; }
    bool isLayoutRunning() const { return layoutPending; }
    // The voice the last tick followed; -1 for none.
    int32_t getShownVoice() const { return shownVoice; }

private:
    CEnvelopeSequencer* sequencer() const;
    void buildOptionBar();
    void addBarLabel(const CRect& rect, const char* text);
    void startLayout();
    CRect splitRect() const;
    void applyRowsAndLinks();
    void refreshCentreSnap();

    CAnimationTimer layoutAnimation;
    CWTEnvelopeShapeEditor* shapeEditor = nullptr;
    CEnvelopeSequencerView* stepView = nullptr;
    // The position timer's thread reads it; a page's switch writes it on the GUI thread.
    std::atomic<int32_t> oscIndex{0};
    CQuorvel* core;
    ReadoutReader positionReader;
    CCustomOptionMenu* modeMenu = nullptr;
    CCustomOptionMenu* triggerMenu = nullptr;
    CWTEnvelopeOnOffControl* centreSnapSwitch = nullptr;
    CWTEnvelopeOnOffControl* enableSwitch = nullptr;
    CRect startRect;
    int32_t patternHeight = 0;
    int32_t visibleRows = 0;
    int32_t barHeight = kBarHeight;
    CView* linkedMenu = nullptr;
    CView* linkedDial = nullptr;
    CCustomOptionMenu* editorMenu = nullptr;
    CViewContainer* optionBar = nullptr;
    bool layoutPending = true;
    int32_t shownVoice = -1;
    // Where the marks stand, into readout (timer thread); false while the engine is busy.
    bool readVoicePosition(COscillator& oscillator);
    // The voice's position as last read (timer thread).
    EnvelopeSequencerDisplayValues readout;
    int32_t markerSegment = -2;  // none shown yet
    float markerFraction = -1.0f;
    // The timer's last finding that the view is hidden, until the view tree changes.
    HiddenMemo hidden_;
};

}  // namespace Merra
