#pragma once

// A tab bar that writes down what the base asks of its slots, views built at an offset in the
// editor's frame, and a view that writes down the messages the frame passes on, for the tab bar's
// tests.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TabViewFixtures.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "support/DisplayCanvas.h"

namespace tabbartest {

// Calls the base for every slot and records the call.
class RecordingTabBar : public CDynamicTabViewTabBar {
public:
    struct DrawnTab {
        int32_t position;
        Merra::CRect rect;
        std::string label;
        bool selected;
    };

    using CDynamicTabViewTabBar::CDynamicTabViewTabBar;

    int32_t tabAtPoint(const Merra::CPoint& where) override
    {
        ++hitTests;
        return CDynamicTabViewTabBar::tabAtPoint(where);
    }
    void setModuleButtons(bool canAdd, bool canRemove) override
    {
        ++moduleButtonCalls;
        CDynamicTabViewTabBar::setModuleButtons(canAdd, canRemove);
    }
    int32_t getAddButtonWidth() override { return addButtonWidth; }
    void drawTab(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect, const char* label,
                 bool selected) override
    {
        drawn.push_back({position, rect, label, selected});
        CDynamicTabViewTabBar::drawTab(context, position, rect, label, selected);
    }
    void drawTabContents(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect, const char* label,
                         bool selected) override
    {
        drawn.push_back({position, rect, label, selected});
        CDynamicTabViewTabBar::drawTabContents(context, position, rect, label, selected);
    }
    void drawTabBackground(Merra::CDrawContext* context, int32_t position, const Merra::CRect& rect,
                           const Merra::CColor& colour, bool selected) override
    {
        backgrounds.push_back(position);
        CDynamicTabViewTabBar::drawTabBackground(context, position, rect, colour, selected);
    }
    void drawAddButton(Merra::CDrawContext* context, const Merra::CRect& rect) override
    {
        addButtons.push_back(rect);
        CDynamicTabViewTabBar::drawAddButton(context, rect);
    }
    void rebuildEntries() override
    {
        ++layouts;
        CDynamicTabViewTabBar::rebuildEntries();
    }

    int32_t addButtonWidth = kAddButtonWidth;
    int hitTests = 0;
    int moduleButtonCalls = 0;
    int layouts = 0;
    std::vector<DrawnTab> drawn;
    std::vector<int32_t> backgrounds;
    std::vector<Merra::CRect> addButtons;
};

// Writes down every message the frame passes on to its children.
class MessageLoggingView : public Merra::CView {
public:
    MessageLoggingView() : CView(Merra::CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        messages.emplace_back(message ? message : "(null)");
        senders.push_back(sender);
        return CView::notify(sender, message);
    }
    std::vector<std::string> messages;
    std::vector<Merra::CBaseObject*> senders;
};

// A tab view that writes down on which thread each selection ran.
class ThreadLoggingTabView : public CDynamicTabView {
public:
    using CDynamicTabView::CDynamicTabView;
    void selectTab(int32_t position) override
    {
        threads.push_back(std::this_thread::get_id());
        CDynamicTabView::selectTab(position);
    }
    std::vector<std::thread::id> threads;
};

// A view of 500 x 300 at (left, top) of the editor's frame, its bar of the width across its
// top, the recording bar in place of the view's own.
struct BarWorld {
    explicit BarWorld(tabviewtest::TabWorld& world, int32_t kind, int32_t flags = 0, double barWidth = 500,
                      double left = 30, double top = 40, const Merra::CPoint& barAt = Merra::CPoint())
        : world(world)
    {
        view = new ThreadLoggingTabView(Merra::CRect(left, top, left + 500, top + 300),
                                        Merra::CRect(0, 0, barWidth, 20), world.frame(), world.core.get(), kind,
                                        flags);
        bar = new RecordingTabBar(Merra::CRect(barAt.x, barAt.y, barAt.x + barWidth, barAt.y + 20), view, flags);
        view->setTabBar(bar);
        world.frame()->addView(view);
    }
    // The bar drawn once on a software canvas of the frame's size.
    void drawBar()
    {
        displaytest::AggCanvas canvas(700, 400);
        canvas.context()->setClipRect(Merra::CRect(0, 0, 700, 400));
        canvas.context()->offset = Merra::CPoint(view->getViewSize().left, view->getViewSize().top);
        bar->draw(canvas.context());
    }
    // A point of the bar in frame coordinates.
    Merra::CPoint inFrame(double x, double y) const
    {
        return Merra::CPoint(view->getViewSize().left + x, view->getViewSize().top + y);
    }

    tabviewtest::TabWorld& world;
    ThreadLoggingTabView* view = nullptr;
    RecordingTabBar* bar = nullptr;
};

}  // namespace tabbartest
