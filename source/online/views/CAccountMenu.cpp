#include "source/online/views/CAccountMenu.h"

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "source/online/views/ContentManagerBitmaps.h"
#include "source/online/views/ContentManagerMessages.h"

namespace Merra {

namespace {

constexpr int32_t kLogoutTag = 1;
constexpr double kPictureInset = 10.0;

}  // namespace

CAccountMenu::CAccountMenu(const CRect& size, CFrame* frame)
    : CView(size, frame), picture_(loadContentManagerBitmap("account.png"))
{
    if (getContextMenu() == nullptr)
        setContextMenu(new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0));
    CCustomOptionMenu* menu = getContextMenu();
    if (CMenuItem* logout = menu->addEntry("Logout", -1, 0))
        logout->setTag(kLogoutTag);
    // Every entry logs out: there is only the one.
    menu->setSelectCallback([this](CMenuItem*) { notifyFrame(this, kNotifyLogOut); });
}

CAccountMenu::~CAccountMenu()
{
    if (picture_)
        picture_->forget();
}

void CAccountMenu::draw(CDrawContext* context)
{
    const CRect& size = getViewSize();
    context->setFillColor(CColor(60, 60, 60, 255));
    context->drawRect(size, kDrawFilled);
    if (picture_) {
        const CRect inner(size.left + kPictureInset, size.top + kPictureInset, size.right - kPictureInset,
                          size.bottom - kPictureInset);
        picture_->drawAlphaBlend(context, inner, CPoint(0, 0), 255);
    }
    setDirty(false);
}

CMouseEventResult CAccountMenu::onMouseDown(CPoint&, const CButtonState&)
{
    const CRect& size = getViewSize();
    CPoint bottomLeft(size.left, size.bottom);
    popupContextMenu(bottomLeft);
    return kMouseEventHandled;
}

}  // namespace Merra
