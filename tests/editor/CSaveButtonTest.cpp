// The editor's own save button with the factory skin: its place and pressed face, the menu's
// five rows, "Initialize" answered NO and YES, "Save as..." and "Save" writing files that load
// back equal (and a failed write told), a scripted "Load preset..." that loads the file,
// remembers it and starts the next dialog in its folder (a content reference resolved), copies
// with menus of their own; and the framework label's identity and copy.
#include "source/editor/CSaveButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "editor/TopBarFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CTextLabel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"

namespace {

// The factory library installed (no installation guide over the top bar), the factory skin,
// the editor open, and the file dialogs scripted.
class SaveButtonWorld {
public:
    // The library and the dialog backend are in place before the editor opens. The frame and the
    // button stay null if opening fails or no save button is found, which is why the tests first
    // assert the button.
    SaveButtonWorld()
    {
        location.installFactoryLibrary();
        Merra::CFileSelector::installBackend(
            [this](const Merra::CFileSelector::Request& request, std::vector<std::string>& paths) {
                // Recorded before the answer is looked at, so cancelled dialogs count in
                // dialogs.size() too.
                dialogs.push_back(request);
                if (answer.empty())
                    return false;
                paths.push_back(answer);
                return true;
            });
        frame = editorWorld.open();
        // Searches only the frame's direct children; the test on frame skips the loop when the
        // editor did not open.
        for (int32_t i = 0; frame && i < frame->getNbViews(); ++i)
            if (auto* found = dynamic_cast<CSaveButton*>(frame->getView(i)))
                button = found;
    }
    ~SaveButtonWorld()
    {
        // The editor closes while the scripted backend is still there; the backend goes next
        // because its lambda holds this object's address.
        editorWorld.close();
        Merra::CFileSelector::installBackend(nullptr);
    }
    // A copy would leave the installed lambda pointing at the first object.
    SaveButtonWorld(const SaveButtonWorld&) = delete;
    SaveButtonWorld& operator=(const SaveButtonWorld&) = delete;

