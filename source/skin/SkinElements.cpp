#include "source/skin/SkinElements.h"

#include <mutex>

namespace Merra {

// Zero-initialised before any code runs, so no static initialiser of another file can see it
// half made; initSkinElements fills it.
constinit CSkinFile::element_t kSkinElements[kNumSkinElements];

namespace {

const CColor kUnknownElementColour(255, 100, 255, 255);

}  // namespace

void initSkinElements()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        const CColor kNone;
        // Ids 7 and 8 change places in storage; 40 and 41 share the plain ramp-up icon.
        const CSkinFile::element_t records[kNumSkinElements] = {
        {0, "main_background", "editor/main/main.bg.png", kNone},
        {1, "main_button_memory", "editor/main/main.button.memory.png", kNone},
        {2, "main_button_undo", "editor/main/main.button.undo.png", kNone},
        {3, "modmatrix_button_power", "editor/modmatrix/modmatrix.button.onoff.png", kNone},
        {4, "modmatrix_button_add", "editor/modmatrix/modmatrix.button_add.png", kNone},
        {5, "modmatrix_button_init", "editor/modmatrix/modmatrix.button.init.png", kNone},
        {6, "modmatrix_button_collapse", "editor/modmatrix/modmatrix.button.collapse.png", kNone},
        {8, "common_small_button", "editor/common/common.small_button.png", kNone},
        {7, "common_dial_small", "editor/common/common.dial.small.60.png", kNone},
        {9, "common_button_mute", "editor/common/common.button.mute.png", kNone},
        {10, "common_button_solo", "editor/common/common.button.solo.png", kNone},
        {11, "common_browser_button_context", "editor/common/common.browser.button_context.png", kNone},
        {12, "common_browser_button_left", "editor/common/common.browser.button_left.png", kNone},
        {13, "common_browser_button_right", "editor/common/common.browser.button_right.png", kNone},
        {14, "SmallSlider_color", "", CColor(205, 138, 73, 255)},
        {15, "dial_shadow", "editor/common/common.dial.shadow.png", kNone},
        {16, "context_icon_blank", "editor/shape_icons/ctx.icon.blank.png", kNone},
        {17, "context_icon_sine", "editor/shape_icons/ctx.icon.sine.png", kNone},
        {18, "context_icon_sine_abs_double", "editor/shape_icons/ctx.icon.sine_abs_double.png", kNone},
        {19, "context_icon_sine_double", "editor/shape_icons/ctx.icon.sine_double.png", kNone},
        {20, "context_icon_triangle", "editor/shape_icons/ctx.icon.triangle.png", kNone},
        {21, "context_icon_ramp_up", "editor/shape_icons/ctx.icon.ramp_up.png", kNone},
        {22, "context_icon_ramp_up_bend_up", "editor/shape_icons/ctx.icon.ramp_up_bend_up.png", kNone},
        {23, "context_icon_ramp_up_bend_down", "editor/shape_icons/ctx.icon.ramp_up_bend_down.png", kNone},
        {24, "context_icon_ramp_down", "editor/shape_icons/ctx.icon.ramp_down.png", kNone},
        {25, "context_icon_ramp_down_bend_up", "editor/shape_icons/ctx.icon.ramp_down_bend_up.png", kNone},
        {26, "context_icon_ramp_down_bend_down", "editor/shape_icons/ctx.icon.ramp_down_bend_down.png", kNone},
        {27, "context_icon_square", "editor/shape_icons/ctx.icon.square.png", kNone},
        {28, "context_icon_square_trapaze", "editor/shape_icons/ctx.icon.square_trapeze.png", kNone},
        {29, "context_icon_square_rounded", "editor/shape_icons/ctx.icon.square_rounded.png", kNone},
        {30, "context_icon_peak", "editor/shape_icons/ctx.icon.peak.png", kNone},
        {31, "context_icon_peak_soft", "editor/shape_icons/ctx.icon.peak_soft.png", kNone},
        {32, "context_icon_random_sqr", "editor/shape_icons/ctx.icon.random_sqr.png", kNone},
        {33, "context_icon_random_tri", "editor/shape_icons/ctx.icon.random_tri.png", kNone},
        {34, "icon_blank", "editor/shape_icons/icon.blank.png", kNone},
        {35, "icon_sine", "editor/shape_icons/icon.sine.png", kNone},
        {36, "icon_sine_double", "editor/shape_icons/icon.sine_double.png", kNone},
        {37, "icon_sine_abs_double", "editor/shape_icons/icon.sine_abs_double.png", kNone},
        {38, "icon_triangle", "editor/shape_icons/icon.triangle.png", kNone},
        {39, "icon_ramp_up", "editor/shape_icons/icon.ramp_up.png", kNone},
        {40, "icon_ramp_up_bend_up", "editor/shape_icons/icon.ramp_up.png", kNone},
        {41, "icon_ramp_up_bend_down", "editor/shape_icons/icon.ramp_up.png", kNone},
        {42, "icon_ramp_down", "editor/shape_icons/icon.ramp_down.png", kNone},
        {43, "icon_ramp_down_bend_up", "editor/shape_icons/icon.ramp_down_bend_up.png", kNone},
        {44, "icon_ramp_down_bend_down", "editor/shape_icons/icon.ramp_down_bend_down.png", kNone},
        {45, "icon_square", "editor/shape_icons/icon.square.png", kNone},
        {46, "icon_square_trapaze", "editor/shape_icons/icon.square_trapeze.png", kNone},
        {47, "icon_square_rounded", "editor/shape_icons/icon.square_rounded.png", kNone},
        {48, "icon_peak", "editor/shape_icons/icon.peak.png", kNone},
        {49, "icon_peak_soft", "editor/shape_icons/icon.peak_soft.png", kNone},
        {50, "icon_random_sqr", "editor/shape_icons/icon.random_sqr.png", kNone},
        {51, "icon_random_tri", "editor/shape_icons/icon.random_tri.png", kNone},
        };
        for (int32_t i = 0; i < kNumSkinElements; ++i)
            kSkinElements[i] = records[i];
    });
}

const CSkinFile::element_t* findSkinElement(int32_t id)
{
    initSkinElements();
    for (const CSkinFile::element_t& element : kSkinElements)
        if (element.id == id)
            return &element;
    return nullptr;
}

CColor getSkinElementColor(int32_t id)
{
    const CSkinFile::element_t* element = findSkinElement(id);
    return element ? element->color : kUnknownElementColour;
}

}  // namespace Merra
