// The whole editor through a scripted session of random user actions on the sound's controls
// over every page: each action takes effect once (at most one undo step, none without a change
// of the sound, one begin and one end at the host per parameter), one click on the undo button
// takes it back and the history menu's redo brings it again; page switches and window closes come
// between them, and before each close the history is undone to where the window opened and
// redone to its end, the whole preset tree byte for byte, the pages staying where they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "EditorSessionFixtures.h"
#include "framework/IPluginParameter.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "Controls/Merra_NPointEnvelopeDisplay.h"
#include "source/editor/CUndoButton.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/editor/fx/CFXListView.h"
#include "source/editor/trancegate/CTranceGateDisplay.h"
#include "source/presets/CUndoManager.h"

namespace editorsessiontest {

namespace {

// Four sessions of 500 actions: 2,000 in all, in cases that the shards run side by side and
// that each stay well inside the runner's time for one case on a loaded machine.
constexpr uint32_t kSessionSeeds[] = {253, 7, 2026, 31};
constexpr int kSessionActions = 500;
// A window's history is undone before it holds the manager's 20 steps.
constexpr int kStepsPerWindow = 12;

uint32_t sessionSeed(uint32_t listed)
{
    if (const char* given = std::getenv("QUORVEL_SESSION_SEED"))
        return uint32_t(std::strtoul(given, nullptr, 10));
    return listed;
}

Merra::CPoint centreOf(const Merra::CRect& r) { return Merra::CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

std::string parameterName(Ostra::IPluginParameter* parameter)
{
    Core::IString* name = parameter->getName();
    return name && name->get() ? name->get() : "?";
}

// The displays on which the sound is drawn rather than dialled, by what they edit; null for
// other views.
const char* editedBy(Merra::CView* view)
{
    if (dynamic_cast<Merra::Merra_NPointEnvelopeDisplay*>(view))
        return "envelope";
    if (dynamic_cast<Merra::CPatternArpDisplay*>(view))
        return "arp pattern";
    if (dynamic_cast<Merra::CTranceGateDisplay*>(view))
        return "trance gate";
    if (dynamic_cast<Merra::CFXListView*>(view))
        return "effect slots";
    return nullptr;
}

// What one action is aimed at, found in the frame as it stands.
struct Target {
    Merra::CView* view = nullptr;
    Merra::CPoint at;
    std::string name;
};

class EditorSession {
public:
    explicit EditorSession(uint32_t seed) : random_(seed), chooser_(new SessionPopupChooser(random_))
    {
        gui::installPopupPresenter(std::unique_ptr<gui::PopupPresenter>(chooser_));
    }
    ~EditorSession() { gui::installPopupPresenter(nullptr); }
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    SessionWorld world;

    // The sound's controls that a click at their centre reaches.
    std::vector<Target> soundControls()
    {
        std::vector<Target> found;
        for (Merra::CView* view : shownViews()) {
            auto* control = dynamic_cast<Merra::CControl*>(view);
            Ostra::IPluginParameter* parameter = control ? control->getParameter() : nullptr;
            if (!parameter || parameter->hostIndex < 0 || dynamic_cast<Merra::CUndoButton*>(view))
                continue;
            Core::IString* internal = parameter->getInternalName();
            if (internal && internal->get() && internal->get()[0] == '@')
                continue;  // the preset steps load files: content, not the sound's controls
            const Merra::CPoint at = centreOf(frameRectOf(view));
            if (reaches(view, at))
                found.push_back({view, at, parameterName(parameter)});
        }
        return found;
    }

    // The envelope, pattern and effect slot displays that a click at their centre reaches, each
    // with a point somewhere inside.
    std::vector<Target> editingDisplays()
    {
        std::vector<Target> found;
        for (Merra::CView* view : shownViews()) {
            const char* edits = editedBy(view);
            const Merra::CRect r = frameRectOf(view);
            if (edits && reaches(view, centreOf(r)))
                found.push_back({view, pointIn(r), edits});
        }
        return found;
    }
    Merra::CPoint pointIn(const Merra::CRect& r)
    {
        return Merra::CPoint(r.left + 1 + pick(std::max(1, int(r.getWidth()) - 2)),
                             r.top + 1 + pick(std::max(1, int(r.getHeight()) - 2)));
    }

    // The tabs of every shown tab bar that a click reaches, as the window shows them painted.
    // A bar lays its tabs out as it paints: one the owner changed since is painted alone, off
    // the window, keeping its dirty mark (painting the window for them took seven times as long).
    std::vector<Target> tabs()
    {
        for (Merra::CView* view : shownViews())
            if (auto* bar = dynamic_cast<CDynamicTabViewTabBar*>(view); bar && bar->getNeedsLayout()) {
                auto* offWindow = new Merra::CDrawContext_AGG(nullptr, nullptr, nullptr);
                const bool dirty = bar->isDirty();
                bar->draw(offWindow);
                offWindow->forget();
                if (dirty)
                    bar->setDirty(true);
            }
        std::vector<Target> found;
        for (Merra::CView* view : shownViews()) {
            auto* bar = dynamic_cast<CDynamicTabViewTabBar*>(view);
            if (!bar)
                continue;
            const Merra::CRect& place = bar->getViewSize();
            const std::vector<Merra::CRect>& rects = bar->getTabRects();
            for (size_t i = 0; i < rects.size(); ++i) {
                Merra::CRect r = rects[i];
                r.offset(Merra::CPoint(place.left, place.top));
                Merra::CPoint at = centreOf(r);
                if (Merra::CView* parent = bar->getParentView())
                    parent->localToFrame(at);
                if (reaches(bar, at))
                    found.push_back({bar, at, "tab " + std::to_string(i)});
            }
        }
        return found;
    }

    Merra::CUndoButton* undoButton()
    {
        for (Merra::CView* view : shownViews())
            if (auto* button = dynamic_cast<Merra::CUndoButton*>(view))
                return button;
        return nullptr;
    }

    void click(const Merra::CPoint& at, uint32_t button = 1)
    {
        const uint32_t held = button == 3 ? testsupport::FakeWindowInput::kRightHeld : testsupport::FakeWindowInput::kLeftHeld;
        world.input.send(gui::RawInput::kMotion, int(at.x), int(at.y), 0, 0);
        world.input.send(gui::RawInput::kButtonPress, int(at.x), int(at.y), button, 0);
        world.input.send(gui::RawInput::kButtonRelease, int(at.x), int(at.y), button, held);
    }
    void drag(const Merra::CPoint& at, int dx, int dy)
    {
        const uint32_t held = testsupport::FakeWindowInput::kLeftHeld;
        world.input.send(gui::RawInput::kMotion, int(at.x), int(at.y), 0, 0);
        world.input.send(gui::RawInput::kButtonPress, int(at.x), int(at.y), 1, 0);
        for (int step = 1; step <= 3; ++step)
            world.input.send(gui::RawInput::kMotion, int(at.x) + dx * step / 3, int(at.y) + dy * step / 3, 0, held, 20);
        world.input.send(gui::RawInput::kButtonRelease, int(at.x) + dx, int(at.y) + dy, 1, held, 20);
    }
    // One notch: each is an edit of its own.
    void wheel(const Merra::CPoint& at, bool up)
    {
        world.input.send(gui::RawInput::kMotion, int(at.x), int(at.y), 0, 0);
        world.input.send(gui::RawInput::kButtonPress, int(at.x), int(at.y), up ? 4 : 5, 0);
    }

    // One left click on the undo button.
    void undoOnce()
    {
        Merra::CUndoButton* button = undoButton();
        ASSERT_NE(button, nullptr) << "the top bar shows the undo button";
        ASSERT_EQ(modalView(), nullptr) << "nothing covers the undo button";
        const int32_t steps = appliedSteps();
        click(centreOf(frameRectOf(button)));
        world.settle();
        ASSERT_EQ(appliedSteps(), steps - 1) << "the click undid one step";
    }
    // The history menu's redo entry.
    void redoOnce()
    {
        Merra::CUndoButton* button = undoButton();
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(modalView(), nullptr) << "nothing covers the undo button";
        chooser_->wanted = u"redo";
        click(centreOf(frameRectOf(button)), 3);
        chooser_->wanted.clear();
        world.settle();
    }

    CUndoManager& history() { return *world.core->getUndoManager(); }
    int32_t appliedSteps() { return history().getCurrentIndex() + 1; }

    template <typename T>
    T pick(T count)
    {
        return std::uniform_int_distribution<T>(0, count - 1)(random_);
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // An open menu or window of the editor's own takes the clicks: one lands inside it.
    Merra::CView* modalView() { return world.frame() ? world.frame()->getModalView() : nullptr; }
    Target pointInModal()
    {
        Merra::CView* modal = modalView();
        std::vector<Merra::CView*> inside;
        if (auto* container = dynamic_cast<Merra::CViewContainer*>(modal))
            collectShownViews(container, inside);
        Merra::CView* aimed = inside.empty() ? modal : inside[pick(inside.size())];
        return {aimed, pointIn(frameRectOf(aimed)), std::string("in ") + aimed->getClassName()};
    }

private:
    std::vector<Merra::CView*> shownViews()
    {
        std::vector<Merra::CView*> views;
        if (world.frame())
            collectShownViews(world.frame(), views);
        return views;
    }
    bool reaches(Merra::CView* view, const Merra::CPoint& at)
    {
        if (!view->isVisibleInHierarchy())
            return false;
        Merra::CView* hit = world.frame()->getViewAt(at, true);
        return hit && isInside(hit, view);
    }

    std::mt19937 random_;
    SessionPopupChooser* chooser_;  // owned by the pop-up registry
};

// The host's begins and ends per parameter, counted over one action.
std::string unbalancedEdits(const std::vector<editortest::RecordingHostCallback::Call>& calls)
{
    std::map<int32_t, int> open;
    for (const auto& call : calls) {
        if (call.kind == "beginEdit")
            ++open[call.index];
        else if (call.kind == "endEdit")
            --open[call.index];
    }
    std::string out;
    for (const auto& [index, count] : open)
        if (count != 0)
            out += " #" + std::to_string(index) + ": " + std::to_string(count);
    return out;
}

}  // namespace

// The session's comparison of two preset trees, on trees written by hand: the sound and the
// view state each compared entry by entry, whatever order the entries were written in, and what
// differs named.
TEST(InstanceStates, TwoTreesDifferInTheSoundOrTheViewStateByTheirEntries)
{
    struct Entry {
        const char* folder;
        const char* key;
        std::string value;
    };
    const std::vector<Entry> base = {{"OSC0", "pitch", "12"},
                                     {"OSC0", "wave", "saw"},
                                     {kEditorStatesFolder, "center_tab", "2"},
                                     {kEditorStatesFolder, "controller_to_modwheel", "1"},
                                     {"FILTER", "cutoff", "0.5"}};
    const auto stateOf = [](const std::vector<Entry>& entries) {
        Core::CDataStore store;
        store.set_compress(false);
        store.set_scramble(false);
        for (const Entry& e : entries) {
            store.set_folder("%s", e.folder);
            store.set_data(e.key, e.value.data(), uint32_t(e.value.size()));
        }
        return stateOfStore(store);
    };
    const auto changed = [&base](size_t index, std::string value) {
        std::vector<Entry> entries = base;
        entries[index].value = std::move(value);
        return entries;
    };
    std::vector<Entry> reordered(base.rbegin(), base.rend());
    std::vector<Entry> extra = base;
    extra.push_back({"FILTER", "drive", "0"});
    struct Case {
        const char* what;
        std::vector<Entry> other;
        bool sameSound, sameView;
        const char* differs;  // in the sound, or else in the view state
    };
    const Case cases[] = {
        {"written in another order", reordered, true, true, "nothing"},
        {"a sound entry's value", changed(0, "13"), false, true, "OSC0/pitch"},
        {"a sound entry one byte longer", changed(1, "saww"), false, true, "OSC0/wave"},
        {"a page's remembered tab", changed(2, "3"), true, false, "EDITOR_STATES/center_tab"},
        {"a controller setting beside the view state", changed(3, "0"), false, true, "EDITOR_STATES/controller_to_modwheel"},
        {"one more sound entry", extra, false, true, "FILTER/drive"},
    };
    const InstanceState original = stateOf(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InstanceState other = stateOf(c.other);
        EXPECT_EQ(other.sameSound(original), c.sameSound);
        EXPECT_EQ(original.sameSound(other), c.sameSound);
        EXPECT_EQ(other.sameView(original), c.sameView);
        EXPECT_EQ(c.sameSound ? differingEntries(other.view(), original.view())
                              : differingEntries(other.sound(), original.sound()),
                  c.differs);
    }
}

class RandomSession : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomSession, RandomActionsOverEveryPageTakeEffectOnceAndUndoAndRedoAsTheyCame)
{
    const uint32_t seed = sessionSeed(GetParam());
    std::printf("session seed %u (QUORVEL_SESSION_SEED sets another)\n", seed);
    EditorSession session(seed);
    SessionWorld& world = session.world;
    ASSERT_NO_FATAL_FAILURE(world.open());
    world.core->getUndoManager()->clear();
    // The whole tree is read where the window opens and closes, and around the edits on the
    // displays; the parameter values, a quicker reading, around every action. Nothing changes
    // the instance between actions: each reading serves as the next one's start.
    InstanceState windowStart = readInstanceState(*world.core);
    ParameterValues values = readParameterValues(*world.core);
    int windows = 1, undoneSteps = 0;
    std::map<std::string, int> kinds;

