// The main editor object: the zoom it opens at (registry, desktop file, Shift at opening), the
// replacement text edit setting, the skin setting's rebuild of the expansion browser page, the
// opening and closing life with a core, its message boxes clicked through the fake window
// system, and the idle interval of the frame-rate setting.
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/editor/CQuorvelEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/IdleList.h"
#include "framework/ResourceStore.h"
#include "framework/ResourcePackAccess.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsTimer.h"
#include "platform/os/OsWindow.h"
#include "skin/SkinModelTestSupport.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CCustomLFOShape.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/ContentImportRequestRecorder.h"
#include "support/DisplayCanvas.h"
#include "support/FakeWindowInput.h"
#include "support/InEditorWindowFixtures.h"
#include "support/MessageBoxRecorder.h"
#include "support/PlainWindow.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

#include "source/editor/widgets/CQuorvelLookAndFeel.h"
#include "support/editor/RecordingEditorLayer.h"

namespace quorveleditortest {

using Merra::CBasicMessageBox;

// A data root (desktop, settings) and a registry of the test's own.
class ScratchWorld {
public:
    ScratchWorld() : registry_(testsupport::makeTemporaryFolder("qv-registry"))
    {
        environment_.set("QUORVEL_REGISTRY_ROOT", registry_.c_str());
    }
    ~ScratchWorld()
    {
        std::error_code ignored;
        std::filesystem::remove_all(registry_, ignored);
    }
    void putForceFile()
    {
        const std::filesystem::path desktop = config.root() / "Desktop";
        std::filesystem::create_directories(desktop);
        std::ofstream(desktop / "force_quorvel_50.txt") << "";
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel model{""};

private:
    std::filesystem::path registry_;
    testsupport::EnvironmentOverride environment_;
};

std::unique_ptr<CQuorvelEditor> makeEditor() { return std::make_unique<CQuorvelEditor>(nullptr); }

TEST(CQuorvelEditorZoom, TheRegistryAndTheDesktopFileSetTheZoomAndItIsWrittenBack)
{
    struct Row {
        const char* name;
        const char* stored;  // null: no value
        bool forceFile;
        double zoom;
        int32_t written;
    } const rows[] = {
        {"no value", nullptr, false, 1.0, 100},
        {"130", "130", false, 1.3, 130},
        {"70", "70", false, 0.7, 70},
        {"force file", "130", true, 0.5, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchWorld world;
        if (row.stored)
            CQuorvel::writeRegistryString("EditorScale", row.stored);
        if (row.forceFile)
            world.putForceFile();
        EXPECT_EQ(CQuorvelEditor::isHalfZoomForced(), row.forceFile);
        auto editor = makeEditor();
        // Computed in single precision.
        EXPECT_NEAR(editor->getZoomFactor(), row.zoom, 1e-6);
        EXPECT_EQ(CQuorvel::readRegistryString("EditorScale", ""), std::to_string(row.written));
        int32_t width = 0, height = 0;
        editor->getSize(width, height);
        EXPECT_EQ(width, int32_t(1743 * float(row.zoom)));
        EXPECT_EQ(height, int32_t(1118 * float(row.zoom)));
    }
}

TEST(CQuorvelEditorZoom, ReplacementTextEditOnlyForTrueInAnyCase)
{
    struct Row {
        const char* stored;  // null: no value
        bool replaced;
    } const rows[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"yes", false}, {"1", false}, {nullptr, false}};
    ScratchWorld world;
    auto editor = makeEditor();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "(none)");
        CQuorvel::writeRegistryString("replace_text_edit", row.stored ? row.stored : "");
        if (!row.stored)
            std::filesystem::remove_all(std::filesystem::path(std::getenv("QUORVEL_REGISTRY_ROOT")));
        EXPECT_EQ(editor->useReplacementTextEdit(), row.replaced);
    }
}

