// The INFO tab's views on the built factory skin and a core's preset holder: the tag grid shows
// the preset's tags in the selected colour, clicks rewrite the tag list (unknown pieces kept),
// the grid's geometry, and the comment and artist edits through the fake window system's text
// fields (Escape and a click elsewhere keep the text, Return writes it, long texts keep their
// tail).
#include "source/content/browser/CInfoViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "skin/SkinTestSupport.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/SkinOpening.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;
using Merra::CTagView;

constexpr uint32_t kReturnKey = 0x0D;
constexpr uint32_t kEscapeKey = 0x1B;
const CColor kSelected(46, 132, 196, 255);  // the factory skin's selected cell

// Compares red, green and blue one by one and leaves alpha out; the tolerance is inclusive. With a
// tolerance of 12 a red of 34 to 58 matches kSelected's 46, but one channel outside its range
// fails the whole match.
bool nearColour(const CColor& a, const CColor& b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// Gives each test a 600 by 600 frame on fake platform parts, with the factory skin loaded. Views
// are added to that frame, so mouse events and notifications reach them through it as in the
// editor.
class InfoViewsTest : public ::testing::Test {
protected:
    // The fakes, the frame factory and the skin come before the frame, so that whatever the frame
    // and its views ask of them is already in place.
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        gui::installWindowSystem(std::move(system));
        auto owned = std::make_unique<gui::FakeTextFields>();
        // Taken before the move below, which leaves owned empty; the tests later type and press
        // keys through this pointer.
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        loadFactorySkin();
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 600, 600), &hostWindow, &editor);
    }
    // The frame and its views go first, while the fakes are still installed. The factory skin is
    // loaded again because the skin file is shared between tests, and one of them puts a small
    // skin of its own in its place.
    void TearDown() override
    {
        frame.reset();
        gui::installTextFieldMaker(nullptr);
        gui::installWindowSystem(nullptr);
        loadFactorySkin();
    }
    static void loadFactorySkin()
    {
        Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
        ASSERT_NE(factory, nullptr);
        // The container is released only after loadSkin has used it. An ASSERT that fails above
        // returns from this helper alone, so the calling test goes on.
        Merra::getSkinFile()->loadSkin(factory);
        factory->release();
    }
    CQuorvelPreset& preset() { return *core.getPresetHolder(); }
    CTagView* addTags()
    {
        // The view is handed to the frame and not deleted by the tests; the returned pointer is
        // for use while the frame lives.
        auto* view = new CTagView("browser.info.tags", frame.get(), &core);
        frame->addView(view);
        return view;
    }
    Merra::CCommentView* addComment(int32_t kind)
    {
        // Any kind other than kArtist takes the comment's skin entry.
        auto* view = new Merra::CCommentView(kind == Merra::CCommentView::kArtist ? "browser.info.artist"
                                                                                  : "browser.info.comment",
                                             frame.get(), &core, kind);
        frame->addView(view);
        return view;
    }
    void click(CTagView* view, int32_t column, int32_t row)
    {
        // The press and the release go through the frame, so the view must be found by its
        // position. Each event gets a fresh copy of the centre, so that a change made to the point
        // during the press cannot move the release.
        CPoint centre;
        view->cellRect(column, row).getCenter(centre);
        CPoint where = centre;
        frame->onMouseDown(where, Merra::kLButton);
        where = centre;
        frame->onMouseUp(where, Merra::kLButton);
    }
    // Setting a field on the preset is followed by this call wherever a test expects the view to
    // show the new value.
    void presetChanged() { frame->notify(nullptr, Notify::PresetChanged); }
    // Cells whose centre left of the text shows the selected colour, as "column,row".
    std::vector<std::string> filledCells(CTagView* view)
    {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 600, 600);
        // Black is far outside the tolerance around the selected colour, so a cell the view leaves
        // unpainted is not counted as filled.
        canvas->paint(CColor(0, 0, 0, 255));
        view->draw(canvas->context());
        std::vector<std::string> cells;
        // Columns are the outer loop, so the result is ordered by column and then row: "0,4" comes
        // before "1,1". Expected lists must be written in that order.
        for (int32_t c = 0; c < CTagView::kColumns; ++c)
            for (int32_t r = 0; r < CTagView::kRows; ++r) {
                const CRect cell = view->cellRect(c, r);
                const CColor at = canvas->at(int(cell.left) + 4, int(cell.top + cell.getHeight() / 2));
                if (nearColour(at, kSelected, 12))
                    cells.push_back(std::to_string(c) + "," + std::to_string(r));
            }
        return cells;
    }
    // Opens the edit with a double click and types over its text.
    void editText(Merra::CCommentView* view, const std::string& typed)
    {
        CPoint centre;
        view->getViewSize().getCenter(centre);
        CPoint where = centre;
        // The double click is a flag joined to the button in the same press; a plain press is not
        // what opens the edit here.
        frame->onMouseDown(where, Merra::kLButton | Merra::kDoubleClick);
        where = centre;
        frame->onMouseUp(where, Merra::kLButton);
        ASSERT_TRUE(view->isEditing());
        fields->type(typed);
    }

    CQuorvel core{nullptr};
    int hostWindow = 0;
    editortest::RecordingEditor editor{nullptr, 600, 600};
    gui::FakeTextFields* fields = nullptr;
    // Declared after the core, the host window and the editor, whose addresses the frame or its
    // views are given, so it would also be destroyed before them.
    std::unique_ptr<Merra::CFrame> frame;
};

