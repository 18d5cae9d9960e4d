// The skin selector clicked through the fake window system: stepping the strip, activating the
// selected skin (the setting, the configuration file, the one message box), the publish menu
// and publishing with a scripted save dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "SkinContainerTestSupport.h"
#include "SkinSelectorTestSupport.h"
#include "SkinsFolderFixture.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/os/OsProcess.h"
#include "platform/os/OsWindow.h"
#include "source/skin/CSkinFileContainers.h"
#include "source/skin/CSkinSelector.h"
#include "support/EditorFixtures.h"
#include "support/InEditorWindowFixtures.h"
#include "support/PlainWindow.h"

using Merra::CBasicMessageBox;
using Merra::CRect;
using Merra::CSkinSelector;
using skinselectortest::describedSkin;
using skinselectortest::setSkinSetting;

// A selector of the system page's size at (100, 100) in a 1000 x 800 editor frame in a fake
// window. Its centre is x 491; before the strip moves, card 0 covers x 310 to 660 and card 1
// x 710 to 1060, both y 105 to 415. A message box's one button sits at (275, 450), 150 x 20.
class SkinSelectorWindow : public testing::Test {
protected:
    // The cards end at y 415 and the selector at y 452, so a click at this height reaches the
    // selector without hitting a card.
    static constexpr int kBelowCards = 440;

    // The window system and the frame factory have to be installed before the frame is built,
    // because the frame creates its platform window through them. The handle of that window then
    // leads to the fake native window, which is where scripted input is sent.
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 1000, 800), &hostWindow, &editor);
        auto* window = dynamic_cast<Merra::CFrameWin32*>(frame->getPlatformFrame());
        ASSERT_NE(window, nullptr);
        native = static_cast<gui::FakeWindow*>(os::nativeWindow(window->getWindowHandle()));
        ASSERT_NE(native, nullptr);
    }
    // The frame goes first, while the window system it was built on is still installed. The
    // headless factory is put back for later tests in the same process.
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        gui::installWindowSystem(nullptr);
    }

    // A fresh selector in place of the last one.
    CSkinSelector& open()
    {
        // The old selector leaves the frame before the new one is made, so a click has only one
        // selector to land on. The setting is read during construction, so a test stores it before
        // calling this.
        if (selector)
            frame->removeView(selector, true);
        selector = new CSkinSelector(CRect(100, 100, 882, 452), frame.get());
        frame->addView(selector);
        return *selector;
    }
    // Presses and releases one button at frame coordinates, then pumps so that both events are
    // handled before it returns. X reports the buttons held before an event, so the press carries
    // state 0 and the release carries the button's own mask; button 3 shifts the first mask left
    // by two.
    void click(int x, int y, uint32_t button = 1)
    {
        const uint32_t mask = gui::kXButton1Mask << (button - 1);
        send(gui::RawInput::kButtonPress, x, y, 0, button);
        send(gui::RawInput::kButtonRelease, x, y, mask, button);
        fake->pump();
    }
    void send(gui::RawInput::Type type, int x, int y, uint32_t state, uint32_t button)
    {
        gui::RawInput input;
        input.type = type;
        input.x = x, input.y = y;
        input.state = state;
        input.button = button;
        input.timeMs = time += 700;
        fake->script(native->handle(), input);
    }
    // Paints until the strip stands still.
    void paintUntilSettled()
    {
        // The strip moves as it is drawn, so the frame is marked dirty and drawn again until
        // scroll and target are exactly equal. After 60 frames the loop gives up, and a strip that
        // never arrives fails the check below instead of hanging the test.
        Merra::CBitmap canvas;
        canvas.setSize(1000, 800);
        for (int k = 0; k < 60; ++k) {
            frame->setDirty(true);
            frame->draw(&canvas.ctx);
            if (selector->getScroll() == selector->getTargetScroll())
                break;
        }
        ASSERT_EQ(selector->getScroll(), selector->getTargetScroll());
    }
    // A closed box may still be among the frame's views, so closed ones are filtered out. Ask
    // again after a click rather than keep the pointers.
    std::vector<CBasicMessageBox*> openBoxes() const
    {
        std::vector<CBasicMessageBox*> boxes;
        for (int32_t k = 0; k < frame->getNbViews(); ++k)
            if (auto* box = dynamic_cast<CBasicMessageBox*>(frame->getView(k)); box && !box->isClosed())
                boxes.push_back(box);
        return boxes;
    }
    int32_t focusedCard() const
    {
        const auto& entries = selector->getEntries();
        for (size_t k = 0; k < entries.size(); ++k)
            if (entries[k]->focused)
                return int32_t(k);
        return -1;
    }
    // The menu pointer alone proves nothing: there may be no menu yet, or one that is closed. Only
    // a menu with an open container counts.
    bool menuOpen() const
    {
        return selector->getContextMenu() && selector->getContextMenu()->getOpenContainer() != nullptr;
    }

    skinarchivetest::SkinsFolder folder;
    windowtest::FixedTick tick;
    gui::FakeWindowSystem* fake = nullptr;
    gui::FakeWindow* native = nullptr;
    int hostWindow = 0;
    uint64_t time = 1000;
    editortest::RecordingEditor editor{nullptr, 1000, 800};
    std::unique_ptr<Merra::CFrame> frame;
    CSkinSelector* selector = nullptr;  // the frame's
};

