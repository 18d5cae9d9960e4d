#include "Controls/Merra_CustomOptionMenu.h"

#include <cmath>
#include <cstdint>

#include "Controls/Merra_CLookAndFeel.h"
#include "Controls/Merra_MenuView.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

// Item handlers --------------------------------------------------------------------------------

bool IMenuItemHandler::onItemMouseDown(CMenuItem* item, const CRect&, const CPoint&, const CButtonState&)
{
    return item && (item->isSeparator() || item->isTitle());
}

CLookAndFeel* CDefaultCustomHandler::lookAndFeel()
{
    if (!lookAndFeel_)
        lookAndFeel_ = CLookAndFeel::getDefault();
    return lookAndFeel_;
}

void CDefaultCustomHandler::drawBackground(CDrawContext* context, const CRect& rect, CCustomOptionMenu*)
{
    lookAndFeel()->drawWindowBackground(context, rect);
}

void CDefaultCustomHandler::drawLookAndFeelItem(CLookAndFeel* lookAndFeel, CDrawContext* context, const CRect& rect,
                                                CMenuItem* item, int32_t state)
{
    int32_t look = 0;
    if (state & kHovered)
        look += CLookAndFeel::kMenuHovered;
    if (state & kOpensLeft)
        look += CLookAndFeel::kMenuOpensLeft;
    lookAndFeel->drawMenuItem(context, rect, item, look);
}

void CDefaultCustomHandler::drawItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state,
                                     CCustomOptionMenu*)
{
    drawLookAndFeelItem(lookAndFeel(), context, rect, item, state);
}

bool CDefaultCustomHandler::measureItem(CMenuItem* item, int32_t* width, int32_t* height, CCustomOptionMenu*)
{
    lookAndFeel()->getMenuItemSize(item, width, height);
    const bool columnBreak = item && item->isColumnBreak();
    if (columnBreak && height)
        *height = 0;
    return columnBreak;
}

IMenuItemHandler* getDefaultMenuItemHandler()
{
    static CDefaultCustomHandler handler;
    return &handler;
}

// The container --------------------------------------------------------------------------------

CMenuContainer::CMenuContainer(const CRect& size, CFrame* frame) : CViewContainer(size, frame, nullptr)
{
    setTransparency(true);
}

CMenuContainer::~CMenuContainer() = default;

// A pop-up view may release the container in the middle of a dispatch: each one holds it.
CMessageResult CMenuContainer::notify(CBaseObject* sender, const char* message)
{
    remember();
    const CMessageResult result = CViewContainer::notify(sender, message);
    forget();
    return result;
}

CMouseEventResult CMenuContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    remember();
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    forget();
    return result;
}

CMouseEventResult CMenuContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CView* down = getMouseDownView();
    if (!down)
        return kMouseEventNotHandled;
    remember();
    CPoint local(where.x - viewSize_.left, where.y - viewSize_.top);
    const CMouseEventResult result = down->onMouseUp(local, buttons);
    forget();
    return result;
}

CMouseEventResult CMenuContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (getMouseDownView() && !getMouseDownView()->isVisibleInHierarchy())
        setMouseDownView(nullptr);
    remember();
    CMouseEventResult result = kMouseEventNotHandled;
    bool routed = false;
    if (CView* down = getMouseDownView()) {
        CPoint local(where.x - viewSize_.left, where.y - viewSize_.top);
        if (down->onMouseMoved(local, buttons) == kMouseEventHandled) {
            if (getFrame())
                updateMouseOverView(where, buttons);
            result = kMouseEventHandled;
            routed = true;
        }
    }
    if (!routed)
        result = CViewContainer::onMouseMoved(where, buttons);
    forget();
    return result;
}

int32_t CMenuContainer::onKeyDown(CKeyCode& key)
{
    if (key.virtualKey != CKeyCode::kEscape)
        return -1;
    auto* top = getNbViews() > 0 ? dynamic_cast<MenuView*>(getView(0)) : nullptr;
    CCustomOptionMenu* owner = top ? top->getOwnerMenu() : nullptr;
    if (!owner)
        return -1;
    remember();
    owner->closePopup();
    forget();
    return 1;
}

bool CMenuContainer::removed(CView* parent)
{
    return CViewContainer::removed(parent);
}

// The menu -------------------------------------------------------------------------------------

CCustomOptionMenu::CCustomOptionMenu(const CRect& size, CFrame* frame, CControlListener* listener,
                                     const char* const* entries, int32_t count)
    : COptionMenu(size, frame, static_cast<Ostra::IPluginParameter*>(nullptr), entries, count),
      itemHandler_(getDefaultMenuItemHandler())
{
    setListener(listener);
}

CCustomOptionMenu::CCustomOptionMenu(const CCustomOptionMenu& other)
    : COptionMenu(other),
      messageCallback_(other.messageCallback_),
      itemHandler_(other.itemHandler_),
      alwaysHit_(other.alwaysHit_),
      selectCallback_(other.selectCallback_)
{
}

CCustomOptionMenu::~CCustomOptionMenu()
{
    selectCallback_ = nullptr;
    messageCallback_ = nullptr;
}

