/*
 * Builds the waveshaper's page and carries curve changes from other threads to the curve display.
 * updateCurveDisplay() only raises an atomic flag, and refreshCurveDisplayIfAsked() takes it on
 * the GUI thread, from the idle message or just before drawing. The same pass hands over parameter
 * changes that the display has put aside.
 */
#include "source/editor/fx/CFXWaveshaperEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXWaveshaperEnvelopeDisplay.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/engine/CoreNotifications.h"
#include "libFX/CFixedTimeNPoint.h"
#include "source/fx/effects/CFXWaveshaper.h"

namespace Merra {

namespace {

const FXDialRow kWaveshaperDials[] = {
    {"fx.insertfx.waveshaper.dial_smooth", "fx.insertfx.waveshaper.textbox.smooth", CFXWaveshaper::kSmoothPositive},
    {"fx.insertfx.waveshaper.dial_floor", "fx.insertfx.waveshaper.textbox.floor", CFXWaveshaper::kNoisePositive},
    {"fx.insertfx.waveshaper.dial_pregain", "fx.insertfx.waveshaper.textbox.pregain", CFXWaveshaper::kPreGain},
    {"fx.insertfx.waveshaper.dial_post_gain", "fx.insertfx.waveshaper.textbox.post_gain", CFXWaveshaper::kPostGain},
    {"fx.insertfx.waveshaper.dial_mix", "fx.insertfx.waveshaper.textbox.mix", CFXWaveshaper::kMix},
    {"fx.insertfx.waveshaper.dial_filter", "fx.insertfx.waveshaper.textbox.filter", CFXWaveshaper::kFilter},
};

}  // namespace

CFXWaveshaperEditor::CFXWaveshaperEditor(CFXWaveshaper* effect) : CFXGenericEditor(effect), waveshaper_(effect)
{
    build();
}

void CFXWaveshaperEditor::build()
{
    addLabelLayer("fx.insertfx.waveshaper.labels");
    // Without an effect the display gets a null curve and the page is still built.
    display_ = new CFXWaveshaperEnvelopeDisplay("fx.insertfx.waveshaper.display", waveshaper_,
                                                waveshaper_ ? waveshaper_->getCurve(0) : nullptr);
    addView(display_);
    addFXDialRows(*this, kWaveshaperDials, int32_t(std::size(kWaveshaperDials)));
    addPresetBrowser();
}

void CFXWaveshaperEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CFXWaveshaperEditor::removeAll(bool withForget)
{
    // Cleared first, so an idle pass or a drawing after this finds no display and does nothing.
    display_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

void CFXWaveshaperEditor::updateCurveDisplay() { refreshPending_.store(true, std::memory_order_release); }

void CFXWaveshaperEditor::refreshCurveDisplayIfAsked()
{
    // Leaves before the flag is taken, so a request made while there is no display waits for the
    // next one.
    if (!display_)
        return;
    display_->applyPendingParameters();
    // Exchange clears the flag before the refresh, so a request arriving during it is kept for the
    // next pass.
    if (refreshPending_.exchange(false, std::memory_order_acq_rel))
        display_->refresh();
}

CMessageResult CFXWaveshaperEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged)
        updateCurveDisplay();
    else if (message == Notify::kOnEditorIdle)
        refreshCurveDisplayIfAsked();
    return CFXGenericEditor::notify(sender, message);
}

void CFXWaveshaperEditor::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Run before painting, so a pending curve or parameter change shows in this drawing and need
    // not wait for the idle pass.
    refreshCurveDisplayIfAsked();
    CFXGenericEditor::drawRect(context, updateRect);
}

bool CFXWaveshaperEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXWaveshaperEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
