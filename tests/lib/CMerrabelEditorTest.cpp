// The editor base: zoom and sizes, the view map, edits to the host, open, idle and close with
// the frame's life, and the calls that only an open editor passes on.
#include "lib/CMerrabelEditor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CORE/TickCount.h"
#include "framework/CKeyCode.h"
#include "framework/IdleList.h"
#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CWin32Bitmap.h"
#include "platform/os/OsTimer.h"
#include "support/EditorFixtures.h"
#include "support/ViewTreeFixtures.h"

using editortest::RecordingEditor;
using editortest::RecordingHostCallback;
using Merra::CFrame;
using Merra::CPoint;
using Merra::CRect;
using Merra::CView;
using Call = RecordingHostCallback::Call;
using editortest::text;

namespace {

// Counts its updates from the parameter.
class Follower : public CView {
public:
    void updateFromParameter(Ostra::IPluginParameter*) override { ++updates; }
    int updates = 0;
};

// Asks the editor whether it is open when it leaves the tree.
class OpenProbe : public CView {
public:
    OpenProbe(Merra::CMerrabelEditor* editor, std::vector<bool>* seen) : editor_(editor), seen_(seen) {}
    bool removed(CView* parent) override
    {
        seen_->push_back(editor_->isOpen());
        return CView::removed(parent);
    }

private:
    Merra::CMerrabelEditor* editor_;
    std::vector<bool>* seen_;
};

// A frame that reports its own destruction.
class WatchedFrame : public CFrame {
public:
    WatchedFrame(const CRect& size, void* parent, Merra::CMerrabelEditor* editor, bool* destroyed)
        : CFrame(size, parent, editor), destroyed_(destroyed)
    {
    }
    ~WatchedFrame() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

// An editor that makes watched frames, builds one view on each and can hold its own lock.
class LifeEditor : public RecordingEditor {
public:
    using RecordingEditor::RecordingEditor;
    CFrame* createFrame(const CRect& size, void* parent, Merra::CMerrabelEditor* editor) override
    {
        destroyed = false;
        return new WatchedFrame(size, parent, editor, &destroyed);
    }
    void onFrameCreated(CFrame* frame) override
    {
        created.push_back(frame);
        openWhenCreated = isOpen();
        frame->addView(new OpenProbe(this, &openWhileRemoved));
    }
    void holdLock() { Core::Threads::lock(editorLock_); }
    void releaseLock() { Core::Threads::unlock(editorLock_); }
    uint8_t* pending() { return getPendingBlock(); }

