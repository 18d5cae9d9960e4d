#include "PictureList.h"

#include "FXListPictures.h"
#include "KeyboardPictures.h"
#include "OscPictures.h"
#include "SoundBrowserPictures.h"
#include "VoicingPictures.h"
#include "WaveTableBrowserPictures.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/skin/CSkinReader.h"
#include "source/skin/SkinElements.h"

namespace skintool {

namespace {

constexpr char kBitmapPathSuffix[] = ".bitmap_path";

// The routing list's row pictures have keys of their own naming. Each is one row as the list
// draws it: its column wide, as high as the row's height key; the big row holds the slider.
struct RouteRowKey {
    const char* key;
    const char* heightKey;
    bool slider;
};
constexpr RouteRowKey kRouteRowKeys[] = {
    {"osc.routing.bitmap_path_smallitem", "osc.routing.row_height_small", false},
    {"osc.routing.bitmap_path_bigitem", "osc.routing.row_height_big", true},
};
constexpr char kRouteSliderKey[] = "osc.routing.row.slider.pos";

// Sizes of the standard elements' pictures, which no skin item gives.
struct ElementPicture {
    int32_t id;
    Picture::Kind kind;
    int width;
    int frameHeight;
    int frames;
    Glyph glyph;
    const char* text;
    bool warm;
};

constexpr ElementPicture kElementPictures[] = {
    {0, Picture::Kind::kEditorBackground, 1743, 1118, 1, Glyph::kNone, "", false},
    // The save button of the top bar, beside the undo button and as large.
    {1, Picture::Kind::kButtonStack, 86, 42, 2, Glyph::kMemory, "", false},
    // The undo button of the top bar: 86 x 42, the pressed face below.
    {2, Picture::Kind::kButtonStack, 86, 42, 2, Glyph::kUndo, "", false},
    {3, Picture::Kind::kButtonStack, 16, 16, 2, Glyph::kPower, "", false},
    {4, Picture::Kind::kButtonStack, 16, 16, 2, Glyph::kPlus, "", false},
    {5, Picture::Kind::kButtonStack, 16, 16, 2, Glyph::kInit, "", false},
    {6, Picture::Kind::kButtonStack, 16, 16, 2, Glyph::kCollapse, "", false},
    {7, Picture::Kind::kDialStrip, 30, 30, 60, Glyph::kNone, "", false},
    // The size the skin model's default small button gives.
    {8, Picture::Kind::kButtonStack, 20, 22, 4, Glyph::kNone, "", false},
    {9, Picture::Kind::kButtonStack, 18, 16, 2, Glyph::kText, "M", true},
    {10, Picture::Kind::kButtonStack, 18, 16, 2, Glyph::kText, "S", false},
    {11, Picture::Kind::kButtonStack, 16, 16, 2, Glyph::kContext, "", false},
    {12, Picture::Kind::kButtonStack, 16, 16, 2, Glyph::kArrowLeft, "", false},
    {13, Picture::Kind::kButtonStack, 16, 16, 2, Glyph::kArrowRight, "", false},
    {15, Picture::Kind::kDialShadow, 64, 64, 1, Glyph::kNone, "", false},
};
constexpr int32_t kFirstShapeIcon = 16;
constexpr int32_t kLastShapeIcon = 51;
constexpr int32_t kFirstPanelIcon = 34;  // the smaller set of the same shapes
// Square: the shape menus draw them into square cells beside their captions.
constexpr int kContextIconSize[] = {40, 40};
// The size of the editor's custom-shape pictures, which draw over the blank one.
constexpr int kPanelIconSize[] = {67, 42};

// The logos sit in the editor's fixed logo rectangles.
const Picture kLogos[] = {
    {"editor/main/main.logo1.png", Picture::Kind::kLogo, 198, 50, 1, Glyph::kNone, "KDR", "", false},
    {"editor/main/main.logo2.png", Picture::Kind::kLogo, 198, 33, 1, Glyph::kNone, "QUORVEL", "", false},
};
// The mixer layout's defaults, for a skin that does not name the mixer's pictures; the buttons
// take two frames, off and on.
const Picture kMixerDefaults[] = {
    {"editor/mixer/mixer.bg.png", Picture::Kind::kPanel, 778, 349, 1, Glyph::kNone, "", "", false},
    {"editor/mixer/mixer.button.general.png", Picture::Kind::kButtonStack, 108, 24, 2, Glyph::kText, "GENERAL", "", false},
    {"editor/mixer/mixer.button.drums.png", Picture::Kind::kButtonStack, 108, 24, 2, Glyph::kText, "DRUMS", "", false},
    {"editor/mixer/mixer.button.amp.png", Picture::Kind::kButtonStack, 108, 24, 2, Glyph::kText, "AMP", "", false},
};
// The sine that the LFO shape menu shows in a slot its skin leaves without an icon.
const Picture kShapeMenuFallback = {"editor/shape_icons/Icon Sine.png", Picture::Kind::kShapeIcon, 32, 16, 1,
                                    Glyph::kNone, "", "sine", false};
const Picture kPreview = {"editor/preview.png", Picture::Kind::kPreview, 310, 198, 1, Glyph::kNone, "", "", false};

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string fileStem(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (endsWith(name, ".png"))
        name.resize(name.size() - 4);
    return name;
}

// "editor/mixer/mixer.button.general.png" is labelled "GENERAL".
std::string buttonLabel(const std::string& path)
{
    const std::string stem = fileStem(path);
    const size_t dot = stem.rfind('.');
    std::string label = stem.substr(dot == std::string::npos ? 0 : dot + 1);
    for (char& c : label)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

// A word label's underscores are its spaces: "....note_reset.png" shows "NOTE RESET".
std::string spacedCaption(std::string label)
{
    std::replace(label.begin(), label.end(), '_', ' ');
    return label;
}

// "editor/shape_icons/ctx.icon.ramp_up.png" draws "ramp_up".
std::string shapeName(const std::string& path)
{
    const std::string stem = fileStem(path);
    const size_t dot = stem.rfind('.');
    return stem.substr(dot == std::string::npos ? 0 : dot + 1);
}

// A mixer strip's meters and fader column, in the strip's coordinates; false for other items.
bool mixerStripParts(Merra::CSkinReader& reader, const std::string& item, std::vector<Merra::CRect>& parts)
{
    Merra::CSkinFile::mixerslot_item_t slot;
    if (!reader.readMixerSlot(item.c_str(), slot) || slot.vu_pos_left.getHeight() <= 0)
        return false;
    parts = {slot.vu_pos_left, slot.vu_pos_right, slot.slider_pos};
    return true;
}

// A mini slider draws only its bar: a page's background ("amp.container", or a centre page's
// "editor.granular") carries the tracks of its page's sliders ("amp.slider.volvelo.pos"), in the
// page's coordinates. A round slider (one with a ".radius") draws its own arc.
void miniSliderTracks(Merra::CSkinReader& reader, const std::string& item, std::vector<Merra::CRect>& tracks)
{
    constexpr char kContainer[] = ".container";
    const std::string page = endsWith(item, kContainer) ? item.substr(0, item.size() - (sizeof kContainer - 1)) : item;
    const std::string prefix = page + ".slider.";
    for (const Merra::CSkinReader::entry_t& entry : reader.collectEntries(prefix.c_str())) {
        if (!endsWith(entry.key, ".pos") || entry.key.find('.', prefix.size()) != entry.key.size() - 4)
            continue;
        const std::string slider = entry.key.substr(0, entry.key.size() - 4);
        if (!reader.hasKey(slider.c_str(), ".radius"))
            tracks.push_back(reader.rectValue(entry.key.c_str()));
    }
}

bool pictureOfItem(Merra::CSkinReader& reader, const std::string& item, Picture& picture, std::string& error)
{
    Merra::CSkinFile::bitmap_item_t record;
    reader.readBitmapItem(item.c_str(), record);
    if (record.bitmap_path.empty())
        return false;
    Merra::CRect pos = record.pos;
    // A page's background item keeps its size on its container.
    if (pos.getWidth() <= 0 || pos.getHeight() <= 0)
        pos = reader.rectValue((item + ".container.pos").c_str());
    // A level meter's picture is the size of its bar.
    if (pos.getWidth() <= 0 || pos.getHeight() <= 0)
        pos = reader.rectValue((item + ".pos_left").c_str());
    // A pop-up placed per use (the envelope preview) is as large as its amplifier placement.
    if (pos.getWidth() <= 0 || pos.getHeight() <= 0)
        pos = reader.rectValue((item + ".amp.pos").c_str());
    picture.path = record.bitmap_path;
    picture.width = int(pos.getWidth());
    picture.frames = std::max(1, record.num_bitmaps);
    picture.frameHeight = record.height_of_one > 0 ? record.height_of_one : int(pos.getHeight());
    if (picture.width <= 0 || picture.frameHeight <= 0) {
        error = "no size for the picture of '" + item + "' (" + picture.path + ")";
        return false;
    }
    if (reader.hasKey(item.c_str(), ".btn1.pos")) {
        // A button bar: its buttons' rectangles share the bar's coordinates.
        picture.kind = Picture::Kind::kButtonBar;
        for (const char* button : {".btn1.pos", ".btn2.pos", ".btn3.pos"}) {
            Merra::CRect r = reader.rectValue((item + button).c_str());
            r.offset(Merra::CPoint(-pos.left, -pos.top));
            picture.segments.push_back(r);
        }
    } else if (picture.frames == 1 && fileStem(picture.path).find(".vu") != std::string::npos) {
        picture.kind = Picture::Kind::kMeter;
    } else if (picture.frames == 1 && fileStem(picture.path).find(".fader") != std::string::npos) {
        picture.kind = Picture::Kind::kFaderHandle;
    } else if (picture.frames == 1 && (fileStem(picture.path).find(".icon.") != std::string::npos ||
                                       fileStem(picture.path).find(".cursor.") != std::string::npos)) {
        // A tool's icon or cursor: "...icon.select.png" an arrow, any other a pencil.
        picture.kind = Picture::Kind::kToolIcon;
        picture.shape = shapeName(picture.path);
    } else if (picture.frames == 1 && mixerStripParts(reader, item, picture.segments)) {
        picture.kind = Picture::Kind::kMixerStrip;
    } else if (picture.frames == 1) {
        picture.kind = Picture::Kind::kPanel;
        miniSliderTracks(reader, item, picture.segments);
    } else if (picture.frames == 2 && fileStem(picture.path).find(".led") != std::string::npos) {
        picture.kind = Picture::Kind::kLed;
    } else if (fileStem(picture.path).find("dial") != std::string::npos) {
        picture.kind = Picture::Kind::kDialStrip;
    } else if (picture.frames > 2 && fileStem(picture.path).find("wheel") != std::string::npos) {
        picture.kind = Picture::Kind::kWheelStrip;
    } else {
        picture.kind = Picture::Kind::kButtonStack;
        Merra::CColor lit;
        if (reader.findColor((item + ".color").c_str(), lit))
            picture.lit = lit;
        const std::string label = buttonLabel(picture.path);
        // "....arrow_left.png" and "....arrow_right.png" show the arrow instead of a word.
        if (label == "ARROW_LEFT" || label == "ARROW_RIGHT") {
            picture.glyph = label == "ARROW_LEFT" ? Glyph::kArrowLeft : Glyph::kArrowRight;
        } else if (label == "ONOFF") {
            // A stage switch is too small for a word: "....onoff.png" shows the power sign.
            picture.glyph = Glyph::kPower;
        } else if (isLockLabel(label)) {
            picture.glyph = Glyph::kLock;
            picture.text = lockCaption(label);
        } else if (!reader.hasKey(item.c_str(), ".font.")) {
            // An item with a font of its own writes its caption over the faces itself.
            picture.glyph = Glyph::kText;
            picture.text = spacedCaption(label);
        }
    }
    return true;
}

bool addRouteRowPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath, std::string& error)
{
    const Merra::CSkinReader::entry_list_t entries = reader.getEntries();
    for (const RouteRowKey& row : kRouteRowKeys) {
        const std::string path = Merra::CSkinReader::getSubValue(row.key, nullptr, entries);
        if (path.empty())
            continue;
        Picture picture;
        picture.path = path;
        picture.kind = Picture::Kind::kRouteRow;
        picture.width = int(Merra::CGenericRouteModuleData::kColumnWidth);
        picture.frameHeight = reader.intValue(row.heightKey);
        if (picture.frameHeight <= 0) {
            error = std::string("no row height '") + row.heightKey + "' for the picture of '" + row.key + "' (" + path + ")";
            return false;
        }
        if (row.slider)
            picture.segments.push_back(reader.rectValue(kRouteSliderKey));
        byPath.emplace(picture.path, picture);
    }
    return true;
}

void addElementPictures(std::map<std::string, Picture>& byPath)
{
    for (const ElementPicture& element : kElementPictures) {
        Picture picture{Merra::findSkinElement(element.id)->default_path, element.kind, element.width,
                        element.frameHeight, element.frames, element.glyph, element.text, "", element.warm};
        byPath.emplace(picture.path, picture);
    }
    for (int32_t id = kFirstShapeIcon; id <= kLastShapeIcon; ++id) {
        const int* size = id < kFirstPanelIcon ? kContextIconSize : kPanelIconSize;
        Picture picture;
        picture.path = Merra::findSkinElement(id)->default_path;
        picture.kind = Picture::Kind::kShapeIcon;
        picture.width = size[0];
        picture.frameHeight = size[1];
        picture.shape = shapeName(picture.path);
        byPath.emplace(picture.path, picture);
    }
}

// A button's second strip under "<item>.or_state_bitmap_path" (the macro buttons' special
// mode): the item's size, frames and kind, its own picture.
bool addOrStatePictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath, std::string& error)
{
    constexpr char kOrStatePathSuffix[] = ".or_state_bitmap_path";
    for (const Merra::CSkinReader::entry_t& entry : reader.getEntries()) {
        if (!endsWith(entry.key, kOrStatePathSuffix))
            continue;
        const std::string item = entry.key.substr(0, entry.key.size() - (sizeof(kOrStatePathSuffix) - 1));
        Picture picture;
        if (!pictureOfItem(reader, item, picture, error)) {
            if (!error.empty())
                return false;
            continue;
        }
        std::string path = reader.stringValue(entry.key.c_str());
        path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
        picture.path = path;
        if (picture.glyph == Glyph::kText)
            picture.text = spacedCaption(buttonLabel(path));
        byPath.emplace(picture.path, picture);
    }
    return true;
}

}  // namespace