// The editor's frame in a fake window, its buttons clicked as window input.
class CQuorvelEditorWindow : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
    }
    void TearDown() override
    {
        if (editor && editor->isOpen())
            editor->close();
        editor.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }
    void open()
    {
        if (!editor)
            editor = makeEditor();
        editor->open(&hostWindow);
        native = testsupport::fakeWindowOf(*editor->getFrame());
        ASSERT_NE(native, nullptr);
    }
    void click(const Merra::CRect& r)
    {
        const int x = int((r.left + r.right) / 2), y = int((r.top + r.bottom) / 2);
        send(gui::RawInput::kButtonPress, x, y, 0);
        send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask);
        fake->pump();
    }
    void send(gui::RawInput::Type type, int x, int y, uint32_t state) { events.queue(*native, type, x, y, 1, state); }
    std::vector<CBasicMessageBox*> boxes() const
    {
        std::vector<CBasicMessageBox*> found;
        Merra::CFrame* frame = editor->getFrame();
        for (int32_t i = 0; frame && i < frame->getNbViews(); ++i)
            if (auto* box = dynamic_cast<CBasicMessageBox*>(frame->getView(i)); box && !box->isClosed())
                found.push_back(box);
        return found;
    }

    ScratchWorld world;
    windowtest::FixedTick tick;
    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    int hostWindow = 0;
    testsupport::FakeWindowEvents events;
    std::unique_ptr<CQuorvelEditor> editor;
};

TEST_F(CQuorvelEditorWindow, ShiftAloneAtOpeningHalvesTheZoomAndAButtonTooKeepsIt)
{
    struct Row {
        const char* name;
        uint32_t pointer;  // X masks
        double zoom;
        const char* written;
    } const rows[] = {
        {"nothing held", 0, 1.0, "100"},
        {"shift", gui::kXShiftMask, 0.5, "50"},
        {"shift and a button", gui::kXShiftMask | gui::kXButton1Mask, 1.0, "100"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQuorvel::writeRegistryString("EditorScale", "100");
        editor = makeEditor();
        fake->setPointer(10, 10, row.pointer);
        open();
        EXPECT_NEAR(editor->getZoomFactor(), row.zoom, 1e-9);
        EXPECT_EQ(CQuorvel::readRegistryString("EditorScale", ""), row.written);
        editor->close();
        editor.reset();
    }
    fake->setPointer(0, 0, 0);
}

TEST_F(CQuorvelEditorWindow, OkAndCancelReachTheHandlerAfterTheBoxHasClosed)
{
    open();
    for (const int32_t pressed : {0, 1}) {
        SCOPED_TRACE(pressed);
        std::vector<int32_t> heard;
        bool closedFirst = false;
        CBasicMessageBox* box = nullptr;
        Merra::showMessageBox(
            editor.get(), "OK|CANCEL",
            [&](int32_t button) {
                heard.push_back(button);
                closedFirst = box && box->isClosed();
            },
            0, nullptr, "Question", "Sure?");
        ASSERT_EQ(boxes().size(), 1u);
        box = boxes()[0];
        EXPECT_EQ(box->getLookAndFeel(), gQuorvelLookAndFeel);
        ASSERT_EQ(box->getButtons().size(), 2u);
        EXPECT_STREQ(box->getButtons()[size_t(pressed)].text, pressed == 0 ? "OK" : "CANCEL");
        click(box->getButtons()[size_t(pressed)].rect);
        EXPECT_EQ(heard, std::vector<int32_t>{pressed});
        EXPECT_TRUE(closedFirst);
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(CQuorvelEditorWindow, AnOutsideTextShowsAsItStandsAndAWorkersBoxOpensAtTheNextPass)
{
    open();
    testsupport::MessageBoxRecorder requests(*editor);
    Merra::showMessageBox(editor.get(), "OK", nullptr, 0, nullptr, "Note", "%s", "50%d done");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0]->getText(), "50%d done");
    click(boxes()[0]->getButtons()[0].rect);
    ASSERT_TRUE(boxes().empty());

    fake->pump();  // the test's thread is the GUI thread from here on
    std::thread worker([this] {
        Merra::showMessageBox(editor.get(), "OK", nullptr, 0, nullptr, "From a job", "%s", "loaded");
    });
    worker.join();
    EXPECT_TRUE(boxes().empty()) << "the view tree is the GUI thread's";
    fake->pump();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0]->getTitle(), "From a job");
    EXPECT_EQ(requests.requests().size(), 2u) << "every request is kept as asked";
}

TEST_F(CQuorvelEditorWindow, APresetMessageWhileClosedShowsOnceAtTheNextOpening)
{
    editor = makeEditor();
    EXPECT_TRUE(editor->isPendingMessageShown());
    editor->showMessageFromPreset("Error", "Version 2.0 or higher %s");
    EXPECT_FALSE(editor->isPendingMessageShown());
    open();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0]->getTitle(), "Error");
    EXPECT_EQ(boxes()[0]->getText(), "Version 2.0 or higher %s");
    ASSERT_EQ(boxes()[0]->getButtons().size(), 1u);
    EXPECT_STREQ(boxes()[0]->getButtons()[0].text, "OK");
    EXPECT_TRUE(editor->isPendingMessageShown());
    editor->close();
    open();
    EXPECT_TRUE(boxes().empty()) << "shown once";

    editor->showMessageFromPreset("Warning!", "open now");
    ASSERT_EQ(boxes().size(), 1u) << "while open at once";
    EXPECT_EQ(boxes()[0]->getText(), "open now");
}

