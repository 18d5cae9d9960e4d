#pragma once

// Every tab of every tab view of an open editor in turn, down to tab views inside tab pages, each
// tab view left on its first choice afterwards: for the tests that look at every page.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "source/editor/CDynamicTabView.h"

namespace editortabwalk {

inline void collectTabViews(Merra::CView* view, std::vector<CDynamicTabView*>& found)
{
    if (!view || !view->isVisible())
        return;
    if (auto* tabs = dynamic_cast<CDynamicTabView*>(view))
        found.push_back(tabs);
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectTabViews(container->getView(i), found);
}

class TabWalk {
public:
    // settle runs after each selection (the window's pending work); visit gets a name of the shown tab.
    TabWalk(std::function<void()> settle, std::function<void(const std::string&)> visit)
        : settle_(std::move(settle)), visit_(std::move(visit))
    {
    }
    void run(Merra::CView* root)
    {
        visit_("the opened editor");
        std::vector<CDynamicTabView*> tabViews;
        collectTabViews(root, tabViews);
        for (CDynamicTabView* tabs : tabViews)
            visitTabs(tabs, 0);
    }

private:
    void visitTabs(CDynamicTabView* tabs, int depth)
    {
        if (!visited_.insert(tabs).second || depth > 3)
            return;
        const int32_t selected = tabs->getSelected();
        for (size_t tab = 0; tab < tabs->getOrder().size(); ++tab) {
            tabs->selectTab(int32_t(tab));
            settle_();
            visit_(std::string(tabs->getClassName()) + " tab " + std::to_string(tab));
            std::vector<CDynamicTabView*> inner;
            collectTabViews(tabs, inner);
            for (CDynamicTabView* nested : inner)
                if (nested != tabs)
                    visitTabs(nested, depth + 1);
        }
        tabs->selectTab(selected);
        settle_();
    }

    std::function<void()> settle_;
    std::function<void(const std::string&)> visit_;
    std::set<CDynamicTabView*> visited_;
};

}  // namespace editortabwalk