    for (int number = 1; number <= kSessionActions; ++number) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", action " + std::to_string(number));
        // Before a close, and before the history is full: back to the opening and forward again.
        const int choice = session.pick(100);
        // An open menu of the editor's own is answered first.
        const bool closing = (choice < 2 || session.appliedSteps() >= kStepsPerWindow) && !session.modalView();
        if (closing) {
            const InstanceState end = readInstanceState(*world.core);
            const int32_t steps = session.appliedSteps();
            for (int32_t k = 0; k < steps; ++k)
                ASSERT_NO_FATAL_FAILURE(session.undoOnce());
            const InstanceState undone = readInstanceState(*world.core);
            ASSERT_EQ(session.appliedSteps(), 0) << "seed " << seed << ", action " << number;
            ASSERT_TRUE(undone.sameSound(windowStart))
                << "seed " << seed << ", action " << number << ": undoing the window's " << steps
                << " steps left " << differingEntries(undone.sound(), windowStart.sound());
            ASSERT_TRUE(undone.sameView(end)) << "seed " << seed << ", action " << number
                                              << ": the undos moved the pages: " << differingEntries(undone.view(), end.view());
            for (int32_t k = 0; k < steps; ++k)
                ASSERT_NO_FATAL_FAILURE(session.redoOnce());
            const InstanceState redone = readInstanceState(*world.core);
            ASSERT_EQ(session.appliedSteps(), steps) << "seed " << seed << ", action " << number;
            ASSERT_TRUE(redone.sameSound(end)) << "seed " << seed << ", action " << number << ": redoing the window's "
                                                   << steps << " steps left " << differingEntries(redone.sound(), end.sound());
            ASSERT_TRUE(redone.sameView(end)) << "seed " << seed << ", action " << number
                                              << ": the redos moved the pages: " << differingEntries(redone.view(), end.view());
            undoneSteps += steps;
            world.close();
            ASSERT_NO_FATAL_FAILURE(world.open());
            ++windows;
            windowStart = readInstanceState(*world.core);
            values = readParameterValues(*world.core);
            ASSERT_EQ(session.appliedSteps(), 0) << "an opening starts a new history";
            ++kinds["close and reopen"];
            continue;
        }