bool listPictures(Merra::CSkinReader& reader, std::vector<Picture>& pictures, std::string& error)
{
    std::map<std::string, Picture> byPath;
    for (const Merra::CSkinReader::entry_t& entry : reader.getEntries()) {
        if (!endsWith(entry.key, kBitmapPathSuffix))
            continue;
        const std::string item = entry.key.substr(0, entry.key.size() - (sizeof(kBitmapPathSuffix) - 1));
        Picture picture;
        if (keyStripOfItem(reader, item, picture)) {
            byPath.emplace(picture.path, picture);
            for (const Picture& grey : greyKeyStrips(picture))
                byPath.emplace(grey.path, grey);
        } else if (pictureOfItem(reader, item, picture, error))
            byPath.emplace(picture.path, picture);
        else if (!error.empty())
            return false;
    }
    if (!addRouteRowPictures(reader, byPath, error))
        return false;
    addElementPictures(byPath);
    addOscPagePictures(reader, byPath);
    addVoicingPictures(reader, byPath);
    addWaveTableBrowserPictures(reader, byPath);
    addFXListPictures(reader, byPath);
    addSoundBrowserPictures(reader, byPath);
    for (const Picture& fixed : kMixerDefaults)
        byPath.emplace(fixed.path, fixed);
    for (const Picture& logo : kLogos)
        byPath.emplace(logo.path, logo);
    byPath.emplace(kPreview.path, kPreview);
    byPath.emplace(kShapeMenuFallback.path, kShapeMenuFallback);
    if (!addOrStatePictures(reader, byPath, error))
        return false;
    pictures.clear();
    for (auto& [path, picture] : byPath)
        pictures.push_back(picture);
    return true;
}

}  // namespace skintool
