#pragma once

// The skin model: the active skin over the factory skin, typed lookups by dotted key, the skin
// item records, and the global values every skin load rewrites.

#include <array>
#include <cstdint>
#include <string>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CBitmap;
class CDrawContext;
class CSkinReader;
class ISkinFileContainer;

class CSkinFile {
public:
    // A framed shape: 0 none, 1 rectangle, 2 rounded rectangle, 3 ellipse.
    struct frame_style_t {
        int32_t type = 0;
        CColor frameColour;
        float lineWidth = 0.0f;
        CColor fillColour;
        float cornerRadius = 0.0f;

        // Filled, and stroked as well when the outline has a width and is not transparent.
        void draw(CDrawContext* context, const CRect& rect) const;
    };

    // ---- skin items: plain values owned by their callers; a new record is all zero (except
    // a dial's macro inset), the getters and readers set their own starting values.
    // Most float fields take whole numbers only: the skin gives them as integers.

    struct minislider_item_t {
        CRect pos;
        CColor color;
    };

    struct fxslider_item_t {
        CRect pos;
        CRect grid_pos;
        CColor bg_color;
        CColor bar_color;
        CColor frame_color;
        int32_t frame_width = 0;
        CColor handle_color;
    };

    struct font_item_t {
        CColor color;
        float size = 0.0f;
        int32_t face = 0;  // passed along with the size wherever a view sets the font
    };

    struct browserinfo_item_t {
        CRect pos;
        font_item_t font;
        std::string context_icon_path;
        std::string left_icon_path;
        std::string right_icon_path;
        CPoint arrow_offset;
        float context_offset = 0.0f;
        float right_arrow_offset = 0.0f;
        int32_t tag = 0;  // not in the skin: the preset-browser factories carry the view's tag here
    };

    struct shapeinfo_item_t {
        CRect pos;
        CColor fill;
        CColor on;
        CColor frame;
        CColor frame_on;
        CColor frame_off;
        CColor off;
        CColor value_color;
        font_item_t font;
        float inset = 0.0f;
        float width = 0.0f;  // line width of the frame
    };

    struct tabs_item_t {
        CRect pos;
        CRect tabs_pos;
        int32_t style = 0;
        int32_t default_tab_width = 0;
        shapeinfo_item_t tab_selected;
        shapeinfo_item_t tab_normal;
    };

    struct bitmap_item_t {
        std::string bitmap_path;
        CRect pos;
        CPoint mouse_inset;
        int32_t height_of_one = 0;  // one frame of the bitmap
        int32_t num_bitmaps = 0;    // frames in the bitmap
    };

    // A bitmap item with dial settings; the leading bitmap fields are read as the bitmap item of
    // the dial's own key.
    struct dialinfo_item_t : bitmap_item_t {
        static constexpr float kDefaultMacroDialInset = 8.0f;

        CPoint controller_offset;  // of the modulation controller, from the dial's top-left corner
        float gauge_inset = 0.0f;
        bool gauge_transparent = false;
        int32_t use_macro_dial = 0;  // 0 a bitmap dial, 2 a corona, any other value a macro dial
        float macrodial_inset = kDefaultMacroDialInset;
        int32_t line_width = 0;
        float composite_radius = 0.0f;
        CColor corona_color;
        CColor composite_color;
        CColor composite_zero_color;
        float composite_zero_width = 0.0f;
        CColor corona_bg;
        int32_t style = 0;  // 0 the ring starts at the sweep's start, 1 at its middle
        bool disable_shadow = false;
        CColor inner_color;
        float inner_size = 0.0f;  // 0 draws no inner circle
    };

    struct textbox_item_t {
        CRect pos;
        font_item_t font;
    };

    struct label_entry_t {
        static constexpr int32_t kDefaultMask = 31;

        bool valid = false;
        int32_t x = 0;
        int32_t y = 0;
        std::string text;
        int32_t mask = 0;  // the label shows while this shares a bit with its layer's mask
    };

    struct label_item_t {
        static constexpr int32_t kNumEntries = 100;
        // The last entry is never filled.
        static constexpr int32_t kMaxLabels = kNumEntries - 1;