    CQuorvelPreset& presets() { return *editorWorld.core().getPresetHolder(); }
    Ostra::IPluginParameter* volume() { return editorWorld.core().getModuleParameter(kParamKindMixer, 0, 0); }
    void press() { frame->onMouseDown(centre_, Merra::kLButton); }
    void release() { frame->onMouseUp(centre_, Merra::kLButton); }
    // Pressed and released: the menu opens; then the entry of that text is chosen in it.
    void choose(const char* text)
    {
        press();
        release();
        Merra::CCustomOptionMenu* menu = button->getMenu();
        // A failed ASSERT leaves only this helper; the calling test runs on, so its own checks
        // still have to hold up.
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "the release opened the menu";
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (std::string(menu->getEntry(i)->getTitle()) == text) {
                menu->closePopup();
                // The choice goes straight to the menu with its own listener, so no row's position
                // on screen is needed.
                menu->choose(i, menu->getListener());
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }
    // The message box on top of the frame, or null.
    Merra::CBasicMessageBox* topBox() const
    {
        // The last view is the topmost. An empty frame, or any other kind of view on top, gives
        // null.
        const int32_t count = frame->getNbViews();
        return count ? dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(count - 1)) : nullptr;
    }
    // Clicks the button of that caption in the open message box.
    void answer_(const char* caption)
    {
        Merra::CBasicMessageBox* box = topBox();
        ASSERT_NE(box, nullptr) << "a message box is open";
        editortest::paintOnce(*frame);  // lays the buttons out
        for (const Merra::CBasicMessageBox::Button& b : box->getButtons())
            if (std::string(b.text) == caption) {
                // The middle of the button's rectangle, in the coordinates the frame's mouse calls
                // take.
                Merra::CPoint at((b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2);
                frame->onMouseDown(at, Merra::kLButton);
                Merra::CPoint up = at;
                frame->onMouseUp(up, Merra::kLButton);
                editortest::paintOnce(*frame);  // the deferred removal
                // Leaves the loop at once: the repaint may have removed the box whose button list
                // is being walked.
                return;
            }
        ADD_FAILURE() << "no button " << caption;
    }

    // Declared before editorWorld, so it is built first and destroyed last, and the editor's core
    // lives entirely within it.
    testsupport::ContentLocation location;
    topbartest::FactorySkinEditor editorWorld;
    // One entry for each dialog asked for, in order, through the whole life of the world.
    std::vector<Merra::CFileSelector::Request> dialogs;
    // The path the next dialogs return. Empty means the user cancels, and a path stays in force
    // until a test changes it.
    std::string answer;
    Merra::CFrame* frame = nullptr;
    CSaveButton* button = nullptr;

private:
    // The middle of the button's rectangle (477, 8, 563, 50), which is 86 x 42: the point is (520,
    // 29).
    Merra::CPoint centre_{477 + 43, 8 + 21};
};

// The button drawn alone on black.
std::unique_ptr<displaytest::AggCanvas> drawnButton(CSaveButton& button)
{
    // Large enough to hold the button at its place in the editor, whose right edge is 563 and
    // bottom edge 50.
    auto canvas = std::make_unique<displaytest::AggCanvas>(600, 60);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    button.draw(canvas->context());
    canvas->finish();
    return canvas;
}

// Whether the canvas shows that face of the element bitmap over the button's rectangle.
bool showsFace(const displaytest::Canvas& canvas, Merra::CBitmap& strip, int top)
{
    // The expected face is drawn at the button's own place on the same black, so the two canvases
    // compare pixel by pixel at equal coordinates. One pixel outside the tolerance is enough for a
    // false.
    const Merra::CRect place(477, 8, 563, 50);
    displaytest::AggCanvas face(600, 60);
    face.paint(Merra::CColor(0, 0, 0, 255));
    // The offset picks the face from the strip: 0 is the upper one, kFrameHeight the lower.
    strip.draw(face.context(), place, Merra::CPoint(0, top));
    face.finish();
    for (int y = 8; y < 50; ++y)
        for (int x = 477; x < 563; ++x)
            if (!topbartest::nearColour(canvas.at(x, y), face.at(x, y), 3))
                return false;
    return true;
}

}  // namespace

TEST(CSaveButton, PressingShowsTheLowerFaceAndReleasingOpensTheFiveRowMenu)
{
    SaveButtonWorld world;
    ASSERT_NE(world.button, nullptr) << "the editor builds its save button";
    EXPECT_EQ(editortest::text(world.button->getViewSize()), editortest::text(Merra::CRect(477, 8, 563, 50)));
    // The area that takes the mouse lies one pixel inside the drawn rectangle on each side.
    EXPECT_EQ(editortest::text(world.button->getMouseableArea()), editortest::text(Merra::CRect(478, 9, 562, 49)));
    Merra::CBitmap* strip = world.button->getBackground();
    ASSERT_NE(strip, nullptr) << "the skin's element 1";
    // Two faces of 42 rows, the button's own height.
    EXPECT_EQ(strip->getHeight(), 84);
    // Checked first, because two equal faces would let the pressed and released checks below pass
    // without proving anything.
    ASSERT_FALSE(showsFace(*drawnButton(*world.button), *strip, CSaveButton::kFrameHeight)) << "the faces differ";
    EXPECT_TRUE(showsFace(*drawnButton(*world.button), *strip, 0));

    world.press();
    EXPECT_TRUE(world.button->isPressed());
    EXPECT_TRUE(showsFace(*drawnButton(*world.button), *strip, CSaveButton::kFrameHeight));
    world.release();
    EXPECT_FALSE(world.button->isPressed());
    EXPECT_TRUE(showsFace(*drawnButton(*world.button), *strip, 0));

    Merra::CCustomOptionMenu* menu = world.button->getMenu();
    ASSERT_NE(menu->getOpenContainer(), nullptr);
    EXPECT_EQ(world.frame->getModalView(), menu->getOpenContainer());
    // "Save" is disabled here because the sound has no file of its own yet. The separator row is
    // checked only for being one; its tag is not compared.
    const struct {
        const char* text;
        bool enabled;
        int32_t tag;
    } rows[] = {{"Load preset...", true, 1}, {"Save", false, 2}, {"Save as...", true, 3},
                {"-", false, 0},             {"Initialize", true, 4}};
    ASSERT_EQ(menu->getNbEntries(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].text);
        Merra::CMenuItem* item = menu->getEntry(i);
        if (std::string(rows[i].text) == "-") {
            EXPECT_TRUE(item->isSeparator());
            continue;
        }
        EXPECT_STREQ(item->getTitle(), rows[i].text);
        EXPECT_EQ(item->isEnabled(), rows[i].enabled);
        EXPECT_EQ(item->getTag(), rows[i].tag);
    }
    menu->closePopup();

