// The shown-only message (the editor's idle tick) through a view tree: which views hear it at
// each pass while views are added, removed, hidden, shown and moved, also during a pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "lib/Merra_ShownOnlyMessage.h"

namespace {

// Sends messages through a frame's view tree and compares who heard them, and in what order, with
// an expected list of names. The fixture registers kTick as the shown-only message; listeners
// append to one shared log, which pass clears, fills by notifying the frame, and returns.
// Visibility, order and membership change between passes or from a listener's onHear in the middle
// of one.
const char kTick[] = "tick";
const char kOther[] = "other";

using Log = std::vector<std::string>;

// Logs its name for every message it hears; onHear runs after the log.
class Listener : public Merra::CView {
public:
    Listener(std::string name, Log* log) : CView(Merra::CRect(0, 0, 10, 10)), name_(std::move(name)), log_(log) {}

    Merra::CMessageResult notify(Merra::CBaseObject*, const char* message) override
    {
        // Compares the pointers and not the characters, so the tick has to be sent as kTick
        // itself. Another message is logged with its text, as in "a other".
        log_->push_back(message == kTick ? name_ : name_ + " " + message);
        if (onHear)
            onHear();
        return answer;
    }

    std::function<void()> onHear;
    // kMessageUnknown lets the pass go on to the next view; kMessageNotified ends it.
    Merra::CMessageResult answer = Merra::kMessageUnknown;

private:
    std::string name_;
    // Borrowed from the fixture, and has to outlive the view.
    Log* log_;
};

class ShownOnlyWalk : public testing::Test {
protected:
    ShownOnlyWalk() : frame(Merra::CRect(0, 0, 100, 100)) { Merra::setShownOnlyMessage(kTick); }
    ~ShownOnlyWalk() override
    {
        // Members are destroyed in reverse order, the log before the frame, so the listeners have
        // to go while the log they point to still exists.
        frame.removeAll(true);
        Merra::setShownOnlyMessage(previous);
    }

    Listener* add(Merra::CViewContainer& to, const char* name)
    {
        auto* view = new Listener(name, &log);
        to.addView(view);
        return view;
    }

    // Returns a copy, which the next pass cannot change.
    Log pass(const char* message = kTick)
    {
        log.clear();
        frame.notify(nullptr, message);
        return log;
    }

    // Initialised before the constructor body runs, so it holds the message that was set before
    // kTick replaced it.
    const char* previous = Merra::getShownOnlyMessage();
    Merra::CFrame frame;
    Log log;
};

TEST_F(ShownOnlyWalk, EachPassReachesTheViewsShownThenInTheirOrder)
{
    Listener* a = add(frame, "a");
    Listener* b = add(frame, "b");
    EXPECT_EQ(pass(), (Log{"a", "b"}));
    EXPECT_EQ(pass(), (Log{"a", "b"})) << "the same again with nothing changed";

    Listener* c = add(frame, "c");
    EXPECT_EQ(pass(), (Log{"a", "b", "c"})) << "added";
    b->setVisible(false);
    EXPECT_EQ(pass(), (Log{"a", "c"})) << "hidden";
    EXPECT_EQ(pass(kOther), (Log{"a other", "b other", "c other"})) << "other messages reach hidden views";
    b->setVisible(true);
    EXPECT_EQ(pass(), (Log{"a", "b", "c"})) << "shown again";
    // The front view is the last in the walk, so a moves from first to last.
    frame.bringToFront(a);
    EXPECT_EQ(pass(), (Log{"b", "c", "a"})) << "moved to the front";
    frame.removeView(c, true);
    EXPECT_EQ(pass(), (Log{"b", "a"})) << "removed";
    frame.removeAll(true);
    EXPECT_EQ(pass(), Log{}) << "all removed";
    // A view added to an emptied frame must be found again by the next pass.
    add(frame, "d");
    EXPECT_EQ(pass(), Log{"d"});
}

TEST_F(ShownOnlyWalk, NestedContainersPassItToTheirShownChildrenOnly)
{
    auto* page = new Merra::CViewContainer(Merra::CRect(0, 0, 50, 50));
    frame.addView(page);
    add(*page, "inner");
    Listener* hiddenInner = add(*page, "hidden inner");
    hiddenInner->setVisible(false);
    add(frame, "outer");
    EXPECT_EQ(pass(), (Log{"inner", "outer"}));
    // The inner views keep their own visible state; hiding the page is enough to silence them.
    page->setVisible(false);
    EXPECT_EQ(pass(), Log{"outer"}) << "a hidden page is not walked";
    page->setVisible(true);
    hiddenInner->setVisible(true);
    EXPECT_EQ(pass(), (Log{"inner", "hidden inner", "outer"}));
    add(*page, "late");
    EXPECT_EQ(pass(), (Log{"inner", "hidden inner", "late", "outer"})) << "added to the inner container";
}

TEST_F(ShownOnlyWalk, ChangesMadeDuringAPassCountForTheViewsNotYetReached)
{
    Listener* a = add(frame, "a");
    Listener* b = add(frame, "b");
    Listener* c = add(frame, "c");
    Listener* d = add(frame, "d");
    d->setVisible(false);
    EXPECT_EQ(pass(), (Log{"a", "b", "c"}));

    // a is heard first, so both changes fall on views the walk has yet to reach.
    a->onHear = [&] {
        b->setVisible(false);
        d->setVisible(true);
    };
    EXPECT_EQ(pass(), (Log{"a", "c", "d"})) << "b hidden and d shown by a";
    a->onHear = nullptr;
    EXPECT_EQ(pass(), (Log{"a", "c", "d"}));

    // a stands before c, so taking it out moves the later views down one place; d must still be
    // neither skipped nor heard twice.
    c->onHear = [&] { frame.removeView(a, true); };
    EXPECT_EQ(pass(), (Log{"a", "c", "d"})) << "a taken out after it heard";
    // Must be cleared before the next pass, or the hook would use a again after its removal.
    c->onHear = nullptr;
    EXPECT_EQ(pass(), (Log{"c", "d"}));
}

TEST_F(ShownOnlyWalk, AViewThatTakesTheMessageEndsThePass)
{
    add(frame, "a");
    Listener* b = add(frame, "b");
    add(frame, "c");
    b->answer = Merra::kMessageNotified;
    EXPECT_EQ(pass(), (Log{"a", "b"}));
    EXPECT_EQ(frame.notify(nullptr, kTick), Merra::kMessageNotified);
    // A hidden view does not hear the tick and so cannot end the pass.
    b->setVisible(false);
    EXPECT_EQ(pass(), (Log{"a", "c"}));
}

}  // namespace