TEST_F(CQuorvelEditorWindow, TheModulePresetUpdateIsOfferedWhileItsFileIsMissingAndOkImportsTheBuiltInArchive)
{
    const std::string folder = CQuorvel::getContentPath(1);
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path marker = std::filesystem::path(folder) / "Chords" / "Basic Chords 1.arpPreset";
    std::filesystem::remove(marker);
    EXPECT_TRUE(CQuorvelContentUpdater::isUpdateNeeded());
    std::filesystem::create_directories(marker.parent_path());
    std::ofstream(marker) << "preset";
    EXPECT_FALSE(CQuorvelContentUpdater::isUpdateNeeded());

    Merra::beginResourcePackAccess();
    int32_t size = 0;
    void* entry = Ostra::ResourceStore::getResource("updates/settings_update.zip", &size);
    ASSERT_NE(entry, nullptr);
    const std::vector<uint8_t> archive(static_cast<uint8_t*>(entry), static_cast<uint8_t*>(entry) + size);
    Ostra::ResourceStore::releaseResource(entry);
    Merra::endResourcePackAccess();
    ASSERT_FALSE(archive.empty());

    open();
    testsupport::ContentImportRequestRecorder imports;
    struct Row {
        const char* name;
        size_t button;
        size_t imports;
    } const rows[] = {{"CANCEL", 1, 0}, {"OK", 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor->open_content_updater(editor->getFrame());
        ASSERT_EQ(boxes().size(), 1u);
        CBasicMessageBox* box = boxes()[0];
        EXPECT_EQ(box->getTitle(), "Question");
        EXPECT_EQ(box->getText(), "There is an update for the module-presets (ie. Arpeggiator).\nDo you want to install it?");
        ASSERT_EQ(box->getButtons().size(), 2u);
        EXPECT_STREQ(box->getButtons()[row.button].text, row.name);
        click(box->getButtons()[row.button].rect);
        EXPECT_TRUE(boxes().empty());
        ASSERT_EQ(imports.requests().size(), row.imports);
    }
    const Merra::ContentImportRequest& request = imports.requests()[0];
    EXPECT_EQ(request.frame, editor->getFrame());
    EXPECT_TRUE(request.autoStart) << "the import starts at once";
    EXPECT_EQ(request.data, archive) << "the built-in update archive";
}

// The editor's window as the OpenGL one paints: every paint message draws the whole frame, here
// onto a CPU canvas, and keeps the ink (sum of channels) inside the readout's rectangle.
class FadeCountingWindow : public Merra::CFrameWin32 {
public:
    using CFrameWin32::CFrameWin32;
    void paint(os::WindowHandle) override
    {
        Merra::CFrame* frame = getFrame();
        Merra::CFrameLock lock(frame);
        auto* hack = dynamic_cast<CFrameHack*>(frame);
        if (!hack || !hack->getReadout())
            return;
        const Merra::CRect& size = frame->getViewSize();
        const auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(size.getWidth()), int(size.getHeight()));
        // A context without a frame clips to 1000 x 1000 by default.
        canvas->context()->setClipRect(size);
        frame->setDirty(true);
        frame->draw(canvas->context());
        canvas->finish();
        const Merra::CRect r = hack->getReadout()->getViewSize();
        int64_t ink = 0;
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const Merra::CColor c = canvas->at(x, y);
                ink += c.red + c.green + c.blue;
            }
        inks.push_back(ink);
    }
    static inline std::vector<int64_t> inks;
};

Merra::IFrame* fadeCountingWindow(Merra::CFrame* frame, const Merra::CRect& rect, void* parentWindow)
{
    return new FadeCountingWindow(frame, rect, parentWindow);
}

// The thread's timers count on the fixture's tick while it is installed.
windowtest::FixedTick* fadeTestTick = nullptr;
uint32_t readFadeTestTick() { return fadeTestTick->get(); }
struct FadeTestTimerClock {
    explicit FadeTestTimerClock(windowtest::FixedTick& tick)
    {
        fadeTestTick = &tick;
        os::installTimerTickSource(&readFadeTestTick);
    }
    ~FadeTestTimerClock() { os::installTimerTickSource(nullptr); }
};