TEST_F(InfoViewsTest, ThePresetsTagsShowSelectedMatchedExactly)
{
    CTagView* tags = addTags();
    struct Case {
        const char* list;
        std::vector<std::string> cells;
    } const cases[] = {
        {"Trance|Lead|Dark/Low", {"0,4", "1,1", "2,1"}},
        {"trance|Lead", {"1,1"}},
        {"", {}},
        {"Lead|Lead||Pad", {"1,1", "1,11"}},
    };
    // One view serves all the cases, so each list must also clear the cells of the one before.
    // "trance" lights nothing because case counts, and a doubled "Lead" or an empty piece adds no
    // cell.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        preset().setTagList(c.list);
        presetChanged();
        EXPECT_EQ(filledCells(tags), c.cells);
    }
}

TEST_F(InfoViewsTest, ClicksRewriteTheTagListAndKeepPiecesTheGridDoesNotKnow)
{
    CTagView* tags = addTags();
    preset().setTagList("");
    presetChanged();
    click(tags, 0, 0);  // House
    EXPECT_STREQ(preset().tagList, "House");
    click(tags, 1, 2);  // Bass
    EXPECT_STREQ(preset().tagList, "House|Bass");
    // Switching both cells off again must leave an empty list, with no separator behind.
    click(tags, 0, 0);
    click(tags, 1, 2);
    EXPECT_STREQ(preset().tagList, "");

    preset().setTagList("Foo|House|Old Tag");
    presetChanged();
    click(tags, 0, 0);  // House off
    EXPECT_STREQ(preset().tagList, "Foo|Old Tag");
    // The grid's own tags are written first and the unknown pieces follow in their old order, so
    // the new tag lands in front of "Foo".
    click(tags, 2, 13);
    EXPECT_STREQ(preset().tagList, "Grainy/Cloudy|Foo|Old Tag");

    // A right click and a view with callbacks write nothing.
    CPoint centre;
    tags->cellRect(0, 1).getCenter(centre);
    tags->onMouseDown(centre, Merra::kRButton);
    EXPECT_FALSE(tags->isSelected(0, 1));
    std::vector<std::string> heard;
    // The first callback hears cell clicks and the second hears preset changes. While they are
    // set, the view reports to them and leaves the preset's tag list alone.
    tags->setCallbacks({[&](CTagView*, int32_t column, int32_t row, bool on) {
                            heard.push_back(std::to_string(column) + "," + std::to_string(row) + (on ? " on" : " off"));
                        },
                        [&](CTagView*) { heard.push_back("preset"); }});
    click(tags, 0, 1);
    presetChanged();
    EXPECT_EQ(heard, (std::vector<std::string>{"0,1 on", "preset"}));
    EXPECT_STREQ(preset().tagList, "Grainy/Cloudy|Foo|Old Tag");
    // Starting with a piece in the list shows that getSelectedTags appends and does not clear.
    // "EDM/Electro" is still selected although the preset lacks it, so the preset change went to
    // the callback without reloading the selection.
    std::vector<std::string> selected{"kept"};
    tags->getSelectedTags(selected);
    EXPECT_EQ(selected, (std::vector<std::string>{"kept", "EDM/Electro", "Grainy/Cloudy"}));
    tags->clearSelection();
    selected.clear();
    tags->getSelectedTags(selected);
    EXPECT_TRUE(selected.empty());
}

