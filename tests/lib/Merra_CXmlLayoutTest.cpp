// Layout documents built into view trees: rectangles and colours from the attributes, the child
// list ending at the first node that is not an element, skipped children, tags recognised by
// their hash, text that does not parse and missing files, the skin's background bitmap, and the
// nested containers drawn with a layer above a later sibling.
#include "lib/Merra_CXmlLayout.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "skin/SkinModelTestSupport.h"
#include "support/CutXmlTexts.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/FilmStripPng.h"
#include "support/TestSupport.h"

using Merra::CColor;
using Merra::CRect;
using Merra::CViewContainer;
using Merra::CXmlLayout;

namespace {

// The framework's builder, plus one owner element: "Skip" builds nothing.
class TestLayout : public CXmlLayout {
public:
    using CXmlLayout::CXmlLayout;
    Merra::CView* createView(const TiXmlElement* element) override
    {
        // Counted before anything is decided, so skipped and unknown elements count too. The tests
        // use the number to see which elements were visited.
        ++created;
        if (std::strcmp(element->Value(), "Skip") == 0)
            return nullptr;
        // All other names go to the framework's builder, so its own recognition of tags is what
        // gets tested.
        return CXmlLayout::createView(element);
    }
    int created = 0;
};

// The layout is constructed with the root, so the root must be declared first: members are
// initialised in the order of their declaration. The root is reference counted and is released
// with forget(), not deleted.
struct Built {
    Built() : root(new CViewContainer(CRect(0, 0, 100, 60))), layout(root) {}
    ~Built() { root->forget(); }
    // Passes the length along, since parseMemory() goes by that and not by a terminating zero.
    bool parse(const std::string& text) { return layout.parseMemory(text.data(), unsigned(text.size())); }
    CViewContainer* child(int32_t index, CViewContainer* parent = nullptr)
    {
        // Gives null when the view is not a container, so the tests check the result before they
        // build on it.
        return dynamic_cast<CViewContainer*>((parent ? parent : root)->getView(index));
    }
    CViewContainer* root;
    TestLayout layout;
};

// Colours are compared as text, so a failed check prints readable values.
std::string colourOf(const CColor& c)
{
    return testsupport::colourText(c);
}

}  // namespace

