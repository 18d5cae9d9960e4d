#pragma once

#include <atomic>
#include <cstdint>

#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/editor/fx/FXSideChainControls.h"

class CFXDelay;

namespace Merra {
class CCommenFXSlider;
class FadeResetButton;

// The delay's editor: width, crusher, feedback, shift, modulation and resonance dials, the type
// menu, the delay time as a free time, a note value or a pattern (one shows at a time, by type
// and sync), the cut range with its frequency scale, the feedback-reset button that flashes
// when a note resets the echoes, and the mix pair that the send rack turns into side-chain
// controls.
class CFXDelayEditor : public CFXGenericEditor {
public:
    explicit CFXDelayEditor(CFXDelay* effect);
    // Copies the pointers as they are; the copy does not listen to the type and sync.
    CFXDelayEditor(const CFXDelayEditor& other);
    ~CFXDelayEditor() override;

    void applySkinLayout() override;
    void setSendMode(bool sendMode) override;
    bool removeAll(bool withForget = true) override;
    // Shows or hides the editor without its children, then shows the one delay-time control.
    void setVisible(bool visible) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void valueChanged(CControl* control) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXDelayEditor"; }
    CView* newCopy() const override { return new CFXDelayEditor(*this); }

    // Any thread (the delay's note handling on the audio thread): keeps the note's tick for the
    // flash, which the GUI thread starts at its next idle pass or paint. Takes no lock.
    void blinkIndicator() override;
    // Any thread: whether the editor is in a view tree and shown, so that notes flash it.
    bool isShownForNotes() const override { return shown_.load(std::memory_order_acquire); }
    bool isFlashPending() const { return flashPending_.load(std::memory_order_acquire); }

    CControl* getMixDial() const { return mix_.dial; }
    Merra_TextEdit* getMixTextBox() const { return mix_.textBox; }
    CCustomOptionMenu* getSyncedTimeMenu() const { return syncedTime_; }
    CCustomOptionMenu* getPatternMenu() const { return pattern_; }
    Merra_TextEdit* getFreeTimeBox() const { return freeTime_; }
    CCommenFXSlider* getFrequencySlider() const { return frequency_; }
    FadeResetButton* getFeedbackResetButton() const { return feedbackReset_; }
    CCustomOptionMenu* getTriggerMenu() const { return sideChain_.triggerMenu; }

protected:
    // Type and sync changes show the matching delay-time control.
    void updateControlsOf(Ostra::ParameterProperty* property) override;

private:
    void build();
    void listen();
    void applyTimeVisibility();
    void startPendingFlash();
    void updateShown();

    CFXDelay* delay_;
    CCustomOptionMenu* syncedTime_ = nullptr;
    CCustomOptionMenu* pattern_ = nullptr;
    Merra_TextEdit* freeTime_ = nullptr;
    CCommenFXSlider* frequency_ = nullptr;
    FXMixPair mix_;
    FadeResetButton* feedbackReset_ = nullptr;
    FXSideChainControls sideChain_;
    bool listening_ = false;
    // Written by the note's thread, taken by the GUI thread.
    std::atomic<uint32_t> flashTick_{0};
    std::atomic<bool> flashPending_{false};
    std::atomic<bool> shown_{false};
};

}  // namespace Merra
