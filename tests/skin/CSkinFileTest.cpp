// The skin model: lookups by dotted key over the active and the fallback skin, the item getters'
// defaults, the global values a skin load rewrites, descriptions read from the raw text, and
// the lookup recorder.
#include "lib/Merra_CSkinFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuiltFactorySkin.h"
#include "SkinModelTestSupport.h"
#include "lib/Merra_CBitmap.h"
#include "source/content/soundbrowser/SoundBrowserDisplaySkin.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinReader.h"
#include "source/skin/SkinOpening.h"

namespace skinmodeltest {

namespace {

using Merra::CColor;
using Merra::CSkinFile;
using skintest::colourText;
using skintest::pointText;
using skintest::rectText;

const CColor kActivePictureColour(200, 10, 10, 255);
const CColor kFallbackValuePictureColour(10, 200, 10, 255);

std::string activeLookupSkin()
{
    return "a.rect=(1,2),(3,4)\n"
           "shared.rect=(10,10),(5,5)\n"
           "a.color=(1,2,3,4)\n"
           "a.int=7\n"
           "a.float=2.5\n"
           "k.pos=(5,6)\n"
           "s.quoted=\"abc\";\n"
           "s.err=err\n"
           "b.err=err\n"
           "b.plain=editor/x.png\n"
           "b.quoted=\"editor/x.png\"\n"
           "font.both.size=14\n"
           "kDialModulationStrengthColor=(8,8,8,255)\n";
}

std::string fallbackLookupSkin()
{
    return "shared.rect=(99,99),(1,1)\n"
           "f.rect=(4,3),(2,1)\n"
           "f.int=-3\n"
           "f.point=(3,4)\n"
           "k.p=(9,9)\n"
           "s.err=\"from fallback\"\n"
           "s.only=plain;text\n"
           "b.err=\"editor/y.png\"\n"
           "font.both.size=20\n"
           "font.fallback.size=30\n"
           "kDisplayColor1=(1,1,1,255)\n"
           "kDialModulationColor=(5,6,7,255)\n"
           "kDialModulationStrengthColor=(9,9,9,255)\n";
}

std::map<std::string, std::string> activeLookupFiles()
{
    return {{"editor/skin.txt", activeLookupSkin()},
            {"editor/x.png", flatPng(kActivePictureColour)},
            {"editor/y.png", flatPng(kFallbackValuePictureColour)}};
}

// Which of the two test pictures the bitmap shows; decoding may round a channel by one.
std::string pictureText(Merra::CBitmap* bitmap)
{
    if (!bitmap)
        return "null";
    const CColor pixel = testsupport::storedPixel(*bitmap, 1, 1);
    for (const CColor& known : {kActivePictureColour, kFallbackValuePictureColour})
        if (testsupport::colourNear(pixel, known, 2))
            return colourText(known);
    return colourText(pixel);
}

struct LookupRow {
    const char* name;
    std::function<std::string(CSkinFile&)> lookup;
    std::string expected;
};

}  // namespace

TEST(CSkinFile, LookupsAskTheActiveSkinThenTheFallbackThenGiveTheirDefault)
{
    InstalledModel skins(fallbackLookupSkin());
    skins.load(activeLookupFiles());
    const LookupRow rows[] = {
        {"missing rect", [](CSkinFile& s) { return rectText(s.getRect("none", ".pos")); }, rectText(Merra::CRect())},
        {"missing colour", [](CSkinFile& s) { return colourText(s.getColor("none", ".color")); }, "(255, 255, 255, 255)"},
        {"missing int", [](CSkinFile& s) { return std::to_string(s.getInt("none")); }, "0"},
        {"missing float", [](CSkinFile& s) { return std::to_string(s.getFloat("none")); }, std::to_string(0.0f)},
        {"missing point", [](CSkinFile& s) { return pointText(s.getPoint("none")); }, pointText(Merra::CPoint())},
        {"missing string", [](CSkinFile& s) { return s.getString("none"); }, "err"},
        {"missing bitmap", [](CSkinFile& s) { return pictureText(s.getBitmap("none")); }, "null"},
        {"key and suffix joined without a dot", [](CSkinFile& s) { return rectText(s.getRect("a", ".rect")); },
         rectText(Merra::CRect(1, 2, 4, 6))},
        {"suffix without a dot appended as it is", [](CSkinFile& s) { return rectText(s.getRect("a.", "rect")); },
         rectText(Merra::CRect(1, 2, 4, 6))},
        {"active over fallback", [](CSkinFile& s) { return rectText(s.getRect("shared.rect")); },
         rectText(Merra::CRect(10, 10, 15, 15))},
        {"fallback only", [](CSkinFile& s) { return rectText(s.getRect("f.rect")); }, rectText(Merra::CRect(4, 3, 6, 4))},
        {"active colour", [](CSkinFile& s) { return colourText(s.getColor("a.color")); }, "(1, 2, 3, 4)"},
        {"active int", [](CSkinFile& s) { return std::to_string(s.getInt("a.int")); }, "7"},
        {"fallback int", [](CSkinFile& s) { return std::to_string(s.getInt("f.int")); }, "-3"},
        {"active float", [](CSkinFile& s) { return std::to_string(s.getFloat("a.float")); }, std::to_string(2.5f)},
        {"fallback point", [](CSkinFile& s) { return pointText(s.getPoint("f.point")); }, pointText(Merra::CPoint(3, 4))},
        {"a key that only begins an active key keeps the fallback out",
         [](CSkinFile& s) { return pointText(s.getPoint("k", ".p")); }, pointText(Merra::CPoint())},
        {"quotes and semicolon gone", [](CSkinFile& s) { return s.getString("s.quoted"); }, "abc"},
        {"semicolon gone from a fallback value", [](CSkinFile& s) { return s.getString("s.only"); }, "plaintext"},
        {"an active err falls through for strings", [](CSkinFile& s) { return s.getString("s.err"); }, "from fallback"},
        {"an active err falls through for bitmaps", [](CSkinFile& s) { return pictureText(s.getBitmap("b.err")); },
         colourText(kFallbackValuePictureColour)},
        {"a path without quotes gives no bitmap", [](CSkinFile& s) { return pictureText(s.getBitmap("b.plain")); }, "null"},
        {"a quoted path gives its picture", [](CSkinFile& s) { return pictureText(s.getBitmap("b", ".quoted")); },
         colourText(kActivePictureColour)},
        {"hasKey is a prefix test of the active skin", [](CSkinFile& s) { return std::to_string(s.hasKey("k", "po")); }, "1"},
        {"hasKey ignores the fallback skin", [](CSkinFile& s) { return std::to_string(s.hasKey("f.rect")); }, "0"},
        {"element colour", [](CSkinFile& s) { return colourText(s.getElementColor(14)); }, "(205, 138, 73, 255)"},
        {"unknown element colour", [](CSkinFile& s) { return colourText(s.getElementColor(52)); }, "(255, 100, 255, 255)"},
        {"unknown element bitmap", [](CSkinFile& s) { return pictureText(s.getElementBitmap(-1)); }, "null"},
    };
    for (const LookupRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.lookup(skins.model), row.expected);
    }
    EXPECT_EQ(skins.model.getBitmap("b.quoted"), Merra::getCachedBitmap("editor/x.png")) << "the cache's own bitmap";
}