    // A second opening shows whether the rows are built afresh: if they were appended, there would
    // be more than five.
    world.press();
    world.release();
    EXPECT_EQ(menu->getNbEntries(), 5) << "rebuilt, not added to";
    menu->closePopup();
}

TEST(CSaveButton, InitializeAsksAndOnlyYesLoadsTheInitPreset)
{
    SaveButtonWorld world;
    ASSERT_NE(world.button, nullptr);
    // A value away from the default, so that both an unwanted reset and a missing one show up in
    // the volume.
    world.volume()->setNormalized(0.123, 1);
    world.choose("Initialize");
    Merra::CBasicMessageBox* box = world.topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), "This will initialize all settings\nAre you sure?");
    EXPECT_TRUE(world.dialogs.empty()) << "no file dialog for the question";
    world.answer_("NO");
    // Waits even after NO: a load started by mistake would finish here and change the volume
    // before it is checked.
    world.presets().waitForPendingLoad();
    EXPECT_EQ(world.topBox(), nullptr) << "the answer closed the box";
    EXPECT_NEAR(world.volume()->getNormalized(), 0.123, 1e-6) << "NO changes nothing";

    world.choose("Initialize");
    world.answer_("YES");
    world.presets().waitForPendingLoad();
    EXPECT_GT(std::abs(world.volume()->getNormalized() - 0.123), 1e-3) << "the init preset's volume";
    // Together with the check above this shows that the volume moved, and that it moved to its
    // default.
    EXPECT_NEAR(world.volume()->getNormalized(), world.volume()->getDefaultNormalized(), 1e-6);
    EXPECT_FALSE(world.button->isPressed());
}

TEST(CSaveButton, LoadPresetLoadsTheChosenFileAndTheNextDialogStartsInItsFolder)
{
    SaveButtonWorld world;
    ASSERT_NE(world.button, nullptr);
    const std::filesystem::path folder = world.location.config().root() / "my presets";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "Warm.qrvl").string();
    world.volume()->setNormalized(0.25, 1);
    // The file holds 0.25 while the sound goes on to 0.75, so the volume tells whether the file
    // was loaded.
    ASSERT_TRUE(world.presets().savePresetFile(file.c_str(), false));
    world.volume()->setNormalized(0.75, 1);

    CConfigStore::getValue("LastPreset") = "x";  // one character: the content folder
    // The answer is still empty, so this dialog is cancelled and only its request is of interest.
    world.choose("Load preset...");
    ASSERT_EQ(world.dialogs.size(), 1u);
    EXPECT_EQ(world.dialogs[0].kind, 1);
    EXPECT_EQ(world.dialogs[0].title, "Load Preset...");
    // The request carries its folder without a trailing slash, so the expected path drops its own
    // before the two are compared.
    std::string contentFolder = CQuorvel::getContentPath(0);
    if (!contentFolder.empty() && contentFolder.back() == '/')
        contentFolder.pop_back();
    EXPECT_EQ(world.dialogs[0].startFolder, contentFolder);
    ASSERT_EQ(world.dialogs[0].types.size(), 1u);
    EXPECT_EQ(world.dialogs[0].types[0].description, "Quorvel Preset");
    EXPECT_STREQ(world.dialogs[0].types[0].getExtension(0), "qrvl");
    EXPECT_EQ(CConfigStore::getValue("LastPreset"), "x") << "cancelled: nothing remembered";
    EXPECT_NEAR(world.volume()->getNormalized(), 0.75, 1e-6);

    // From here the dialog returns the file, so the same menu entry now loads it and remembers its
    // path.
    world.answer = file;
    world.choose("Load preset...");
    world.presets().waitForPendingLoad();
    EXPECT_NEAR(world.volume()->getNormalized(), 0.25, 1e-6) << "the file's volume";
    EXPECT_EQ(CConfigStore::getValue("LastPreset"), file);
    // Back to cancelling: the third dialog serves only to show where it starts and which name it
    // proposes.
    world.answer.clear();
    world.choose("Load preset...");
    ASSERT_EQ(world.dialogs.size(), 3u);
    EXPECT_EQ(world.dialogs[2].startFolder, folder.string());
    EXPECT_STREQ(world.presets().presetName, "Warm");
    EXPECT_EQ(world.dialogs[2].fileName, "Warm") << "the current preset's name is proposed";

    // A content reference starts in the folder of the file it names.
    world.location.writeFile("Factory.qvxp/Presets/Lead.qrvl", "x");
    // The reference resolves to Presets/Lead.qrvl inside Factory.qvxp, so the dialog should start
    // in that Presets folder. The file written above holds no real preset, which does no harm as
    // the dialog is cancelled and nothing is loaded.
    CConfigStore::getValue("LastPreset") = "#ID#763165/Presets/Lead.qrvl";
    world.choose("Load preset...");
    ASSERT_EQ(world.dialogs.size(), 4u);
    EXPECT_EQ(world.dialogs[3].startFolder, (world.location.expansions() / "Factory.qvxp" / "Presets").string());

    // One that names nothing installed leaves the start to the dialog, not the file system's root.
    CConfigStore::getValue("LastPreset") = "#ID#999/Presets/Gone.qrvl";
    world.choose("Load preset...");
    ASSERT_EQ(world.dialogs.size(), 5u);
    // Only the root is ruled out; which folder the dialog gets instead is left open.
    EXPECT_NE(world.dialogs[4].startFolder, "/");
}

