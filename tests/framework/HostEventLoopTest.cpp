/*
 * Checks that a host's idle call and its query for event descriptors reach whichever loop is
 * installed in HostEventLoop. One test keeps the loop set at start-up and swaps a fake window
 * system in behind it; the other installs a recording loop and then none. Both change state shared
 * by the whole process, so each first creates a restorer that runs at the end of its scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/HostEventLoop.h"
#include "framework/IHostEventLoop.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/gui/window/WindowSystemHostLoop.h"

namespace {

class RecordingHostLoop : public Ostra::IHostEventLoop {
public:
    int idleFromHost() override { return ++idles; }
    std::vector<int> eventDescriptors() override { return {7, 9}; }
    int idles = 0;
};

// Puts the window system's loop back however a case ends.
struct WindowSystemLoopRestorer {
    // Puts back both pieces, since one test replaces the window system and the other the loop.
    ~WindowSystemLoopRestorer()
    {
        installHostEventLoop();
        gui::installWindowSystem(nullptr);
    }
};

}  // namespace

TEST(HostEventLoop, TheGuiLayerInstallsTheWindowSystemsPumpAtStartUp)
{
    WindowSystemLoopRestorer restore;
    auto system = std::make_unique<gui::FakeWindowSystem>();
    // The pointer is moved away on the next line; this reference still reaches the fake
    // afterwards.
    gui::FakeWindowSystem& fake = *system;
    gui::installWindowSystem(std::move(system));
    int ran = 0;
    fake.post([&] { ++ran; });

    EXPECT_GT(Ostra::HostEventLoop::idleFromHost(), 0) << "the host's idle pumps the active window system";
    EXPECT_EQ(ran, 1) << "posted work ran in the pump";
    EXPECT_EQ(Ostra::HostEventLoop::eventDescriptors(), fake.eventDescriptors());
}

TEST(HostEventLoop, AnInstalledLoopServesTheHostAndNoneDoesNothing)
{
    WindowSystemLoopRestorer restore;
    RecordingHostLoop recording;
    Ostra::HostEventLoop::install(&recording);
    EXPECT_EQ(Ostra::HostEventLoop::idleFromHost(), 1);
    EXPECT_EQ(Ostra::HostEventLoop::idleFromHost(), 2);
    EXPECT_EQ(Ostra::HostEventLoop::eventDescriptors(), (std::vector<int>{7, 9}));

    Ostra::HostEventLoop::install(nullptr);
    EXPECT_EQ(Ostra::HostEventLoop::idleFromHost(), 0) << "a headless host's idle does nothing";
    EXPECT_TRUE(Ostra::HostEventLoop::eventDescriptors().empty());
    EXPECT_EQ(recording.idles, 2) << "the removed loop is not called";
}
