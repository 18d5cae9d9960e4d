#include "source/editor/browsers/CPresetBrowser.h"

#include <cstring>

void* CPresetBrowser::CInfo::build()
{
    object = new CPresetBrowser(*this);
    return object;
}

CPresetBrowser::CPresetBrowser(const CInfo& info)
    : Merra::CView(Merra::CRect(info.left, info.top, info.right, info.bottom), info.frame), info_(info)
{
    setTag(info.tag);
    info_.object = nullptr;
}

void CPresetBrowser::setNameFont(Merra::CFontDesc* font, int32_t size)
{
    nameFont_ = font;
    nameFontSize_ = size;
}

bool CPresetBrowser::isTypeOf(const char* className) const
{
    return std::strcmp(className, "CPresetBrowser") == 0 || Merra::CView::isTypeOf(className);
}
