// The skin item view factories: which dial a knob factory builds for which parameter and
// picture, the labels a layer takes, the preset browser's record, the mute/solo rectangle and
// the drop views' rectangles and targets.
#include "source/skin/SkinViewFactories.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SkinModelTestSupport.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/GUI_Mixer/CMuteSoloControl.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CMakroDial.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/ViewTreeFixtures.h"

namespace skinviewfactoriestest {

namespace {

using Merra::CRect;
using Merra::CSkinFile;
using skintest::rectText;

// The dial's box is 40 by 40. Rows below derive their sizes from it: a bare macro dial grows it by
// 3 on each side, a modable knob by 8.
const CRect kDialPos(20, 30, 60, 70);

// Describes a dial whose picture isn't among the entries SetUp loads, so the factories have to
// size and build the view from pos alone. The macro dial flag starts at 0; a row that needs it on
// changes its own copy.
CSkinFile::dialinfo_item_t dialWithMissingStrip()
{
    CSkinFile::dialinfo_item_t item;
    item.bitmap_path = "editor/none.png";
    item.pos = kDialPos;
    item.use_macro_dial = 0;
    item.num_bitmaps = 5;
    item.height_of_one = 40;
    return item;
}

// The core comes first: its editor loads the configured skin into the model that is installed.
class SkinViewFactories : public testing::Test {
protected:
    // One core serves every test of the suite, so it outlives the views each test makes. Rows that
    // bind a dial to one of its parameters set the dial's parameter back to null before they end.
    static void SetUpTestSuite() { core = new CQuorvel(nullptr); }
    static void TearDownTestSuite()
    {
        delete core;
        core = nullptr;
    }
    void SetUp() override
    {
        // Loads the active skin. Its pairs are an origin and a size, not two corners: browser.pos
        // becomes (4, 5, 104, 25) and drop.pos becomes (10, 20, 40, 60). The factory.labels item
        // is left out here on purpose of the fallback check, which needs it in the factory text
        // alone.
        skins.load({{"editor/skin.txt", "browser.pos=(4,5),(100,20)\nbrowser.context_offset=3\n"
                                        "drop.pos=(10,20),(30,40)\n"}});
    }
    // The first global parameter with a modulation target of its own (the macro targets).
    static CQuorvelParam* coreParameter()
    {
        // Tries indexes 0 to 63 and stops at the first with a target. The core is not changed
        // between calls, so repeated calls give the same pointer and rows can compare results by
        // address. The result is null when no index has a target or the parameter is of another
        // class.
        for (int32_t g = 0; g < 64; ++g) {
            if (core->getModHandler()->findTarget(kParamKindGlobal, 0, g))
                return dynamic_cast<CQuorvelParam*>(core->getModuleParameter(kParamKindGlobal, 0, g));
        }
        return nullptr;
    }
    static mod_target_t* coreTarget()
    {
        // Looks the target up again by the parameter's own kind, instance and index, the way a
        // caller holding just the parameter has to. Without a parameter the answer is null, so a
        // row that compares against it also needs its own check for null.
        CQuorvelParam* parameter = coreParameter();
        return parameter ? core->getModHandler()->findTarget(parameter->getKind(), parameter->getInstance(), parameter->getIndex())
                         : nullptr;
    }

