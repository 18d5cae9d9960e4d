// The skin model: the active skin over the factory skin, lookups by dotted key, the global
// values every skin load rewrites, and the one process-wide instance.
#include "lib/Merra_CSkinFile.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "CORE/CStringTokenizer.h"
#include "CORE/StringUtils.h"
#include "source/content/soundbrowser/SoundBrowserDisplaySkin.h"
#include "source/editor/modmatrix/ModMatrixSkinLayout.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinReader.h"
#include "source/skin/ISkinFileContainer.h"
#include "source/skin/SkinElements.h"
#include "source/skin/SkinOpening.h"

namespace Merra {

const CColor kColorOrange(214, 145, 70, 255);
const CColor kColorDarkGold(125, 100, 30, 225);
const CColor kColorGold(250, 200, 60, 255);
const CColor kColorSilver20(161, 163, 193, 20);
const CColor kColorSilver60(161, 163, 193, 60);
const CColor kColorSilver120(161, 163, 193, 120);
const CColor kColorSilver130(161, 163, 193, 130);
const CColor kColorSilver200(161, 163, 193, 200);
const CColor kColorSky(90, 190, 255, 255);

namespace {

const CColor kWhite(255, 255, 255, 255);
constexpr char kSkinText[] = "editor/skin.txt";
constexpr char kMissingValue[] = "err";

std::string joined(const char* key, const char* suffix)
{
    std::string text = key ? key : "";
    if (suffix)
        text += suffix;
    return text;
}

// The reader over the container's skin text; an empty one when the text cannot be read.
CSkinReader* readerOver(ISkinFileContainer* container)
{
    void* buffer = nullptr;
    int32_t length = 0;
    if (container)
        container->readFile(kSkinText, &buffer, &length);
    auto* reader = new CSkinReader(static_cast<const char*>(buffer), buffer ? length : 0, container);
    if (container)
        container->freeBuffer(buffer);
    return reader;
}

CSkinFile::font_item_t whiteFont(float size)
{
    CSkinFile::font_item_t font;
    font.color = kWhite;
    font.size = size;
    return font;
}

CSkinFile::shapeinfo_item_t shapeDefaults()
{
    CSkinFile::shapeinfo_item_t shape;
    for (CColor* colour : {&shape.fill, &shape.on, &shape.frame, &shape.frame_on, &shape.frame_off, &shape.off, &shape.value_color})
        *colour = kWhite;
    shape.font = whiteFont(12.0f);
    return shape;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the fallback skin

CSkinFile::CSkinFile()
{
    CSkinFileContainer_RESOURCE_ZIP* factory = openResourceSkin(kFactorySkinEntry, true, true);
    replaceFallback(factory);
    // Its texts are parsed; the pictures come when the editor first draws, from the archive.
    if (factory)
        factory->releaseCopy();
    zeroLayoutDials();
}

CSkinFile::~CSkinFile()
{
    if (container)
        container->release();
    container = nullptr;
    if (activeReader != fallbackReader)
        delete activeReader;
    delete fallbackReader;
    if (fallbackContainer)
        fallbackContainer->release();
}

void CSkinFile::replaceFallback(ISkinFileContainer* fallback)
{
    // The active skin keeps its text when it was sharing the old fallback's reader.
    if (activeReader && activeReader == fallbackReader)
        activeReader = readerOver(container);
    delete fallbackReader;
    if (fallbackContainer)
        fallbackContainer->release();
    fallbackContainer = fallback;
    fallbackReader = readerOver(fallback);
}

CSkinFile::dialinfo_item_t CSkinFile::zeroDial()
{
    dialinfo_item_t dial;
    dial.macrodial_inset = 0.0f;
    return dial;
}

// ---------------------------------------------------------------------------------------------
// Lookups

void CSkinFile::record(const std::string& key, LookupKind kind, LookupSource source) const
{
    if (lookupRecorder)
        lookupRecorder->recordLookup(key, kind, source);
}

template <typename Read>
CSkinFile::LookupSource CSkinFile::askBoth(Read read)
{
    if (activeReader && read(*activeReader))
        return LookupSource::kActive;
    return read(*fallbackReader) ? LookupSource::kFallback : LookupSource::kNeither;
}

CRect CSkinFile::getRect(const char* key, const char* suffix)
{
    const std::string name = joined(key, suffix);
    CRect rect;
    record(name, LookupKind::kRect, askBoth([&](CSkinReader& r) { return r.findRect(name.c_str(), rect); }));
    return rect;
}

CColor CSkinFile::getColor(const char* key, const char* suffix)
{
    const std::string name = joined(key, suffix);
    CColor colour = kWhite;
    record(name, LookupKind::kColor, askBoth([&](CSkinReader& r) { return r.findColor(name.c_str(), colour); }));
    return colour;
}

int32_t CSkinFile::getInt(const char* key, const char* suffix)
{
    const std::string name = joined(key, suffix);
    int32_t value = 0;
    record(name, LookupKind::kInt, askBoth([&](CSkinReader& r) { return r.findInt(name.c_str(), value); }));
    return value;
}

float CSkinFile::getFloat(const char* key, const char* suffix)
{
    const std::string name = joined(key, suffix);
    float value = 0.0f;
    record(name, LookupKind::kFloat, askBoth([&](CSkinReader& r) { return r.findFloat(name.c_str(), value); }));
    return value;
}

CPoint CSkinFile::getPoint(const char* key, const char* suffix)
{
    // A prefix test picks the reader, so an active key that only begins with the joined key
    // still keeps the fallback skin out.
    const std::string name = joined(key, suffix);
    const bool active = activeReader && activeReader->hasKey(name.c_str(), nullptr);
    CSkinReader& reader = active ? *activeReader : *fallbackReader;
    CPoint point;
    const bool found = reader.findPoint(name.c_str(), point);
    record(name, LookupKind::kPoint,
           !found ? LookupSource::kNeither : active ? LookupSource::kActive : LookupSource::kFallback);
    return point;
}

std::string CSkinFile::rawString(const std::string& key)
{
    std::string value = activeReader ? activeReader->stringValue(key.c_str()) : kMissingValue;
    if (value != kMissingValue)
        return value;
    return fallbackReader->stringValue(key.c_str());
}

std::string CSkinFile::getString(const char* key, const char* suffix)
{
    const std::string name = joined(key, suffix);
    std::string value = rawString(name);
    if (lookupRecorder) {
        const bool active = activeReader && activeReader->stringValue(name.c_str()) != kMissingValue;
        record(name, LookupKind::kString,
               active ? LookupSource::kActive : value != kMissingValue ? LookupSource::kFallback : LookupSource::kNeither);
    }
    Core::remove_chars(value, "\";");
    return value;
}

bool CSkinFile::hasKey(const char* key, const char* suffix) const
{
    const bool found = activeReader && activeReader->hasKey(key, suffix);
    if (lookupRecorder)
        record(CSkinReader::joinKey(key, suffix), LookupKind::kHasKey, found ? LookupSource::kActive : LookupSource::kNeither);
    return found;
}

CBitmap* CSkinFile::getBitmap(const char* key, const char* suffix)
{
    const std::string name = joined(key, suffix);
    const std::string value = rawString(name);
    if (lookupRecorder) {
        const bool active = activeReader && activeReader->stringValue(name.c_str()) != kMissingValue;
        record(name, LookupKind::kBitmap,
               active ? LookupSource::kActive : value != kMissingValue ? LookupSource::kFallback : LookupSource::kNeither);
    }
    // The path is the second token at double quotes: no quote, no path.
    Core::CStringTokenizer tokens(value.c_str());
    tokens.first_token("\"");
    const char* path = tokens.next_token("\"");
    return path ? getCachedBitmap(path) : nullptr;
}

CBitmap* CSkinFile::getBitmapByPath(const char* path) { return getCachedBitmap(path); }

CBitmap* CSkinFile::getElementBitmap(int32_t id)
{
    const element_t* element = findSkinElement(id);
    return element ? getCachedBitmap(element->default_path) : nullptr;
}

CColor CSkinFile::getElementColor(int32_t id) { return getSkinElementColor(id); }

// ---------------------------------------------------------------------------------------------
// Items

template <typename Item, typename Read>
Item CSkinFile::readItem(const std::string& key, Item item, Read read, LookupKind kind)
{
    record(key, kind, askBoth([&](CSkinReader& r) { return (r.*read)(key.c_str(), item); }));
    return item;
}

CSkinFile::tabs_item_t CSkinFile::getTabsItem(const char* key)
{
    tabs_item_t tabs;
    tabs.tab_selected = shapeDefaults();
    tabs.tab_normal = shapeDefaults();
    return readItem(joined(key, nullptr), tabs, &CSkinReader::readTabsItem);
}

CSkinFile::font_item_t CSkinFile::getFont(const char* key, const char* suffix)
{
    return readItem(joined(key, suffix), whiteFont(10.0f), &CSkinReader::readFont, LookupKind::kFont);
}

CSkinFile::shapeinfo_item_t CSkinFile::getShapeInfo(const char* key, const char* suffix)
{
    return readItem(joined(key, suffix), shapeDefaults(), &CSkinReader::readShapeInfo, LookupKind::kShape);
}

CSkinFile::minislider_item_t CSkinFile::getMiniSlider(const char* key)
{
    minislider_item_t slider;
    slider.color = kWhite;
    return readItem(joined(key, nullptr), slider, &CSkinReader::readMiniSlider);
}

CSkinFile::fxslider_item_t CSkinFile::getFxSlider(const char* key)
{
    fxslider_item_t slider;
    for (CColor* colour : {&slider.bg_color, &slider.bar_color, &slider.frame_color, &slider.handle_color})
        *colour = kWhite;
    return readItem(joined(key, nullptr), slider, &CSkinReader::readFxSlider);
}

CSkinFile::browserinfo_item_t CSkinFile::getBrowserInfo(const char* key)
{
    return readItem(joined(key, nullptr), browserinfo_item_t{}, &CSkinReader::readBrowserInfo);
}

CSkinFile::label_item_t CSkinFile::getLabelItem(const char* key)
{
    label_item_t labels;
    labels.color = labelFontColor;
    return readItem(joined(key, nullptr), labels, &CSkinReader::readLabelItem);
}

CSkinFile::textbox_item_t CSkinFile::getTextBox(const char* key)
{
    textbox_item_t box;
    box.font = whiteFont(10.0f);
    return readItem(joined(key, nullptr), box, &CSkinReader::readTextBox);
}

CSkinFile::bitmap_item_t CSkinFile::getBitmapItem(const char* key, const char* suffix)
{
    return readItem(joined(key, suffix), bitmap_item_t{}, &CSkinReader::readBitmapItem);
}

CSkinFile::dialinfo_item_t CSkinFile::getDialInfo(const char* key)
{
    return readItem(joined(key, nullptr), dialinfo_item_t{}, &CSkinReader::readDialInfo);
}

CSkinFile::frame_style_t CSkinFile::getFrameStyle(const char* key, const char* suffix, frame_style_t style)
{
    style.frameColour = kWhite;
    style.fillColour = kWhite;
    return readItem(joined(key, suffix), style, &CSkinReader::readFrameStyle);
}

CSkinFile::frame_style_t CSkinFile::getFrameStyle(const char* key, const char* suffix)
{
    return getFrameStyle(key, suffix, frame_style_t{});
}

// ---------------------------------------------------------------------------------------------
// Loading a skin

CColor CSkinFile::activeColor(const char* key)
{
    CColor colour = kWhite;
    const bool found = activeReader->findColor(key, colour);
    record(key, LookupKind::kColor, found ? LookupSource::kActive : LookupSource::kNeither);
    return colour;
}

CSkinFile::font_item_t CSkinFile::activeFont(const char* key)
{
    font_item_t font;
    const bool found = activeReader->readFont(key, font);
    record(key, LookupKind::kFont, found ? LookupSource::kActive : LookupSource::kNeither);
    return font;
}

void CSkinFile::readGlobalColours()
{
    CColor* const displayColours[] = {&kDisplayColor1, &kDisplayColor2, &kDisplayColor3, &kDisplayColor4, &kDisplayColor5};
    for (int i = 0; i < 5; ++i)
        *displayColours[i] = activeColor(("kDisplayColor" + std::to_string(i + 1)).c_str());
    kDisplayTextColor = activeColor("kDisplayTextColor");
    kDisplayTextColorDARK = activeColor("kDisplayTextColorDARK");
    kDialModulationColor = getColor("kDialModulationColor");
    kModulationBackgroundColor = getColor("kModulationBackgroundColor");
    kDialModulationStrengthColor = getColor("kDialModulationStrengthColor");
    kScrollBarColor = activeColor("kScrollBarColor");

    const font_item_t labelFont = getFont("kDefault_label_font");
    labelFontColor = labelFont.color;
    labelFontSize = static_cast<int32_t>(labelFont.size);
    kLabelBlur = getFloat("kLabelBlur");
    fxLabelColor = activeReader->hasKey("fx_label_color", nullptr) ? getColor("fx_label_color") : labelFontColor;

    static constexpr char kTextBox[] = "fx.insertfx.default.textbox";
    fxTextBoxStyle = {0, 1.0f, CColor(255, 255, 255, 0), CColor(255, 255, 255, 0)};
    if (activeReader->hasKey(kTextBox, ".style"))
        fxTextBoxStyle.style = getInt(kTextBox, ".style");
    if (activeReader->hasKey(kTextBox, ".line_width"))
        fxTextBoxStyle.line_width = getFloat(kTextBox, ".line_width");
    if (activeReader->hasKey(kTextBox, ".frame_color"))
        fxTextBoxStyle.frame_color = getColor(kTextBox, ".frame_color");
    if (activeReader->hasKey(kTextBox, ".fill_color"))
        fxTextBoxStyle.fill_color = getColor(kTextBox, ".fill_color");
}

void CSkinFile::readFixedMembers()
{
    displayLabelColor = CColor(220, 220, 220, 255);
    displayLabelSize = 13;
    highlightColor = CColor(0, 128, 255, 255);
    highlightLineWidth = 2.0f;
    modControllerColorActive = activeColor("kModulationControllerColor_active");
    modControllerColorInactive = activeColor("kModulationControllerColor_inactive");

    displayLabelFont = {displayLabelColor, 13.0f, 0};
    defaultMacroDial = zeroDial();
    defaultMacroDial.pos = CRect(19, 171, 66, 218);
    defaultMacroDial.controller_offset = CPoint(-2, -2);
    defaultMacroDial.gauge_inset = -2.0f;
    defaultMacroDial.use_macro_dial = 1;
    defaultSmallButton = bitmap_item_t{};
    defaultSmallButton.bitmap_path = "editor/common/common.small_button.png";
    defaultSmallButton.pos = CRect(0, 0, 20, 22);
    defaultSmallButton.mouse_inset = CPoint(1, 1);
    defaultSmallButton.height_of_one = 22;
    defaultSmallButton.num_bitmaps = 4;
    macroDialControllerOffset = CPoint(-2, -2);
    bigDialControllerOffset = CPoint(-2, -2);
}

void CSkinFile::readSystemPage()
{
    systemContainerPos = getRect("center.system.container.pos");
    systemBitmapPath = getString("center.system.bitmap_path");
    systemDisplayPos = getRect("center.system.display.pos");
    systemRowHeight = getInt("center.system.display.row_height");
    systemLabelFont = activeFont("center.system.display.label_font");
    // A skin without the item leaves the previous skin's.
    const bool found = activeReader->readShapeInfo("center.system.display.item", systemItem);
    record("center.system.display.item", LookupKind::kShape, found ? LookupSource::kActive : LookupSource::kNeither);
}

void CSkinFile::loadSkin(ISkinFileContainer* newContainer)
{
    if (!newContainer)
        return;
    // Taken before the old one goes, so passing the active container again keeps it alive.
    newContainer->remember();
    if (container)
        container->release();
    container = newContainer;
    static uint64_t loadsInProcess = 0;
    loadStamp = ++loadsInProcess;
    if (activeReader != fallbackReader)
        delete activeReader;
    activeReader = nullptr;
    // The built-in factory skin over itself: both readers would hold the same text, so the
    // active one is the fallback's.
    const bool sameBuiltIn = fallbackContainer && container->isInternal() && fallbackContainer->isInternal() &&
                             std::strcmp(container->getName(), fallbackContainer->getName()) == 0;
    activeReader = sameBuiltIn ? fallbackReader : readerOver(container);

    readGlobalColours();
    readFixedMembers();
    browserRowFont = getFont("browser.content.display.presets.row_font");
    browserRowHeight = getInt("browser.content.display.presets.row_height");
    readModMatrixSkinLayout(*this);
    centerTabStyle = getTabsItem("default_tab_style");
    centerTabStyle.pos = CRect(481, 478, 1263, 850);
    centerTabStyle.tabs_pos = CRect(1, 0, 781, 19);
    centerTabStyle.default_tab_width = 75;
    readSampleLayout();
    readSpectralLayout();
    readFreeformLayout();
    readGranularLayout();
    readMixerLayout();
    readZonesLayout();
    readSystemPage();
    readSoundBrowserDisplaySkin(*this);
}

// ---------------------------------------------------------------------------------------------
// Descriptions

CSkinFile::skin_info_t readSkinDescription(ISkinFileContainer* container)
{
    CSkinFile::skin_info_t info;
    if (!container)
        return info;
    void* buffer = nullptr;
    int32_t length = 0;
    container->readFile(kSkinText, &buffer, &length);
    if (buffer && length > 0) {
        // The raw text, not the reader: a key in a note or at the start of a longer key counts.
        const std::string_view text(static_cast<const char*>(buffer), size_t(length));
        std::string* const fields[] = {&info.author, &info.name, &info.link};
        const char* const keys[] = {"description.author", "description.name", "description.link"};
        for (int i = 0; i < 3; ++i) {
            const size_t at = text.find(keys[i]);
            if (at == std::string_view::npos)
                continue;
            // One character, the "=", is skipped whatever it is.
            const size_t start = at + std::strlen(keys[i]) + 1;
            if (start >= text.size())
                continue;
            const size_t end = text.find_first_of(std::string_view("\r\n\0", 3), start);
            *fields[i] = std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
            Core::remove_chars(*fields[i], "\"");
        }
    }
    container->freeBuffer(buffer);
    return info;
}

// ---------------------------------------------------------------------------------------------
// The instance

namespace {

CSkinFile* installedSkin = nullptr;
CSkinFile* processSkin = nullptr;

void destroyProcessSkin()
{
    delete processSkin;
    processSkin = nullptr;
}

CSkinFile* processSkinFile()
{
    static CSkinFile* const made = [] {
        processSkin = new CSkinFile();
        std::atexit(destroyProcessSkin);
        return processSkin;
    }();
    (void)made;
    return processSkin;
}

}  // namespace

CSkinFile* getSkinFile() { return installedSkin ? installedSkin : processSkinFile(); }

void installSkinFile(CSkinFile* skin) { installedSkin = skin; }

}  // namespace Merra