TEST(CSkinFile, ItemGettersStartFromTheirDefaultsAndTakeAnItemFromOneSkinWhole)
{
    InstalledModel skins(fallbackLookupSkin() + "shape.fb.pos=(1,1),(2,2)\n");
    skins.load({{"editor/skin.txt", activeLookupSkin() + "kDefault_label_font.color=(7,7,7,255)\nshape.fb.fill=(3,3,3,3)\n"}});
    CSkinFile& s = skins.model;
    const LookupRow rows[] = {
        {"font: white, 10, 0", [](CSkinFile& m) { auto f = m.getFont("none"); return colourText(f.color) + std::to_string(f.size) + std::to_string(f.face); },
         "(255, 255, 255, 255)" + std::to_string(10.0f) + "0"},
        {"font from the active skin", [](CSkinFile& m) { return std::to_string(m.getFont("font", ".both").size); }, std::to_string(14.0f)},
        {"font from the fallback skin", [](CSkinFile& m) { return std::to_string(m.getFont("font.fallback").size); }, std::to_string(30.0f)},
        {"shape: white, font 12", [](CSkinFile& m) { auto x = m.getShapeInfo("none"); return colourText(x.value_color) + std::to_string(x.font.size); },
         "(255, 255, 255, 255)" + std::to_string(12.0f)},
        {"a shape the active skin holds is not completed from the fallback",
         [](CSkinFile& m) { auto x = m.getShapeInfo("shape", ".fb"); return rectText(x.pos) + colourText(x.fill); },
         rectText(Merra::CRect()) + "(3, 3, 3, 3)"},
        {"tabs: both shapes with shape defaults", [](CSkinFile& m) { auto t = m.getTabsItem("none"); return std::to_string(t.tab_selected.font.size) + colourText(t.tab_normal.fill) + std::to_string(t.default_tab_width); },
         std::to_string(12.0f) + "(255, 255, 255, 255)0"},
        {"mini slider white", [](CSkinFile& m) { return colourText(m.getMiniSlider("none").color); }, "(255, 255, 255, 255)"},
        {"fx slider white", [](CSkinFile& m) { auto x = m.getFxSlider("none"); return colourText(x.bg_color) + colourText(x.handle_color) + std::to_string(x.frame_width); },
         "(255, 255, 255, 255)(255, 255, 255, 255)0"},
        {"browser all zero", [](CSkinFile& m) { auto x = m.getBrowserInfo("none"); return colourText(x.font.color) + std::to_string(x.font.size) + x.left_icon_path; },
         "(0, 0, 0, 0)" + std::to_string(0.0f)},
        {"label list in the label font colour", [](CSkinFile& m) { auto x = m.getLabelItem("none"); return colourText(x.color) + std::to_string(x.count); }, "(7, 7, 7, 255)0"},
        {"text box white, 10", [](CSkinFile& m) { auto x = m.getTextBox("none"); return colourText(x.font.color) + std::to_string(x.font.size); },
         "(255, 255, 255, 255)" + std::to_string(10.0f)},
        {"bitmap item empty", [](CSkinFile& m) { auto x = m.getBitmapItem("none"); return x.bitmap_path + rectText(x.pos) + std::to_string(x.num_bitmaps); },
         rectText(Merra::CRect()) + "0"},
        {"dial: macro inset 8, the rest clear", [](CSkinFile& m) { auto x = m.getDialInfo("none"); return std::to_string(x.macrodial_inset) + colourText(x.corona_color) + std::to_string(x.use_macro_dial); },
         std::to_string(8.0f) + "(0, 0, 0, 0)0"},
        {"frame style: white colours, the caller's other fields",
         [](CSkinFile& m) {
             CSkinFile::frame_style_t start;
             start.type = 2;
             start.lineWidth = 3.0f;
             auto x = m.getFrameStyle("none", nullptr, start);
             return colourText(x.frameColour) + colourText(x.fillColour) + std::to_string(x.type) + std::to_string(x.lineWidth);
         },
         "(255, 255, 255, 255)(255, 255, 255, 255)2" + std::to_string(3.0f)},
    };
    for (const LookupRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.lookup(s), row.expected);
    }
}