// Every parameter of the sound, normalised.
std::vector<double> soundOf(CQuorvel& core)
{
    // Values stand in the order the core created its parameters, so two lists from the same core
    // compare index by index.
    std::vector<double> values;
    for (int32_t i = 0; i < core.getNumCreatedParameters(); ++i)
        values.push_back(core.getCreatedParameter(i)->getNormalized());
    return values;
}

// Reads the rows as they were last built, so the menu has to be opened before this is called to
// see the present state. A menu without a "Save" row also gives false.
bool saveEnabled(CSaveButton& button)
{
    Merra::CCustomOptionMenu* menu = button.getMenu();
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (std::string(menu->getEntry(i)->getTitle()) == "Save")
            return menu->getEntry(i)->isEnabled();
    return false;
}

TEST(CSaveButton, SaveAsWritesTheEditedSoundThatLoadsBackEqualAndSaveThenWritesThatFile)
{
    SaveButtonWorld world;
    ASSERT_NE(world.button, nullptr);
    const std::filesystem::path folder = world.location.config().root() / "my sounds";
    std::filesystem::create_directories(folder);
    // Edited before saving, so the file holds a value the test chose.
    world.volume()->setNormalized(0.3, 1);

    world.answer = (folder / "Night").string();  // the extension comes with the save
    world.choose("Save as...");
    ASSERT_EQ(world.dialogs.size(), 1u);
    EXPECT_EQ(world.dialogs[0].kind, 0) << "a save dialog";
    EXPECT_EQ(world.dialogs[0].title, "Save Preset as...");
    ASSERT_EQ(world.dialogs[0].types.size(), 1u);
    EXPECT_STREQ(world.dialogs[0].types[0].getExtension(0), "qrvl");
    // The dialog returned "Night" without an extension; the file must appear as "Night.qrvl", and
    // the remembered path is this full one.
    const std::filesystem::path written = folder / "Night.qrvl";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_STREQ(world.presets().presetName, "Night") << "the sound takes the file's name";
    EXPECT_EQ(CConfigStore::getValue("LastPreset"), written.string());
    // Taken after the save and before the next edit, so it is the sound the file should hold.
    const std::vector<double> saved = soundOf(world.editorWorld.core());

    // Moves the sound away from the saved one; without this, a load that did nothing would pass.
    world.volume()->setNormalized(0.9, 1);
    ASSERT_TRUE(world.presets().loadPresetFile(written.string().c_str()));
    world.presets().waitForPendingLoad();
    EXPECT_NEAR(world.volume()->getNormalized(), 0.3, 1e-6);
    // An exact comparison of doubles, with no tolerance: each parameter must come back from the
    // file with the very value it had.
    EXPECT_TRUE(soundOf(world.editorWorld.core()) == saved) << "the file loads back as the sound it saved";
    EXPECT_STREQ(world.presets().presetName, "Night");

    // Now the sound has a file: "Save" writes it again, without a dialog.
    world.press();
    // Opening the menu rebuilds its rows, which is what brings the "Save" row up to date with the
    // new file.
    world.release();
    EXPECT_TRUE(saveEnabled(*world.button));
    world.button->getMenu()->closePopup();
    world.volume()->setNormalized(0.6, 1);
    world.choose("Save");
    EXPECT_EQ(world.dialogs.size(), 1u) << "no dialog for a plain save";
    // Set after the save, so that the 0.6 read after loading can only come from the file and not
    // from the sound still in place.
    world.volume()->setNormalized(0.1, 1);
    ASSERT_TRUE(world.presets().loadPresetFile(written.string().c_str()));
    world.presets().waitForPendingLoad();
    EXPECT_NEAR(world.volume()->getNormalized(), 0.6, 1e-6) << "the file holds the second save";
}