        std::array<label_entry_t, kNumEntries> labels;
        CColor color;
        int32_t count = 0;  // entries in use, from the first
    };

    // One channel strip of the mixer page.
    struct mixerslot_item_t {
        CRect pos;  // the first strip's; the others follow by offset
        std::string bitmap_path;
        int32_t offset = 0;
        label_item_t labels;
        std::string slider_bitmap_path;
        std::string vu_bitmap_path;
        CRect vu_pos_left;
        CRect vu_pos_right;
        CRect slider_pos;
        int32_t slider_zero_offset = 0;
        CRect mute_pos;
        CRect solo_pos;
        dialinfo_item_t dial1;
        dialinfo_item_t dial2;
        textbox_item_t textbox;
        textbox_item_t route_box;
    };

    // A standard skin element: a default bitmap or, for one of them, a colour.
    struct element_t {
        int32_t id = 0;
        const char* name = "";
        const char* default_path = "";  // empty for the colour element
        CColor color;
    };

    // A skin's description lines, for the skin selector.
    struct skin_info_t {
        std::string author;
        std::string name;
        std::string link;
    };

    // The record of the effect editors' default text-box look.
    struct textbox_style_t {
        int32_t style = 0;  // 0 a crosshair, 1 a plain rectangle with frame and fill
        float line_width = 0.0f;
        CColor frame_color;
        CColor fill_color;
    };

    // ---- layout records of the pages that read their skin keys at every skin load rather
    // than themselves; fields in the order the pages expect.
    struct sample_layout_t {
        CRect container_pos;
        std::string main_bitmap_path;
        dialinfo_item_t main_dial_shift;
        dialinfo_item_t main_dial_keytrack;
        dialinfo_item_t main_dial_start;
        dialinfo_item_t main_dial_random;
        dialinfo_item_t main_dial_delay;
        dialinfo_item_t main_dial_crusher;
        dialinfo_item_t main_dial_lpf;
        dialinfo_item_t main_dial_hpf;
        textbox_item_t main_textbox_crusher_type;
        label_item_t main_labels;
        CRect main_display_size;
        int32_t main_scrollbar_height = 0;
        std::string stacker_bitmap_path;
        dialinfo_item_t stacker_dial_shift;
        dialinfo_item_t stacker_dial_transpose;
        dialinfo_item_t stacker_dial_finetune;
        dialinfo_item_t stacker_dial_volume;
        dialinfo_item_t stacker_dial_pan;
        bitmap_item_t stacker_button_keytrack;
        bitmap_item_t stacker_button_random;
        bitmap_item_t stacker_button_offset;
        bitmap_item_t stacker_button_delay;
        label_item_t stacker_labels;
        CRect stacker_display_size;
        int32_t stacker_scrollbar_height = 0;
        CRect display_switch_pos;
        CRect loop_enable_pos;
        CRect loop_mode_pos;
        CRect loop_start_pos;
        CRect loop_end_pos;
        CRect loop_xfadelength_pos;
        CRect loop_xfadecurve_pos;
        CRect loop_rootnote_pos;
    };

    struct spectral_layout_t {
        std::string container_bitmap_path;
        CRect container_pos;
        CColor bin_bg_harmonic;
        CColor bin_bg_normal;
        CColor bin_active;
        CColor bin_mouse_over;
        CColor bin_bar_top;
        CColor bin_normal;
        CColor harmonic_harmonic;
        CColor harmonic_fifth;
        CColor harmonic_trash;
        CColor harmonic_bar_top;
        CColor harmonic_bg_harmonic;
        CColor harmonic_bg_fifth;
        CColor harmonic_bg_trash;
        CColor harmonic_bg_bar_top;
        CColor free_bar_top;
        CColor free_ghost;
        CColor free_fill_lo;
        CColor free_fill_hi;
        CColor grid_color;
        CRect display_pos;
        CRect display_switch_pos;
        label_item_t labels;
        bitmap_item_t button_random;
        bitmap_item_t button_reset;
        bitmap_item_t button_free;
        bitmap_item_t button_harmonic;
        bitmap_item_t button_bin;
        dialinfo_item_t dial_sweep;
        dialinfo_item_t dial_flip;
        dialinfo_item_t dial_lpf;
        dialinfo_item_t dial_hpf;
        dialinfo_item_t dial_slope;
        dialinfo_item_t dial_vstrength;
        dialinfo_item_t dial_vspeed;
        textbox_item_t textbox_sweep_mode;
        browserinfo_item_t browser;
    };

