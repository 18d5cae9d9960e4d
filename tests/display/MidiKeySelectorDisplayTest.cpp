// The MIDI key selector in an editor window on a real display: a click opens the keyboard, a
// press on a key chooses it and the release closes the keyboard, played twice through XTest for
// two keys; screenshots show the keys while open and the frame's background once closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_IFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/os/OsWindow.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/skin/SkinOpening.h"
#include "support/PngFile.h"
#include "support/ViewTreeFixtures.h"

#include <X11/Xlib.h>

namespace {

// The test presses keys at 8 pixels each; at that width the 128 MIDI notes take 1024 pixels, which
// fit in 1100.
constexpr int kKeySelectorWidth = 1100, kKeySelectorHeight = 140;
// This is also the reference colour for the pixel counts, so the frame and the check must share
// it.
const Merra::CColor kKeySelectorBackground(30, 33, 38, 255);

// An editor that shows one key selector, bound to a parameter.
class KeySelectorEditor : public Merra::CMerrabelEditor {
public:
    KeySelectorEditor() : CMerrabelEditor(nullptr, nullptr) { setEditorSize(kKeySelectorWidth, kKeySelectorHeight); }
    void onFrameCreated(Merra::CFrame* frame) override
    {
        frame->setBackgroundColor(kKeySelectorBackground);
        selector = new Merra::CMidiKeySelector(Merra::CRect(20, 10, 80, 26));
        selector->setParameter(&parameter);
        // The callback records each report it gets, repeats included, so the final comparison of
        // the list also proves how often it was called.
        selector->setNoteCallback([this](Merra::CMidiKeySelector*, int32_t note) { notes.push_back(note); });
        frame->addView(selector);
    }
    Merra::CMidiKeySelector* selector = nullptr;
    viewtree::FakeParameter parameter{"Key", ""};
    std::vector<int32_t> notes;
};

// Pixels of the rectangle that stand out from the frame's background.
int keySelectorInk(const testsupport::RgbaImage& image, const Merra::CRect& r)
{
    // The right and bottom edges are clipped to the image; left and top are not, so the rectangle
    // must not start at negative coordinates.
    int ink = 0;
    for (int y = int(r.top); y < int(r.bottom) && y < image.height; ++y)
        for (int x = int(r.left); x < int(r.right) && x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            // The three channel differences are added and must exceed 60. A pixel of (50, 53, 58)
            // is 20 away in each channel, 60 in total, and does not count; one step more in a
            // channel does.
            ink += std::abs(p[0] - kKeySelectorBackground.red) + std::abs(p[1] - kKeySelectorBackground.green) +
                               std::abs(p[2] - kKeySelectorBackground.blue) >
                           60
                       ? 1
                       : 0;
        }
    return ink;
}

}  // namespace

TEST(MidiKeySelectorDisplay, AKeyChosenThroughXTestSetsTheNoteAndTheReleaseCloses)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    skinmodeltest::InstalledModel skin("");
    Merra::ISkinFileContainer* factory = Merra::openSkinContainer("internal@skins/factory.zip", true, true);
    skin.model.loadSkin(factory);
    factory->release();
    KeySelectorEditor editor;
    const Window hostWindow = host.createTopLevel(0, 0, kKeySelectorWidth, kKeySelectorHeight);
    editor.open(reinterpret_cast<void*>(hostWindow));
    displaytest::keepGlDriversLoaded();
    ASSERT_NE(editor.selector, nullptr);
    Merra::CFrame* frame = editor.getFrame();
    Window frameWindow = 0;
    ASSERT_TRUE(displaytest::showFrameWindow(frame->getPlatformFrame()->getWindowHandle(), frameWindow));
    gui::WindowSystem& system = gui::activeWindowSystem();
    // The condition is never true, so this handles events for the whole given time.
    const auto pump = [&](int ms) { displaytest::pumpUntil(system, [] { return false; }, ms); };
    // Four rounds of invalidating, idling and pumping, about 160 ms in all, let the current state
    // reach the window before a screenshot is taken.
    const auto paint = [&] {
        for (int k = 0; k < 4; ++k) {
            frame->invalidRect(frame->getViewSize());
            editor.idle();
            pump(40);
        }
    };
    Merra::CMidiKeySelector* selector = editor.selector;
    // Two different keys show that the keyboard opens again after closing and that the second
    // choice replaces the first.
    const int32_t keys[] = {64, 40};
    for (const int32_t key : keys) {
        SCOPED_TRACE(key);
        host.movePointer(frameWindow, 40, 18);
        pump(20);
        host.click(1);
        ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return frame->getModalView() != nullptr; })) << "opened";
        // The container is fetched anew in each round, because the selector gives null for it once
        // the keyboard has closed.
        Merra::CViewContainer* container = selector->getModalContainer();
        ASSERT_NE(container, nullptr);
        auto* keyboard = dynamic_cast<Merra::MidiPopUpView*>(container->getView(0));
        ASSERT_NE(keyboard, nullptr);
        const Merra::CRect r = keyboard->getViewSize();
        paint();
        const testsupport::RgbaImage open = host.screenshot(frameWindow);
        ASSERT_GT(open.width, 0);
        // When the variable names a directory, the open keyboard is saved there, for example as
        // open64.png. Otherwise nothing is written.
        if (const char* dump = std::getenv("QV_DUMP_KEYSELECTOR"))
            testsupport::writePng(std::string(dump) + "/open" + std::to_string(key) + ".png", open);
        // The limit amounts to an average of more than ten differing pixels in every column of the
        // keys' area, far more than an outline would give.
        EXPECT_GT(keySelectorInk(open, keyboard->getKeysRect()), int(keyboard->getKeysRect().getWidth()) * 10)
            << "the keys are drawn";

        // Keys start 2 pixels in and are 8 wide, and the press goes 3 pixels into the key: key 64
        // is at left + 517, key 40 at left + 325.
        const int x = int(r.left + 2 + 8 * key + 3), y = int(r.top + 20);
        host.movePointer(frameWindow, x, y);
        pump(20);
        host.button(1, true);
        // The note must be set while the button is still down, so this wait comes before the
        // release is sent.
        ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return selector->getNote() == key; })) << "chosen on the press";
        EXPECT_NE(frame->getModalView(), nullptr) << "open until the release";
        host.button(1, false);
        ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return frame->getModalView() == nullptr; })) << "closed";
        EXPECT_EQ(selector->getModalContainer(), nullptr);
        // The parameter receives the plain note number, such as 64.0, not a value scaled to 0..1.
        EXPECT_EQ(editor.parameter.value, double(key));
        EXPECT_EQ(editor.parameter.lastOrigin, 4);
        ASSERT_FALSE(editor.notes.empty());
        EXPECT_EQ(editor.notes.back(), key);
        paint();
        const testsupport::RgbaImage closed = host.screenshot(frameWindow);
        // Below the selector, whose lower edge the keyboard's rectangle overlaps.
        EXPECT_EQ(keySelectorInk(closed, Merra::CRect(r.left, r.top + 4, r.right, r.bottom)), 0)
            << "nothing of the keyboard is left";
    }
    // One entry for each key: the press and the release together report a choice once.
    EXPECT_EQ(editor.notes, (std::vector<int32_t>{64, 40}));
    // The text belongs to the second key: 40 is 3 * 12 + 4, an E, and is shown in octave 0. Key 64
    // is an E too, two octaves higher, so the digit tells them apart.
    EXPECT_EQ(std::string(selector->getText()), "E  0");
    editor.close();
}