TEST_F(CQuorvelEditorWindow, WithNoInputARunningFadeIsPaintedOncePerIdleInterval)
{
    FadeCountingWindow::inks.clear();
    Merra::installPlatformFrameFactory(&fadeCountingWindow);
    const FadeTestTimerClock clock(tick);
    open();
    fake->pump();  // timers started before the clock's change are due once
    auto* frame = dynamic_cast<CFrameHack*>(editor->getFrame());
    ASSERT_NE(frame, nullptr);
    CFadingReadout* readout = frame->getReadout();
    ASSERT_NE(readout, nullptr);
    ASSERT_GT(readout->getViewSize().getWidth(), 0);
    for (int k = 0; k < 3; ++k)
        fake->pump();
    ASSERT_FALSE(FadeCountingWindow::inks.empty()) << "the first paint";
    const int64_t blank = FadeCountingWindow::inks.back();

    readout->setText("CUTOFF 1.20 KHZ");
    // The value holds for a second, then fades: each idle pass paints the frame once.
    tick.advance(CFadingReadout::kHoldMs + 100);
    for (int k = 0; k < 3; ++k)
        fake->pump();
    int64_t previous = 0;
    for (int pass = 0; pass < 5; ++pass) {
        SCOPED_TRACE(pass);
        const size_t before = FadeCountingWindow::inks.size();
        // Within an interval nothing paints, however often the loop runs.
        const uint32_t interval = uint32_t(Ostra::IdleList::instance().getInterval());
        tick.advance(interval - 1);
        for (int k = 0; k < 5; ++k)
            fake->pump();
        EXPECT_EQ(FadeCountingWindow::inks.size(), before) << "no paint before the interval is over";
        tick.advance(1);
        for (int k = 0; k < 5; ++k)
            fake->pump();
        ASSERT_EQ(FadeCountingWindow::inks.size(), before + 1) << "one paint per interval";
        const int64_t ink = FadeCountingWindow::inks.back();
        EXPECT_GT(ink, blank) << "the value still shows";
        if (pass > 0) {
            EXPECT_LT(ink, previous) << "and fades from pass to pass";
        }
        previous = ink;
    }
}

TEST(CQuorvelEditorFrameRate, TheModeGivesTheIdleIntervalAtOpeningAndFromTheSystemPage)
{
    struct Row {
        const char* mode;
        int32_t interval;
    } const rows[] = {{"HIGH", 16}, {"MID", 33}, {"ECO", 50}, {"eco", 40}, {"", 40}, {"ULTRA", 40}};
    ScratchWorld world;
    CConfigStore::registerSetting("FPSMode", "ECO", "FPS Mode", 9, "ECO|MID|HIGH");
    auto editor = makeEditor();
    int parent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        Ostra::IdleList::instance().setInterval(Ostra::IdleList::kDefaultInterval);
        applyFPSMode(row.mode);
        EXPECT_EQ(Ostra::IdleList::instance().getInterval(), row.interval);

        Ostra::IdleList::instance().setInterval(Ostra::IdleList::kDefaultInterval);
        CConfigStore::getValue("FPSMode") = row.mode;
        editor->open(&parent);
        EXPECT_EQ(Ostra::IdleList::instance().getInterval(), row.interval) << "at opening";
        editor->close();
    }
    Ostra::IdleList::instance().setInterval(Ostra::IdleList::kDefaultInterval);
}

TEST(CQuorvelEditorSkin, ANewSkinRebuildsTheOwnedExpansionBrowserAndBadNamesGiveTheFactorySkin)
{
    ScratchWorld world;
    CConfigStore::registerSetting("SkinFile", "", "", 0, nullptr);
    auto editor = makeEditor();
    editor->applySkinSetting();
    EXPECT_EQ(editor->getExpansionBrowser(), nullptr);
    editor->createExpansionBrowser_2(nullptr);
    ASSERT_NE(editor->getExpansionBrowser(), nullptr);
    // Pages are held here so that a new one cannot take a released one's address.
    Merra::CBaseObject* first = editor->getSharedObject();

    editor->applySkinSetting();
    EXPECT_EQ(editor->getExpansionBrowser(), first) << "the same setting";
    for (const char* name : {"../x", "a/b"}) {
        SCOPED_TRACE(name);
        Merra::CBaseObject* before = editor->getSharedObject();
        CConfigStore::getValue("SkinFile") = name;
        editor->applySkinSetting();
        EXPECT_EQ(editor->getLoadedSkinName(), name);
        EXPECT_STREQ(world.model.model.getContainer()->getName(), "skins/factory.zip");
        EXPECT_NE(editor->getExpansionBrowser(), before) << "rebuilt for the new skin";
        before->forget();
    }
    first->forget();
}