    // The freeform editor and the resampler's wavetable overlay.
    struct freeform_layout_t {
        CRect container_pos;
        dialinfo_item_t dial_smooth_a;
        dialinfo_item_t dial_smooth_b;
        dialinfo_item_t dial_split;
        dialinfo_item_t dial_edge;
        bitmap_item_t button_normalize;
        textbox_item_t textbox_edge_mode;
        std::string overlay_bitmap_path;
        CRect overlay_pos;
        CRect overlay_display_size;
        bitmap_item_t overlay_display_switch;
        CRect controller_pos;
        bitmap_item_t btn_normalize;
        bitmap_item_t btn_resample;
        bitmap_item_t btn_reverse;
        bitmap_item_t btn_export;
        label_item_t controller_labels;
        browserinfo_item_t browser;
    };

    // The granular editor's sample overlay.
    struct granular_layout_t {
        CRect container_pos;
        std::string overlay_bitmap_path;
        CRect overlay_pos;
        CRect overlay_display_size;
        bitmap_item_t overlay_display_switch;
        CRect controller_pos;
        bitmap_item_t btn_normalize;
        bitmap_item_t btn_resample;
        bitmap_item_t btn_reverse;
        bitmap_item_t btn_export;
        label_item_t controller_labels;
        textbox_item_t textbox_grid_type;
        browserinfo_item_t browser;
    };

    // The mixer page's three views "osc", "drums" and "amps".
    struct mixer_layout_t {
        bitmap_item_t button_general;
        bitmap_item_t button_drums;
        bitmap_item_t button_amp;
        std::string container_bitmap_path;
        CColor blackout_color;
        CRect container_pos;
        CRect osc_container_pos;
        mixerslot_item_t osc_channel;
        mixerslot_item_t osc_osc_master;
        mixerslot_item_t osc_drums_master;
        mixerslot_item_t osc_master;
        CRect drums_container_pos;
        mixerslot_item_t drums_channel;
        mixerslot_item_t drums_master;
        CRect amps_container_pos;
        mixerslot_item_t amps_channel;
        mixerslot_item_t amps_master;
        mixerslot_item_t amps_osc_master;
        mixerslot_item_t amps_drums_master;
    };

    // The key-zone page.
    struct zones_layout_t {
        std::string bitmap_path;
        CRect container_pos;
        CRect display_pos;
        int32_t row_height = 0;
        CRect key_pos;
        CRect velo_pos;
        CColor volume_fade_gradient_color1;
        CColor volume_fade_gradient_color2;
        CColor range_gradient_color1;
        CColor range_gradient_color2;
        CColor velocity_gradient_color1;
        CColor velocity_gradient_color2;
        font_item_t display_font;
        font_item_t rowlabel_font;
    };

    // Which kind of lookup a recorded one was, and which skin answered it.
    enum class LookupKind { kRect, kColor, kInt, kFloat, kPoint, kString, kBitmap, kHasKey, kItem, kFont, kShape };
    enum class LookupSource { kActive, kFallback, kNeither };
    // Sees every lookup while installed: the joined key, its kind and who answered.
    class ILookupRecorder {
    public:
        virtual void recordLookup(const std::string& key, LookupKind kind, LookupSource source) = 0;

    protected:
        ~ILookupRecorder() = default;
    };

    // Every member zero; the factory skin from the resource pack as fallback (an empty one
    // when the pack lacks it).
    CSkinFile();
    ~CSkinFile();
    CSkinFile(const CSkinFile&) = delete;
    CSkinFile& operator=(const CSkinFile&) = delete;

