// The skin model's layout groups: fixed values where a skin lacks the mixer's keys, the
// blackout alpha, the drums container shared by the amps view, the harmonic background
// colours, active-only fonts, getter defaults, what a second skin keeps of the first, labels
// over repeated loads and the spectral mode buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkinModelTestSupport.h"

namespace skinfilelayoutstest {

namespace {

using Merra::CColor;
using Merra::CRect;
using Merra::CSkinFile;
using skintest::colourText;
using skintest::rectText;

const std::string kWhite = "(255, 255, 255, 255)";

struct LayoutRow {
    const char* name;
    std::string factorySkin;
    std::vector<std::string> skinsInOrder;  // loaded one after the other
    std::function<void(const CSkinFile&)> check;
};

const LayoutRow kLayoutRows[] = {
    {"a skin without the mixer background item gives the fixed picture and rectangle",
     "center.mixer.container.bitmap_path=\"factory.png\"\ncenter.mixer.container.pos=(5,5),(5,5)\n",
     {"other=1\n"},
     [](const CSkinFile& skin) {
         EXPECT_EQ(skin.mixerLayout.container_bitmap_path, "editor/mixer/mixer.bg.png");
         EXPECT_EQ(rectText(skin.mixerLayout.container_pos), rectText(CRect(2, 1, 780, 350)));
         EXPECT_EQ(skin.mixerLayout.button_drums.bitmap_path, "editor/mixer/mixer.button.drums.png");
         EXPECT_EQ(rectText(skin.mixerLayout.button_drums.pos), rectText(CRect(330, 5, 438, 29)));
         EXPECT_EQ(skin.mixerLayout.button_drums.height_of_one, 24);
     }},
    {"a skin with only the background's .pos gives an empty picture at that rectangle",
     "",
     {"center.mixer.container.pos=(10,20),(100,50)\n"},
     [](const CSkinFile& skin) {
         EXPECT_EQ(skin.mixerLayout.container_bitmap_path, "");
         EXPECT_EQ(rectText(skin.mixerLayout.container_pos), rectText(CRect(10, 20, 110, 70)));
     }},
    {"a blackout of 300 keeps its low 8 bits as the alpha",
     "",
     {"center.mixer.container.blackout=300\n"},
     [](const CSkinFile& skin) { EXPECT_EQ(colourText(skin.mixerLayout.blackout_color), "(0, 0, 0, 44)"); }},
    {"no blackout key gives the alpha 110, whatever the factory skin holds",
     "center.mixer.container.blackout=5\n",
     {""},
     [](const CSkinFile& skin) { EXPECT_EQ(colourText(skin.mixerLayout.blackout_color), "(0, 0, 0, 110)"); }},
    {"the drums container key serves the drums and the amps view",
     "",
     {"center.mixer.drums.container.pos=(1,2),(3,4)\n"},
     [](const CSkinFile& skin) {
         EXPECT_EQ(rectText(skin.mixerLayout.drums_container_pos), rectText(CRect(1, 2, 4, 6)));
         EXPECT_EQ(rectText(skin.mixerLayout.amps_container_pos), rectText(CRect(1, 2, 4, 6)));
     }},
    {"without the drums key the drums view is fixed and the amps view keeps the last skin's",
     "",
     {"center.mixer.drums.container.pos=(1,2),(3,4)\ncenter.mixer.osc.container.pos=(7,7),(7,7)\n", "other=1\n"},
     [](const CSkinFile& skin) {
         EXPECT_EQ(rectText(skin.mixerLayout.drums_container_pos), rectText(CRect(0, 30, 778, 349)));
         EXPECT_EQ(rectText(skin.mixerLayout.amps_container_pos), rectText(CRect(1, 2, 4, 6)));
         EXPECT_EQ(rectText(skin.mixerLayout.osc_container_pos), rectText(CRect(7, 7, 14, 14)));
     }},
    {"the amps container is zero after a first skin without the drums key",
     "center.mixer.drums.container.pos=(1,2),(3,4)\n",
     {""},
     [](const CSkinFile& skin) {
         EXPECT_EQ(rectText(skin.mixerLayout.drums_container_pos), rectText(CRect(0, 30, 778, 349)));
         EXPECT_EQ(rectText(skin.mixerLayout.amps_container_pos), rectText(CRect()));
     }},
    {"background colours for .fifth and .trash alone leave all four as copies of the harmonic colours",
     "editor.spectral.display.harmonic.bg_color.harmonic=(9,9,9,255)\n",
     {"editor.spectral.display.harmonic.color.harmonic=(1,0,0,255)\n"
      "editor.spectral.display.harmonic.color.fifth=(2,0,0,255)\n"
      "editor.spectral.display.harmonic.color.trash=(3,0,0,255)\n"
      "editor.spectral.display.harmonic.color.bar_top=(4,0,0,255)\n"
      "editor.spectral.display.harmonic.bg_color.fifth=(50,50,50,255)\n"
      "editor.spectral.display.harmonic.bg_color.trash=(60,60,60,255)\n"},
     [](const CSkinFile& skin) {
         const CSkinFile::spectral_layout_t& l = skin.spectralLayout;
         EXPECT_EQ(colourText(l.harmonic_bg_harmonic), "(1, 0, 0, 255)");
         EXPECT_EQ(colourText(l.harmonic_bg_fifth), "(2, 0, 0, 255)");
         EXPECT_EQ(colourText(l.harmonic_bg_trash), "(3, 0, 0, 255)");
         EXPECT_EQ(colourText(l.harmonic_bg_bar_top), "(4, 0, 0, 255)");
     }},
    {"a background colour for .harmonic alone takes the others from the factory skin or white",
     "editor.spectral.display.harmonic.bg_color.fifth=(70,70,70,255)\n",
     {"editor.spectral.display.harmonic.color.bar_top=(4,0,0,255)\n"
      "editor.spectral.display.harmonic.bg_color.harmonic=(40,40,40,255)\n"},
     [](const CSkinFile& skin) {
         const CSkinFile::spectral_layout_t& l = skin.spectralLayout;
         EXPECT_EQ(colourText(l.harmonic_bg_harmonic), "(40, 40, 40, 255)");
         EXPECT_EQ(colourText(l.harmonic_bg_fifth), "(70, 70, 70, 255)");
         EXPECT_EQ(colourText(l.harmonic_bg_trash), kWhite);
         EXPECT_EQ(colourText(l.harmonic_bg_bar_top), "(4, 0, 0, 255)");
     }},
    {"a zones font only the factory skin has is white, size 10, face 0",
     "center.zones.display.font.color=(1,2,3,255)\ncenter.zones.display.font.size=17\ncenter.zones.display.font.face=1\n"
     "center.zones.display.row_height=21\n",
     {"center.zones.display.rowlabel.font.size=9\n"},
     [](const CSkinFile& skin) {
         EXPECT_EQ(colourText(skin.zonesLayout.display_font.color), kWhite);
         EXPECT_FLOAT_EQ(skin.zonesLayout.display_font.size, 10.0f);
         EXPECT_EQ(skin.zonesLayout.display_font.face, 0);
         EXPECT_FLOAT_EQ(skin.zonesLayout.rowlabel_font.size, 9.0f);
         EXPECT_EQ(skin.zonesLayout.row_height, 21) << "the getters fall back to the factory skin";
     }},
    {"a path neither skin has is \"err\", a found one loses its quotes",
     "editor.sample.main.bitmap_path=\"editor/sample/main.png\";\n",
     {""},
     [](const CSkinFile& skin) {
         EXPECT_EQ(skin.zonesLayout.bitmap_path, "err");
         EXPECT_EQ(skin.sampleLayout.main_bitmap_path, "editor/sample/main.png");
         EXPECT_EQ(colourText(skin.zonesLayout.range_gradient_color1), kWhite);
     }},
    {"skin B after skin A keeps A's text box and clears A's dial but for its six kept fields",
     "",
     {"editor.freeform.textbox.edge_mode.pos=(1,1),(50,10)\neditor.freeform.textbox.edge_mode.font.size=11\n"
      "editor.freeform.dial.split.bitmap_path=\"split.png\"\neditor.freeform.dial.split.pos=(5,5),(30,30)\n"
      "editor.freeform.dial.split.use_macro_dial=2\neditor.freeform.dial.split.line_width=3\n"
      "editor.freeform.dial.split.controller_offset=(4,5)\neditor.freeform.dial.split.gauge_transparent=1\n"
      "editor.freeform.dial.split.macrodial_inset=6\neditor.freeform.dial.split.disable_shadow=1\n"
      "editor.freeform.dial.split.inner.color=(1,2,3,4)\neditor.freeform.dial.split.inner.size=2.5\n"
      "editor.freeform.container.pos=(0,0),(10,10)\n",
      "other=1\n"},
     [](const CSkinFile& skin) {
         const CSkinFile::freeform_layout_t& l = skin.freeformLayout;
         EXPECT_EQ(rectText(l.textbox_edge_mode.pos), rectText(CRect(1, 1, 51, 11)));
         EXPECT_FLOAT_EQ(l.textbox_edge_mode.font.size, 11.0f);
         EXPECT_EQ(l.dial_split.bitmap_path, "");
         EXPECT_EQ(rectText(l.dial_split.pos), rectText(CRect()));
         EXPECT_EQ(l.dial_split.use_macro_dial, 0);
         EXPECT_EQ(l.dial_split.line_width, 0);
         EXPECT_EQ(skintest::pointText(l.dial_split.controller_offset), skintest::pointText(Merra::CPoint(4, 5)));
         EXPECT_TRUE(l.dial_split.gauge_transparent);
         EXPECT_FLOAT_EQ(l.dial_split.macrodial_inset, 6.0f);
         EXPECT_TRUE(l.dial_split.disable_shadow);
         EXPECT_EQ(colourText(l.dial_split.inner_color), "(1, 2, 3, 4)");
         EXPECT_FLOAT_EQ(l.dial_split.inner_size, 2.5f);
         EXPECT_EQ(rectText(l.container_pos), rectText(CRect())) << "an active rectangle read carries nothing over";
         EXPECT_EQ(l.browser.tag, 7);
         EXPECT_EQ(rectText(l.browser.pos), rectText(CRect(468, 8, 668, 29)));
     }},
    {"one skin loaded twice gives every label list its labels once",
     "",
     {"editor.spectral.labels.a=(10,20,\"MIX\",1)\neditor.spectral.labels.b=(30,20,\"PAN\",1)\n"
      "editor.sample.main.labels.a=(1,2,\"GAIN\")\n",
      "editor.spectral.labels.a=(10,20,\"MIX\",1)\neditor.spectral.labels.b=(30,20,\"PAN\",1)\n"
      "editor.sample.main.labels.a=(1,2,\"GAIN\")\n"},
     [](const CSkinFile& skin) {
         EXPECT_EQ(skin.spectralLayout.labels.count, 2);
         EXPECT_EQ(skin.spectralLayout.labels.labels[1].text, "PAN");
         EXPECT_EQ(skin.sampleLayout.main_labels.count, 1);
         EXPECT_EQ(skin.sampleLayout.stacker_labels.count, 0);
     }},
    {"a spectral mode button the skin lacks keeps the default small button; a present one is read",
     "editor.spectral.button.bin.bitmap_path=\"factory.png\"\n",
     {"editor.spectral.button.free.bitmap_path=\"free.png\"\neditor.spectral.button.free.num_bitmaps=2\n"
      "editor.spectral.dial.sweep.pos=(1,1),(2,2)\n"},
     [](const CSkinFile& skin) {
         const CSkinFile::spectral_layout_t& l = skin.spectralLayout;
         EXPECT_EQ(l.button_free.bitmap_path, "free.png");
         EXPECT_EQ(l.button_free.num_bitmaps, 2);
         for (const CSkinFile::bitmap_item_t* button : {&l.button_harmonic, &l.button_bin}) {
             EXPECT_EQ(button->bitmap_path, "editor/common/common.small_button.png");
             EXPECT_EQ(rectText(button->pos), rectText(CRect(0, 0, 20, 22)));
             EXPECT_EQ(button->height_of_one, 22);
             EXPECT_EQ(button->num_bitmaps, 4);
         }
         // The dials start from the default macro dial and keep its kept fields.
         EXPECT_EQ(rectText(l.dial_sweep.pos), rectText(CRect(1, 1, 3, 3)));
         EXPECT_EQ(skintest::pointText(l.dial_sweep.controller_offset), skintest::pointText(Merra::CPoint(-2, -2)));
         EXPECT_EQ(l.browser.tag, 7);
     }},
};

TEST(CSkinFileLayouts, EdgeCases)
{
    for (const LayoutRow& row : kLayoutRows) {
        SCOPED_TRACE(row.name);
        skinmodeltest::InstalledModel skins(row.factorySkin);
        for (const std::string& text : row.skinsInOrder)
            skins.load({{"editor/skin.txt", text}});
        row.check(skins.model);
    }
}

TEST(CSkinFileLayouts, RecordsAreZeroBeforeTheFirstSkin)
{
    skinmodeltest::InstalledModel skins("editor.freeform.container.pos=(1,1),(2,2)\n");
    const CSkinFile& skin = skins.model;
    EXPECT_EQ(rectText(skin.freeformLayout.container_pos), rectText(CRect()));
    EXPECT_EQ(skin.mixerLayout.container_bitmap_path, "");
    EXPECT_EQ(colourText(skin.mixerLayout.blackout_color), "(0, 0, 0, 0)");
    EXPECT_FLOAT_EQ(skin.spectralLayout.dial_sweep.macrodial_inset, 0.0f);
    EXPECT_FLOAT_EQ(skin.mixerLayout.osc_channel.dial1.macrodial_inset, 0.0f);
    EXPECT_EQ(skin.zonesLayout.bitmap_path, "");
}

TEST(CSkinFileLayouts, TheFixedOverlayBrowserTakesTheLoadedSkinsDisplayTextColour)
{
    skinmodeltest::InstalledModel skins("kDisplayTextColor=(9,9,9,255)\n");
    skins.load({{"editor/skin.txt", "kDisplayTextColor=(10,20,30,255)\n"}});
    for (const CSkinFile::browserinfo_item_t* browser : {&skins.model.freeformLayout.browser, &skins.model.granularLayout.browser}) {
        EXPECT_EQ(colourText(browser->font.color), "(10, 20, 30, 255)");
        EXPECT_FLOAT_EQ(browser->font.size, 13.0f);
        EXPECT_EQ(browser->left_icon_path, "editor/common/common.browser.button_left.png");
        EXPECT_EQ(skintest::pointText(browser->arrow_offset), skintest::pointText(Merra::CPoint(170, 3)));
        EXPECT_FLOAT_EQ(browser->context_offset, 2.0f);
        EXPECT_EQ(browser->tag, 7);
    }
}

}  // namespace

}  // namespace skinfilelayoutstest