namespace {

// Every global value as text, the system page's shape item apart.
std::vector<std::string> globalValues(const CSkinFile& s)
{
    auto font = [](const CSkinFile::font_item_t& f) { return colourText(f.color) + std::to_string(f.size) + "/" + std::to_string(f.face); };
    return {colourText(s.kDisplayColor1), colourText(s.kDisplayColor2), colourText(s.kDisplayColor3),
            colourText(s.kDisplayColor4), colourText(s.kDisplayColor5), colourText(s.kDisplayTextColor),
            colourText(s.kDisplayTextColorDARK), colourText(s.kScrollBarColor), colourText(s.kDialModulationColor),
            colourText(s.kModulationBackgroundColor), colourText(s.kDialModulationStrengthColor),
            colourText(s.labelFontColor), std::to_string(s.labelFontSize), std::to_string(s.kLabelBlur),
            colourText(s.fxLabelColor), colourText(s.modControllerColorActive), colourText(s.modControllerColorInactive),
            std::to_string(s.fxTextBoxStyle.style) + std::to_string(s.fxTextBoxStyle.line_width) +
                colourText(s.fxTextBoxStyle.frame_color) + colourText(s.fxTextBoxStyle.fill_color),
            std::to_string(s.browserRowHeight), font(s.browserRowFont), std::to_string(s.centerTabStyle.style), colourText(s.centerTabStyle.tab_selected.fill), s.systemBitmapPath,
            rectText(s.systemContainerPos), rectText(s.systemDisplayPos), font(s.systemLabelFont),
            std::to_string(s.systemRowHeight)};
}

std::string everyGlobalKeySkin()
{
    std::string text;
    for (int i = 1; i <= 5; ++i)
        text += "kDisplayColor" + std::to_string(i) + "=(" + std::to_string(i) + ",2,3,255)\n";
    return text +
           "kDisplayTextColor=(11,0,0,255)\nkDisplayTextColorDARK=(12,0,0,255)\nkScrollBarColor=(13,0,0,255)\n"
           "kDialModulationColor=(14,0,0,255)\nkModulationBackgroundColor=(15,0,0,255)\n"
           "kDialModulationStrengthColor=(16,0,0,255)\nkDefault_label_font.color=(17,0,0,255)\n"
           "kDefault_label_font.size=11\nkLabelBlur=1.5\nfx_label_color=(18,0,0,255)\n"
           "kModulationControllerColor_active=(19,0,0,255)\nkModulationControllerColor_inactive=(20,0,0,255)\n"
           "fx.insertfx.default.textbox.style=1\nfx.insertfx.default.textbox.line_width=3\n"
           "fx.insertfx.default.textbox.frame_color=(21,0,0,255)\nfx.insertfx.default.textbox.fill_color=(22,0,0,255)\n"
           "browser.content.display.presets.row_height=24\nbrowser.content.display.presets.row_font.size=15\n"
           "default_tab_style.style=3\ndefault_tab_style.tab_selected.fill=(23,0,0,255)\n"
           "center.system.bitmap_path=\"editor/system/bg.png\"\ncenter.system.container.pos=(1,2),(3,4)\n"
           "center.system.display.pos=(5,6),(7,8)\ncenter.system.display.row_height=18\n"
           "center.system.display.label_font.size=9\ncenter.system.display.item.pos=(2,2),(40,12)\n"
           "osc.soundbrowser.display.width1=120\nosc.soundbrowser.display.font.color=(24,0,0,255)\n"
           "modmatrix.display.row_height=22\nmodmatrix.display.target.lag.value_color=(25,0,0,255)\n";
}

}  // namespace