TEST_F(SkinSelectorWindow, ClicksStepTheStripAndTheSelectedCardActivatesOnce)
{
    setSkinSetting("");
    open();
    paintUntilSettled();
    EXPECT_EQ(focusedCard(), -1) << "nothing stored: nothing focused";
    EXPECT_FALSE(selector->isLeftArrowShown());
    EXPECT_TRUE(selector->isRightArrowShown());

    // The skins folder adds no card here, so the strip holds the four built-in ones, index 0 to 3.
    // A target is the index times 400, the distance from one card's left edge to the next (710 -
    // 310).
    struct Step {
        const char* what;
        int x;
        int32_t selected;
        double targetScroll;
    } const steps[] = {
        {"right of the centre focuses card 1", 850, 1, 400},
        {"again", 850, 2, 800},
        {"card 3, the last", 850, 3, 1200},
        {"past the last: nothing changes", 850, 3, 1200},
        {"left of the centre", 150, 2, 800},
        {"just left of the centre", 490, 1, 400},
        {"at the centre counts as right", 491, 2, 800},
    };
    // The clicks follow each other without waiting for the strip to arrive. Each step counts from
    // the selected card, and only the side of x 491 decides the direction.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        click(step.x, kBelowCards);
        EXPECT_EQ(selector->getSelected(), step.selected);
        EXPECT_EQ(selector->getTargetScroll(), step.targetScroll);
        EXPECT_EQ(focusedCard(), step.selected);
        EXPECT_TRUE(openBoxes().empty());
    }
    EXPECT_EQ(CConfigStore::getValue("SkinFile"), "") << "stepping stores nothing";

    // The strip moves there; card 2 now lies where card 0 was, and its right edge is inside it.
    paintUntilSettled();
    EXPECT_TRUE(selector->isLeftArrowShown());
    EXPECT_TRUE(selector->isRightArrowShown());
    // At scroll 800 card 2 starts at 310 + 2 * 400 - 800 = 310 and, being 350 wide, ends at 660.
    // This makes sure that the next click tests the edge itself.
    ASSERT_EQ(selector->getEntries()[2]->bounds.right, 660.0);
    const int32_t savesBefore = CConfigStore::getSaveCount();
    // If the right edge were outside the card, this click would lie right of the centre and step
    // to card 3 instead of activating card 2.
    click(660, 200);
    EXPECT_EQ(CConfigStore::getValue("SkinFile"), "internal@skins/Miravelde_Cobalt-Blue.zip");
    EXPECT_EQ(CConfigStore::load("SkinFile", "?"), "internal@skins/Miravelde_Cobalt-Blue.zip") << "in config.xml";
    EXPECT_EQ(CConfigStore::getSaveCount(), savesBefore + 1);
    for (size_t k = 0; k < selector->getEntries().size(); ++k)
        EXPECT_EQ(selector->getEntries()[k]->active, k == 2) << k;
    std::vector<CBasicMessageBox*> boxes = openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->getTitle(), "Information");
    EXPECT_EQ(boxes[0]->getText(), "Close and reopen the editor to activate changes!");
    ASSERT_EQ(boxes[0]->getButtons().size(), 1u);
    click(350, 460);
    EXPECT_TRUE(openBoxes().empty()) << "OK closes it";

    // The same skin again: nothing stored, nothing shown.
    click(660, 200);
    EXPECT_TRUE(openBoxes().empty());
    EXPECT_EQ(CConfigStore::getSaveCount(), savesBefore + 1);
}