    bool destroyed = false;
    bool openWhenCreated = true;
    std::vector<CFrame*> created;
    std::vector<bool> openWhileRemoved;
};

uint32_t fakeTicks = 0;
uint32_t readFakeTicks() { return fakeTicks; }

}  // namespace

TEST(CMerrabelEditor, ZoomConvertsBetweenGuiUnitsAndWindowPixels)
{
    int parent = 0;
    RecordingEditor editor(nullptr, 1000, 600);
    editor.setZoomFactor(1.5);
    int32_t width = 0, height = 0;
    EXPECT_EQ(editor.getSize(width, height), 1);
    EXPECT_EQ(width, 1500);
    EXPECT_EQ(height, 900);
    editor.setZoomFactor(1.25);
    editor.setEditorSize(1000, 601);
    editor.getSize(width, height);  // 751.25, truncated
    EXPECT_EQ(width, 1250);
    EXPECT_EQ(height, 751);
    editor.setZoomFactor(1.5);

    editor.open(&parent);
    CFrame* frame = editor.getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(text(frame->getViewSize()), "(0, 0, 1000, 601)");  // GUI units
    Merra::CHeadlessFrame* window = editortest::headless(*frame);
    // GUI units from the editor reach the window zoomed.
    editor.setEditorSize(1000, 600);
    EXPECT_EQ(text(window->getSizes().back()), "(0, 0, 1500, 900)");
    // The host's pixels reach the frame in GUI units (its view rectangle keeps its size), and
    // the window in the host's pixels again.
    editor.setSize(3000, 1500);
    EXPECT_EQ(text(window->getSizes().back()), "(0, 0, 3000, 1500)");
    editor.setSize(1500, 900);
    EXPECT_EQ(text(window->getSizes().back()), "(0, 0, 1500, 900)");
    editor.setZoomFactor(2.0);  // the window takes the new zoomed size
    EXPECT_EQ(text(window->getSizes().back()), "(0, 0, 2000, 1200)");

    CPoint point(300, 60);
    CPoint out;
    editor.toGuiPoint(out, point);
    EXPECT_EQ(out.x, 150);
    EXPECT_EQ(point.y, 30);  // in place too
    editor.toPlatformPoint(out, point);
    EXPECT_EQ(out.x, 300);
    CRect rect(2, 4, 6, 8);
    CRect rectOut;
    editor.toPlatformRect(rectOut, rect);
    EXPECT_EQ(text(rectOut), "(4, 8, 12, 16)");
    editor.toGuiRect(rectOut, rect);
    EXPECT_EQ(text(rectOut), "(2, 4, 6, 8)");
    CFrame loose(CRect(0, 0, 10, 10));
    CPoint unchanged(3, 3);
    loose.toGuiPoint(out, unchanged);  // no editor: as it is
    EXPECT_EQ(out.x, 3);
    editor.close();
    EXPECT_EQ(editor.getZoomFactor(), 2.0);  // survives closing
}

TEST(CMerrabelEditor, TheViewMapListsEachViewOnceAndSkipsTheSource)
{
    RecordingEditor editor;
    viewtree::FakeParameter parameter, other;
    Follower a, b;
    editor.registerView(&a, &parameter);
    editor.registerView(&a, &parameter);  // kept once
    editor.registerView(&b, &parameter);
    editor.registerView(&b, &other);
    editor.registerView(&a, nullptr);  // nothing for no parameter
    ASSERT_NE(editor.getRegisteredViews(&parameter), nullptr);
    EXPECT_EQ(*editor.getRegisteredViews(&parameter), (std::vector<CView*>{&a, &b}));

    editor.parameterChanged(&parameter, &a);
    EXPECT_EQ(a.updates, 0);
    EXPECT_EQ(b.updates, 1);
    editor.parameterChanged(&parameter, nullptr);
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 2);
    editor.updateAllParameters();  // b is listed for both
    EXPECT_EQ(a.updates, 2);
    EXPECT_EQ(b.updates, 4);

    editor.unregisterView(&a, &parameter);
    editor.unregisterView(&a, &other);  // not listed there: nothing
    EXPECT_EQ(*editor.getRegisteredViews(&parameter), (std::vector<CView*>{&b}));
    editor.parameterChanged(&other, nullptr);
    EXPECT_EQ(a.updates, 2);
}

TEST(CMerrabelEditor, EditsReachTheHostOnlyForParametersItKnows)
{
    RecordingHostCallback host;
    RecordingEditor editor(&host);
    viewtree::FakeParameter known, unknown;
    known.hostIndex = 0;
    known.value = 0.75;
    unknown.hostIndex = -1;
    editor.beginEdit(&known);
    editor.performEdit(&known);
    editor.endEdit(&known);
    editor.beginEdit(&unknown);
    editor.performEdit(&unknown);
    editor.endEdit(&unknown);
    editor.performEdit(nullptr);
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 0, 0.0f}, {"automate", 0, 0.75f}, {"endEdit", 0, 0.0f}}));

    RecordingEditor hostless;  // a core without a host callback
    hostless.beginEdit(&known);
    hostless.performEdit(&known);
    EXPECT_EQ(hostless.getHostCallback(), nullptr);
}

