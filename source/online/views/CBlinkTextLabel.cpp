#include "source/online/views/CBlinkTextLabel.h"

#include <cmath>

#include "lib/Merra_CDrawContext.h"

namespace Merra {

namespace {

constexpr int32_t kBlinkPeriodMs = 1000;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

CBlinkTextLabel::CBlinkTextLabel(const CRect& size, const char* text, CBitmap* background, uint32_t style)
    : CTextLabel(size, text, background, style)
{
    timer_.delay = 0;
    timer_.duration = kBlinkPeriodMs;
    timer_.loop = true;
    timer_.start();
}

void CBlinkTextLabel::draw(CDrawContext* context)
{
    const float saved = context->getGlobalAlpha();
    const double progress = timer_.getProgress();
    context->setGlobalAlpha(float((std::sin(2.0 * kPi * progress) + 1.0) / 2.0));
    CTextLabel::draw(context);
    context->setGlobalAlpha(saved);
    setDirty(true);
}

}  // namespace Merra
