/*
 * Draws the gain-reduction meters and assembles the limiter panel around them. build() points each
 * meter at its band's gain inside the effect. draw() loads that float and remembers the value it
 * painted, and notify() compares the two on idle passes to decide on a repaint. The editor keeps
 * plain pointers to its meters and display, and removeAll() nulls them before the base removes the
 * views.
 */
#include "source/editor/fx/CFXMBLimiterEditor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "lib/Merra_CDrawContext.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CMBDisplay.h"
#include "source/editor/fx/FXMixPair.h"
#include "source/fx/effects/CFXMBLimiter.h"

namespace Merra {

// ---- Band meter ---------------------------------------------------------------------------------

namespace {

constexpr int32_t kRoundedStyle = 2;

CSkinFile::frame_style_t whiteFrameStyle()
{
    CSkinFile::frame_style_t style;
    style.frameColour = CColor(255, 255, 255, 255);
    style.fillColour = CColor(255, 255, 255, 255);
    return style;
}

}  // namespace

CMiniGR::CMiniGR(const CRect& size) : CView(size), background_(whiteFrameStyle()), bar_(whiteFrameStyle()) {}

void CMiniGR::setStyles(const CSkinFile::frame_style_t& background, const CSkinFile::frame_style_t& bar)
{
    background_ = background;
    bar_ = bar;
    setDirty(true);
}

// std::atomic_ref is used on a non-const float, hence the cast; the value is only loaded, not
// written. With no gain pointer the result is 1, which means no reduction.
float CMiniGR::readGain() const
{
    // The audio thread writes the band's gain as a relaxed atomic.
    return gain_ ? std::atomic_ref<float>(const_cast<float&>(*gain_)).load(std::memory_order_relaxed) : 1.0f;
}

// Converts the gain to decibels and divides by -48. A gain of 0.5 is about -6.02 dB and fills
// 0.125 of the height; 0.001 is -60 dB, gives 1.25 and is cut to 1.
float CMiniGR::reductionShare(float gain)
{
    // The negated test also catches NaN, which would fail a plain "gain <= 0". Zero and negative
    // gains stop here too, since log10 has no finite result for them.
    if (!(gain > 0.0f))
        return 1.0f;
    const float share = 20.0f * std::log10(gain) / -kRangeDb;
    // A gain above 1 makes the share negative, about -0.125 for a gain of 2, and ends up as 0.
    return share > 0.0f ? std::min(share, 1.0f) : 0.0f;
}

void CMiniGR::draw(CDrawContext* context)
{
    const CRect& r = getViewSize();
    background_.draw(context, r);
    if (gain_) {
        // Loaded once and kept, so the bar and the later comparison in notify() use the same value
        // even if the audio thread writes in between.
        drawnGain_ = readGain();
        const double inset = double(background_.lineWidth);
        const double top = r.top + inset;
        // The inset is taken off at both ends before scaling. With a view from 0 to 102 and a line
        // width of 1 the inner height is 100, so a gain of 0.5 puts the bottom at about 13.5.
        const double bottom = (r.bottom - inset - top) * double(reductionShare(drawnGain_)) + top;
        // A bar no taller than one unit is left out, so a gain near 1 shows only the background.
        if (bottom - top > 1.0)
            bar_.draw(context, CRect(r.left + inset, top, r.right - inset, bottom));
    }
    setDirty(false);
}

CMessageResult CMiniGR::notify(CBaseObject* sender, const char* message)
{
    // A hidden meter is not marked dirty. drawnGain_ keeps its old value meanwhile, so the first
    // idle pass after the meter shows again still sees the difference.
    if (message == Notify::kOnEditorIdle && gain_ && isVisibleInHierarchy() && readGain() != drawnGain_)
        setDirty(true);
    return CView::notify(sender, message);
}

CMouseEventResult CMiniGR::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // The meter only displays, so it leaves the click unhandled.
    return kMouseEventNotHandled;
}

// ---- Editor -------------------------------------------------------------------------------------

