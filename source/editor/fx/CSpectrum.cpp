#include "source/editor/fx/CSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CORE/VectorOps.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

void* CSpectrum::CInfo::build()
{
    object = new CSpectrum(*this);
    return object;
}

CSpectrum::CSpectrum(const CInfo& info)
    : CControl(info.rect, nullptr, nullptr, 0),
      barLeft_(std::floor(info.rect.left) + 0.5),
      top_(std::floor(info.rect.top) + 0.5),
      // Eleven steps over the width although there are twelve bars: the last one ends at the
      // right edge only for widths that are multiples of 11.
      barRight_(std::floor(info.rect.left + (info.rect.right - info.rect.left) / 11.0) - 0.5),
      bottom_(std::floor(info.rect.bottom) - 0.5)
{
}

void CSpectrum::setValues(const float* values, int32_t count)
{
    if (!values)
        return;
    Core::vec_copy(values, values_.data(), std::min(count, kNumBars));
    setDirty(true);
}

void CSpectrum::draw(CDrawContext* context)
{
    if (context) {
        context->setFillColor(getSkinFile()->kDisplayColor3);
        const double step = barRight_ - barLeft_;
        for (int32_t i = 0; i < kNumBars; ++i) {
            float level = 20.0f * std::log10(values_[size_t(i)]);
            // Silence, and the negative or non-numeric values the effect never sends, draw nothing.
            if (!(level >= -40.0f))
                level = -40.0f;
            level = std::min(level, 0.0f);
            const float fraction = 1.0f - level / -40.0f;
            const double barTop = bottom_ - double(float(double(fraction) * (bottom_ - top_)));
            const double offset = double(i) * step;
            context->drawRect(CRect(barLeft_ + offset, barTop, barRight_ + offset - 1.0, bottom_), kDrawFilled);
        }
    }
    setDirty(false);
}

bool CSpectrum::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CSpectrum") == 0) || CControl::isTypeOf(className);
}

}  // namespace Merra
