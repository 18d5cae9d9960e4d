#include "source/editor/panels/CEnvelopeStateLED.h"

#include <cmath>
#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/DisplayReadouts.h"

namespace Merra {

CEnvelopeStateLED::CEnvelopeStateLED(const CRect& size, int32_t moduleType, int32_t moduleIndex, CQuorvel* core)
    : CView(size, nullptr),
      moduleType_(moduleType),
      moduleIndex_(moduleIndex),
      core_(core),
      levelsReader_(core ? core->getDisplayReadouts().watchEnvelopeLevels() : ReadoutReader()),
      handOver_(std::make_unique<GuiHandOver>())
{
    registerTimer(this, kPollIntervalMs, true);
}

CEnvelopeStateLED::CEnvelopeStateLED(const CEnvelopeStateLED& other)
    : CView(other),
      CTimerObject(other),
      moduleType_(other.moduleType_),
      moduleIndex_(other.moduleIndex_),
      level_(other.getLevel()),
      core_(other.core_),
      levelsReader_(core_ ? core_->getDisplayReadouts().watchEnvelopeLevels() : ReadoutReader()),
      bitmap_(other.bitmap_),
      handOver_(std::make_unique<GuiHandOver>())
{
    registerTimer(this, kPollIntervalMs, true);
}

CEnvelopeStateLED::~CEnvelopeStateLED()
{
    unregisterTimer(this);
    handOver_->revoke();
}

bool CEnvelopeStateLED::attached(CView* parent)
{
    if (!CView::attached(parent))
        return false;
    polledFrame_.store(getFrame());
    return true;
}

bool CEnvelopeStateLED::removed(CView* parent)
{
    // Once this returns no pass is running or will come.
    unregisterTimer(this);
    polledFrame_.store(nullptr);
    return CView::removed(parent);
}

bool CEnvelopeStateLED::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CEnvelopeStateLED") == 0 || CView::isTypeOf(className));
}

int32_t CEnvelopeStateLED::litAlpha(float level)
{
    if (!(level > 0.0f))
        return 0;
    const float clamped = level < 1.0f ? level : 1.0f;
    return int32_t(255.0f * clamped * clamped);
}

bool CEnvelopeStateLED::tryIsShown() const
{
    if (hidden_.knownShown())
        return true;
    CFrame* frame = polledFrame_.load();
    if (!frame)
        return false;
    // The tree changes under the frame lock; a pass that finds it taken skips this tick.
    if (!frame->tryLock())
        return false;
    // A hidden light's entry rests until a view tree changes.
    const bool shown = hidden_.checkOrRest(*this);
    frame->unlock();
    return shown;
}

bool CEnvelopeStateLED::tryReadLevel(float& level, bool& silent, uint32_t& soundStarts) const
{
    // What the render published at its last block's end, read without its lock: a load resets
    // the voices and applies its modules meanwhile, so the light skips those ticks.
    if (core_->isLoading() || core_->isEngineBusy())
        return false;
    DisplayReadouts::EnvelopeLevels levels;
    if (!core_->getDisplayReadouts().readEnvelopeLevels(levels))
        return false;
    const bool known = moduleIndex_ >= 0 && moduleIndex_ < DisplayReadouts::kEnvelopeLights;
    level = !known ? 0.0f : moduleType_ == 0 ? levels.amplifier[moduleIndex_] : moduleType_ == 2 ? levels.filter[moduleIndex_] : 0.0f;
    silent = levels.countedVoices == 0;
    soundStarts = levels.soundStarts;
    return true;
}

void CEnvelopeStateLED::onTimer(int32_t /*elapsedMs*/)
{
    if (!core_)
        return;
    // The showing first, known without a lock while no tree changes: a hidden light rests and
    // keeps its last level, a shown one compares the level it reads with the one it drew.
    if (!tryIsShown())
        return;
    const float previous = level_.load(std::memory_order_relaxed);
    float level = 0.0f;
    bool silent = false;
    // As the published block had them: a voice that starts after that block ends the rest below.
    uint32_t soundStarts = 0;
    if (!tryReadLevel(level, silent, soundStarts))
        return;
    // With no voice the level stays 0 until one starts: a dark light rests until then.
    if (level == 0.0f && previous == 0.0f && silent)
        restUntilSoundStarts(soundStarts);
    if (level == previous)
        return;
    level_.store(level, std::memory_order_relaxed);
    // Any difference redraws, a NaN included; one posted redraw at a time.
    if (!redrawPosted_.exchange(true))
        handOver_->post([this] {
            redrawPosted_ = false;
            setDirty(true);
        });
}

void CEnvelopeStateLED::draw(CDrawContext* context)
{
    if (bitmap_) {
        const CRect& r = getViewSize();
        bitmap_->draw(context, r, CPoint(0, 0));
        // The lit half blended over the unlit one in the normal mode: the same look as an
        // additive blend of the glow, and its opacity reads directly off the pixels.
        if (const int32_t alpha = litAlpha(getLevel()); alpha > 0)
            bitmap_->drawAlphaBlend(context, r, CPoint(0, std::floor(bitmap_->getHeight() / 2)), uint8_t(alpha));
    }
    setDirty(false);
}

}  // namespace Merra
