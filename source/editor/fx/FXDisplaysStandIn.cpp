/*
 * Gives the spectrum and the mono-to-stereo display a plain frame as their whole picture, while
 * still storing the values or parameters handed to them. Both draw through one shared helper and
 * then clear their dirty flag.
 */
#include "source/editor/fx/FXDisplaysStandIn.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

namespace {

void drawPlainDisplayFrame(CDrawContext* context, const CRect& rect)
{
    // Checked here so that the draw methods can pass their context on unchecked and still clear
    // the dirty flag.
    if (!context)
        return;
    context->setLineWidth(1.0);
    context->setFrameColor(getSkinFile()->kDisplayColor4);
    context->drawRect(CRect(rect.left + 0.5, rect.top + 0.5, rect.right - 0.5, rect.bottom - 0.5), kDrawStroked);
}

}  // namespace

void* CSpectrum::CInfo::build()
{
    object = new CSpectrum(*this);
    return object;
}

CSpectrum::CSpectrum(const CInfo& info) : CControl(info.rect, nullptr, nullptr, 0) {}

void CSpectrum::setValues(const float* values, int32_t count)
{
    if (!values)
        return;
    // A negative count copies nothing and 20 copies 12; with a count of 3, bars 4 to 12 keep their
    // old values.
    const int32_t n = std::clamp(count, 0, kNumBars);
    std::copy(values, values + n, values_.begin());
    setDirty(true);
}

void CSpectrum::draw(CDrawContext* context)
{
    drawPlainDisplayFrame(context, getViewSize());
    setDirty(false);
}

bool CSpectrum::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CSpectrum") == 0) || CControl::isTypeOf(className);
}

void* CMono2StereoDisplay::CInfo::build()
{
    object = new CMono2StereoDisplay(*this);
    return object;
}

// Unlike the spectrum, which passes null, this control hands a listener to its base.
CMono2StereoDisplay::CMono2StereoDisplay(const CInfo& info)
    : CControl(info.rect, nullptr, info.listener, 0), parameters_(info.parameters)
{
    setTransparency(true);
}

void CMono2StereoDisplay::draw(CDrawContext* context)
{
    drawPlainDisplayFrame(context, getViewSize());
    setDirty(false);
}

bool CMono2StereoDisplay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CMono2StereoDisplay") == 0) || CControl::isTypeOf(className);
}

}  // namespace Merra