// A view that counts its instances.
class MarkerView : public Merra::CView {
public:
    MarkerView() : CView(Merra::CRect(0, 0, 10, 10)) { ++alive; }
    ~MarkerView() override { --alive; }
    static inline int alive = 0;
};

int markersIn(Merra::CFrame* frame)
{
    int found = 0;
    for (int32_t i = 0; i < frame->getNbViews(); ++i)
        found += dynamic_cast<MarkerView*>(frame->getView(i)) ? 1 : 0;
    return found;
}

// Hears the idle message.
class IdleListener : public Merra::CView {
public:
    IdleListener() : CView(Merra::CRect(0, 0, 10, 10)) {}
    int32_t notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == Notify::kOnEditorIdle)
            ++idles;
        return CView::notify(sender, message);
    }
    int idles = 0;
};

TEST(CQuorvelEditorIdle, EachPassOfTheOpenEditorTellsThePagesAndInvalidatesTheWholeFrame)
{
    ScratchWorld world;
    auto editor = makeEditor();
    editor->idle();  // closed: nothing to tell
    int parent = 0;
    editor->open(&parent);
    auto* listener = new IdleListener();
    editor->getFrame()->addView(listener);
    auto* window = dynamic_cast<Merra::CHeadlessFrame*>(editor->getFrame()->getPlatformFrame());
    ASSERT_NE(window, nullptr);
    for (int pass = 1; pass <= 3; ++pass) {
        window->clearInvalidatedRects();
        editor->idle();
        EXPECT_EQ(listener->idles, pass);
        ASSERT_FALSE(window->getInvalidatedRects().empty());
        const Merra::CRect& whole = window->getInvalidatedRects().back();
        EXPECT_EQ(whole.getWidth(), CQuorvelEditor::kEditorWidth);
        EXPECT_EQ(whole.getHeight(), CQuorvelEditor::kEditorHeight);
    }
    editor->close();
}

// With a core: what closing does and what survives two openings.
class CQuorvelEditorLife : public testing::Test {
protected:
    CQuorvel& core() { return engine.core(); }
    CQuorvelEditor& editor() { return *core().getQuorvelEditor(); }
    int32_t closingMessages() { return testsupport::editorCalls(editor()).count(Notify::EditorWillBeClosed); }

    enginetest::EngineTestHarness engine;
    int parentWindow = 0;
};

TEST_F(CQuorvelEditorLife, ClosingTellsTheViewsOnceWaitsForALoadAndEachOpeningIsFresh)
{
    testsupport::editorCalls(editor()).clear();
    editor().close();
    EXPECT_EQ(closingMessages(), 0) << "no frame, no message";

    editor().setModWheelDisplay(0.7f);
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        testsupport::editorCalls(editor()).clear();
        core().getUndoManager()->clear();
        editor().open(&parentWindow);
        Merra::CFrame* frame = editor().getFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(markersIn(frame), 0) << "a fresh frame";
        frame->addView(new MarkerView());
        EXPECT_EQ(MarkerView::alive, 1);
        EXPECT_EQ(core().getUndoManager()->getStepCount(), 0) << "the history starts empty";
        if (cycle == 0)
            editor().setZoomFactor(1.3);
        EXPECT_NEAR(editor().getZoomFactor(), 1.3, 1e-9);
        EXPECT_FLOAT_EQ(editor().getModWheelDisplay(), 0.7f);

        // A load on its job while the window closes: closing returns after it.
        void* data = nullptr;
        int32_t size = 0;
        core().getPresetHolder()->writePresetData(&data, &size);
        const std::vector<uint8_t> blob(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        ASSERT_TRUE(core().getPresetHolder()->setDataChunk(blob.data(), size, true));
        editor().close();
        EXPECT_FALSE(core().getPresetHolder()->loadRunning.load());
        EXPECT_EQ(core().getPresetHolder()->loadSteps.load(), CQuorvelPreset::kLoadSteps);
        EXPECT_EQ(closingMessages(), 1);
        EXPECT_EQ(editor().getFrame(), nullptr);
        EXPECT_EQ(MarkerView::alive, 0) << "the views die with the frame";
    }
}