        // The action is aimed before the state is read; the reading leaves the views alone.
        std::string name;
        Target target;
        std::function<void()> act;
        bool offTheDials = true;  // what it edits may lie outside the parameters
        if (session.modalView()) {
            target = session.pointInModal();
            name = "click " + target.name;
            act = [&] { session.click(target.at); };
        } else if (const std::vector<Target> tabs = choice < 22 ? session.tabs() : std::vector<Target>(); !tabs.empty()) {
            offTheDials = false;
            target = tabs[session.pick(tabs.size())];
            name = "page " + target.name;
            act = [&] { session.click(target.at); };
        } else if (const std::vector<Target> displays = choice < 32 ? session.editingDisplays() : std::vector<Target>();
                   !displays.empty()) {
            target = displays[session.pick(displays.size())];
            if (session.pick(2) == 0) {
                const int dx = session.between(-40, 40), dy = session.between(-40, 40);
                name = "draw on " + target.name;
                act = [&, dx, dy] { session.drag(target.at, dx, dy); };
            } else {
                name = "click on " + target.name;
                act = [&] { session.click(target.at); };
            }
        } else {
            offTheDials = false;
            const std::vector<Target> controls = session.soundControls();
            ASSERT_FALSE(controls.empty()) << "seed " << seed << ", action " << number << ": no control to reach";
            target = controls[session.pick(controls.size())];
            if (choice < 55) {
                const int dy = session.between(-60, 60), dx = session.between(-8, 8);
                name = "drag " + target.name;
                act = [&, dx, dy] { session.drag(target.at, dx, dy); };
            } else if (choice < 75) {
                const bool up = session.pick(2) == 0;
                name = "wheel " + target.name;
                act = [&, up] { session.wheel(target.at, up); };
            } else {
                name = "click " + target.name;
                act = [&] { session.click(target.at); };
            }
        }
        ++kinds[name.substr(0, name.find(' '))];
        const std::string where = "seed " + std::to_string(seed) + ", action " + std::to_string(number) + " \"" + name + "\"";
        const ParameterValues before = values;
        const InstanceState treeBefore = offTheDials ? readInstanceState(*world.core) : InstanceState();
        const int32_t stepsBefore = session.appliedSteps();
        world.host.calls.clear();
        world.host.recordingAutomation = true;
        act();
        world.settle();
        world.host.recordingAutomation = false;
        const ParameterValues after = values = readParameterValues(*world.core);
        const int32_t added = session.appliedSteps() - stepsBefore;
        ASSERT_EQ(unbalancedEdits(world.host.calls), "") << where << ": one begin and one end per parameter";
        ASSERT_GE(added, 0) << where;
        ASSERT_LE(added, 1) << where << ": one undo step at most";
        if (added == 0) {
            ASSERT_EQ(after, before) << where << ": a parameter changed without an undo step: "
                                     << differingParameters(*world.core, after, before);
            if (offTheDials) {
                const InstanceState treeAfter = readInstanceState(*world.core);
                ASSERT_TRUE(treeAfter.sameSound(treeBefore)) << where << ": the sound changed without an undo step: "
                                                             << differingEntries(treeAfter.sound(), treeBefore.sound());
            }
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(session.undoOnce());
        ASSERT_EQ(session.appliedSteps(), stepsBefore) << where;
        const ParameterValues undone = readParameterValues(*world.core);
        ASSERT_EQ(undone, before) << where << ": one undo left " << differingParameters(*world.core, undone, before);
        if (offTheDials) {
            const InstanceState treeUndone = readInstanceState(*world.core);
            ASSERT_TRUE(treeUndone.sameSound(treeBefore))
                << where << ": one undo left " << differingEntries(treeUndone.sound(), treeBefore.sound());
        }
        ASSERT_NO_FATAL_FAILURE(session.redoOnce());
        ASSERT_EQ(session.appliedSteps(), stepsBefore + 1) << where;
        const ParameterValues redone = readParameterValues(*world.core);
        ASSERT_EQ(redone, after) << where << ": the redo left " << differingParameters(*world.core, redone, after);
    }
    for (const auto& [kind, count] : kinds)
        std::printf("%s: %d\n", kind.c_str(), count);
    std::printf("windows %d, steps undone and redone at the closes %d\n", windows, undoneSteps);
    for (const char* kind : {"drag", "wheel", "click", "page", "draw", "close and reopen"})
        EXPECT_GT(kinds[kind], 0) << kind;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSession, testing::ValuesIn(kSessionSeeds));

}  // namespace editorsessiontest