    // Makes the container (not null) the active skin, taking a reference, and reads the global
    // members from it. GUI thread.
    void loadSkin(ISkinFileContainer* newContainer);
    // The layout groups, in the order loadSkin runs them, after the global colours; each
    // fills its record from the active skin and, for its getter reads, the fallback skin.
    void readSampleLayout();
    void readSpectralLayout();
    void readFreeformLayout();
    void readGranularLayout();
    void readMixerLayout();
    void readZonesLayout();

    // No reference added; null before the first loadSkin.
    ISkinFileContainer* getContainer() const { return container; }
    // Tells this model's last loadSkin from every other load of any model in the process; 0
    // before its first.
    uint64_t getLoadStamp() const { return loadStamp; }

    // ---- lookups: key and suffix joined without a separator (a null suffix: the key alone);
    // the active skin first, then the fallback skin, else the default.
    CRect getRect(const char* key, const char* suffix = nullptr);
    CColor getColor(const char* key, const char* suffix = nullptr);
    int32_t getInt(const char* key, const char* suffix = nullptr);
    float getFloat(const char* key, const char* suffix = nullptr);
    // The active skin answers whenever one of its keys begins with the joined key.
    CPoint getPoint(const char* key, const char* suffix = nullptr);
    // Double quotes and semicolons removed; "err" when missing.
    std::string getString(const char* key, const char* suffix = nullptr);
    // The active skin only; a prefix test, joined with a dot unless the suffix starts with one.
    bool hasKey(const char* key, const char* suffix = nullptr) const;
    // The picture of the path between the value's first two double quotes, through the bitmap
    // cache; null without a quote. Owned by the cache.
    CBitmap* getBitmap(const char* key, const char* suffix = nullptr);
    CBitmap* getBitmapByPath(const char* path);
    // Null for an id not in the element table.
    CBitmap* getElementBitmap(int32_t id);
    // (255, 100, 255, 255) for an id not in the element table.
    CColor getElementColor(int32_t id);

    // ---- items: from the active skin when it holds the item, else from the fallback skin,
    // never mixed field by field.
    tabs_item_t getTabsItem(const char* key);
    font_item_t getFont(const char* key, const char* suffix = nullptr);
    shapeinfo_item_t getShapeInfo(const char* key, const char* suffix = nullptr);
    minislider_item_t getMiniSlider(const char* key);
    fxslider_item_t getFxSlider(const char* key);
    browserinfo_item_t getBrowserInfo(const char* key);
    // The colour defaults to labelFontColor.
    label_item_t getLabelItem(const char* key);
    textbox_item_t getTextBox(const char* key);
    bitmap_item_t getBitmapItem(const char* key, const char* suffix = nullptr);
    dialinfo_item_t getDialInfo(const char* key);
    // Starts from the caller's record with both colours white.
    frame_style_t getFrameStyle(const char* key, const char* suffix, frame_style_t style);
    frame_style_t getFrameStyle(const char* key, const char* suffix = nullptr);

    CSkinReader* getActiveReader() const { return activeReader; }
    CSkinReader* getFallbackReader() const { return fallbackReader; }
    ISkinFileContainer* getFallbackContainer() const { return fallbackContainer; }

    // ---- replaceable parts
    // Takes over the caller's reference and reads the fallback skin from it (null: none).
    void replaceFallback(ISkinFileContainer* fallback);
    // Null switches recording off; the recorder is borrowed.
    void setLookupRecorder(ILookupRecorder* recorder) { lookupRecorder = recorder; }