CMessageResult CCustomOptionMenu::notify(CBaseObject* sender, const char* message)
{
    if (messageCallback_)
        return messageCallback_(sender, message);
    return CView::notify(sender, message);
}

void CCustomOptionMenu::draw(CDrawContext* context)
{
    COptionMenu::draw(context);
}

void CCustomOptionMenu::setDirty(bool dirty)
{
    if (openContainer_)
        openContainer_->setDirty(dirty);
    COptionMenu::setDirty(dirty);
}

CMouseEventResult CCustomOptionMenu::onMouseDown(CPoint&, const CButtonState&)
{
    return popup() ? kMouseDownEventHandledButDontNeedMovedOrUpEvents : kMouseEventNotHandled;
}

bool CCustomOptionMenu::hitTest(const CPoint& where, const CButtonState& buttons)
{
    if (alwaysHit_)
        return true;
    return CView::hitTest(where, buttons);
}

bool CCustomOptionMenu::removed(CView* parent)
{
    closePopup();
    return COptionMenu::removed(parent);
}

bool CCustomOptionMenu::popup()
{
    if (getNbEntries() <= 0)
        return true;
    const CRect& size = getViewSize();
    popupAt(CPoint(size.left, size.bottom));
    return true;
}

void CCustomOptionMenu::popupAt(const CPoint& where)
{
    CFrame* frame = getFrame();
    if (!frame || getNbEntries() <= 0)
        return;
    CFrameLock lock(frame);
    const CRect& frameSize = frame->getViewSize();
    auto* container = new CMenuContainer(CRect(0, 0, frameSize.getWidth(), frameSize.getHeight()), frame);
    const CPoint& offset = getPopupOffset();
    const CPoint at(where.x + offset.x, where.y + offset.y);
    auto* view = new MenuView(container, this, getItemHandler(), getListener(), nullptr, at);
    container->addView(view);
    // Another modal view (an open message box, another menu) keeps the frame: nothing opens.
    if (!frame->setModalView(container)) {
        container->forget();
        return;
    }
    openContainer_ = container;
    container->setDirty(true);
    frame->setDirty(true);
}

void CCustomOptionMenu::closePopup()
{
    CMenuContainer* container = openContainer_;
    if (!container)
        return;
    CFrameLock lock(getFrame());
    container->remember();
    container->setVisible(false);
    container->notify(this, kMsgForceClose);
    container->forget();
}

COptionMenu* CCustomOptionMenu::createSubMenu(CFrame* frame)
{
    auto* menu = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    menu->setItemHandler(getItemHandler());
    menu->setTag(getTag());
    menu->setSelectCallback(selectCallback_);
    return menu;
}

void CCustomOptionMenu::choose(int32_t position, CControlListener* topListener)
{
    // The callback may drop the last other reference to this menu.
    remember();
    beginEdit();
    setCurrent(position, true);
    valueChanged();
    performEdit();
    // Inside the edit: what the callback sets is part of the same undo step.
    if (selectCallback_)
        selectCallback_(getCurrent());
    endEdit();
    if (topListener)
        topListener->valueChanged(this);
    forget();
}

bool CCustomOptionMenu::onWheel(const CPoint&, float distance, const CButtonState&)
{
    if (!getWheelEnabled())
        return true;
    std::vector<COptionMenu*> path{this};
    for (;;) {
        CMenuItem* current = path.back()->getCurrent();
        COptionMenu* sub = current ? current->getSubmenu() : nullptr;
        // A sub-menu that lists itself again would never end the walk.
        if (!sub || path.size() > 64)
            break;
        path.push_back(sub);
    }
    COptionMenu* inner = path.back();
    const int32_t count = inner->getNbEntries();
    int32_t i = inner->getCurrentIndex(false);
    i = int32_t(float(i) - distance);
    if (i > count - 1)
        i = count - 1;
    if (i < 0)
        i = 0;
    inner->setCurrent(i, false);
    for (int32_t tries = 0; tries < count + 1; ++tries) {
        CMenuItem* current = inner->getCurrent();
        if (!current || current->isEnabled())
            break;
        i = int32_t(float(i) - distance);
        i = i < 0 ? i + count : i % count;
        inner->setCurrent(i, false);
    }
    CMenuItem* stepped = inner->getCurrent();
    if (!stepped)
        return true;
    remember();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        COptionMenu* menu = *it;
        auto* custom = dynamic_cast<CCustomOptionMenu*>(menu);
        Ostra::IPluginParameter* parameter = menu->getParameter();
        if (parameter) {
            menu->beginEdit();
            menu->valueChanged();
            menu->notifyParameterChanged(parameter);
            menu->performEdit();
        }
        if (CControlListener* listener = menu->getListener())
            listener->valueChanged(menu);
        // Inside the edit: what the callback sets is part of the same undo step.
        if (custom && custom->selectCallback_)
            custom->selectCallback_(stepped);
        if (parameter)
            menu->endEdit();
    }
    forget();
    return true;
}

}  // namespace Merra
