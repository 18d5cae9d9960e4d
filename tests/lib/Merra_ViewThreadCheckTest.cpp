// Which thread may change a frame's views: debug builds stop, naming the call, when a view in a
// frame is changed or a frame is notified on another thread. The frame's own thread rules until
// a window system's loop pumps, then the pumping thread does; a view outside any frame is free.
#include "lib/Merra_ViewThreadCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"

using Merra::CFrame;
using Merra::CRect;
using Merra::CView;
using Merra::CViewContainer;

namespace {

// A frame with a container and a view in it, made on the test's thread, with a window system of
// its own that nothing has pumped yet.
class ViewThreadWorld {
public:
    ViewThreadWorld()
    {
        auto windows = std::make_unique<gui::FakeWindowSystem>();
        system = windows.get();
        gui::installWindowSystem(std::move(windows));
        frame = std::make_unique<CFrame>(CRect(0, 0, 200, 100));
        container = new CViewContainer(CRect(0, 0, 150, 80), nullptr, nullptr);
        view = new CView(CRect(10, 10, 60, 40));
        container->addView(view);
        frame->addView(container);
    }
    // The system goes first: the frame's own thread then takes its views down.
    ~ViewThreadWorld()
    {
        gui::installWindowSystem(nullptr);
        frame.reset();
    }

    gui::FakeWindowSystem* system = nullptr;
    std::unique_ptr<CFrame> frame;
    CViewContainer* container = nullptr;
    CView* view = nullptr;
};

void onAnotherThread(const std::function<void()>& work) { std::thread(work).join(); }

struct ViewChange {
    const char* call;
    std::function<void(ViewThreadWorld&)> change;
};

const ViewChange kChanges[] = {
    {"CView::setViewSize", [](ViewThreadWorld& w) { w.view->setViewSize(CRect(12, 10, 62, 40)); }},
    {"CView::setVisible", [](ViewThreadWorld& w) { w.view->setVisible(false); }},
    {"CView::invalidRect", [](ViewThreadWorld& w) { w.view->invalidRect(CRect(10, 10, 20, 20)); }},
    {"CView::setAttribute",
     [](ViewThreadWorld& w) {
         const int32_t value = 7;
         w.view->setAttribute(0x61747472, sizeof(value), &value);
     }},
    {"CViewContainer::addView", [](ViewThreadWorld& w) { w.container->addView(new CView(CRect(0, 0, 5, 5))); }},
    {"CViewContainer::removeView", [](ViewThreadWorld& w) { w.container->removeView(w.view, true); }},
    {"CFrame::notify", [](ViewThreadWorld& w) { w.frame->notify(nullptr, "Notify:PresetChanged"); }},
};

class ViewThreadCheck : public ::testing::TestWithParam<ViewChange> {};

TEST_P(ViewThreadCheck, AChangeOnTheFramesThreadPassesAndOnAnotherStopsADebugBuild)
{
    const ViewChange& change = GetParam();
    {
        ViewThreadWorld w;
        EXPECT_TRUE(Merra::onViewThreadOf(w.frame.get()));
        change.change(w);
    }
#ifndef NDEBUG
    ViewThreadWorld w;
    EXPECT_DEATH(onAnotherThread([&] { change.change(w); }),
                 std::string(change.call) + ": a view of the editor changed off the GUI thread");
#else
    GTEST_SKIP() << "release builds check nothing";
#endif
}

INSTANTIATE_TEST_SUITE_P(Calls, ViewThreadCheck, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ViewChange>& info) {
                             std::string name = info.param.call;
                             return name.substr(name.find("::") + 2);
                         });

}  // namespace

TEST(ViewThreadCheckRule, OnceALoopPumpsThePumpingThreadIsTheGuiThread)
{
    ViewThreadWorld w;
    bool onPumpingThread = false;
    onAnotherThread([&] {
        w.system->pump();
        onPumpingThread = Merra::onViewThreadOf(w.frame.get());
        w.view->setViewSize(CRect(14, 10, 64, 40));
    });
    EXPECT_TRUE(onPumpingThread);
    EXPECT_EQ(w.view->getViewSize().left, 14);
    EXPECT_FALSE(Merra::onViewThreadOf(w.frame.get())) << "the frame's own thread no longer rules";
#ifndef NDEBUG
    EXPECT_DEATH(w.view->setViewSize(CRect(16, 10, 66, 40)), "CView::setViewSize: a view of the editor changed off");
#endif
}

TEST(ViewThreadCheckRule, AViewOutsideAnyFrameChangesOnAnyThread)
{
    ViewThreadWorld w;
    auto* loose = new CViewContainer(CRect(0, 0, 50, 50), nullptr, nullptr);
    onAnotherThread([&] {
        EXPECT_TRUE(Merra::onViewThreadOf(loose->getFrame()));
        loose->addView(new CView(CRect(0, 0, 10, 10)));
        loose->setViewSize(CRect(0, 0, 40, 40));
    });
    EXPECT_EQ(loose->getNbViews(), 1);
    EXPECT_EQ(loose->getViewSize().getWidth(), 40);
    loose->forget();
}