TEST(CSkinFile, BeforeAnySkinTheGlobalsAreZeroAndLookupsAskTheFallback)
{
    InstalledModel skins(fallbackLookupSkin());
    EXPECT_EQ(skins.model.getContainer(), nullptr);
    EXPECT_EQ(colourText(skins.model.kDisplayColor1), "(0, 0, 0, 0)");
    EXPECT_EQ(skins.model.defaultMacroDial.macrodial_inset, 0.0f);
    EXPECT_EQ(rectText(skins.model.getRect("shared.rect")), rectText(Merra::CRect(99, 99, 100, 100)));
    EXPECT_FALSE(skins.model.hasKey("shared.rect"));
}

TEST(CSkinFile, ASkinLoadReadsTheGlobalsFromTheActiveSkinOrThroughTheLookups)
{
    InstalledModel skins(fallbackLookupSkin());
    skins.load({{"editor/skin.txt", activeLookupSkin()}});
    CSkinFile& s = skins.model;
    EXPECT_EQ(colourText(s.kDisplayColor1), "(255, 255, 255, 255)") << "active skin only, though the fallback has it";
    EXPECT_EQ(colourText(s.kDialModulationColor), "(5, 6, 7, 255)") << "through the fallback";
    EXPECT_EQ(colourText(s.kDialModulationStrengthColor), "(8, 8, 8, 255)");
    EXPECT_EQ(colourText(s.fxLabelColor), colourText(s.labelFontColor));
    EXPECT_EQ(s.labelFontSize, 10);
    EXPECT_EQ(s.fxTextBoxStyle.style, 0);
    EXPECT_EQ(s.fxTextBoxStyle.line_width, 1.0f);
    EXPECT_EQ(colourText(s.fxTextBoxStyle.frame_color), "(255, 255, 255, 0)");
    EXPECT_EQ(rectText(s.centerTabStyle.pos), rectText(Merra::CRect(481, 478, 1263, 850)));
    EXPECT_EQ(rectText(s.centerTabStyle.tabs_pos), rectText(Merra::CRect(1, 0, 781, 19)));
    EXPECT_EQ(s.centerTabStyle.default_tab_width, 75);
    EXPECT_EQ(rectText(s.defaultMacroDial.pos), rectText(Merra::CRect(19, 171, 66, 218)));
    EXPECT_EQ(s.defaultMacroDial.use_macro_dial, 1);
    EXPECT_EQ(s.defaultMacroDial.gauge_inset, -2.0f);
    EXPECT_EQ(s.defaultMacroDial.macrodial_inset, 0.0f) << "every other field 0";
    EXPECT_EQ(s.defaultSmallButton.bitmap_path, "editor/common/common.small_button.png");
    EXPECT_EQ(s.defaultSmallButton.num_bitmaps, 4);
    EXPECT_EQ(s.displayLabelFont.size, 13.0f);
    EXPECT_EQ(colourText(s.highlightColor), "(0, 128, 255, 255)");
    EXPECT_EQ(s.systemBitmapPath, "err");

    skins.load({{"editor/skin.txt", everyGlobalKeySkin()}});
    EXPECT_EQ(colourText(s.kDisplayColor3), "(3, 2, 3, 255)");
    EXPECT_EQ(s.labelFontSize, 11);
    EXPECT_EQ(s.kLabelBlur, 1.5f);
    EXPECT_EQ(colourText(s.fxLabelColor), "(18, 0, 0, 255)");
    EXPECT_EQ(s.fxTextBoxStyle.style, 1);
    EXPECT_EQ(s.fxTextBoxStyle.line_width, 3.0f);
    EXPECT_EQ(colourText(s.fxTextBoxStyle.fill_color), "(22, 0, 0, 255)");
    EXPECT_EQ(s.browserRowHeight, 24);
    EXPECT_EQ(s.centerTabStyle.style, 3);
    EXPECT_EQ(s.centerTabStyle.default_tab_width, 75) << "fixed over the skin";
    EXPECT_EQ(s.systemBitmapPath, "editor/system/bg.png");
    EXPECT_EQ(rectText(s.systemItem.pos), rectText(Merra::CRect(2, 2, 42, 14)));
    EXPECT_EQ(getSoundBrowserDisplaySkin().width1, 120);
    EXPECT_EQ(colourText(getSoundBrowserDisplaySkin().fontColor), "(24, 0, 0, 255)");
    EXPECT_EQ(colourText(getSoundBrowserDisplaySkin().selectedBgColor), "(255, 255, 255, 255)");
    EXPECT_EQ(getModMatrixLayout().row_height, 22);
    EXPECT_EQ(colourText(getModMatrixLayout().target_lag.value_color), "(25, 0, 0, 255)");
}

