#include "source/game/engine/Object2D.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "source/game/engine/IDrawCallback.h"

namespace {

// Writes down the numbers of the nodes drawn in one pass (each node draws a line at x = its number).
class PassRecorder : public Zapfield::IDrawCallback {
public:
    void setFontColor(const Zapfield::CColor&) override {}
    void setFont(Zapfield::FontHandle, int, int) override {}
    void drawString(const char*, const Zapfield::CRect&, int) override {}
    void setFillColor(const Zapfield::CColor&) override {}
    void setFrameColor(const Zapfield::CColor&) override {}
    void setLineWidth(float) override {}
    void drawRect(const Zapfield::CRect&, int) override {}
    void drawEllipse(const Zapfield::CRect&, int) override {}
    void drawLine(float x1, float, float, float) override { drawn.push_back(int(x1)); }
    void drawBitmap(Zapfield::CBitmap*, const Zapfield::CRect&, Zapfield::CPoint, float) override {}

    std::vector<int> drawn;
};

class NumberedNode : public core2D::Object2D {
public:
    explicit NumberedNode(int number) : number_(number) {}
    void draw(Zapfield::IDrawCallback* callback, int ms) override
    {
        callback->drawLine(float(number_), 0, 0, 0);
        Object2D::draw(callback, ms);
    }
    void onTimer(int ms) override
    {
        ++updates;
        Object2D::onTimer(ms);
    }
    int updates = 0;

private:
    int number_;
};

constexpr int kRacingNodes = 2000;

// The game's timer and paint leave the tree alone between passes; a walker that takes the lock
// again at once can starve the other thread for minutes on two cores under the sanitizer.
void pauseBetweenPasses() { std::this_thread::sleep_for(std::chrono::microseconds(50)); }

std::vector<std::unique_ptr<NumberedNode>> makeNumberedNodes()
{
    std::vector<std::unique_ptr<NumberedNode>> nodes;
    for (int i = 0; i < kRacingNodes; ++i)
        nodes.push_back(std::make_unique<NumberedNode>(i));
    return nodes;
}

TEST(Object2DThreadTest, DrawWalksRacingAdditionsSeeThemInOrder)
{
    core2D::Object2D root;
    const auto nodes = makeNumberedNodes();
    std::atomic<bool> added{false};
    // As MIDI adds shots on its own thread while the paint draws.
    std::thread adder([&] {
        for (const auto& node : nodes)
            root.addChild(node.get());
        added = true;
    });
    size_t lastCount = 0;
    bool inOrder = true, neverShrank = true;
    int passes = 0;
    for (bool done = false; !done; ++passes) {
        done = added;
        PassRecorder pass;
        root.draw(&pass, 16);
        for (size_t i = 0; i < pass.drawn.size(); ++i)
            inOrder = inOrder && pass.drawn[i] == int(i);
        neverShrank = neverShrank && pass.drawn.size() >= lastCount;
        lastCount = pass.drawn.size();
        pauseBetweenPasses();
    }
    adder.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(neverShrank);
    EXPECT_EQ(lastCount, size_t(kRacingNodes));
    EXPECT_EQ(root.childCount, kRacingNodes);
    root.clear();
}

TEST(Object2DThreadTest, UpdateWalksRacingAdditionsAndRemovalsKeepTheListWhole)
{
    core2D::Object2D root;
    const auto nodes = makeNumberedNodes();
    std::atomic<bool> changed{false};
    // Every odd node leaves again right after it was added.
    std::thread changer([&] {
        for (int i = 0; i < kRacingNodes; ++i) {
            root.addChild(nodes[size_t(i)].get());
            if (i % 2 == 1)
                root.removeChild(nodes[size_t(i)].get());
        }
        changed = true;
    });
    while (!changed) {
        root.onTimer(5);
        pauseBetweenPasses();
    }
    changer.join();
    root.onTimer(5);
    ASSERT_EQ(root.childCount, kRacingNodes / 2);
    ASSERT_EQ(root.children.size(), size_t(kRacingNodes / 2));
    for (int i = 0; i < kRacingNodes / 2; ++i) {
        EXPECT_EQ(root.children[size_t(i)], nodes[size_t(2 * i)].get());
        EXPECT_TRUE(nodes[size_t(2 * i)]->attached);
        EXPECT_FALSE(nodes[size_t(2 * i + 1)]->attached);
        EXPECT_GE(nodes[size_t(2 * i)]->updates, 1);
    }
    root.clear();
}

}  // namespace
