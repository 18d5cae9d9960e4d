#pragma once

// An editor-sized frame (1743 x 1118) in a fake window over a scratch content location, with
// the built factory skin active, for the import dialog and the installation guide: clicks go in
// as scripted window input, what the frame passes to the editor is written down with the thread
// it came on, and the loop is pumped until the windows' workers have reported.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ContentImportFixtures.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/os/OsWindow.h"
#include "skin/SkinModelTestSupport.h"
#include "source/skin/SkinOpening.h"
#include "support/EditorFixtures.h"
#include "support/InEditorWindowFixtures.h"
#include "support/PlainWindow.h"

namespace importwindow {

class ThreadNotingEditor : public editortest::RecordingEditor {
public:
    ThreadNotingEditor() : RecordingEditor(nullptr, 1743, 1118) {}
    int32_t onFrameNotify(Merra::CBaseObject* sender, const char* message) override
    {
        threads.push_back(std::this_thread::get_id());
        return RecordingEditor::onFrameNotify(sender, message);
    }
    std::vector<std::thread::id> threads;
};

class ImportWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        Merra::ISkinFileContainer* factory = Merra::openSkinContainer("internal@skins/factory.zip", true, true);
        skin.model.loadSkin(factory);
        factory->release();
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 1743, 1118), &hostWindow, &editor);
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame->getPlatformFrame());
        ASSERT_NE(window, nullptr);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle()));
        ASSERT_NE(native, nullptr);
        // This thread becomes the GUI thread.
        fake->pump();
    }
    void TearDown() override
    {
        // The frame leaves its modal view to whoever set it.
        if (Merra::CView* modal = frame->getModalView()) {
            frame->setModalView(nullptr);
            modal->forget();
        }
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    void click(const Merra::CPoint& where)
    {
        send(gui::RawInput::kButtonPress, where, 0);
        send(gui::RawInput::kButtonRelease, where, gui::kXButton1Mask);
        fake->pump();
    }
    void send(gui::RawInput::Type type, const Merra::CPoint& where, uint32_t state)
    {
        gui::RawInput input;
        input.type = type;
        input.x = int(where.x), input.y = int(where.y);
        input.state = state;
        input.button = 1;
        input.timeMs = time += 700;
        fake->script(native->handle(), input);
    }
    // Pumps until the condition holds (at most five seconds).
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            fake->pumpWaiting(5);
        }
        fake->pump();
        return true;
    }
    // The messages the editor heard that the rescan and the windows send.
    std::vector<std::string> contentMessages() const
    {
        std::vector<std::string> picked;
        for (const std::string& message : editor.notified)
            if (message == "Notify:ConfigChanged" || message == "Notify:ExpansionsChanged")
                picked.push_back(message);
        return picked;
    }
    bool allNotifiedOnThisThread() const
    {
        for (const std::thread::id& id : editor.threads)
            if (id != guiThread)
                return false;
        return true;
    }

    importfixture::ImportLocation location;
    windowtest::FixedTick tick;
    skinmodeltest::InstalledModel skin{""};
    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    int hostWindow = 0;
    uint64_t time = 1000;
    std::thread::id guiThread = std::this_thread::get_id();
    ThreadNotingEditor editor;
    std::unique_ptr<Merra::CFrame> frame;
};

}  // namespace importwindow
