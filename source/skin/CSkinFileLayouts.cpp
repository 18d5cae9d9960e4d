// The layout groups of the skin model: six records of page layouts, rewritten at every skin
// load from fixed keys, so that the pages read ready values instead of looking keys up.
#include "lib/Merra_CSkinFile.h"

#include <initializer_list>
#include <utility>

#include "source/skin/CSkinReader.h"

namespace Merra {

namespace {

using Skin = CSkinFile;

Skin::bitmap_item_t mixerButton(const char* path, const CRect& pos, int32_t numBitmaps)
{
    Skin::bitmap_item_t button;
    button.bitmap_path = path;
    button.pos = pos;
    button.mouse_inset = CPoint(1, 1);
    button.height_of_one = 24;
    button.num_bitmaps = numBitmaps;
    return button;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reads of the active skin alone

template <typename Item, typename Read>
bool CSkinFile::activeItem(const char* key, Item& item, Read read)
{
    const bool found = (activeReader->*read)(key, item);
    record(key, LookupKind::kItem, found ? LookupSource::kActive : LookupSource::kNeither);
    return found;
}

void CSkinFile::activeLabels(const char* key, label_item_t& labels)
{
    // Counted up from 0, so a second load of the same skin does not add its labels again.
    labels.count = 0;
    activeItem(key, labels, &CSkinReader::readLabelItem);
}

bool CSkinFile::readActiveBitmapItem(const char* key, bitmap_item_t& item)
{
    return activeItem(key, item, &CSkinReader::readBitmapItem);
}

CRect CSkinFile::activeRect(const char* key)
{
    CRect rect;
    const bool present = activeReader->findRect(key, rect);
    record(key, LookupKind::kRect, present ? LookupSource::kActive : LookupSource::kNeither);
    return rect;
}

void CSkinFile::testReadRect(const char* key, CRect& rect)
{
    CRect found;
    const bool present = activeReader->findRect(key, found);
    record(key, LookupKind::kRect, present ? LookupSource::kActive : LookupSource::kNeither);
    if (present)
        rect = found;
}

void CSkinFile::zeroLayoutDials()
{
    for (dialinfo_item_t* dial : {&sampleLayout.main_dial_shift, &sampleLayout.main_dial_keytrack, &sampleLayout.main_dial_start,
                                  &sampleLayout.main_dial_random, &sampleLayout.main_dial_delay, &sampleLayout.main_dial_crusher,
                                  &sampleLayout.main_dial_lpf, &sampleLayout.main_dial_hpf, &sampleLayout.stacker_dial_shift,
                                  &sampleLayout.stacker_dial_transpose, &sampleLayout.stacker_dial_finetune,
                                  &sampleLayout.stacker_dial_volume, &sampleLayout.stacker_dial_pan, &spectralLayout.dial_sweep,
                                  &spectralLayout.dial_flip, &spectralLayout.dial_lpf, &spectralLayout.dial_hpf,
                                  &spectralLayout.dial_slope, &spectralLayout.dial_vstrength, &spectralLayout.dial_vspeed,
                                  &freeformLayout.dial_smooth_a, &freeformLayout.dial_smooth_b, &freeformLayout.dial_split,
                                  &freeformLayout.dial_edge})
        *dial = zeroDial();
    for (mixerslot_item_t* slot : {&mixerLayout.osc_channel, &mixerLayout.osc_osc_master, &mixerLayout.osc_drums_master,
                                   &mixerLayout.osc_master, &mixerLayout.drums_channel, &mixerLayout.drums_master,
                                   &mixerLayout.amps_channel, &mixerLayout.amps_master, &mixerLayout.amps_osc_master,
                                   &mixerLayout.amps_drums_master}) {
        slot->dial1 = zeroDial();
        slot->dial2 = zeroDial();
    }
}

CSkinFile::browserinfo_item_t CSkinFile::fixedOverlayBrowser() const
{
    browserinfo_item_t browser;
    browser.pos = CRect(468, 8, 668, 29);
    browser.font = {kDisplayTextColor, 13.0f, 0};
    browser.context_icon_path = "editor/common/common.browser.button_context.png";
    browser.left_icon_path = "editor/common/common.browser.button_left.png";
    browser.right_icon_path = "editor/common/common.browser.button_right.png";
    browser.arrow_offset = CPoint(170, 3);
    browser.context_offset = 2.0f;
    browser.right_arrow_offset = 0.0f;
    browser.tag = 7;
    return browser;
}

// ---------------------------------------------------------------------------------------------
// The six groups

void CSkinFile::readSampleLayout()
{
    sample_layout_t& l = sampleLayout;
    l.container_pos = getRect("editor.sample.container.pos");
    l.display_switch_pos = getRect("editor.sample.display_switch.pos");
    l.main_bitmap_path = getString("editor.sample.main.bitmap_path");
    l.main_scrollbar_height = getInt("editor.sample.main.scrollbar_height");
    l.main_display_size = getRect("editor.sample.main.display_size");
    const std::pair<const char*, dialinfo_item_t*> mainDials[] = {
        {"editor.sample.main.dials.shift", &l.main_dial_shift},     {"editor.sample.main.dials.keytrack", &l.main_dial_keytrack},
        {"editor.sample.main.dials.start", &l.main_dial_start},     {"editor.sample.main.dials.random", &l.main_dial_random},
        {"editor.sample.main.dials.delay", &l.main_dial_delay},     {"editor.sample.main.dials.crusher", &l.main_dial_crusher},
        {"editor.sample.main.dials.lpf", &l.main_dial_lpf},         {"editor.sample.main.dials.hpf", &l.main_dial_hpf}};
    for (const auto& [key, dial] : mainDials)
        activeItem(key, *dial, &CSkinReader::readDialInfo);
    activeLabels("editor.sample.main.labels", l.main_labels);
    activeItem("editor.sample.main.textbox.crusher_type", l.main_textbox_crusher_type, &CSkinReader::readTextBox);

    l.stacker_bitmap_path = getString("editor.sample.stacker.bitmap_path");
    l.stacker_scrollbar_height = getInt("editor.sample.stacker.scrollbar_height");
    l.stacker_display_size = getRect("editor.sample.stacker.display_size");
    const std::pair<const char*, dialinfo_item_t*> stackerDials[] = {
        {"editor.sample.stacker.dials.shift", &l.stacker_dial_shift},
        {"editor.sample.stacker.dials.transpose", &l.stacker_dial_transpose},
        {"editor.sample.stacker.dials.finetune", &l.stacker_dial_finetune},
        {"editor.sample.stacker.dials.volume", &l.stacker_dial_volume},
        {"editor.sample.stacker.dials.pan", &l.stacker_dial_pan}};
    for (const auto& [key, dial] : stackerDials)
        activeItem(key, *dial, &CSkinReader::readDialInfo);
    activeLabels("editor.sample.stacker.labels", l.stacker_labels);
    const std::pair<const char*, bitmap_item_t*> stackerButtons[] = {
        {"editor.sample.stacker.button.keytrack", &l.stacker_button_keytrack},
        {"editor.sample.stacker.button.offset", &l.stacker_button_offset},
        {"editor.sample.stacker.button.random", &l.stacker_button_random},
        {"editor.sample.stacker.button.delay", &l.stacker_button_delay}};
    for (const auto& [key, button] : stackerButtons)
        readActiveBitmapItem(key, *button);

    const std::pair<const char*, CRect*> loopRects[] = {
        {"editor.sample.loop.enable.pos", &l.loop_enable_pos},
        {"editor.sample.loop.mode.pos", &l.loop_mode_pos},
        {"editor.sample.loop.start.pos", &l.loop_start_pos},
        {"editor.sample.loop.end.pos", &l.loop_end_pos},
        {"editor.sample.loop.xfadelength.pos", &l.loop_xfadelength_pos},
        {"editor.sample.loop.xfadecurve.pos", &l.loop_xfadecurve_pos},
        {"editor.sample.loop.rootnote.pos", &l.loop_rootnote_pos}};
    for (const auto& [key, rect] : loopRects)
        *rect = getRect(key);
}

void CSkinFile::readSpectralLayout()
{
    spectral_layout_t& l = spectralLayout;
    const std::pair<const char*, dialinfo_item_t*> dials[] = {
        {"editor.spectral.dial.sweep", &l.dial_sweep},         {"editor.spectral.dial.flip", &l.dial_flip},
        {"editor.spectral.dial.lpf", &l.dial_lpf},             {"editor.spectral.dial.hpf", &l.dial_hpf},
        {"editor.spectral.dial.slope", &l.dial_slope},         {"editor.spectral.dial.vstrength", &l.dial_vstrength},
        {"editor.spectral.dial.vspeed", &l.dial_vspeed}};
    for (const auto& entry : dials)
        *entry.second = defaultMacroDial;

    l.display_switch_pos = activeRect("editor.spectral.display_switch.pos");
    l.display_pos = activeRect("editor.spectral.display.pos");

    static constexpr char kBin[] = "editor.spectral.display.bin.color";
    static constexpr char kHarmonic[] = "editor.spectral.display.harmonic.color";
    static constexpr char kHarmonicBackground[] = "editor.spectral.display.harmonic.bg_color";
    static constexpr char kFree[] = "editor.spectral.display.free.color";
    l.grid_color = getColor("editor.spectral.display.gridcolor");
    l.bin_bg_harmonic = getColor(kBin, ".bg_harmonic");
    l.bin_bg_normal = getColor(kBin, ".bg_normal");
    l.bin_active = getColor(kBin, ".active");
    l.bin_mouse_over = getColor(kBin, ".mouse_over");
    l.bin_normal = getColor(kBin, ".normal");
    l.bin_bar_top = getColor(kBin, ".bar_top");
    l.harmonic_harmonic = getColor(kHarmonic, ".harmonic");
    l.harmonic_fifth = getColor(kHarmonic, ".fifth");
    l.harmonic_trash = getColor(kHarmonic, ".trash");
    l.harmonic_bar_top = getColor(kHarmonic, ".bar_top");
    l.harmonic_bg_harmonic = l.harmonic_harmonic;
    l.harmonic_bg_fifth = l.harmonic_fifth;
    l.harmonic_bg_trash = l.harmonic_trash;
    l.harmonic_bg_bar_top = l.harmonic_bar_top;
    // Only a skin that gives the first background colour gives the other two.
    if (hasKey(kHarmonicBackground, ".harmonic")) {
        l.harmonic_bg_harmonic = getColor(kHarmonicBackground, ".harmonic");
        l.harmonic_bg_fifth = getColor(kHarmonicBackground, ".fifth");
        l.harmonic_bg_trash = getColor(kHarmonicBackground, ".trash");
    }
    l.free_ghost = getColor(kFree, ".ghost");
    l.free_fill_lo = getColor(kFree, ".fill_lo");
    l.free_fill_hi = getColor(kFree, ".fill_hi");
    l.free_bar_top = getColor(kFree, ".bar_top");

    bitmap_item_t container;
    readActiveBitmapItem("editor.spectral.container", container);
    l.container_bitmap_path = container.bitmap_path;
    l.container_pos = container.pos;

    // A mode button the skin lacks keeps the default small button, as the page draws one in
    // each of them.
    for (const auto& [key, button] : {std::pair<const char*, bitmap_item_t*>{"editor.spectral.button.free", &l.button_free},
                                      {"editor.spectral.button.harmonic", &l.button_harmonic},
                                      {"editor.spectral.button.bin", &l.button_bin}}) {
        bitmap_item_t read;
        *button = readActiveBitmapItem(key, read) ? read : defaultSmallButton;
    }
    for (const auto& [key, dial] : dials)
        activeItem(key, *dial, &CSkinReader::readDialInfo);

    activeItem("editor.spectral.textbox.sweep_mode", l.textbox_sweep_mode, &CSkinReader::readTextBox);
    readActiveBitmapItem("editor.spectral.button.random", l.button_random);
    readActiveBitmapItem("editor.spectral.button.reset", l.button_reset);
    activeLabels("editor.spectral.labels", l.labels);
    activeItem("editor.spectral.browser", l.browser, &CSkinReader::readBrowserInfo);
    l.browser.tag = 7;
}

void CSkinFile::readFreeformLayout()
{
    freeform_layout_t& l = freeformLayout;
    l.container_pos = activeRect("editor.freeform.container.pos");
    l.browser = fixedOverlayBrowser();
    for (const auto& [key, dial] : {std::pair<const char*, dialinfo_item_t*>{"editor.freeform.dial.smooth_a", &l.dial_smooth_a},
                                    {"editor.freeform.dial.smooth_b", &l.dial_smooth_b},
                                    {"editor.freeform.dial.split", &l.dial_split},
                                    {"editor.freeform.dial.edge", &l.dial_edge}})
        activeItem(key, *dial, &CSkinReader::readDialInfo);
    activeItem("editor.freeform.textbox.edge_mode", l.textbox_edge_mode, &CSkinReader::readTextBox);
    readActiveBitmapItem("editor.freeform.button.normalize", l.button_normalize);

    bitmap_item_t overlay;
    readActiveBitmapItem("editor.resampler.wavetable_overlay", overlay);
    l.overlay_bitmap_path = overlay.bitmap_path;
    l.overlay_pos = overlay.pos;
    l.overlay_display_size = activeRect("editor.resampler.wavetable_overlay.display_size");
    readActiveBitmapItem("editor.resampler.wavetable_overlay.display_switch", l.overlay_display_switch);
    l.controller_pos = activeRect("editor.resampler.wavetable_overlay.controller.pos");
    readActiveBitmapItem("editor.resampler.wavetable_overlay.controller.btn_normalize", l.btn_normalize);
    readActiveBitmapItem("editor.resampler.wavetable_overlay.controller.btn_reverse", l.btn_reverse);
    readActiveBitmapItem("editor.resampler.wavetable_overlay.controller.btn_resample", l.btn_resample);
    readActiveBitmapItem("editor.resampler.wavetable_overlay.controller.btn_export", l.btn_export);
    activeLabels("editor.resampler.wavetable_overlay.controller.labels", l.controller_labels);
}

void CSkinFile::readGranularLayout()
{
    granular_layout_t& l = granularLayout;
    // The granular editor shares the freeform editor's container.
    l.container_pos = activeRect("editor.freeform.container.pos");
    l.browser = fixedOverlayBrowser();

    bitmap_item_t overlay;
    readActiveBitmapItem("editor.granular.sample_overlay", overlay);
    l.overlay_bitmap_path = overlay.bitmap_path;
    l.overlay_pos = overlay.pos;
    l.overlay_display_size = activeRect("editor.granular.sample_overlay.display_size");
    activeItem("editor.granular.sample_overlay.textbox.grid_type", l.textbox_grid_type, &CSkinReader::readTextBox);
    readActiveBitmapItem("editor.granular.sample_overlay.display_switch", l.overlay_display_switch);
    l.controller_pos = activeRect("editor.granular.sample_overlay.controller.pos");
    readActiveBitmapItem("editor.granular.sample_overlay.controller.btn_normalize", l.btn_normalize);
    readActiveBitmapItem("editor.granular.sample_overlay.controller.btn_reverse", l.btn_reverse);
    readActiveBitmapItem("editor.granular.sample_overlay.controller.btn_resample", l.btn_resample);
    readActiveBitmapItem("editor.granular.sample_overlay.controller.btn_export", l.btn_export);
    activeLabels("editor.granular.sample_overlay.controller.labels", l.controller_labels);
}

void CSkinFile::readMixerLayout()
{
    mixer_layout_t& l = mixerLayout;
    l.container_bitmap_path = "editor/mixer/mixer.bg.png";
    l.container_pos = CRect(2, 1, 780, 350);
    bitmap_item_t scratch;
    if (readActiveBitmapItem("center.mixer.container", scratch)) {
        l.container_bitmap_path = scratch.bitmap_path;
        l.container_pos = scratch.pos;
    }

    // No fixed frame count: a skin without the buttons keeps the one the last skin gave.
    l.button_general = mixerButton("editor/mixer/mixer.button.general.png", CRect(219, 5, 327, 29), l.button_general.num_bitmaps);
    l.button_drums = mixerButton("editor/mixer/mixer.button.drums.png", CRect(330, 5, 438, 29), l.button_drums.num_bitmaps);
    l.button_amp = mixerButton("editor/mixer/mixer.button.amp.png", CRect(441, 5, 549, 29), l.button_amp.num_bitmaps);

    l.blackout_color = CColor(0, 0, 0, 110);
    static constexpr char kBlackout[] = "center.mixer.container.blackout";
    if (hasKey(kBlackout))
        l.blackout_color.alpha = uint8_t(activeReader->intValue(kBlackout) & 0xFF);

    for (const auto& [key, button] : {std::pair<const char*, bitmap_item_t*>{"center.mixer.container.button.general", &l.button_general},
                                      {"center.mixer.container.button.drums", &l.button_drums},
                                      {"center.mixer.container.button.amp", &l.button_amp}}) {
        if (readActiveBitmapItem(key, scratch))
            *button = scratch;
    }

    auto readSlot = [this](const char* key, mixerslot_item_t& slot) { activeItem(key, slot, &CSkinReader::readMixerSlot); };
    testReadRect("center.mixer.osc.container.pos", l.osc_container_pos);
    readSlot("center.mixer.osc.channel", l.osc_channel);
    readSlot("center.mixer.osc.osc_master", l.osc_osc_master);
    readSlot("center.mixer.osc.drums_master", l.osc_drums_master);
    readSlot("center.mixer.osc.master", l.osc_master);

    // The amps view has no container key of its own: it shares the drums one, without the
    // drums' fixed value.
    static constexpr char kDrumsContainer[] = "center.mixer.drums.container.pos";
    l.drums_container_pos = CRect(0, 30, 778, 349);
    testReadRect(kDrumsContainer, l.drums_container_pos);
    readSlot("center.mixer.drums.channel", l.drums_channel);
    readSlot("center.mixer.drums.master", l.drums_master);
    testReadRect(kDrumsContainer, l.amps_container_pos);
    readSlot("center.mixer.amps.channel", l.amps_channel);
    readSlot("center.mixer.amps.osc_master", l.amps_osc_master);
    readSlot("center.mixer.amps.drums_master", l.amps_drums_master);
    readSlot("center.mixer.amps.master", l.amps_master);
}

void CSkinFile::readZonesLayout()
{
    zones_layout_t& l = zonesLayout;
    l.container_pos = getRect("center.zones.container.pos");
    l.bitmap_path = getString("center.zones.bitmap_path");
    l.display_pos = getRect("center.zones.display.pos");
    l.row_height = getInt("center.zones.display.row_height");
    l.key_pos = getRect("center.zones.display.key_pos");
    l.velo_pos = getRect("center.zones.display.velo_pos");
    l.volume_fade_gradient_color1 = getColor("center.zones.display.volume_fade.gradient_color1");
    l.volume_fade_gradient_color2 = getColor("center.zones.display.volume_fade.gradient_color2");
    l.range_gradient_color1 = getColor("center.zones.display.range.gradient_color1");
    l.range_gradient_color2 = getColor("center.zones.display.range.gradient_color2");
    l.velocity_gradient_color1 = getColor("center.zones.display.velocity.gradient_color1");
    l.velocity_gradient_color2 = getColor("center.zones.display.velocity.gradient_color2");
    // The active skin alone: a font it lacks is the reader's default, whatever the factory
    // skin has.
    l.display_font = activeFont("center.zones.display.font");
    l.rowlabel_font = activeFont("center.zones.display.rowlabel.font");
}

}  // namespace Merra