TEST_F(SkinSelectorWindow, OnlyAUsersZipSkinOffersThePublishMenu)
{
    folder.addZipEntries("Pub.zip", describedSkin("Pub"));
    folder.addSkinFile("Shipped.qv_skin", "description.name=\"Shipped\"\n");
    struct Row {
        const char* setting;  // focuses the card clicked at the strip's centre
        uint32_t button;
        bool menu;
    } const rows[] = {
        {"internal@skins/factory.zip", 3, false},
        {"internal@skins/Miravelde_Vintage.zip", 3, false},
        {"Shipped", 3, false},
        {"Pub", 3, true},
        {"Pub", 2, false},  // the middle button: neither activates nor opens anything
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.setting) + " button " + std::to_string(row.button));
        setSkinSetting(row.setting);
        // Opening with the skin stored puts its card at the centre, x 310 to 660, whatever its
        // index. Pub, for one, has index 4 and scroll 1600.
        open();
        const int32_t before = selector->getSelected();
        // x 485 is the middle of the centred card and also left of the strip's centre at 491. A
        // click the card takes leaves the selection alone, one it ignores steps left: the middle
        // button on Pub goes from 4 to 3.
        click(485, 200, row.button);
        EXPECT_EQ(menuOpen(), row.menu);
        EXPECT_EQ(selector->getSelected(), row.button == 2 ? before - 1 : before)
            << "a click that no card takes steps the strip, here left of the centre";
        EXPECT_TRUE(openBoxes().empty());
        if (row.menu) {
            Merra::CCustomOptionMenu* menu = selector->getContextMenu();
            ASSERT_EQ(menu->getNbEntries(), 1);
            EXPECT_STREQ(menu->getEntry(0)->getTitle(), "Publish skinfile...");
            EXPECT_EQ(menu->getEntry(0)->getTag(), 1);
            menu->closePopup();
            // A second right click makes no second entry.
            click(485, 200, 3);
            // The selector keeps one menu object and reuses it; filling it again on the second
            // right click would leave two entries here.
            EXPECT_EQ(selector->getContextMenu(), menu);
            EXPECT_EQ(menu->getNbEntries(), 1);
            menu->closePopup();
        }
    }
}

