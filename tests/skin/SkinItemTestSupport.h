#pragma once

// Skin item records as text, so that a failed comparison shows every field, and the records
// the skin model's getters start from.

#include <string>

#include "SkinTestSupport.h"
#include "lib/Merra_CSkinFile.h"

namespace skintest {

using Font = Merra::CSkinFile::font_item_t;
using Shape = Merra::CSkinFile::shapeinfo_item_t;
using Tabs = Merra::CSkinFile::tabs_item_t;
using MiniSlider = Merra::CSkinFile::minislider_item_t;
using FxSlider = Merra::CSkinFile::fxslider_item_t;
using Browser = Merra::CSkinFile::browserinfo_item_t;
using BitmapItem = Merra::CSkinFile::bitmap_item_t;
using Dial = Merra::CSkinFile::dialinfo_item_t;
using TextBox = Merra::CSkinFile::textbox_item_t;
using LabelEntry = Merra::CSkinFile::label_entry_t;
using Labels = Merra::CSkinFile::label_item_t;
using MixerSlot = Merra::CSkinFile::mixerslot_item_t;

const Merra::CColor kWhite(255, 255, 255, 255);

inline std::string num(double value)
{
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

inline std::string itemText(const Font& f) { return "font " + colourText(f.color) + " " + num(f.size) + " " + std::to_string(f.face); }

inline std::string itemText(const MiniSlider& s) { return "pos " + rectText(s.pos) + " color " + colourText(s.color); }

inline std::string itemText(const FxSlider& s)
{
    return "pos " + rectText(s.pos) + " grid " + rectText(s.grid_pos) + " bg " + colourText(s.bg_color) + " bar " +
           colourText(s.bar_color) + " frame " + colourText(s.frame_color) + " width " + std::to_string(s.frame_width) +
           " handle " + colourText(s.handle_color);
}

inline std::string itemText(const Browser& b)
{
    return "pos " + rectText(b.pos) + " " + itemText(b.font) + " icons [" + b.context_icon_path + "|" + b.left_icon_path +
           "|" + b.right_icon_path + "] arrow " + pointText(b.arrow_offset) + " offsets " + num(b.context_offset) + " " +
           num(b.right_arrow_offset) + " tag " + std::to_string(b.tag);
}

inline std::string itemText(const Shape& s)
{
    return "pos " + rectText(s.pos) + " fill " + colourText(s.fill) + " on " + colourText(s.on) + " frame " +
           colourText(s.frame) + " frame_on " + colourText(s.frame_on) + " frame_off " + colourText(s.frame_off) +
           " off " + colourText(s.off) + " value " + colourText(s.value_color) + " " + itemText(s.font) + " inset " +
           num(s.inset) + " width " + num(s.width);
}

inline std::string itemText(const Tabs& t)
{
    return "pos " + rectText(t.pos) + " tabs " + rectText(t.tabs_pos) + " style " + std::to_string(t.style) + " width " +
           std::to_string(t.default_tab_width) + " selected {" + itemText(t.tab_selected) + "} normal {" +
           itemText(t.tab_normal) + "}";
}

inline std::string itemText(const BitmapItem& b)
{
    return "path [" + b.bitmap_path + "] pos " + rectText(b.pos) + " inset " + pointText(b.mouse_inset) + " frames " +
           std::to_string(b.height_of_one) + "x" + std::to_string(b.num_bitmaps);
}

inline std::string itemText(const Dial& d)
{
    return itemText(static_cast<const BitmapItem&>(d)) + " controller " + pointText(d.controller_offset) + " gauge " +
           num(d.gauge_inset) + (d.gauge_transparent ? " transparent" : " opaque") + " kind " +
           std::to_string(d.use_macro_dial) + " macro " + num(d.macrodial_inset) + " line " + std::to_string(d.line_width) +
           " radius " + num(d.composite_radius) + " corona " + colourText(d.corona_color) + " composite " +
           colourText(d.composite_color) + " zero " + colourText(d.composite_zero_color) + " " + num(d.composite_zero_width) +
           " bg " + colourText(d.corona_bg) + " style " + std::to_string(d.style) +
           (d.disable_shadow ? " noshadow" : " shadow") + " inner " + colourText(d.inner_color) + " " + num(d.inner_size);
}

inline std::string itemText(const TextBox& t) { return "pos " + rectText(t.pos) + " " + itemText(t.font); }

inline std::string itemText(const LabelEntry& e)
{
    return std::string(e.valid ? "valid" : "invalid") + " " + std::to_string(e.x) + "," + std::to_string(e.y) + " [" + e.text +
           "] mask " + std::to_string(e.mask);
}

// The colour, the count and the entries in use.
inline std::string itemText(const Labels& l)
{
    std::string text = colourText(l.color) + " count " + std::to_string(l.count);
    for (int i = 0; i < l.count && i < Labels::kNumEntries; ++i)
        text += " {" + itemText(l.labels[static_cast<size_t>(i)]) + "}";
    return text;
}

inline std::string itemText(const MixerSlot& m)
{
    return "pos " + rectText(m.pos) + " path [" + m.bitmap_path + "] offset " + std::to_string(m.offset) + " labels {" +
           itemText(m.labels) + "} slider [" + m.slider_bitmap_path + "] " + rectText(m.slider_pos) + " zero " +
           std::to_string(m.slider_zero_offset) + " vu [" + m.vu_bitmap_path + "] " + rectText(m.vu_pos_left) + " " +
           rectText(m.vu_pos_right) + " mute " + rectText(m.mute_pos) + " solo " + rectText(m.solo_pos) + " dial1 {" +
           itemText(m.dial1) + "} dial2 {" + itemText(m.dial2) + "} textbox {" + itemText(m.textbox) + "} route {" +
           itemText(m.route_box) + "}";
}

// ---- the records the skin model's getters start from

inline Font getterFont() { return Font{kWhite, 10.0f, 0}; }

inline Shape getterShape()
{
    Shape shape;
    shape.fill = shape.on = shape.frame = shape.frame_on = shape.frame_off = shape.off = shape.value_color = kWhite;
    shape.font = Font{kWhite, 12.0f, 0};
    return shape;
}

inline Tabs getterTabs()
{
    Tabs tabs;
    tabs.tab_selected = getterShape();
    tabs.tab_normal = getterShape();
    return tabs;
}

inline MiniSlider getterMiniSlider()
{
    MiniSlider slider;
    slider.color = kWhite;
    return slider;
}

inline FxSlider getterFxSlider()
{
    FxSlider slider;
    slider.bg_color = slider.bar_color = slider.frame_color = slider.handle_color = kWhite;
    return slider;
}

inline TextBox getterTextBox()
{
    TextBox box;
    box.font = getterFont();
    return box;
}

}  // namespace skintest