TEST(CSaveButton, ASaveThatCannotWriteIsToldAndTheSoundKeepsItsName)
{
    SaveButtonWorld world;
    ASSERT_NE(world.button, nullptr);
    const std::string before = world.presets().presetName;
    // The folder is never created, so the file cannot be opened for writing.
    world.answer = (world.location.config().root() / "no such folder" / "Lost.qrvl").string();
    world.choose("Save as...");
    // Unlike the question for "Initialize", this box appears after a file dialog, once the write
    // has failed.
    Merra::CBasicMessageBox* box = world.topBox();
    ASSERT_NE(box, nullptr) << "the failure is told";
    EXPECT_EQ(box->getTitle(), "ERROR!");
    EXPECT_NE(box->getText().find("Lost.qrvl"), std::string::npos);
    // The name must not change to "Lost", since no such file was written.
    EXPECT_EQ(world.presets().presetName, before);
    world.answer_("OK");
    world.press();
    world.release();
    EXPECT_FALSE(saveEnabled(*world.button)) << "still no file of its own";
    world.button->getMenu()->closePopup();
}

TEST(CSaveButton, ACopyHasAMenuOfItsOwn)
{
    SaveButtonWorld world;
    ASSERT_NE(world.button, nullptr);
    // The test holds the copy's only known reference and adds it to no frame, so it must call
    // forget itself.
    auto* copy = static_cast<CSaveButton*>(world.button->newCopy());
    EXPECT_NE(copy->getMenu(), world.button->getMenu());
    // Were the listener still the original, a choice in the copy's menu would act on the wrong
    // button.
    EXPECT_EQ(copy->getMenu()->getListener(), copy);
    EXPECT_STREQ(copy->getClassName(), "CSaveButton");
    EXPECT_TRUE(copy->isTypeOf("CView"));
    // The button's type chain has the plain view in it but not the control class, unlike the label
    // tested below.
    EXPECT_FALSE(copy->isTypeOf("CControl"));
    copy->forget();
    // Chosen after the copy is gone, which would fail if the two had shared one menu.
    world.choose("Load preset...");  // the original's menu still works
    EXPECT_EQ(world.dialogs.size(), 1u);
}

TEST(MerraLabel, ACopyKeepsTheLabelsOwnFieldsAndTheTypeChainStopsAtTheFramework)
{
    Merra::Merra_Label label(Merra::CRect(0, 0, 80, 16), "Cutoff");
    // Only the size changes, to 13, so that the copy's size can be told apart from the original's.
    label.setFont(label.getFont(), 13);
    auto* copy = static_cast<Merra::Merra_Label*>(label.newCopy());
    EXPECT_STREQ(copy->getClassName(), "Merra_Label");
    EXPECT_STREQ(copy->getText(), "Cutoff");
    EXPECT_EQ(copy->getFont(), label.getFont());
    EXPECT_EQ(copy->getFontSize(), 10) << "a copied display starts at the label's size of 10";
    // Compares the two addresses, not the characters: the copy holds a buffer of its own, so it
    // does not depend on the original's text.
    EXPECT_NE(copy->getText(), label.getText()) << "a text of its own";
    EXPECT_TRUE(copy->isTypeOf("CControl"));
    EXPECT_FALSE(copy->isTypeOf("CSaveButton"));
    EXPECT_FALSE(copy->isTypeOf("merra_label")) << "case counts";
    copy->forget();
}