// A control may bracket its own calls inside a gesture; the host hears the outer bracket only.
TEST(CMerrabelEditor, TheHostHearsOneBeginAndOneEndPerGesture)
{
    struct Row {
        const char* name;
        std::string script;  // b, e, p: begin, end, perform of parameter 0; B, E: begin, end of parameter 1
        std::string heard;   // the same letters, as the host hears them
    };
    const Row rows[] = {
        {"a plain gesture", "bpe", "bpe"},
        {"a bracket inside the gesture", "bbpee", "bpe"},
        {"an end without a begin", "ebpee", "bpe"},
        {"two gestures after each other", "bpebe", "bpebe"},
        {"two parameters interleaved", "bBpEe", "bBpEe"},
        {"a second begin of the other parameter", "bBBEEe", "bBEe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingHostCallback host;
        RecordingEditor editor(&host);
        viewtree::FakeParameter first, second;
        first.hostIndex = 0;
        second.hostIndex = 1;
        for (const char step : row.script) {
            Ostra::IPluginParameter* parameter = (step == 'B' || step == 'E') ? &second : &first;
            if (step == 'b' || step == 'B')
                editor.beginEdit(parameter);
            else if (step == 'e' || step == 'E')
                editor.endEdit(parameter);
            else
                editor.performEdit(parameter);
        }
        std::string heard;
        for (const Call& call : host.calls) {
            const bool other = call.index == 1;
            heard += call.kind == "beginEdit" ? (other ? 'B' : 'b') : call.kind == "endEdit" ? (other ? 'E' : 'e') : 'p';
        }
        EXPECT_EQ(heard, row.heard);
    }
}

TEST(CMerrabelEditor, AGestureOpenAtCloseEndsAtTheHost)
{
    int parent = 0;
    RecordingHostCallback host;
    RecordingEditor editor(&host);
    viewtree::FakeParameter parameter;
    parameter.hostIndex = 3;
    editor.open(&parent);
    ASSERT_TRUE(editor.isOpen());
    editor.beginEdit(&parameter);
    editor.close();
    EXPECT_EQ(host.calls, (std::vector<Call>{{"beginEdit", 3, 0.0f}, {"endEdit", 3, 0.0f}}));
    // The control's own end after the window went reaches nothing.
    editor.endEdit(&parameter);
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST(CMerrabelEditor, ClosedEditorsPassNothingOnAndOpenOnesReachTheFrame)
{
    int parent = 0;
    RecordingEditor editor;
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.setOpenMode(3), 1);
    editor.notify("Notify:Early");
    EXPECT_EQ(editor.onWheel(1.0f), 0);
    Merra::CKeyCode key;
    key.virtualKey = Merra::CKeyCode::kSpace;
    EXPECT_EQ(editor.onKeyDown(&key), 0);
    EXPECT_EQ(editor.onKeyUp(&key), 0);
    editor.setSize(10, 10);
    EXPECT_TRUE(editor.notified.empty());

    editor.open(&parent);
    ASSERT_TRUE(editor.isOpen());
    EXPECT_EQ(editor.getParentWindow(), &parent);
    editor.notify("Notify:Late");
    EXPECT_EQ(editor.notified, (std::vector<std::string>{"Notify:Late"}));
    EXPECT_EQ(editor.notifySenders, (std::vector<Merra::CBaseObject*>{nullptr}));

    // Wheel and keys go to the frame: the wheel at the last mouse location.
    viewtree::Log log;
    auto* view = new viewtree::RecordingView(CRect(0, 0, 100, 100), "view", &log);
    view->keyAnswer = 1;
    editor.getFrame()->addView(view);
    CPoint at(20, 30);
    editor.getFrame()->onMouseMoved(at, 0);
    log.clear();
    EXPECT_EQ(editor.onWheel(2.0f), 1);
    EXPECT_EQ(editor.onKeyDown(&key), 1);
    EXPECT_EQ(log, (viewtree::Log{"view wheel (20, 30) 2", "view key"}));
    EXPECT_EQ(editor.onKeyUp(&key), 0);  // nobody takes the release
    view->keyAnswer = 0;
    EXPECT_EQ(editor.onKeyDown(&key), 0);  // handled only above 0
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.getFrame(), nullptr);
    editor.notify("Notify:AfterClose");
    EXPECT_EQ(editor.notified.size(), 1u);
}

TEST(CMerrabelEditor, OpenBuildsTheFrameJoinsTheIdleListAndIdlesOnce)
{
    int parent = 0;
    Ostra::IdleList& idleList = Ostra::IdleList::instance();
    const size_t listed = idleList.size();
    LifeEditor editor(nullptr, 400, 300);
    editor.open(&parent);
    ASSERT_EQ(editor.created.size(), 1u);
    CFrame* frame = editor.getFrame();
    EXPECT_EQ(editor.created[0], frame);
    EXPECT_FALSE(editor.openWhenCreated);  // the views are built before the editor counts as open
    EXPECT_EQ(frame->getEditor(), &editor);
    EXPECT_EQ(editortest::headless(*frame)->getParentWindow(), &parent);
    EXPECT_EQ(editor.idles, 1);
    EXPECT_EQ(idleList.size(), listed + 1);

    // A second open without a close lets the first frame go.
    int otherParent = 0;
    editor.open(&otherParent);
    EXPECT_EQ(editor.created.size(), 2u);
    EXPECT_EQ(editor.openWhileRemoved, (std::vector<bool>{false}));
    EXPECT_EQ(editor.getParentWindow(), &otherParent);

    editor.close();
    EXPECT_TRUE(editor.destroyed);
    // isOpen was already false while the views were removed.
    EXPECT_EQ(editor.openWhileRemoved, (std::vector<bool>{false, false}));
    const int idles = editor.idles;
    os::dispatchTimersNow();  // the list drops the entry at its next tick
    EXPECT_EQ(editor.idles, idles);
}