TEST(Merra_CXmlLayout, ColoursAndRectanglesFromTheAttributes)
{
    struct Case {
        const char* attributes;
        // An x2 or y2 wins over w or h in whatever order they are written: x = 10, w = 100, x2 =
        // 50 ends at 50. Without them the size is added to the corner, 5 + 20 = 25. With neither,
        // the far edge is 0, even when x is 3. Numbers are read as far as they go, so "12px" is 12
        // and "abc" is 0.
        CRect rect;
        // Digits are read in pairs as red, green, blue and alpha, and the # may be left out. Six
        // digits leave alpha at 255. A lone "f" is red 15 with the rest 0, and a missing attribute
        // gives opaque black.
        CColor colour;
    };
    const Case cases[] = {
        {R"(bg_color="#ff800080")", CRect(0, 0, 0, 0), CColor(255, 128, 0, 128)},
        {R"(bg_color="00ff00")", CRect(), CColor(0, 255, 0, 255)},
        {R"(bg_color="#f")", CRect(), CColor(15, 0, 0, 255)},
        {"", CRect(), CColor(0, 0, 0, 255)},
        {R"(x="10" w="100" x2="50")", CRect(10, 0, 50, 0), CColor(0, 0, 0, 255)},
        {R"(x2="50" x="10" w="100")", CRect(10, 0, 50, 0), CColor(0, 0, 0, 255)},
        {R"(x="5" y="7" w="20" h="30")", CRect(5, 7, 25, 37), CColor(0, 0, 0, 255)},
        {R"(y="4" y2="9" h="100" x="3")", CRect(3, 4, 0, 9), CColor(0, 0, 0, 255)},
        {R"(x="12px" w="abc" y="-3" h="5")", CRect(12, -3, 12, 2), CColor(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Built b;
        ASSERT_TRUE(b.parse(std::string("<UI><CViewContainer ") + c.attributes + "/></UI>"));
        CViewContainer* built = b.child(0);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(editortest::text(built->getViewSize()), editortest::text(c.rect));
        EXPECT_EQ(colourOf(built->getBackgroundColor()), colourOf(c.colour));
        EXPECT_EQ(built->getBlendMode(), 0);
        // The root hangs in no frame, so the views built into it have none either.
        EXPECT_EQ(built->getFrame(), nullptr);
    }
}

TEST(Merra_CXmlLayout, ChildrenEndAtTheFirstNodeThatIsNotAnElement)
{
    Built b;
    // The document's first element is not the UI element; it is passed over and its container is
    // not built.
    ASSERT_TRUE(b.parse(R"(<?xml version="1.0"?>
        <Other><CViewContainer/></Other>
        <UI>
          <!-- leading comments are passed -->
          <CViewContainer x="1" layer="3">
            <CViewContainer x="2"/>
            <Skip/>
            <CViewContainer x="4"><CViewContainer x="5"/></CViewContainer>
          </CViewContainer>
          <CViewContainer x="6"/>
          <!-- the list ends here -->
          <CViewContainer x="7"/>
        </UI>)"));
    // These are the containers with x = 1 and x = 6. The one with x = 7 comes after the comment
    // that ends the list.
    ASSERT_EQ(b.root->getNbViews(), 2);
    CViewContainer* first = b.child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getViewSize().left, 1);
    // The layer attribute is stored as the blend mode, which is 0 when the attribute is missing.
    EXPECT_EQ(first->getBlendMode(), 3);
    // An element that builds nothing does not end the list: the container with x = 4 follows it
    // and takes index 1.
    ASSERT_EQ(first->getNbViews(), 2) << "the skipped child leaves no view";
    EXPECT_EQ(b.child(0, first)->getViewSize().left, 2);
    CViewContainer* nested = b.child(1, first);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getViewSize().left, 4);
    ASSERT_EQ(nested->getNbViews(), 1);
    EXPECT_EQ(b.child(0, nested)->getViewSize().left, 5);
    EXPECT_EQ(b.child(1)->getViewSize().left, 6);
    // The six are x = 1, x = 2, the skipped element, x = 4, x = 5 and x = 6.
    EXPECT_EQ(b.layout.created, 6) << "nothing below the comment is visited";
}

TEST(Merra_CXmlLayout, TagsAreRecognisedByTheirHash)
{
    // 5381, then c xor 33 h from the last character to the first.
    uint32_t h = 5381;
    // Starts at the last character and leaves the loop before stepping back past the first. For
    // "ab": 33 * 5381 = 177573, xor 98 is 177607; times 33 is 5861031, xor 97 is 5861062.
    for (const char* c = "ab" + 1;; --c) {
        h = uint32_t(*c) ^ (33u * h);
        if (*c == 'a')
            break;
    }
    EXPECT_EQ(CXmlLayout::hashTag("ab"), h);
    // With no characters the start value is returned unchanged.
    EXPECT_EQ(CXmlLayout::hashTag(""), 5381u);
    // Bytes above 127 count as negative.
    EXPECT_EQ(CXmlLayout::hashTag("\xE9"), uint32_t(int32_t(-23)) ^ (33u * 5381u));

    Built b;
    // Case matters, and so does a trailing letter: just the exact name builds a view. The other
    // three still reach createView(), which accounts for the count of four.
    ASSERT_TRUE(b.parse("<UI><cviewcontainer/><CViewContainerX/><View/><CViewContainer/></UI>"));
    EXPECT_EQ(b.root->getNbViews(), 1);
    EXPECT_EQ(b.layout.created, 4);
}

TEST(Merra_CXmlLayout, BadTextMissingRootsAndMissingFilesBuildNothing)
{
    // In order: an element left open, no text, text without elements, and a well-formed document
    // without a UI element.
    std::vector<std::string> texts = {"<UI><CViewContainer></UI>", "", "not xml at all", "<Layout><CViewContainer/></Layout>"};
    // The text lacks its closing UI tag, so it is incomplete even before it is cut.
    for (const testsupport::CutXmlText& cut : testsupport::cutXmlTexts("<UI><CViewContainer x=\"3\"/>"))
        texts.push_back(cut.text);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // A new tree for each text, so the check for no views cannot be disturbed by an earlier
        // one. Text that breaks off after a complete container must not leave that container
        // behind.
        Built b;
        EXPECT_FALSE(b.parse(text));
        EXPECT_EQ(b.root->getNbViews(), 0);
    }
    Built b;
    EXPECT_FALSE(b.layout.parseMemory(nullptr, 10));
    // The length is honoured: the text need not be terminated, and what follows is not read.
    const std::string longer = "<UI><CViewContainer/></UI><UI><CViewContainer/></UI>";
    // 26 is the length of the first document: 4 for the opening tag, 17 for the container and 5
    // for the closing tag.
    EXPECT_TRUE(b.layout.parseMemory(longer.data(), 26));
    EXPECT_EQ(b.root->getNbViews(), 1);

    const testsupport::TemporaryFolder folder("xmllayout");
    EXPECT_FALSE(b.layout.parseFile((folder.path() / "missing.xml").string().c_str()));
    // The failed file leaves the view built before it in place.
    EXPECT_EQ(b.root->getNbViews(), 1);
    const std::filesystem::path file = folder.path() / "layout.xml";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is parsed.
    std::ofstream(file) << R"(<UI><CViewContainer x="3" bg_color="#102030"/></UI>)";
    EXPECT_TRUE(b.layout.parseFile(file.string().c_str()));
    // A further parse adds to the same root and does not replace what is there, so the new view
    // has index 1.
    ASSERT_EQ(b.root->getNbViews(), 2);
    EXPECT_EQ(colourOf(b.child(1)->getBackgroundColor()), colourOf(CColor(16, 32, 48, 255)));

    // Built without a container to fill, it refuses even text that parses.
    CXmlLayout noTarget;
    EXPECT_FALSE(noTarget.parseMemory(longer.data(), 26));
}

TEST(Merra_CXmlLayout, TheBackgroundComesFromTheSkin)
{
    const CColor picture(20, 200, 40, 255);
    skinmodeltest::InstalledModel skins("");
    // The skin text maps names to picture paths. Both names give the same path, with and without
    // quotes, so the quotes are the only difference tested.
    skins.load({{"editor/skin.txt", "panel=\"editor/panel.png\"\nplain=editor/panel.png\n"},
                {"editor/panel.png", skinmodeltest::flatPng(picture, 40, 20)}});
    Built b;
    ASSERT_TRUE(b.parse(R"(<UI><CViewContainer w="40" h="20" background="panel"/>)"
                        R"(<CViewContainer w="40" h="20" background="plain"/><CViewContainer background="x"/></UI>)"));
    // Compares pointers: the container uses the cached bitmap itself, not a second one loaded from
    // the same path.
    EXPECT_EQ(b.child(0)->getBackground(), Merra::getCachedBitmap("editor/panel.png"));
    EXPECT_EQ(b.child(1)->getBackground(), nullptr) << "a value without quotes names no picture";
    // The skin text has no entry named x, so the container simply has no background.
    EXPECT_EQ(b.child(2)->getBackground(), nullptr);

    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 40, 20);
    canvas->context()->setClipRect(CRect(0, 0, 40, 20));
    b.child(0)->draw(canvas->context());
    EXPECT_TRUE(testsupport::colourNear(canvas->at(20, 10), picture, 2)) << testsupport::colourText(canvas->at(20, 10));
    // Paints over the first child's picture, so that it cannot be taken for something the second
    // child drew.
    canvas->context()->setFillColor(CColor(0, 0, 0, 255));
    canvas->context()->drawRect(CRect(0, 0, 40, 20), Merra::kDrawFilled);
    b.child(1)->draw(canvas->context());
    EXPECT_TRUE(testsupport::colourNear(canvas->at(20, 10), CColor(0, 0, 0, 255), 2)) << "only the colour is drawn";
}

TEST(Merra_CXmlLayout, NestedContainersDrawTheirColoursAndALayerAboveALaterSibling)
{
    Built b;
    ASSERT_TRUE(b.parse(R"(<UI>
        <CViewContainer x="0" y="0" w="100" h="60" bg_color="#202020">
          <CViewContainer x="10" y="10" x2="50" y2="50" bg_color="#ff0000" layer="1">
            <CViewContainer x="5" y="5" w="10" h="10" bg_color="00ff00" layer="1"/>
          </CViewContainer>
          <CViewContainer x="30" y="20" w="50" h="20" bg_color="#0000ff"/>
        </CViewContainer>
      </UI>)"));
    // Render layers are the OpenGL context's: the layered container is drawn after the later,
    // unlayered sibling although it comes first in the tree. Each container sets its own layer,
    // so the nested child names the layer too.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 100, 60);
    canvas->context()->setClipRect(CRect(0, 0, 100, 60));
    // Drawing the root is enough, as it draws the containers below it.
    b.root->draw(canvas->context());
    // Comes before the pixels are read back, so that the whole tree has been drawn by then.
    canvas->finish();
    struct Probe {
        int x, y;
        CColor colour;
        const char* what;
    };
    // In canvas coordinates the layered container covers 10 to 50 both ways and its sibling 30 to
    // 80 by 20 to 40, so (40, 30) lies in both and shows which is on top. The nested child starts
    // at 10 + 5 = 15 and ends at 25, so (17, 17) misses it if its parent's origin is not added.
    const Probe probes[] = {
        {2, 2, CColor(32, 32, 32, 255), "outer container"},
        {90, 55, CColor(32, 32, 32, 255), "outer container, bottom right"},
        {12, 30, CColor(255, 0, 0, 255), "layered container"},
        {40, 30, CColor(255, 0, 0, 255), "layered container over its later sibling"},
        {70, 30, CColor(0, 0, 255, 255), "the sibling outside the layered one"},
        {17, 17, CColor(0, 255, 0, 255), "nested child in its parent's coordinates"},
        {55, 45, CColor(32, 32, 32, 255), "right of and below the layered container"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(colourOf(canvas->at(p.x, p.y)), colourOf(p.colour)) << p.what;
}