namespace {

// Bands two and three are reached by adding 1 and 2 to the first band's id, so the effect must
// keep the three ids of each kind consecutive.
const FXDialRow kMBLimiterDials[] = {
    {"fx.insertfx.mblimiter.dial.threshold1", "fx.insertfx.mblimiter.textbox.threshold1", CFXMBLimiter::kThreshold1},
    {"fx.insertfx.mblimiter.dial.release1", "fx.insertfx.mblimiter.textbox.release1", CFXMBLimiter::kRelease1},
    {"fx.insertfx.mblimiter.dial.postgain1", "fx.insertfx.mblimiter.textbox.postgain1", CFXMBLimiter::kPostGain1},
    {"fx.insertfx.mblimiter.dial.threshold2", "fx.insertfx.mblimiter.textbox.threshold2", CFXMBLimiter::kThreshold1 + 1},
    {"fx.insertfx.mblimiter.dial.release2", "fx.insertfx.mblimiter.textbox.release2", CFXMBLimiter::kRelease1 + 1},
    {"fx.insertfx.mblimiter.dial.postgain2", "fx.insertfx.mblimiter.textbox.postgain2", CFXMBLimiter::kPostGain1 + 1},
    {"fx.insertfx.mblimiter.dial.threshold3", "fx.insertfx.mblimiter.textbox.threshold3", CFXMBLimiter::kThreshold1 + 2},
    {"fx.insertfx.mblimiter.dial.release3", "fx.insertfx.mblimiter.textbox.release3", CFXMBLimiter::kRelease1 + 2},
    {"fx.insertfx.mblimiter.dial.postgain3", "fx.insertfx.mblimiter.textbox.postgain3", CFXMBLimiter::kPostGain1 + 2},
    // The mix dial's key joins "dial" and the name with an underscore.
    {"fx.insertfx.mblimiter.dial_mix", "fx.insertfx.mblimiter.textbox.mix", CFXMBLimiter::kMix},
};

constexpr const char* kDisplayKey = "fx.insertfx.mblimiter.display";

}  // namespace

CFXMBLimiterEditor::CFXMBLimiterEditor(CFXMBLimiter* effect) : CFXGenericEditor(effect), limiter_(effect)
{
    build();
}

void CFXMBLimiterEditor::build()
{
    addPresetBrowser(CRect(2, 2, 184, 23));
    addLabelLayer("fx.insertfx.mblimiter.labels");
    auto property = [this](int32_t id) { return limiter_ ? limiter_->getProperty(id) : nullptr; };
    // The band columns edit the gains before the limiter here; the post gains have dials of their
    // own in the table above.
    display_ = new CMBDisplay(kDisplayKey, property(CFXMBLimiter::kLowerSplit), property(CFXMBLimiter::kUpperSplit),
                              property(CFXMBLimiter::kPreGain1), property(CFXMBLimiter::kPreGain1 + 1),
                              property(CFXMBLimiter::kPreGain1 + 2), property(CFXMBLimiter::kSolo1),
                              property(CFXMBLimiter::kSolo1 + 1), property(CFXMBLimiter::kSolo1 + 2));
    addView(display_);
    CSkinFile* skin = getSkinFile();
    for (int32_t band = 0; band < kNumMeters; ++band) {
        // Skin keys count from 1 and bands from 0: band 0 reads "minigr1", band 2 reads "minigr3".
        const std::string key = "fx.insertfx.mblimiter.minigr" + std::to_string(band + 1);
        auto* meter = new CMiniGR(skin->getRect(key.c_str(), ".pos"));
        // The meter keeps this address and not the value, so the float has to stay valid for as
        // long as the meter can paint or get idle messages.
        meter->setBandGain(limiter_ ? limiter_->getBand(band) : nullptr);
        CSkinFile::frame_style_t background = skin->getFrameStyle(key.c_str(), ".bg");
        CSkinFile::frame_style_t bar = skin->getFrameStyle(key.c_str(), ".bar");
        // Rounded whatever the skin says.
        background.type = kRoundedStyle;
        bar.type = kRoundedStyle;
        meter->setStyles(background, bar);
        addView(meter);
        meters_[band] = meter;
    }
    addFXDialRows(*this, kMBLimiterDials, int32_t(std::size(kMBLimiterDials)));
}

void CFXMBLimiterEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CFXMBLimiterEditor::removeAll(bool withForget)
{
    // The meters are children of the editor, so getMeter() has to return null from here until
    // build() fills the array again.
    std::fill(std::begin(meters_), std::end(meters_), nullptr);
    display_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

bool CFXMBLimiterEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXMBLimiterEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
