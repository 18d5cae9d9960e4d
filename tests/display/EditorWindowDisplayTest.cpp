// The whole editor in a host's window on a real display at 70 %: a second opening shows the same
// picture, a click on a key starts a voice that the status line counts after the next idle pass,
// a drag on the master volume reaches the host as one gesture, and closing leaves no window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CStatsDisplay.h"
#include "source/editor/views/CMidiKeys.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/EditorFixtures.h"
#include "support/PngFile.h"
#include "support/ScratchConfig.h"

#include <X11/Xlib.h>

namespace {

constexpr double kWindowZoom = 0.7;

// A frame point in the window's pixels.
int windowPixel(double frameCoordinate) { return int(frameCoordinate * kWindowZoom); }

Merra::CModableKnob* findMasterVolume(Merra::CFrame* frame, Ostra::IPluginParameter* parameter)
{
    for (int32_t i = 0; i < frame->getNbViews(); ++i)
        if (auto* knob = dynamic_cast<Merra::CModableKnob*>(frame->getView(i)); knob && knob->getKnobParameter() == parameter)
            return knob;
    return nullptr;
}

int differingPixels(const testsupport::RgbaImage& a, const testsupport::RgbaImage& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0 ? 1 : 0;
    return differing;
}

}  // namespace

TEST(EditorWindowDisplay, KeysMasterVolumeAndReopeningWorkInTheHostsWindow)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    testsupport::ScratchConfig config;
    const displaytest::InstalledFactoryLibrary library;
    editortest::RecordingHostCallback callback;
    auto core = std::make_unique<CQuorvel>(&callback);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    editor->setZoomFactor(kWindowZoom);
    const int width = windowPixel(CQuorvelEditor::kEditorWidth), height = windowPixel(CQuorvelEditor::kEditorHeight);
    const Window hostWindow = host.createTopLevel(0, 0, width, height);
    gui::WindowSystem& system = gui::activeWindowSystem();

    // Opened twice, the window shows the same picture.
    testsupport::RgbaImage pictures[2];
    Window frameWindow = 0;
    for (testsupport::RgbaImage& picture : pictures) {
        if (editor->isOpen())
            editor->close();
        editor->open(reinterpret_cast<void*>(hostWindow));
        displaytest::keepGlDriversLoaded();
        ASSERT_NE(editor->getFrame(), nullptr);
        ASSERT_TRUE(displaytest::showFrameWindow(editor->getFrame()->getPlatformFrame()->getWindowHandle(), frameWindow));
        ASSERT_EQ(host.children(hostWindow).size(), 1u) << "one child window";
        editor->getFrame()->getPlatformFrame()->paintDefault();
        ASSERT_TRUE(displaytest::pumpUntil(system, [] { return true; }));
        picture = host.screenshot(frameWindow);
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
    }
    EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0) << "the second opening shows the same picture";
    if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR"))
        testsupport::writePng(std::string(folder) + "/editor-window.png", pictures[0]);

    // A click on a key plays it; the status line counts the voice after the next idle pass.
    Merra::CMidiKeys* keyboard = editor->pages.keyboard;
    CStatsDisplay* status = editor->pages.statusLine;
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(core->getActiveVoiceCount(), 0);
    const Merra::CRect keys = keyboard->getViewSize();
    // Low on the keys, where only white keys lie, a little right of the middle.
    host.movePointer(frameWindow, windowPixel(keys.left + keys.getWidth() * 0.53), windowPixel(keys.bottom - 12));
    ASSERT_TRUE(displaytest::pumpUntil(system, [] { return true; }));
    host.button(1, true);
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return core->getActiveVoiceCount() > 0; })) << "the key sounds";
    editor->idle();
    EXPECT_EQ(status->getVoiceField()->getShownActive(), core->getActiveVoiceCount());
    EXPECT_GT(status->getVoiceField()->getShownActive(), 0);
    host.button(1, false);
    ASSERT_TRUE(displaytest::pumpUntil(system, [] { return true; }));

    // A drag up the master volume: begin, automation, end, all of its host parameter.
    Ostra::IPluginParameter* volume = core->getModuleParameter(kParamKindMixer, 0, 0);
    ASSERT_NE(volume, nullptr);
    Merra::CModableKnob* knob = findMasterVolume(editor->getFrame(), volume);
    ASSERT_NE(knob, nullptr) << "the master volume knob is in the frame";
    ASSERT_NE(knob->dial, nullptr);
    Merra::CPoint centre((knob->dial->getViewSize().left + knob->dial->getViewSize().right) / 2,
                         (knob->dial->getViewSize().top + knob->dial->getViewSize().bottom) / 2);
    knob->localToFrame(centre);  // the dial's rectangle is in the knob's coordinates
    const double before = volume->getNormalized();
    callback.calls.clear();
    host.movePointer(frameWindow, windowPixel(centre.x), windowPixel(centre.y));
    ASSERT_TRUE(displaytest::pumpUntil(system, [] { return true; }));
    host.button(1, true);
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return !callback.calls.empty(); })) << "the press";
    for (int step = 1; step <= 6; ++step) {
        host.movePointer(frameWindow, windowPixel(centre.x), windowPixel(centre.y) - 6 * step);
        ASSERT_TRUE(displaytest::pumpUntil(system, [] { return true; }));
    }
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return volume->getNormalized() != before; })) << "the drag";
    host.button(1, false);
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return callback.calls.back().kind == "endEdit"; }))
        << "the release";
    ASSERT_GE(callback.calls.size(), 3u);
    EXPECT_EQ(callback.calls.front().kind, "beginEdit");
    int automations = 0;
    for (const editortest::RecordingHostCallback::Call& call : callback.calls) {
        EXPECT_EQ(call.index, volume->hostIndex) << call.kind;
        automations += call.kind == "automate" ? 1 : 0;
    }
    EXPECT_GT(automations, 0);
    EXPECT_EQ(callback.calls.size(), size_t(automations) + 2) << "one begin and one end around the automation";
    EXPECT_GT(volume->getNormalized(), before) << "up turns it up";

    editor->close();
    EXPECT_TRUE(host.children(hostWindow).empty()) << "closing leaves no window";
}
