// The key-zone page in an editor window on a real display: the same drag of a row's low key,
// played twice through XTest, sets the same zone in the engine both times.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "platform/os/OsWindow.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/views/CKeyZoneView.h"
#include "source/editor/views/CMidiKeyRangeView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/skin/SkinOpening.h"
#include "support/engine/EngineTestHarness.h"

#include <X11/Xlib.h>

namespace {

// An editor that shows the key-zone page alone, as the centre tab page holds it.
class KeyZoneEditor : public Merra::CMerrabelEditor {
public:
    // The size equals the host window the test creates, 782 x 372, so the page is fully inside it.
    // The base class gets no plugin and no callback; the page reaches the engine through the core
    // alone.
    explicit KeyZoneEditor(CQuorvel* core) : CMerrabelEditor(nullptr, nullptr), core_(core) { setEditorSize(782, 372); }
    void onFrameCreated(Merra::CFrame* frame) override
    {
        frame->setBackgroundColor(Merra::CColor(30, 33, 38, 255));
        // This runs while the editor opens, so both pointers stay null until then. The page is
        // expected as the container's first child, and a child of another type would leave it
        // null, which the test asserts against after opening.
        container = CreateKeyZoneGUIModule(frame, core_);
        frame->addView(container);
        page = dynamic_cast<Merra::CKeyZoneView*>(container->getView(0));
    }
    Merra::CViewContainer* container = nullptr;
    Merra::CKeyZoneView* page = nullptr;

private:
    // Borrowed, not owned: the test declares the engine harness before the editor, so the core is
    // destroyed after it.
    CQuorvel* core_;
};

}  // namespace

TEST(KeyZonePageDisplay, ALowKeyDragRepeatedThroughXTestGivesTheSameZone)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    skinmodeltest::InstalledModel skin("");
    Merra::ISkinFileContainer* factory = Merra::openSkinContainer("internal@skins/factory.zip", true, true);
    skin.model.loadSkin(factory);
    factory->release();
    enginetest::EngineTestHarness engine;
    CModuleKeeper& keeper = engine.keeper();
    // The drag works on zone 1, the second one, so two modules must be active. The loop also ends
    // when no inactive module can be activated.
    while (keeper.countActiveModules(4) < 2 && keeper.activateFirstInactive(4)) {
    }
    KeyZoneEditor editor(&engine.core());
    const Window hostWindow = host.createTopLevel(0, 0, 782, 372);
    editor.open(reinterpret_cast<void*>(hostWindow));
    displaytest::keepGlDriversLoaded();
    ASSERT_NE(editor.page, nullptr);
    Window frameWindow = 0;
    ASSERT_TRUE(displaytest::showFrameWindow(editor.getFrame()->getPlatformFrame()->getWindowHandle(), frameWindow));
    gui::WindowSystem& system = gui::activeWindowSystem();

    Merra::CMidiKeyRangeView* keys = editor.page->rows[1]->keyRange;
    const auto windowPoint = [&](int32_t key) {
        const Merra::CRect& bar = keys->barRect;
        // One pixel left of the key's right edge still falls on that key, and three above the
        // bar's bottom on the bar. The result is turned into frame coordinates because the pointer
        // is moved relative to the frame window.
        Merra::CPoint p(keys->keyRight(key, keys->getViewSize().left) - 1, bar.bottom - 3);
        keys->localToFrame(p);
        return p;
    };
    int32_t results[2][2] = {};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Both runs must start from the same zone, or the second would find the low key at 48 and
        // its press at 36 would miss it. The engine is set directly, so the view learns of it
        // through the notification below.
        engine.core().setKeyZoneLow(1, 36);
        engine.core().setKeyZoneFadeLow(1, 40);
        engine.core().setKeyZoneFadeHigh(1, 90);
        engine.core().setKeyZoneHigh(1, 100);
        editor.getFrame()->notify(nullptr, Notify::PresetChanged);
        ASSERT_EQ(keys->keyLow, 36);
        const Merra::CPoint from = windowPoint(36), to = windowPoint(48);
        host.movePointer(frameWindow, int(from.x), int(from.y));
        ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return true; }));
        host.button(1, true);
        // XTest input arrives asynchronously, so each step waits for the view's own state before
        // the next is sent.
        ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return keys->mouseDown; })) << "the press";
        host.movePointer(frameWindow, int(to.x), int(to.y));
        ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return keys->keyLow != 36; })) << "the drag";
        host.button(1, false);
        ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return !keys->mouseDown; })) << "the release";
        results[run][0] = engine.core().getKeyZoneLow(1);
        results[run][1] = engine.core().getKeyZoneFadeLow(1);
    }
    EXPECT_EQ(results[0][0], 48);
    // The drag from 36 to 48 adds 12 keys, and the low fade goes from 40 to 52, keeping its
    // distance of 4.
    EXPECT_EQ(results[0][1], 52) << "the low fade moved with the key";
    EXPECT_EQ(results[1][0], results[0][0]);
    EXPECT_EQ(results[1][1], results[0][1]);
    editor.close();
}