// The desktop's save dialog as the runner seam plays it: "zenity" found in PATH, the chosen path
// on its output.
class SkinSelectorPublishing : public SkinSelectorWindow {
protected:
    void SetUp() override
    {
        SkinSelectorWindow::SetUp();
        // PATH is narrowed to a folder with one executable file, so the dialog program found is
        // this one and not one installed on the machine. The file is not run: the process runner
        // takes the call.
        programs = testsupport::makeTemporaryFolder("skin-publish-programs");
        output = testsupport::makeTemporaryFolder("skin-publish-output");
        skinarchivetest::writeBytes(programs / "zenity", "\n");
        std::filesystem::permissions(programs / "zenity", std::filesystem::perms::owner_all);
        environment.set("PATH", programs.c_str());
        environment.set("DISPLAY", ":99");
        environment.set("WAYLAND_DISPLAY", nullptr);
        // The runner reads chosen and exit when it is called, so a test can change them between
        // two publishings. The line break after the path is what zenity prints.
        os::installProcessRunner([this](const std::vector<std::string>& arguments, std::string& out, int& exitCode) {
            dialogs.push_back(arguments);
            out = chosen + "\n";
            exitCode = exit;
            return true;
        });
        folder.addZipEntries("Pub.zip", describedSkin("Pub"));
        skinarchivetest::writeBytes(folder.path() / "Broken.zip", "no zip at all");
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture and must be gone before the fixture is.
        os::installProcessRunner(nullptr);
        SkinSelectorWindow::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(programs, ignored);
        std::filesystem::remove_all(output, ignored);
    }
    // Right click on the stored skin's card and choose the one entry.
    void publish(const char* setting)
    {
        setSkinSetting(setting);
        open();
        click(485, 200, 3);
        // A failure here leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(menuOpen());
        selector->getContextMenu()->choose(0, nullptr);
        selector->getContextMenu()->closePopup();
    }
    std::vector<std::string> outputFiles() const
    {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(output))
            names.push_back(item.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::EnvironmentOverride environment;
    std::filesystem::path programs;
    std::filesystem::path output;
    std::vector<std::vector<std::string>> dialogs;
    std::string chosen;
    // zenity ends with 0 when a path was chosen and with 1 on cancel.
    int exit = 0;
};

TEST_F(SkinSelectorPublishing, TheChosenPathGetsTheExtensionAndHoldsAProductSkinFile)
{
    // An extension already there is recognised in upper case and kept; a different one is not
    // replaced but followed by the new one.
    struct Row {
        const char* chosen;
        const char* written;
    } const rows[] = {
        {"Published", "Published.qv_skin"},
        {"X.QV_SKIN", "X.QV_SKIN"},
        {"Night.zip", "Night.zip.qv_skin"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        // The folder is emptied for each row, so the list of files shows what this publishing
        // alone wrote.
        std::filesystem::remove_all(output);
        std::filesystem::create_directories(output);
        chosen = (output / row.chosen).string();
        dialogs.clear();
        publish("Pub");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0][0], "zenity");
        EXPECT_NE(std::find(dialogs[0].begin(), dialogs[0].end(), "--save"), dialogs[0].end());
        EXPECT_NE(std::find(dialogs[0].begin(), dialogs[0].end(), "--title=Publish Skin-File..."), dialogs[0].end());
        EXPECT_NE(std::find(dialogs[0].begin(), dialogs[0].end(), "--file-filter=Quorvel Skin | *.qv_skin"),
                  dialogs[0].end());
        EXPECT_EQ(outputFiles(), std::vector<std::string>{row.written});

        const std::string written = (output / row.written).string();
        Merra::ISkinFileContainer* published = Merra::CSkinFileContainer_QuorvelSkinFile::create(written.c_str());
        // The cast is null both for a file that did not open and for a container of another kind.
        ASSERT_NE(dynamic_cast<Merra::CSkinFileContainer_QuorvelSkinFile*>(published), nullptr);
        EXPECT_EQ(skinarchivetest::readThrough(*published, "editor/skin.txt").bytes, describedSkin("Pub")[0].data);
        published->release();

        const std::vector<CBasicMessageBox*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->getTitle(), "Done");
        EXPECT_EQ(boxes[0]->getText(), "File can be found at:\n" + written);
        // The box is closed so that the next row finds just its own.
        click(350, 460);
        EXPECT_TRUE(openBoxes().empty());
    }
    EXPECT_EQ(CConfigStore::getValue("SkinFile"), "Pub") << "publishing activates nothing";
}

TEST_F(SkinSelectorPublishing, ASourceThatIsNoZipIsReportedAndACancelChangesNothing)
{
    chosen = (output / "Out").string();
    publish("Broken");
    EXPECT_TRUE(outputFiles().empty());
    std::vector<CBasicMessageBox*> boxes = openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->getTitle(), "Error");
    EXPECT_EQ(boxes[0]->getText(), "zip file has wrong format");
    click(350, 460);

    // The runner still prints a path, so the exit status alone tells a cancel from a choice.
    exit = 1;
    dialogs.clear();
    publish("Pub");
    EXPECT_EQ(dialogs.size(), 1u) << "the dialog was shown";
    EXPECT_TRUE(outputFiles().empty());
    EXPECT_TRUE(openBoxes().empty());
}

TEST_F(SkinSelectorPublishing, ASelectorGoneWhileItsMenuIsOpenLeavesTheEntryHarmless)
{
    chosen = (output / "Late").string();
    setSkinSetting("Pub");
    open();
    click(485, 200, 3);
    ASSERT_TRUE(menuOpen());
    Merra::CCustomOptionMenu* menu = selector->getContextMenu();
    // This extra reference keeps the menu alive when the selector is destroyed, so its entry can
    // be chosen afterwards; forget() below gives it back.
    menu->remember();
    frame->removeView(selector, true);
    // The fixture's pointer would dangle otherwise, and open() passes a non-null one to the frame
    // for removal.
    selector = nullptr;
    menu->choose(0, nullptr);
    menu->closePopup();
    menu->forget();
    EXPECT_TRUE(dialogs.empty()) << "no dialog for a selector that is gone";
    EXPECT_TRUE(outputFiles().empty());
}
