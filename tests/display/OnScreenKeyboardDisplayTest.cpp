// The on-screen keyboard in an editor window on a real display: a press through XTest on a key
// starts a voice in the engine and shows the key held; the release ends it.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/KeyboardArea.h"
#include "source/editor/views/CMidiKeys.h"
#include "source/engine/CQuorvel.h"
#include "source/skin/SkinOpening.h"
#include "support/engine/EngineTestHarness.h"

#include <X11/Xlib.h>

namespace {

// An editor that shows the factory skin's keyboard alone, moved to the window's top-left.
class KeyboardOnlyEditor : public Merra::CMerrabelEditor {
public:
    explicit KeyboardOnlyEditor(CQuorvel* core) : CMerrabelEditor(nullptr, nullptr), core_(core) { setEditorSize(1620, 170); }
    void onFrameCreated(Merra::CFrame* frame) override
    {
        frame->setBackgroundColor(Merra::CColor(30, 33, 38, 255));
        Merra::CMidiKeys::CInfo info = keyboardarea::keyboardInfo(core_);
        info.rect = Merra::CRect(10, 10, 10 + info.rect.getWidth(), 10 + info.rect.getHeight());
        keys = info.create();
        frame->addView(keys);
    }
    Merra::CMidiKeys* keys = nullptr;

private:
    CQuorvel* core_;
};

}  // namespace

TEST(OnScreenKeyboardDisplay, AnXTestPressOnAKeyStartsAVoiceAndTheReleaseEndsTheNote)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    skinmodeltest::InstalledModel skin("");
    Merra::ISkinFileContainer* factory = Merra::openSkinContainer("internal@skins/factory.zip", true, true);
    skin.model.loadSkin(factory);
    factory->release();
    enginetest::EngineTestHarness engine;
    KeyboardOnlyEditor editor(&engine.core());
    const Window hostWindow = host.createTopLevel(0, 0, 1620, 170);
    editor.open(reinterpret_cast<void*>(hostWindow));
    displaytest::keepGlDriversLoaded();
    ASSERT_NE(editor.keys, nullptr);
    ASSERT_EQ(editor.keys->getNumKeys(), 85);
    Window frameWindow = 0;
    ASSERT_TRUE(displaytest::showFrameWindow(editor.getFrame()->getPlatformFrame()->getWindowHandle(), frameWindow));
    gui::WindowSystem& system = gui::activeWindowSystem();

    // The lower half of middle C, which only the white key covers.
    const Merra::CRect& c = editor.keys->getKey(60).rect;
    host.movePointer(frameWindow, int((c.left + c.right) / 2), int(c.bottom - 10));
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return true; }));
    EXPECT_EQ(engine.core().getActiveVoiceCount(), 0);
    host.button(1, true);
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return editor.keys->getCurrentKey() == 60; })) << "the press";
    EXPECT_TRUE(editor.keys->isKeyOn(0, 60));
    EXPECT_GT(engine.core().getActiveVoiceCount(), 0) << "a voice sounds";
    host.button(1, false);
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return editor.keys->getCurrentKey() == -1; })) << "the release";
    EXPECT_FALSE(editor.keys->isKeyOn(0, 60));
    editor.close();
    EXPECT_EQ(engine.core().getKeyboardDisplay(), nullptr);
}
