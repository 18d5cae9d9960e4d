// The player's shots between threads: shots fired from the MIDI thread while the GUI timer
// retires and moves them, the paint draws them and the hit test walks them under the control's
// lock. Every shot is either still live or was reported gone exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "source/game/engine/IDrawCallback.h"
#include "source/game/objects/ShotControl.h"

namespace {

using Zapfield::ShotControl;

constexpr int kShotsFired = 3000;

// A walker's nap between its walks: the walks still run all through the firing, and three
// walkers that never paused kept the firing thread off a two-core machine for half a minute.
void napBetweenWalks() { std::this_thread::sleep_for(std::chrono::microseconds(50)); }

// Counts what the paint receives; the shots only fill ellipses.
class CountingShotDraw : public Zapfield::IDrawCallback {
public:
    void setFontColor(const Zapfield::CColor&) override {}
    void setFont(Zapfield::FontHandle, int, int) override {}
    void drawString(const char*, const Zapfield::CRect&, int) override {}
    void setFillColor(const Zapfield::CColor&) override {}
    void setFrameColor(const Zapfield::CColor&) override {}
    void setLineWidth(float) override {}
    void drawRect(const Zapfield::CRect&, int) override {}
    void drawEllipse(const Zapfield::CRect&, int) override { ++ellipses; }
    void drawLine(float, float, float, float) override {}
    void drawBitmap(Zapfield::CBitmap*, const Zapfield::CRect&, Zapfield::CPoint, float) override {}

    long ellipses = 0;
};

TEST(ShotControlThreadTest, FiringWhileTicksDrawsAndHitTestsWalkTheShotsLosesNoShot)
{
    ShotControl control;
    std::atomic<int> reported{0};
    control.onShotGone = [&](Zapfield::Shot*) { ++reported; };
    auto chord = std::make_shared<Zapfield::Chord>();
    chord->name = "C";
    chord->noteCount = 1;
    std::atomic<bool> firing{true};
    // The MIDI thread starts firing once every walker runs, and lets them in between shots.
    std::atomic<int> walking{0};

    std::thread midi([&] {
        while (walking < 3)
            std::this_thread::yield();
        for (int i = 0; i < kShotsFired; ++i) {
            control.fire(700 + i % 70, 100, 800, {chord}, i % 2 == 0);
            std::this_thread::yield();
        }
        firing = false;
    });
    std::thread timer([&] {
        ++walking;
        while (firing) {
            control.onTimer(20);
            napBetweenWalks();
        }
    });
    std::thread paint([&] {
        CountingShotDraw draw;
        ++walking;
        while (firing) {
            control.draw(&draw, 16);
            napBetweenWalks();
        }
    });
    std::thread hitTest([&] {
        ++walking;
        while (firing) {
            {
                Core::Threads::ScopedLock held(&control.lock);
                for (Zapfield::Shot* shot : control.shots)
                    EXPECT_EQ(shot->chords.front()->name, "C");
            }
            napBetweenWalks();
        }
    });
    midi.join();
    timer.join();
    paint.join();
    hitTest.join();

    Core::Threads::ScopedLock held(&control.lock);
    EXPECT_EQ(reported + int(control.shots.size()), kShotsFired);
    EXPECT_EQ(control.children.size(), control.shots.size());
}

}  // namespace