TEST(CSkinFile, SwitchingSkinsLeavesNoGlobalOfTheFirstButTheSystemItem)
{
    InstalledModel switched("");
    switched.load({{"editor/skin.txt", everyGlobalKeySkin()}});
    const std::vector<std::string> first = globalValues(switched.model);
    const CSkinFile::shapeinfo_item_t firstItem = switched.model.systemItem;
    switched.load({{"editor/skin.txt", "unrelated=1\n"}});

    InstalledModel fresh("");
    fresh.load({{"editor/skin.txt", "unrelated=1\n"}});
    const std::vector<std::string> second = globalValues(switched.model);
    const std::vector<std::string> alone = globalValues(fresh.model);
    ASSERT_EQ(second.size(), alone.size());
    for (size_t i = 0; i < second.size(); ++i) {
        SCOPED_TRACE("value " + std::to_string(i));
        EXPECT_NE(first[i], alone[i]) << "the first skin sets it";
        EXPECT_EQ(second[i], alone[i]);
    }
    EXPECT_EQ(rectText(switched.model.systemItem.pos), rectText(firstItem.pos));
    EXPECT_EQ(rectText(fresh.model.systemItem.pos), rectText(Merra::CRect()));
}

TEST(CSkinFile, ContainersAreCountedAndAnUnreadableSkinTextFallsThrough)
{
    InstalledModel skins(fallbackLookupSkin());
    skintest::MemorySkinContainer* first = heapSkin({{"editor/skin.txt", activeLookupSkin()}});
    skins.model.loadSkin(first);
    EXPECT_EQ(first->getReferenceCount(), 2);
    skins.model.loadSkin(first);
    EXPECT_EQ(first->getReferenceCount(), 2) << "loading the active container again keeps it alive";
    EXPECT_EQ(first->buffersOut, 0);
    skintest::MemorySkinContainer* empty = skins.load({});
    EXPECT_EQ(first->getReferenceCount(), 1) << "the model let go of the first";
    first->release();
    EXPECT_EQ(skins.model.getContainer(), empty);
    EXPECT_EQ(skins.model.getInt("f.int"), -3);
    EXPECT_EQ(colourText(skins.model.kDisplayColor1), "(255, 255, 255, 255)");
    EXPECT_EQ(skins.model.labelFontSize, 10);
}