    // Static because SetUpTestSuite runs before any fixture object exists.
    static CQuorvel* core;
    // This text stands in for the factory skin; SetUp adds the active one. Members are destroyed
    // in reverse order, so the container declared below drops its views while this model still
    // exists.
    skinmodeltest::InstalledModel skins{"factory.labels.a=(5,6,\"F\",1)\nfactory.labels.color=(7,8,9,255)\n"};
    Merra::CViewContainer container{CRect(0, 0, 200, 200)};
    // A parameter that does not belong to the core; the factories are expected to refuse it as a
    // dial's parameter and as a knob's second one.
    viewtree::FakeParameter plainParameter;
};

CQuorvel* SkinViewFactories::core = nullptr;

// Runs a table of named cases on one fixture. The lambdas capture by reference, so they share the
// container and the core, and views added by an earlier row stay in the container for the later
// ones. An ASSERT inside a lambda leaves just that lambda, and the loop goes on with the next row.
TEST_F(SkinViewFactories, EdgeCases)
{
    struct Row {
        const char* name;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"a missing strip for a plain parameter gives a macro dial on pos grown by 3",
         [&] {
             // A core is passed, yet the parameter is not one of its own, so no knob is built and
             // the dial itself is the view placed in the container.
             const Merra::modable_knob_result_t made =
                 Merra::createModableKnob(&container, dialWithMissingStrip(), core, &plainParameter, nullptr, nullptr);
             ASSERT_NE(made.dial, nullptr);
             EXPECT_EQ(made.knob, nullptr);
             EXPECT_EQ(static_cast<Merra::CView*>(made.dial), made.view);
             EXPECT_TRUE(made.dial->isTypeOf("CMakroDial"));
             // Grown by 3 on each side: 20 - 3 = 17, 30 - 3 = 27, 60 + 3 = 63, 70 + 3 = 73.
             EXPECT_EQ(rectText(made.dial->getViewSize()), rectText(CRect(17, 27, 63, 73)));
             EXPECT_TRUE(container.isChild(made.view));
             // The macro dial takes only a parameter of the core, but the default comes from it.
             EXPECT_EQ(made.dial->getParameter(), nullptr);
             EXPECT_FLOAT_EQ(made.dial->getDefaultValue(), 0.3f);
             EXPECT_TRUE(made.dial->getAlternativeDefaultReset());
         }},
        {"a parameter of the core gives a knob whose inner dial defaults to its normalised default",
         [&] {
             CQuorvelParam* parameter = coreParameter();
             ASSERT_NE(parameter, nullptr);
             // The second parameter is deliberately the plain one, to show that it is dropped
             // without stopping the knob from being built.
             const Merra::modable_knob_result_t made =
                 Merra::createModableKnob(&container, dialWithMissingStrip(), core, parameter, &plainParameter, nullptr);
             ASSERT_NE(made.knob, nullptr);
             // With a knob, view and dial differ: view is the outer knob that the container holds,
             // dial is the control inside it.
             EXPECT_EQ(static_cast<Merra::CView*>(made.knob), made.view);
             EXPECT_EQ(made.dial, made.knob->dial);
             EXPECT_TRUE(made.knob->isChild(made.dial));
             // Grown by 8 on each side: 20 - 8 = 12, 30 - 8 = 22, 60 + 8 = 68, 70 + 8 = 78.
             EXPECT_EQ(rectText(made.knob->getViewSize()), rectText(CRect(12, 22, 68, 78)));
             EXPECT_EQ(made.dial->getParameter(), parameter);
             EXPECT_FLOAT_EQ(made.dial->getDefaultValue(), float(parameter->getDefaultNormalized()));
             EXPECT_TRUE(made.dial->getAlternativeDefaultReset());
             EXPECT_EQ(made.knob->getSecondParameter(), nullptr) << "a plain second parameter counts as none";
             // Two null targets would also compare equal, so the next line rules that out.
             EXPECT_EQ(made.knob->getModTarget(), coreTarget());
             EXPECT_NE(made.knob->getModTarget(), nullptr);
             // The dial lives on in the container after this row; unbinding it here ends its tie
             // to a parameter of the shared core.
             made.dial->setParameter(nullptr);
         }},
        {"the same parameter without a core gives a plain dial bound to it",
         [&] {
             // The parameter is the one that gave a knob in the row above. With no core passed
             // there is no knob, even though the item asks for a macro dial, and the dial takes
             // the parameter directly.
             CSkinFile::dialinfo_item_t item = dialWithMissingStrip();
             item.use_macro_dial = 1;
             const Merra::modable_knob_result_t made =
                 Merra::createModableKnob(&container, item, nullptr, coreParameter(), nullptr, nullptr);
             EXPECT_EQ(made.knob, nullptr);
             ASSERT_NE(made.dial, nullptr);
             EXPECT_EQ(made.dial->getParameter(), coreParameter());
             made.dial->setParameter(nullptr);
         }},
        {"entries 0 and 2 valid of 3 give two labels",
         [&] {
             // Two different reasons leave an entry out: entry 1 lies within the count but is
             // marked invalid, entry 3 is valid but lies past the count of 3. The rest close up,
             // so entry 2 becomes label 1 of the layer.
             CSkinFile::label_item_t item;
             item.count = 3;
             item.labels[0] = {true, 10, 20, "A", 1};
             item.labels[1] = {false, 30, 40, "B", 1};
             item.labels[2] = {true, 50, 60, "C", 2};
             item.labels[3] = {true, 70, 80, "past the count", 1};
             item.color = Merra::CColor(1, 2, 3, 4);
             Merra::CLabelLayer* layer = Merra::createLabelLayer(item, CRect(0, 0, 90, 90));
             ASSERT_EQ(layer->getLabels().size(), 2u);
             EXPECT_EQ(layer->getLabels()[0].text, "A");
             EXPECT_EQ(layer->getLabels()[1].text, "C");
             EXPECT_EQ(layer->getLabels()[1].x, 50);
             EXPECT_EQ(layer->getLabels()[1].flags, 2);
             EXPECT_EQ(skintest::colourText(layer->color), "(1, 2, 3, 4)");
             EXPECT_EQ(layer->getParentView(), nullptr) << "not added anywhere";
             // No container took the layer, so the test gives up the reference itself.
             layer->forget();
         }},
        {"tag -1 takes the item's tag, and the skin form passes -1 on",
         [&] {
             CSkinFile::browserinfo_item_t item;
             item.tag = 12;
             // A tag of -1 means "use the item's", here 12; another value, such as the 4 below,
             // wins over the item. The form that reads the skin does no such replacement and
             // stores -1 as it is.
             CPresetBrowser* fromItem = Merra::createPresetBrowser(item, nullptr, nullptr, -1);
             EXPECT_EQ(fromItem->getInfo().tag, 12);
             EXPECT_EQ(fromItem->getTag(), 12);
             CPresetBrowser* given = Merra::createPresetBrowser(item, nullptr, nullptr, 4);
             EXPECT_EQ(given->getTag(), 4);
             CPresetBrowser* fromSkin = Merra::createPresetBrowserFromSkin("browser", nullptr, nullptr, -1);
             EXPECT_EQ(fromSkin->getInfo().tag, -1);
             // Origin plus size: 4 + 100 = 104 and 5 + 20 = 25.
             EXPECT_EQ(rectText(fromSkin->getViewSize()), rectText(CRect(4, 5, 104, 25)));
             EXPECT_EQ(fromSkin->getInfo().contextOffset, 3);
             for (CPresetBrowser* browser : {fromItem, given, fromSkin})
                 browser->forget();
         }},
        {"offsets 7.9 and 2.6 are truncated to 7 and 2",
         [&] {
             // The fractions are chosen so that rounding would show: 7.9 would become 8, 2.6 would
             // become 3 and the font size 13.7 would become 14. The arrow offset is a point and
             // keeps its half, 170.5.
             CSkinFile::browserinfo_item_t item;
             item.pos = CRect(1, 2, 3, 4);
             item.context_offset = 7.9f;
             item.right_arrow_offset = 2.6f;
             item.arrow_offset = Merra::CPoint(170.5, 3);
             item.font = {Merra::CColor(9, 8, 7, 255), 13.7f, 1};
             CPresetBrowser* browser = Merra::createPresetBrowser(item, nullptr, nullptr, 0);
             const CPresetBrowser::CInfo& info = browser->getInfo();
             EXPECT_EQ(info.kind, 110);
             EXPECT_EQ(info.contextOffset, 7);
             EXPECT_EQ(info.rightArrowOffset, 2);
             EXPECT_DOUBLE_EQ(info.arrowOffsetX, 170.5);
             EXPECT_EQ(info.leftArrow, nullptr) << "no picture: no bitmap";
             EXPECT_EQ(browser->getNameFontSize(), 13);
             EXPECT_EQ(browser->getNameTextStyle(), 1);
             EXPECT_TRUE(browser->getTransparency());
             browser->forget();
         }},
        {"mute (10, 10, 30, 30) and solo (40, 12, 60, 32) give (10, 10, 60, 32)",
         [&] {
             // The control's box is the smallest one around both parts: left min(10, 40), top
             // min(10, 12), right max(30, 60), bottom max(30, 32). Each part keeps its own
             // rectangle inside it.
             Merra::CMuteSoloControl* control =
                 Merra::createMuteSoloControl(CRect(10, 10, 30, 30), CRect(40, 12, 60, 32), core, 0x6F7363, 5);
             EXPECT_EQ(rectText(control->getViewSize()), rectText(CRect(10, 10, 60, 32)));
             EXPECT_EQ(rectText(control->getMuteRect()), rectText(CRect(10, 10, 30, 30)));
             EXPECT_EQ(rectText(control->getSoloRect()), rectText(CRect(40, 12, 60, 32)));
             EXPECT_EQ(control->getKindCode(), 0x6F7363);
             EXPECT_EQ(control->getSlotIndex(), 5);
             EXPECT_EQ(control->getFrame(), nullptr);
             control->forget();
         }},
        {"a key without .pos gives a drop view with a zero rectangle",
         [&] {
             // Neither skin text has an entry for this key. The view is still made, with an empty
             // rectangle for itself and its one zone, and the target is still found through the
             // parameter.
             Merra::CModResponderView* view = Merra::createModResponderView("nowhere", coreParameter());
             EXPECT_EQ(rectText(view->getViewSize()), rectText(CRect()));
             ASSERT_EQ(view->getZones().size(), 1u);
             EXPECT_EQ(rectText(view->getZones()[0].rect), rectText(CRect()));
             EXPECT_EQ(view->getZones()[0].target, coreTarget());
             EXPECT_EQ(view->getModHandler(), core->getModHandler());
             view->forget();
         }},
        {"an editor's drop view takes the target's matrix and joins the editor; none without a target",
         [&] {
             mod_target_t* target = coreTarget();
             ASSERT_NE(target, nullptr);
             // No core or matrix is passed in, so the handler checked below has to be reached
             // through the target. The view joins the container, which is why this row has no
             // forget, unlike the row above.
             Merra::CModResponderView* view = Merra::createModResponderViewForEditor(&container, "drop", target);
             EXPECT_EQ(rectText(view->getViewSize()), rectText(CRect(10, 20, 40, 60)));
             EXPECT_EQ(view->getModHandler(), core->getModHandler());
             EXPECT_EQ(view->getZones()[0].target, target);
             EXPECT_TRUE(container.isChild(view));
             EXPECT_EQ(Merra::createModResponderViewForEditor(&container, "drop", nullptr), nullptr);
         }},
        {"a label layer from the skin needs a parent and covers it from the origin",
         [&] {
             // A null parent and a parent that is no container both give null; there is nothing
             // the layer could be added to.
             EXPECT_EQ(Merra::createLabelLayerFromSkin("labels", nullptr), nullptr);
             Merra::CView plainView(CRect(0, 0, 20, 20));
             EXPECT_EQ(Merra::createLabelLayerFromSkin("labels", &plainView), nullptr) << "not a container";
             Merra::CViewContainer parent(CRect(50, 60, 130, 100));
             Merra::CLabelLayer* layer = Merra::createLabelLayerFromSkin("labels", &parent);
             ASSERT_NE(layer, nullptr);
             // The parent spans 130 - 50 = 80 by 100 - 60 = 40. The layer's rectangle is in the
             // parent's own coordinates, so it starts at 0, 0 and not at 50, 60.
             EXPECT_EQ(rectText(layer->getViewSize()), rectText(CRect(0, 0, 80, 40)));
             EXPECT_TRUE(parent.isChild(layer));
             // Neither skin has a "labels" item, yet the layer is made: it is empty and takes the
             // model's label colour.
             EXPECT_TRUE(layer->getLabels().empty());
             EXPECT_EQ(skintest::colourText(layer->color), skintest::colourText(skins.model.labelFontColor));
             // An item only the factory skin has comes from there.
             Merra::CLabelLayer* fromFactory = Merra::createLabelLayerFromSkin("factory.labels", &parent);
             ASSERT_EQ(fromFactory->getLabels().size(), 1u);
             EXPECT_EQ(fromFactory->getLabels()[0].text, "F");
             EXPECT_EQ(skintest::colourText(fromFactory->color), "(7, 8, 9, 255)");
         }},
        {"a ready-made dial becomes the knob's inner dial",
         [&] {
             auto* ready = new Merra::CMakroDial(CRect(0, 0, 10, 10), nullptr, nullptr);
             // The ready dial comes in with a 10 by 10 box and no parameter. The factory puts it
             // inside the knob instead of making a dial of its own, and binds it to the parameter.
             const Merra::modable_knob_result_t made =
                 Merra::createModableKnob(&container, dialWithMissingStrip(), core, coreParameter(), nullptr, ready);
             ASSERT_NE(made.knob, nullptr);
             EXPECT_EQ(made.dial, static_cast<Merra::CControl*>(ready));
             EXPECT_TRUE(made.knob->isChild(ready));
             EXPECT_EQ(ready->getParameter(), coreParameter());
             ready->setParameter(nullptr);
         }},
    };
    for (const Row& row : rows) {
        // Adds the row's name to each failure reported from inside its lambda.
        SCOPED_TRACE(row.name);
        row.check();
    }
}

TEST_F(SkinViewFactories, TextViewsAndTextStylesTakeTheEditorFontAtTheItemsTruncatedSize)
{
    // The fraction in 11.9 matters: a text style keeps it, while the preset browser's name font
    // above cuts 13.7 to 13.
    CSkinFile::font_item_t font{Merra::CColor(200, 100, 50, 255), 11.9f, 1};
    Merra::text_style_t style;
    Merra::createTextStyle(style, font);
    // Compares addresses: the style points at the shared editor font, and the item has no say in
    // the typeface.
    EXPECT_EQ(style.font, &Merra::kFontOswald);
    EXPECT_FLOAT_EQ(style.size, 11.9f) << "the style keeps the size as it is";
    EXPECT_EQ(style.style, 1);
    EXPECT_EQ(skintest::colourText(style.colour), "(200, 100, 50, 255)");
}

}  // namespace

}  // namespace skinviewfactoriestest