TEST(CMerrabelEditor, IdlePaintsRunsTheHookAndClearsThePendingBlockAfterASecond)
{
    int parent = 0;
    fakeTicks = 5000;
    Merra::installTickCountSource(&readFakeTicks);
    LifeEditor editor;
    editor.open(&parent);
    CFrame* frame = editor.getFrame();
    auto* backBuffer = new Merra::CWin32Bitmap;
    ASSERT_TRUE(backBuffer->create(300, 200));
    auto* renderer = new Merra::CAggRenderer;
    renderer->attach(static_cast<uint8_t*>(backBuffer->getPixels()), 300, 200, -backBuffer->stride);
    frame->setSoftwareBuffers(renderer, backBuffer);
    EXPECT_EQ(editor.getOpenTick(), 5000u);

    editor.pending()[0] = 1;
    editor.pending()[2304] = 9;
    fakeTicks = 6000;  // exactly one second: kept
    editor.idle();
    EXPECT_EQ(editor.idles, 2);
    EXPECT_EQ(editortest::headless(*frame)->getSoftwarePaints(), 1);
    EXPECT_EQ(editor.pending()[2304], 9);
    fakeTicks = 6001;
    editor.idle();
    EXPECT_EQ(editor.pending()[0], 0);
    EXPECT_EQ(editor.pending()[2304], 0);

    // While another thread holds the editor lock (a close on its way), idle does nothing.
    editor.holdLock();
    std::thread([&] { editor.idle(); }).join();
    editor.releaseLock();
    EXPECT_EQ(editor.idles, 3);
    EXPECT_EQ(editortest::headless(*frame)->getSoftwarePaints(), 2);
    editor.close();
    Merra::installTickCountSource(nullptr);
}

TEST(CMerrabelEditor, AFrameWithAnotherHolderLosesItsWindowAtCloseAndGoesAtItsLastForget)
{
    int parent = 0;
    RecordingHostCallback host;
    LifeEditor editor(&host);
    editor.open(&parent);
    CFrame* frame = editor.getFrame();
    frame->remember();  // someone keeps the frame past the close
    editor.close();
    EXPECT_FALSE(editor.destroyed);
    EXPECT_EQ(frame->getPlatformFrame(), nullptr);
    EXPECT_EQ(frame->getEditor(), nullptr);  // it cannot reach the editor any more
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_EQ(frame->getReferenceCount(), 1);
    // Calls on the window-less frame are harmless.
    frame->invalidRect(CRect(0, 0, 10, 10));
    frame->setCursor(1);
    viewtree::FakeParameter parameter;
    parameter.hostIndex = 1;
    frame->performEdit(&parameter);
    EXPECT_TRUE(host.calls.empty());
    frame->forget();
    EXPECT_TRUE(editor.destroyed);

    // Without other holders the close deletes the frame at once, the editor still attached.
    editor.open(&parent);
    editor.close();
    EXPECT_TRUE(editor.destroyed);
}

TEST(CMerrabelEditor, EditorsPairTheirPlatformInitialisationAndDropAFrameLeftOpen)
{
    const int32_t before = Merra::CMerrabelEditor::getInitializationCount();
    {
        RecordingEditor a;
        auto* b = new RecordingEditor;
        EXPECT_EQ(Merra::CMerrabelEditor::getInitializationCount(), before + 2);
        b->open(nullptr);  // no parent: the editor never counts as open
        EXPECT_FALSE(b->isOpen());
        EXPECT_NE(b->getFrame(), nullptr);
        b->getFrame()->addView(new CView(CRect(0, 0, 5, 5)));
        delete b;  // the frame and its view go with it (ASan)
    }
    EXPECT_EQ(Merra::CMerrabelEditor::getInitializationCount(), before);
    RecordingEditor editor;
    EXPECT_TRUE(editor.wantsIdle());
    EXPECT_TRUE(editor.useReplacementTextEdit());
    EXPECT_EQ(editor.setEditorSize(10, 10), 0);  // closed: no frame to ask
}