// The factory skin made active over the factory fallback is parsed once; the two stay apart
// when either side changes.
TEST(CSkinFile, TheBuiltInSkinOverItsOwnFallbackSharesOneReader)
{
    Merra::CSkinFile model;
    Merra::ISkinFileContainer* factory = Merra::openResourceSkin(Merra::kFactorySkinEntry, true, true);
    ASSERT_NE(factory, nullptr);
    model.loadSkin(factory);
    factory->release();
    EXPECT_EQ(model.getActiveReader(), model.getFallbackReader());
    const std::string colour = colourText(model.getColor("kDisplayColor1"));
    ASSERT_NE(colour, colourText(Merra::CColor(1, 2, 3, 255)));
    EXPECT_EQ(colourText(model.kDisplayColor1), colour);

    model.replaceFallback(heapSkin({{"editor/skin.txt", "kDisplayColor1=(1,2,3,255)\nonly.fallback=7\n"}}));
    EXPECT_NE(model.getActiveReader(), model.getFallbackReader());
    EXPECT_EQ(colourText(model.getColor("kDisplayColor1")), colour) << "the active skin still answers";
    EXPECT_EQ(model.getInt("only.fallback"), 7);

    skintest::MemorySkinContainer* other = heapSkin({{"editor/skin.txt", "kDisplayColor1=(4,5,6,255)\n"}});
    model.loadSkin(other);
    other->release();
    EXPECT_EQ(colourText(model.getColor("kDisplayColor1")), colourText(Merra::CColor(4, 5, 6, 255)));
}