// The icons of the three custom shapes, as each opening leaves them, are what drawing them again
// from the shapes gives: the first opening with the rising default shape, the second after the
// first shape was turned into a fall while the window was closed.
TEST_F(CQuorvelEditorLife, EachOpeningDrawsTheCustomShapeIconsOfTheShapesAsTheyStand)
{
    const auto iconPixels = [this] {
        std::vector<std::vector<uint8_t>> icons;
        for (int32_t i = 0; i < 6; ++i) {
            Merra::CBitmap* icon = editor().getCustomShapeIcon(i);
            const auto* pixels = static_cast<const uint8_t*>(icon->getPixelBuffer());
            icons.emplace_back(pixels, pixels + size_t(icon->getWidth() * icon->getHeight() * 4));
        }
        return icons;
    };
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle == 1) {
            CCustomLFOShape::envelope_t* shape = core().getCustomLFOShape(0);
            shape->clearPoints();
            libFX::NPoint fall;
            fall.timeMs = 1.0;
            fall.level = 0.0f;
            shape->insertPoint(-1, fall);
            shape->startLevel = 1.0f;
            shape->updateAllPoints();
        }
        editor().open(&parentWindow);
        const std::vector<std::vector<uint8_t>> opened = iconPixels();
        for (const std::vector<uint8_t>& icon : opened)
            EXPECT_TRUE(std::any_of(icon.begin(), icon.end(), [](uint8_t byte) { return byte != 0; })) << "drawn";
        editor().getFrame()->notify(nullptr, Notify::CustomLFOShapeChanged);
        EXPECT_TRUE(iconPixels() == opened) << "the opening drew the icons of the shapes as they stand";
        if (cycle == 1) {
            EXPECT_FALSE(opened[0] == opened[2]) << "the first shape falls, the second rises";
        }
        editor().close();
    }
}

TEST_F(CQuorvelEditorLife, TheTagDatabaseUpdatesAtOpeningAndOnASavedPresetAfterACancel)
{
    Merra::CTagDatabase& tags = editor().getTagDatabase();
    auto ended = [&] {
        for (int k = 0; k < 20000 && tags.isUpdateThreadRunning(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !tags.isUpdateThreadRunning();
    };
    EXPECT_TRUE(tags.needsUpdate());
    editor().open(&parentWindow);
    ASSERT_TRUE(ended());
    EXPECT_FALSE(tags.needsUpdate()) << "the opening ran an update";
    Merra::CFrame* frame = editor().getFrame();
    frame->notify(nullptr, Notify::CancelTagUpdate);
    EXPECT_EQ(tags.getRunFlag(), 0);
    frame->notify(nullptr, Notify::PresetSaved);
    EXPECT_EQ(tags.getRunFlag(), 1);
    ASSERT_TRUE(ended());
    editor().close();
    EXPECT_EQ(tags.getRunFlag(), 0);
}

TEST_F(CQuorvelEditorLife, TabStatesKeepTheirRangeAndTheDrumKitsState)
{
    editor().setOscViewState(8, 5);
    editor().setOscViewState(9, 2);
    editor().setOscViewState(-1, 2);
    EXPECT_EQ(editor().getOscTabState(8), 5);
    EXPECT_EQ(editor().getOscTabState(9), 0);
    editor().setOscViewState(3, 7);
    EXPECT_EQ(editor().getOscTabState(3), 0) << "oscillator 4 plays no sample";
    EXPECT_EQ(editor().getOscTabState(3), 0) << "and the stored value was reset";
    ASSERT_NE(editor().getTableManipulator(7), nullptr);
    EXPECT_TRUE(editor().getTableManipulator(7)->rowsPrepared()) << "ready for the page that asked";
    EXPECT_EQ(editor().getTableManipulator(8), nullptr);
    ASSERT_NE(editor().getCustomShapeIcon(5), nullptr);
    EXPECT_EQ(editor().getCustomShapeIcon(0)->getWidth(), 67);
    EXPECT_EQ(editor().getCustomShapeIcon(0)->getHeight(), 42);
    EXPECT_EQ(editor().getCustomShapeIcon(1)->getWidth(), 52);
    EXPECT_EQ(editor().getCustomShapeIcon(1)->getHeight(), 52);
}

}  // namespace quorveleditortest