    // ---- global values, rewritten by every loadSkin
    ISkinFileContainer* container = nullptr;  // one reference
    CColor kDisplayColor1;
    CColor kDisplayColor2;
    CColor kDisplayColor3;
    CColor kDisplayColor4;
    CColor kDisplayColor5;
    CColor kDisplayTextColor;
    CColor kDisplayTextColorDARK;
    CColor kScrollBarColor;
    CColor kDialModulationColor;
    CColor kModulationBackgroundColor;
    CColor kDialModulationStrengthColor;
    CColor labelFontColor;
    int32_t labelFontSize = 0;
    float kLabelBlur = 0.0f;
    CColor fxLabelColor;
    CColor displayLabelColor;
    int32_t displayLabelSize = 0;
    CColor modControllerColorActive;
    CColor modControllerColorInactive;
    CColor highlightColor;
    float highlightLineWidth = 0.0f;
    textbox_style_t fxTextBoxStyle;
    int32_t browserRowHeight = 0;  // of the content browser's preset list
    font_item_t browserRowFont;
    tabs_item_t centerTabStyle;  // the editor's centre tabs
    // Layout groups: zero before the first load; a field whose key a new skin lacks keeps the
    // previous skin's value where its read leaves it unchanged.
    sample_layout_t sampleLayout;
    spectral_layout_t spectralLayout;
    freeform_layout_t freeformLayout;
    granular_layout_t granularLayout;
    mixer_layout_t mixerLayout;
    zones_layout_t zonesLayout;
    // The system page's layout.
    std::string systemBitmapPath;
    CRect systemContainerPos;
    CRect systemDisplayPos;
    font_item_t systemLabelFont;
    shapeinfo_item_t systemItem;  // kept when a new skin lacks it
    int32_t systemRowHeight = 0;
    font_item_t displayLabelFont;
    // What the layout groups copy into their dial and button records.
    dialinfo_item_t defaultMacroDial = zeroDial();
    bitmap_item_t defaultSmallButton;
    CPoint macroDialControllerOffset;
    CPoint bigDialControllerOffset;

private:
    static dialinfo_item_t zeroDial();
    // Ask the active reader, then the fallback reader; the source is recorded.
    template <typename Read>
    LookupSource askBoth(Read read);
    void record(const std::string& key, LookupKind kind, LookupSource source) const;
    template <typename Item, typename Read>
    Item readItem(const std::string& key, Item item, Read read, LookupKind kind = LookupKind::kItem);
    // The value text before the quote split, active then fallback on "err".
    std::string rawString(const std::string& key);
    // Active reader only: white, or white size 10 face 0, when it lacks the key.
    CColor activeColor(const char* key);
    font_item_t activeFont(const char* key);
    void readGlobalColours();
    void readFixedMembers();
    void readSystemPage();
    // Dial records of the layout groups start zero, macro inset included.
    void zeroLayoutDials();
    // An item read of the active reader alone, recorded.
    template <typename Item, typename Read>
    bool activeItem(const char* key, Item& item, Read read);
    // A label list: emptied, then the active skin's item.
    void activeLabels(const char* key, label_item_t& labels);
    // The bitmap item from the active skin alone (cleared first); true when found.
    bool readActiveBitmapItem(const char* key, bitmap_item_t& item);
    // Active skin only: a found rectangle replaces the field, a missing one leaves it.
    void testReadRect(const char* key, CRect& rect);
    // Active skin only: the zero rectangle when missing.
    CRect activeRect(const char* key);
    // The browser that the freeform and granular groups set on every load.
    browserinfo_item_t fixedOverlayBrowser() const;

    CSkinReader* activeReader = nullptr;    // owned
    CSkinReader* fallbackReader = nullptr;  // owned, never null
    ISkinFileContainer* fallbackContainer = nullptr;  // one reference
    ILookupRecorder* lookupRecorder = nullptr;
    uint64_t loadStamp = 0;
};

}  // namespace Merra

namespace Merra {

// The process's one skin model, made on first use and destroyed at exit; a model installed by
// a test answers instead while it is installed (null uninstalls it).
CSkinFile* getSkinFile();
void installSkinFile(CSkinFile* skin);

// The description lines of the container's skin text, read from the raw text.
CSkinFile::skin_info_t readSkinDescription(ISkinFileContainer* container);

// Colours views of many pages share.
extern const CColor kColorOrange;
extern const CColor kColorDarkGold;
extern const CColor kColorGold;
extern const CColor kColorSilver20;
extern const CColor kColorSilver60;
extern const CColor kColorSilver120;
extern const CColor kColorSilver130;
extern const CColor kColorSilver200;
extern const CColor kColorSky;

}  // namespace Merra