// The model keeps the factory skin's texts parsed and lets its archive go: the editor's load
// over the shared factory container, its pictures and its description read what a container
// over the archive's bytes reads.
TEST(CSkinFile, TheFactorySkinGivesItsPicturesAfterTheModelParsedItsTexts)
{
    Merra::CSkinFile model;
    Merra::installSkinFile(&model);
    Merra::clearBitmapCache();
    Merra::ISkinFileContainer* container = Merra::openSkinContainer("", true, true, model.getFallbackContainer());
    ASSERT_EQ(container, model.getFallbackContainer()) << "the editor's load shares the model's factory container";
    model.loadSkin(container);
    container->release();
    EXPECT_EQ(model.getActiveReader(), model.getFallbackReader());

    const char* const paths[] = {"editor/common/common.small_button.png", "editor/common/common.browser.button_context.png",
                                 "editor/mixer/mixer.strip.sum.png"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        Merra::CBitmap* shown = model.getBitmapByPath(path);
        const std::unique_ptr<Merra::CBitmap> built = builtskin::factoryPicture(path);
        ASSERT_NE(shown, nullptr);
        ASSERT_GT(built->getWidth(), 0.0);
        ASSERT_EQ(shown->getWidth(), built->getWidth());
        ASSERT_EQ(shown->getHeight(), built->getHeight());
        const size_t bytes = size_t(built->getWidth()) * size_t(built->getHeight()) * 4;
        EXPECT_EQ(std::memcmp(shown->getPixelBuffer(), built->getPixelBuffer(), bytes), 0);
    }
    Merra::CSkinFileContainer_RESOURCE_ZIP* bytes = builtskin::openFactorySkin();
    const CSkinFile::skin_info_t expected = Merra::readSkinDescription(bytes);
    bytes->release();
    const CSkinFile::skin_info_t read = Merra::readSkinDescription(model.getContainer());
    EXPECT_FALSE(expected.name.empty());
    EXPECT_EQ(read.name, expected.name);
    EXPECT_EQ(read.author, expected.author);
    EXPECT_EQ(read.link, expected.link);
    Merra::clearBitmapCache();
    Merra::installSkinFile(nullptr);
}

