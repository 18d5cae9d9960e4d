#include "source/editor/CDynamicTabViewTabBar.h"

#include "source/editor/CDynamicTabView.h"

CDynamicTabViewTabBar::CDynamicTabViewTabBar(const Merra::CRect& size, CDynamicTabView* owner, int32_t flags)
    : CView(size), owner_(owner), flags_(flags)
{
}

void CDynamicTabViewTabBar::draw(Merra::CDrawContext* /*context*/)
{
    if (!owner_)
        return;
    CDynamicTabView::OrderLock reading(owner_);
    int32_t width = 0;
    for (const CDynamicTabView::TabEntry* tab : owner_->getOrder())
        width += tab->width;
    drawnTabWidth_ = width;
    drawnTabCount_ = int32_t(owner_->getOrder().size());
}

void CDynamicTabViewTabBar::setDirty(bool dirty)
{
    if (dirty)
        ++dirtyMarks_;
    CView::setDirty(dirty);
}

void CDynamicTabViewTabBar::setModuleButtons(bool canAdd, bool canRemove)
{
    canAdd_ = canAdd;
    canRemove_ = canRemove;
    gap_ = CDynamicTabView::kTabGap;
    ++moduleButtonCalls_;
}

void CDynamicTabViewTabBar::setAbbreviations(std::vector<std::string> sets)
{
    abbreviations_ = std::move(sets);
    hasAbbreviations_ = !abbreviations_.empty();
}
