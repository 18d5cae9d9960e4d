#include "source/game/engine/Object2D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "source/game/engine/IScene2D.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"

namespace {

using core2D::Object2D;

// A node that writes its name into a shared log when updated, then runs its action once.
class LoggingNode : public Object2D {
public:
    LoggingNode(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}

    void onTimer(int ms) override
    {
        *log_ += name_ + " ";
        if (action) {
            auto once = std::move(action);
            action = nullptr;
            once();
        }
        Object2D::onTimer(ms);
    }

    std::function<void()> action;

private:
    std::string name_;
    std::string* log_;
};

// A tree of named nodes under one root; each update pass of the root is logged as one group.
struct TreeScene {
    Object2D root;
    std::string log;
    std::vector<std::unique_ptr<LoggingNode>> nodes;

    LoggingNode* add(Object2D* parent, const std::string& name)
    {
        nodes.push_back(std::make_unique<LoggingNode>(name, &log));
        parent->addChild(nodes.back().get());
        return nodes.back().get();
    }
    LoggingNode* make(const std::string& name)
    {
        nodes.push_back(std::make_unique<LoggingNode>(name, &log));
        return nodes.back().get();
    }
    std::string passes(int count)
    {
        std::string all;
        for (int i = 0; i < count; ++i) {
            log.clear();
            root.onTimer(5);
            all += (i ? "| " : "") + log;
        }
        return all;
    }
    ~TreeScene()
    {
        // Every node leaves every list before it is deleted.
        root.clear();
        for (auto& node : nodes)
            node->clear();
    }
};

struct WalkCase {
    const char* name;
    std::function<void(TreeScene&)> build;
    const char* expected;  // the passes' logs, separated by "| "
};

void PrintTo(const WalkCase& row, std::ostream* out) { *out << row.name; }

const WalkCase kWalkCases[] = {
    {"ChildrenInTheOrderAdded",
     [](TreeScene& s) {
         s.add(&s.root, "A");
         s.add(&s.root, "B");
         s.add(&s.root, "C");
     },
     "A B C | A B C "},
    {"GrandchildrenWithinTheirParentsTurn",
     [](TreeScene& s) {
         LoggingNode* a = s.add(&s.root, "A");
         s.add(a, "A1");
         s.add(a, "A2");
         s.add(&s.root, "B");
     },
     "A A1 A2 B | A A1 A2 B "},
    {"ChildRemovingItselfSkipsItsNextSiblingThatPassOnly",
     [](TreeScene& s) {
         s.add(&s.root, "A");
         LoggingNode* b = s.add(&s.root, "B");
         s.add(&s.root, "C");
         s.add(&s.root, "D");
         b->action = [&s, b] { s.root.removeChild(b); };
     },
     "A B D | A C D "},
    {"ChildRemovingAnEarlierSiblingSkipsItsOwnNext",
     [](TreeScene& s) {
         LoggingNode* a = s.add(&s.root, "A");
         LoggingNode* b = s.add(&s.root, "B");
         s.add(&s.root, "C");
         b->action = [&s, a] { s.root.removeChild(a); };
     },
     "A B | B C "},
    {"ChildRemovingALaterSiblingSkipsOnlyThatOne",
     [](TreeScene& s) {
         LoggingNode* a = s.add(&s.root, "A");
         LoggingNode* b = s.add(&s.root, "B");
         s.add(&s.root, "C");
         a->action = [&s, b] { s.root.removeChild(b); };
     },
     "A C | A C "},
    {"ChildAddedDuringTheWalkIsReachedInIt",
     [](TreeScene& s) {
         LoggingNode* a = s.add(&s.root, "A");
         s.add(&s.root, "B");
         LoggingNode* late = s.make("N");
         a->action = [&s, late] { s.root.addChild(late); };
     },
     "A B N | A B N "},
    {"ChildAddingToItselfDuringItsWalk",
     [](TreeScene& s) {
         LoggingNode* a = s.add(&s.root, "A");
         LoggingNode* late = s.make("A1");
         a->action = [a, late] { a->addChild(late); };
     },
     "A A1 | A A1 "},
    {"ClearDuringTheWalkEndsIt",
     [](TreeScene& s) {
         LoggingNode* a = s.add(&s.root, "A");
         s.add(&s.root, "B");
         a->action = [&s] { s.root.clear(); };
     },
     "A | "},
};

class Object2DWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Object2DWalkTest, UpdatesReachTheChildrenAsTheListStandsAtEachStep)
{
    TreeScene scene;
    GetParam().build(scene);
    EXPECT_EQ(scene.passes(2), GetParam().expected);
    EXPECT_EQ(scene.root.childCount, int(scene.root.children.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Object2DWalkTest, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Object2DTest, ANewNodeIsDetachedAtTheOriginAndVisible)
{
    Object2D node;
    EXPECT_EQ(node.position.x, 0.0f);
    EXPECT_EQ(node.position.y, 0.0f);
    EXPECT_TRUE(node.visible);
    EXPECT_FALSE(node.attached);
    EXPECT_EQ(node.childCount, 0);
    EXPECT_EQ(node.parent, nullptr);
    EXPECT_EQ(node.host, nullptr);
    EXPECT_NE(node.lock.section, nullptr);
}

TEST(Object2DTest, AddChildAttachesAndHandsOnTheHost)
{
    gametest::FakeZapfieldHost host;
    Object2D parent, child;
    parent.setHost(&host);
    EXPECT_EQ(parent.addChild(&child), &child);
    EXPECT_TRUE(child.attached);
    EXPECT_EQ(child.parent, &parent);
    EXPECT_EQ(child.host, &host);
    EXPECT_EQ(parent.childCount, 1);
    parent.clear();
}

TEST(Object2DTest, ClearEmptiesTheListButLeavesTheChildrenAsTheyWere)
{
    gametest::FakeZapfieldHost host;
    Object2D parent, first, second;
    parent.setHost(&host);
    parent.addChild(&first);
    parent.addChild(&second);
    parent.clear();
    EXPECT_EQ(parent.childCount, 0);
    EXPECT_TRUE(parent.children.empty());
    for (Object2D* child : {&first, &second}) {
        EXPECT_TRUE(child->attached);
        EXPECT_EQ(child->parent, &parent);
        EXPECT_EQ(child->host, &host);
    }
}

TEST(Object2DTest, RemovingAChildTwiceGivesTheChildThenNull)
{
    Object2D parent, first, second, stranger;
    parent.addChild(&first);
    parent.addChild(&second);
    EXPECT_EQ(parent.removeChild(&first), &first);
    EXPECT_FALSE(first.attached);
    EXPECT_EQ(first.parent, &parent);
    EXPECT_EQ(parent.removeChild(&first), nullptr);
    EXPECT_EQ(parent.removeChild(&stranger), nullptr);
    ASSERT_EQ(parent.childCount, 1);
    EXPECT_EQ(parent.children[0], &second);
    EXPECT_TRUE(second.attached);
    parent.clear();
}

TEST(Object2DTest, RemoveChildTakesOutTheFirstOfTwoEntries)
{
    Object2D parent, twice, other;
    parent.addChild(&twice);
    parent.addChild(&other);
    parent.addChild(&twice);
    EXPECT_EQ(parent.removeChild(&twice), &twice);
    ASSERT_EQ(parent.childCount, 2);
    EXPECT_EQ(parent.children[0], &other);
    EXPECT_EQ(parent.children[1], &twice);
    parent.clear();
}

TEST(Object2DTest, ANodeInTwoListsNamesTheLastAsItsParent)
{
    Object2D first, second, child;
    first.addChild(&child);
    second.addChild(&child);
    EXPECT_EQ(child.parent, &second);
    EXPECT_EQ(first.childCount, 1);
    EXPECT_EQ(second.childCount, 1);
    first.clear();
    second.clear();
}

TEST(Object2DTest, ALaterHostOfTheParentLeavesTheChildrenItHasWithTheirs)
{
    gametest::FakeZapfieldHost firstHost, secondHost;
    Object2D parent, child, grandchild, later;
    EXPECT_EQ(child.host, nullptr);  // nothing added yet: no host
    parent.setHost(&firstHost);
    parent.addChild(&child);
    child.addChild(&grandchild);
    parent.setHost(&secondHost);
    EXPECT_EQ(child.host, &firstHost);
    EXPECT_EQ(grandchild.host, &firstHost);
    parent.removeChild(&child);
    EXPECT_EQ(child.host, &firstHost);
    parent.addChild(&later);
    EXPECT_EQ(later.host, &secondHost);
    parent.clear();
    child.clear();
}

TEST(Object2DTest, AWalkHoldsTheNodesLockWhileItVisitsTheChildren)
{
    Object2D parent;
    std::string log;
    LoggingNode child("A", &log);
    bool takenElsewhere = true;
    child.action = [&] {
        std::thread other([&] {
            takenElsewhere = Core::Threads::try_lock(parent.lock);
            if (takenElsewhere)
                Core::Threads::unlock(parent.lock);
        });
        other.join();
    };
    parent.addChild(&child);
    parent.onTimer(5);
    EXPECT_FALSE(takenElsewhere);
    EXPECT_TRUE(Core::Threads::try_lock(parent.lock));
    Core::Threads::unlock(parent.lock);
    parent.clear();
}

// A node that fills its rectangle in its colour, then draws its children.
class FilledBox : public Object2D {
public:
    FilledBox(Zapfield::CRect box, Zapfield::CColor color) : box_(box), color_(color) {}
    void draw(Zapfield::IDrawCallback* callback, int ms) override
    {
        callback->setFillColor(color_);
        callback->drawRect(box_, 0);
        Object2D::draw(callback, ms);
    }

private:
    Zapfield::CRect box_;
    Zapfield::CColor color_;
};

TEST(Object2DTest, ALaterChildCoversAnEarlierOne)
{
    const Zapfield::CColor red{200, 0, 0, 255}, blue{0, 0, 200, 255}, green{0, 200, 0, 255};
    Object2D root;
    FilledBox earlier({10, 10, 30, 30}, red), later({20, 20, 40, 40}, blue), inner({25, 25, 28, 28}, green);
    root.addChild(&earlier);
    root.addChild(&later);
    earlier.addChild(&inner);  // drawn with its parent, so under the later sibling too
    gametest::RasterDrawCallback raster;
    root.draw(&raster, 16);
    EXPECT_EQ(raster.pixel(15, 15), red);
    EXPECT_EQ(raster.pixel(25, 25), blue);
    EXPECT_EQ(raster.pixel(19, 25), red);
    EXPECT_EQ(raster.pixel(35, 35), blue);
    EXPECT_EQ(raster.pixel(40, 40), (Zapfield::CColor{0, 0, 0, 0}));
    root.clear();
    earlier.clear();
}

// A screen that writes down its destruction and the messages it receives.
class RecordingScene : public core2D::IScene2D {
public:
    explicit RecordingScene(std::vector<std::string>* log) : log_(log) {}
    ~RecordingScene() override { log_->push_back("destroyed"); }
    void start() override { log_->push_back("start"); }
    void stop() override { log_->push_back("stop"); }
    void midiMessage(const uint8_t* message) override
    {
        log_->push_back("midi " + std::to_string(message[0]) + " " + std::to_string(message[1]) + " " +
                        std::to_string(message[2]) + " " + std::to_string(message[3]));
    }

private:
    std::vector<std::string>* log_;
};

TEST(Object2DTest, NodesAndScreensDeletedThroughTheirBaseRunTheirOwnDestructor)
{
    std::vector<std::string> log;
    core2D::IScene2D* screen = new RecordingScene(&log);
    screen->start();
    const uint8_t noteOn[4] = {0x90, 60, 100, 7};
    screen->midiMessage(noteOn);
    screen->reserved();
    screen->stop();
    Object2D* asNode = screen;
    delete asNode;
    EXPECT_EQ(log, (std::vector<std::string>{"start", "midi 144 60 100 7", "stop", "destroyed"}));
}

}  // namespace
