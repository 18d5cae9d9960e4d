/*
 * Builds the limiter's controls from skin items and keeps the gain-reduction meter in step with
 * the limiter core. build() makes the child views, from the constructor and again after a new skin
 * layout, and leaves the meter in meter_. Paint and idle pass both go through onTimer, which
 * copies the core's gain into the meter. removeAll clears meter_, so the methods that use it test
 * it for null first.
 */
#include "source/editor/fx/CFXLimiterEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/fx/effects/CFXLimiter.h"

namespace Merra {

namespace {

// Two tables, because build() adds the auto-gain button between them; the table order is the order
// in which the dials are added.
const FXDialRow kLimiterDialsBeforeButton[] = {
    {"fx.insertfx.limiter.dial.inputgain", "fx.insertfx.limiter.textbox.inputgain", CFXLimiter::kInputGain},
    {"fx.insertfx.limiter.dial.release", "fx.insertfx.limiter.textbox.release", CFXLimiter::kRelease},
    {"fx.insertfx.limiter.dial.threshold", "fx.insertfx.limiter.textbox.threshold", CFXLimiter::kThreshold},
};

const FXDialRow kLimiterDialsAfterButton[] = {
    {"fx.insertfx.limiter.dial.outputgain", "fx.insertfx.limiter.textbox.outputgain", CFXLimiter::kOutputGain},
    {"fx.insertfx.limiter.dial.mix", "fx.insertfx.limiter.textbox.mix", CFXLimiter::kMix},
};

}  // namespace

CFXLimiterEditor::CFXLimiterEditor(CFXLimiter* effect) : CFXGenericEditor(effect), limiter_(effect) { build(); }

void CFXLimiterEditor::build()
{
    addLabelLayer("fx.insertfx.limiter.labels");
    addFXDialRows(*this, kLimiterDialsBeforeButton, int32_t(std::size(kLimiterDialsBeforeButton)));
    // The common button's default click mode.
    addView(new CCommonFXButton("fx.insertfx.limiter.button.autogain",
                                limiter_ ? limiter_->getProperty(CFXLimiter::kAutoGain) : nullptr));
    addFXDialRows(*this, kLimiterDialsAfterButton, int32_t(std::size(kLimiterDialsAfterButton)));
    meter_ = new CGainReductionView_Limiter("fx.insertfx.limiter.grdisplay");
    addView(meter_);
    addPresetBrowser(CRect(2, 2, 184, 23));
}

void CFXLimiterEditor::onTimer(int32_t /*elapsedMs*/)
{
    if (isVisible() && meter_ && limiter_)
        meter_->setShownGain(limiter_->getCore().getGainReduction());
}

void CFXLimiterEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CFXLimiterEditor::removeAll(bool withForget)
{
    // Cleared before the base takes the children away, so that no later paint or idle pass reaches
    // the meter through it; build() sets it anew.
    meter_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

void CFXLimiterEditor::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Fetches the gain before the base paints, so the meter shows the present value and not that
    // of the last idle pass.
    onTimer(0);
    CFXGenericEditor::drawRect(context, updateRect);
}

void CFXLimiterEditor::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    CFXGenericEditor::drawBackgroundRect(context, rect);
    if (meter_)
        meter_->drawScale(context);
}

CMessageResult CFXLimiterEditor::notify(CBaseObject* sender, const char* message)
{
    // The meter asks for a paint only when the gain moved.
    if (message == Notify::kOnEditorIdle && isVisibleInHierarchy())
        onTimer(0);
    return CFXGenericEditor::notify(sender, message);
}

bool CFXLimiterEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXLimiterEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
