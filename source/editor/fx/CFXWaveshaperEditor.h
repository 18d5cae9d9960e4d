#pragma once

#include <atomic>

#include "source/editor/fx/CFXGenericEditor.h"

class CFXWaveshaper;

namespace Merra {

class CFXWaveshaperEnvelopeDisplay;

// The waveshaper's editor: the editable transfer curve of the positive side and dials for the
// smoothing, noise floor, gains, mix and filter.
class CFXWaveshaperEditor : public CFXGenericEditor {
public:
    explicit CFXWaveshaperEditor(CFXWaveshaper* effect);
    // Shares the display; no refresh pending.
    CFXWaveshaperEditor(const CFXWaveshaperEditor& other)
        : CFXGenericEditor(other), waveshaper_(other.waveshaper_), display_(other.display_)
    {
    }

    void applySkinLayout() override;
    bool removeAll(bool withForget = true) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFXWaveshaperEditor"; }
    CView* newCopy() const override { return new CFXWaveshaperEditor(*this); }

    // Any thread (the effect calls it after a curve reset and after a chunk load, possibly on
    // a loader thread): asks for the display to take the curve again at the GUI thread's next
    // idle pass or drawing.
    void updateCurveDisplay() override;
    bool isCurveRefreshPending() const { return refreshPending_.load(std::memory_order_acquire); }

    CFXWaveshaperEnvelopeDisplay* getCurveDisplay() const { return display_; }

private:
    void build();
    // GUI thread.
    void refreshCurveDisplayIfAsked();

    CFXWaveshaper* waveshaper_;
    CFXWaveshaperEnvelopeDisplay* display_ = nullptr;  // a child of the editor
    std::atomic<bool> refreshPending_{false};
};

}  // namespace Merra