TEST_F(InfoViewsTest, TheGridDividesTheViewAndIgnoresItsLowestPixels)
{
    auto* skin =
        new skintest::MemorySkinContainer(skintest::Files{{"editor/skin.txt", "grid.pos=(0,0),(300,142)\ngrid.font.size=10\n"}});
    Merra::getSkinFile()->loadSkin(skin);
    skin->release();
    // The view takes its rectangle from grid.pos, so the skin has to be loaded before this.
    auto* tags = new CTagView("grid", frame.get(), &core);
    frame->addView(tags);
    EXPECT_FLOAT_EQ(tags->columnWidth(), 100.0f);
    // The height of 142 gives whole rows of 10 pixels. Row 13 covers 130 to 139, which leaves
    // pixels 140 and 141 to no cell.
    EXPECT_FLOAT_EQ(tags->rowHeight(), 10.0f);
    const CRect cell = tags->cellRect(2, 13);
    EXPECT_EQ(cell.left, 200);
    EXPECT_EQ(cell.top, 130);
    preset().setTagList("Keep");
    CPoint bottom(150, 141);  // row 14.1
    tags->onMouseDown(bottom, Merra::kLButton);
    std::vector<std::string> selected;
    tags->getSelectedTags(selected);
    EXPECT_TRUE(selected.empty());
    EXPECT_STREQ(preset().tagList, "Keep");
    // 299 / 100 is 2.99, which falls in column 2, and 5 / 10 falls in row 0.
    CPoint right(299, 5);  // column 2
    tags->onMouseDown(right, Merra::kLButton);
    EXPECT_TRUE(tags->isSelected(2, 0));
}

TEST_F(InfoViewsTest, TheCommentIsWrittenOnlyByReturn)
{
    Merra::CCommentView* comment = addComment(Merra::CCommentView::kComment);
    preset().setComment("old words");
    presetChanged();
    EXPECT_STREQ(comment->getText(), "old words");

    editText(comment, "escaped");
    fields->press(kEscapeKey);
    EXPECT_STREQ(preset().comment, "old words");
    editText(comment, "clicked away");
    // A point near the frame's lower left corner, meant to lie outside the comment; a press there
    // ends the edit without writing it.
    CPoint elsewhere(5, 595);
    frame->onMouseDown(elsewhere, Merra::kLButton);
    EXPECT_STREQ(preset().comment, "old words");
    editText(comment, "new words");
    fields->press(kReturnKey);
    EXPECT_STREQ(preset().comment, "new words");
}

TEST_F(InfoViewsTest, LongTextsKeepTheirTailAndTheArtistIsCutToItsField)
{
    Merra::CCommentView* comment = addComment(Merra::CCommentView::kComment);
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += char('a' + i % 26);
    preset().setComment(text.c_str());
    presetChanged();
    EXPECT_EQ(std::string(comment->getText()), text.substr(0, 255));
    // Typing nothing only opens the edit, so it still holds the 255 characters shown.
    editText(comment, "");
    fields->press(0x24);  // Home
    fields->press(0x2E);  // Delete: the edit holds 255 characters at most
    // Delete leaves 254 characters, so there is room for one more, and Home has put the caret in
    // front: the result is "X" and characters 1 to 254 of the old text.
    fields->type("X");
    // Return joins the 255 edited characters to the 745 that were never shown, which gives 1000
    // and so stays within the field's 1023.
    fields->press(kReturnKey);
    const std::string edited = comment->getText();
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(edited, "X" + text.substr(1, 254));
    // What the edit held replaces the first 255 characters; the rest stays, cut to the field.
    EXPECT_EQ(std::string(preset().comment), (edited + text.substr(255)).substr(0, 1023));

    Merra::CCommentView* artist = addComment(Merra::CCommentView::kArtist);
    preset().setArtist("someone");
    presetChanged();
    EXPECT_STREQ(artist->getText(), "someone");
    artist->setText(std::string(200, 'y').c_str());
    // Called directly, without a text field, to write the view's text to the preset. Of the 200
    // characters 127 are kept.
    artist->valueChanged(artist);
    EXPECT_EQ(std::string(preset().artist), std::string(127, 'y'));

    // Kind 5 is neither comment nor artist: such a view shows an empty text, and its valueChanged
    // leaves the artist as it was.
    auto* other = new Merra::CCommentView("browser.info.comment", frame.get(), &core, 5);
    frame->addView(other);
    presetChanged();
    EXPECT_STREQ(other->getText(), "");
    other->setText("nothing");
    other->valueChanged(other);
    EXPECT_EQ(std::string(preset().artist), std::string(127, 'y'));
}

}  // namespace