TEST(CSkinFile, DescriptionsComeFromTheRawText)
{
    struct Row {
        const char* name;
        std::string text;
        CSkinFile::skin_info_t expected;
    };
    const Row rows[] = {
        {"quoted values", "description.author=\"Ann\"\r\ndescription.name=\"Night\"\ndescription.link=\"http://x.y\"\n",
         {"Ann", "Night", "http://x.y"}},
        {"a blank before the equals sign", "description.name = X\n", {"", "= X", ""}},
        {"a key inside a note and at the start of a longer key", "// description.author=Bo\ndescription.linker=L\n",
         {"Bo", "", "r=L"}},
        {"up to a zero byte", std::string("description.name=A\0B\n", 21), {"", "A", ""}},
        {"a key at the very end", "description.link", {"", "", ""}},
        {"no text", "", {"", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        skintest::MemorySkinContainer skin({{"editor/skin.txt", row.text}});
        const CSkinFile::skin_info_t info = Merra::readSkinDescription(&skin);
        EXPECT_EQ(info.author, row.expected.author);
        EXPECT_EQ(info.name, row.expected.name);
        EXPECT_EQ(info.link, row.expected.link);
        EXPECT_EQ(skin.buffersOut, 0);
    }
    skintest::MemorySkinContainer none;
    EXPECT_EQ(Merra::readSkinDescription(&none).name, "");
}

TEST(CSkinFile, TheRecorderSeesEachLookupWithTheSkinThatAnsweredIt)
{
    struct Seen : CSkinFile::ILookupRecorder {
        void recordLookup(const std::string& key, CSkinFile::LookupKind kind, CSkinFile::LookupSource source) override
        {
            keys.push_back(key);
            kinds.push_back(kind);
            sources.push_back(source);
        }
        std::vector<std::string> keys;
        std::vector<CSkinFile::LookupKind> kinds;
        std::vector<CSkinFile::LookupSource> sources;
    } seen;
    using Kind = CSkinFile::LookupKind;
    using Source = CSkinFile::LookupSource;
    InstalledModel skins(fallbackLookupSkin());
    skins.load({{"editor/skin.txt", activeLookupSkin()}});
    skins.model.getRect("a", ".rect");
    skins.model.setLookupRecorder(&seen);
    struct Row {
        std::function<void(CSkinFile&)> lookup;
        const char* key;
        Kind kind;
        Source source;
    };
    const Row rows[] = {
        {[](CSkinFile& s) { s.getRect("a", ".rect"); }, "a.rect", Kind::kRect, Source::kActive},
        {[](CSkinFile& s) { s.getRect("f.rect"); }, "f.rect", Kind::kRect, Source::kFallback},
        {[](CSkinFile& s) { s.getInt("none"); }, "none", Kind::kInt, Source::kNeither},
        {[](CSkinFile& s) { s.getPoint("k.p"); }, "k.p", Kind::kPoint, Source::kNeither},
        {[](CSkinFile& s) { s.getPoint("f.point"); }, "f.point", Kind::kPoint, Source::kFallback},
        {[](CSkinFile& s) { s.getString("s.err"); }, "s.err", Kind::kString, Source::kFallback},
        {[](CSkinFile& s) { s.hasKey("k", "pos"); }, "k.pos", Kind::kHasKey, Source::kActive},
        {[](CSkinFile& s) { s.getFont("font.fallback"); }, "font.fallback", Kind::kFont, Source::kFallback},
        {[](CSkinFile& s) { s.getDialInfo("none"); }, "none", Kind::kItem, Source::kNeither},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        seen.keys.clear();
        seen.kinds.clear();
        seen.sources.clear();
        row.lookup(skins.model);
        ASSERT_EQ(seen.keys.size(), 1u);
        EXPECT_EQ(seen.keys[0], row.key);
        EXPECT_EQ(seen.kinds[0], row.kind);
        EXPECT_EQ(seen.sources[0], row.source);
    }
    seen.keys.clear();
    skins.model.setLookupRecorder(nullptr);
    skins.model.getRect("a.rect");
    EXPECT_TRUE(seen.keys.empty());
}

TEST(CSkinFile, TheProcessModelIsMadeOnceAndAnInstalledOneAnswersInstead)
{
    Merra::CSkinFile* process = Merra::getSkinFile();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(Merra::getSkinFile(), process);
    EXPECT_NE(process->getFallbackReader(), nullptr);
    {
        InstalledModel mine("");
        EXPECT_EQ(Merra::getSkinFile(), &mine.model);
    }
    EXPECT_EQ(Merra::getSkinFile(), process);
    struct Constant {
        const CColor& colour;
        const char* expected;
    };
    const Constant constants[] = {
        {Merra::kColorOrange, "(214, 145, 70, 255)"},    {Merra::kColorDarkGold, "(125, 100, 30, 225)"},
        {Merra::kColorGold, "(250, 200, 60, 255)"},      {Merra::kColorSilver20, "(161, 163, 193, 20)"},
        {Merra::kColorSilver60, "(161, 163, 193, 60)"},  {Merra::kColorSilver120, "(161, 163, 193, 120)"},
        {Merra::kColorSilver130, "(161, 163, 193, 130)"}, {Merra::kColorSilver200, "(161, 163, 193, 200)"},
        {Merra::kColorSky, "(90, 190, 255, 255)"},
    };
    for (const Constant& c : constants)
        EXPECT_EQ(colourText(c.colour), c.expected);
}

}  // namespace skinmodeltest
