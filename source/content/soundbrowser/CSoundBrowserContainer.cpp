#include "source/content/soundbrowser/CSoundBrowserContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Controls/Merra_TextEdit.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/content/soundbrowser/CSoundBrowserControls.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/content/soundbrowser/SoundBrowserContent.h"
#include "source/content/soundbrowser/SoundBrowserDisplaySkin.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

namespace {

constexpr int32_t kSoundBrowserContainerBlendMode = 20;
constexpr const char kFontSizeSetting[] = "SoundBorwser.FontSize";
constexpr const char kExpandedSetting[] = "SoundBorwser.Expanded";
constexpr const char kAutoplaySetting[] = "SoundBorwser.Autoplay";

// The category icons, by category key.
constexpr const char* kSoundBrowserCategoryIconPaths[] = {
    "editor/osc/osc.icon.va.png",       "editor/osc/osc.icon.freeform.png",     "editor/osc/osc.icon.wavetable.png",
    "editor/osc/osc.icon.resample.png", "editor/osc/osc.icon.sample.png",       "editor/osc/osc.icon.specialsample.png",
    "editor/osc/osc.icon.granular.png",
};

// The skin keys of one size/position mode.
struct SoundBrowserModeKeys {
    const char* background;
    const char* rect;
    const char* listArea;
};
constexpr SoundBrowserModeKeys kSoundBrowserModeKeys[] = {
    {"osc.soundbrowser.bitmap_path", "osc.soundbrowser.pos", "osc.soundbrowser.display.pos"},
    {"osc.soundbrowser.bitmap_path_bottom", "osc.soundbrowser.pos_bottom", "osc.soundbrowser.display.pos_bottom"},
    {"osc.soundbrowser.bitmap_path_big", "osc.soundbrowser.pos_big", "osc.soundbrowser.display.pos_big"},
};

// A setting that does not parse reads as 0.
int32_t soundBrowserSettingInt(const char* key, const char* defaultValue)
{
    CConfigStore::registerSetting(key, defaultValue, key, 0, nullptr);
    return int32_t(std::strtol(CConfigStore::getValue(key).c_str(), nullptr, 10));
}

void storeSoundBrowserSettingInt(const char* key, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    CConfigStore::getValue(key) = text;
    CConfigStore::save();
}

// Framework key codes of the arrows the browser steps with.
constexpr uint8_t kSoundBrowserKeyUp = 12;
constexpr uint8_t kSoundBrowserKeyRight = 13;
constexpr uint8_t kSoundBrowserKeyDown = 14;

}  // namespace

CSoundBrowserContainer::CSoundBrowserContainer(const CRect& rect, CFrame* frame, CQuorvel* core_, int64_t oscIndex_)
    : CViewContainer(getSkinFile()->getRect("osc.soundbrowser.pos"), frame),
      CModuleListener(nullptr),
      oscIndex(oscIndex_),
      core(core_)
{
    CSkinFile* skin = getSkinFile();
    categoriesBuilt = -1;
    needsResync = true;
    setBlendMode(kSoundBrowserContainerBlendMode);
    setBackground(skin->getBitmap("osc.soundbrowser.bitmap_path"));

    browserFontSize = soundBrowserSettingInt(kFontSizeSetting, "20");
    expandMode = soundBrowserSettingInt(kExpandedSetting, "0");
    CConfigStore::registerSetting(kAutoplaySetting, "true", kAutoplaySetting, 0, nullptr);

    closeButton = new CLambdaButton_Bitmap_SoundBrowser("osc.soundbrowser.button.close", kGlyphPlainButton);
    closeButton->setHintText("CLOSE SOUNDBROWSER");
    closeButton->mouseUpCallback = [this](CPoint&, CButtonState) {
        setVisible(false);
        return kMouseEventHandled;
    };
    addView(closeButton);

    fontSizeButton = new CLambdaButton_Bitmap_SoundBrowser("osc.soundbrowser.button.fontsize", kGlyphFontSizeButton);
    fontSizeButton->setHintText("CHANGE FONT SIZE");
    fontSizeButton->mouseDownCallback = [this](CPoint&, CButtonState) {
        onFontSizePressed();
        return kMouseEventHandled;
    };
    addView(fontSizeButton);

    expandButton = new CLambdaButton_Bitmap_SoundBrowser("osc.soundbrowser.button.expand", kGlyphPlainButton);
    expandButton->setHintText("CHANGE POSITION/SIZE");
    expandButton->mouseDownCallback = [this](CPoint& where, CButtonState) {
        onExpandPressed(where);
        return kMouseEventHandled;
    };
    addView(expandButton);

    autoplayButton = new CLambdaButton_Bitmap_SoundBrowser("osc.soundbrowser.button.autoplay", kGlyphPlainButton);
    autoplayButton->setHintText("SWITCH PREVIEW ON/OFF");
    autoplayButton->mode = 1;
    autoplayButton->on = CConfigStore::getValue(kAutoplaySetting) == "true";
    autoplayButton->mouseDownCallback = [this](CPoint&, CButtonState) {
        onAutoplayPressed();
        return kMouseEventHandled;
    };
    addView(autoplayButton);

    volumeDial = new CPreviewVolumeDial(skin->getRect("osc.soundbrowser.button.autoplay_volume.pos"), frame, core);
    volumeDial->activeColor = skin->getColor("osc.soundbrowser.button.autoplay_volume.color_active");
    volumeDial->inactiveColor = skin->getColor("osc.soundbrowser.button.autoplay_volume.color_inactive");
    addView(volumeDial);

    const SoundBrowserDisplaySkin& display = getSoundBrowserDisplaySkin();
    const double top = rect.top + display.pos.top;
    const double bottom = rect.top + display.pos.bottom;
    double left = rect.left + display.pos.left;
    const auto listRect = [&](int32_t width) {
        const CRect r(left, top, left + width, bottom);
        left += width;
        return r;
    };
    categoryList = new CSoundBrowserListView(listRect(display.width1), frame, this, true);
    groupList = new CSoundBrowserListView(listRect(display.width2), frame, this, true);
    fileList = new CSoundBrowserListView_File(listRect(display.width3), frame, this);
    categoryList->clickCallback = [this](Merra_ListView* list, int32_t row, CRect cell, CPoint point, long buttons) {
        onSynthesisClicked(list, row, cell, point, buttons);
    };
    groupList->clickCallback = [this](Merra_ListView* list, int32_t row, CRect cell, CPoint point, long buttons) {
        onGroupClicked(list, row, cell, point, buttons);
    };
    addView(categoryList);
    addView(groupList);
    addView(fileList);

    fillCategories();
    for (int32_t key = 0; key < int32_t(std::size(kSoundBrowserCategoryIconPaths)); ++key)
        categoryIcons[key] = skin->getBitmapByPath(kSoundBrowserCategoryIconPaths[key]);

    create_search_box(frame);
    syncToOscillator(0);
    applyRowHeight();
    applyExpandMode(expandButton);
    // Last: another thread may call it from here on.
    startListening(core ? core->getModuleKeeper() : nullptr);
}

CSoundBrowserContainer::~CSoundBrowserContainer() { stopListening(); }

void CSoundBrowserContainer::create_search_box(CFrame* frame)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::textbox_item_t item = skin->getTextBox("osc.soundbrowser.textbox");
    searchEdit = new Merra_TextEdit(item.pos, frame, 0, kSoundBrowserSearchPlaceholder, nullptr, 0, nullptr);
    searchEdit->setTransparency(true);
    searchEdit->setFont(&kFontRoboto, int32_t(item.font.size));
    searchEdit->setFontColor(item.font.color);
    searchEdit->setTextFace(item.font.face);
    // A search box opens at the first click, without the prompt.
    searchEdit->editOptions = Merra_TextEdit::kEditOnSingleClick | Merra_TextEdit::kClearOnEdit;
    searchEdit->setCommitCallback([this](const char* text, Merra_TextEdit*) { onSearchCommitted(text ? text : ""); });
    addView(searchEdit);

    resetSearchButton = new CLambdaButton_Bitmap_SoundBrowser("osc.soundbrowser.button.reset_search", kGlyphPlainButton);
    resetSearchButton->mouseDownCallback = [this](CPoint&, CButtonState) {
        onResetSearchPressed();
        return kMouseEventHandled;
    };
    addView(resetSearchButton);
}

void CSoundBrowserContainer::onSearchCommitted(const std::string& text)
{
    searchText = committedSearchText(text);
    if (!searchText.empty())
        groupList->setEnabled(false);
    fillFiles(-1);
}

void CSoundBrowserContainer::onResetSearchPressed()
{
    groupList->setEnabled(true);
    searchText.clear();
    searchEdit->setText(kSoundBrowserSearchPlaceholder);
    const int32_t selected = categoryList->getFirstSelected();
    const Merra_ListView::item_info_t* category = categoryList->getItem(selected);
    if (category)
        rebuildGroups(int32_t(category->key));
    if (groupList->getItemCount() == 0) {
        CFrameLock lock(getFrame());
        fileList->removeAllItems(true);
        return;
    }
    groupList->selectOnly(0);
    fillFiles(groupList->getItem(0)->key);
}

void CSoundBrowserContainer::applyRowHeight()
{
    for (Merra_ListView* list : {static_cast<Merra_ListView*>(categoryList), static_cast<Merra_ListView*>(groupList),
                                 static_cast<Merra_ListView*>(fileList)}) {
        list->rowHeight = browserFontSize + 2;
        list->recalculateLayout(false);
    }
}

void CSoundBrowserContainer::onFontSizePressed()
{
    browserFontSize = nextBrowserFontSize(browserFontSize);
    storeSoundBrowserSettingInt(kFontSizeSetting, browserFontSize);
    applyRowHeight();
    invalid();
}

void CSoundBrowserContainer::onExpandPressed(const CPoint& where)
{
    expandMode = expandModeAt(expandButton->getViewSize(), where.x);
    storeSoundBrowserSettingInt(kExpandedSetting, expandMode);
    applyExpandMode(expandButton);
}

void CSoundBrowserContainer::onAutoplayPressed()
{
    CConfigStore::getValue(kAutoplaySetting) = autoplayButton->on ? "true" : "false";
    if (!autoplayButton->on && core)
        core->stopPreview();
    CConfigStore::save();
}

void CSoundBrowserContainer::applyExpandMode(CLambdaButton_Bitmap_SoundBrowser* button)
{
    const int32_t mode = std::clamp(expandMode, 0, 2);
    if (button) {
        button->glyph = kGlyphExpandMode0 + mode;
        button->offset.y = double(mode) * double(button->imageHeight);
        button->setDirty(true);
    }
    // Only the three modes have keys: a stored value outside them keeps the layout it has.
    if (expandMode != mode)
        return;
    CSkinFile* skin = getSkinFile();
    const SoundBrowserModeKeys& keys = kSoundBrowserModeKeys[mode];
    setBackground(skin->getBitmap(keys.background));
    const CRect size = skin->getRect(keys.rect);
    setViewSize(size, true);
    setMouseableArea(size);
    const CRect area = skin->getRect(keys.listArea);
    for (Merra_ListView* list : {static_cast<Merra_ListView*>(categoryList), static_cast<Merra_ListView*>(groupList),
                                 static_cast<Merra_ListView*>(fileList)}) {
        CRect r = list->getViewSize();
        r.bottom = r.top + (area.bottom - area.top);
        list->setViewSize(r, true);
        list->setMouseableArea(r);
        list->recalculateLayout(false);
    }
    invalid();
}

int32_t CSoundBrowserContainer::stackerSlot() const
{
    return stackerBrowser ? stackerBrowser->getSlotIndex() : 0;
}

bool CSoundBrowserContainer::editorShowsOwnOscillator() const
{
    CFrame* frame = getFrame();
    auto* editor = frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
    CBasicModule* module = editor ? editor->getCurrentModule() : nullptr;
    return module && module->getModuleType() == kModuleOscillator && module->getIndex() == oscIndex;
}

// Visibility and drawing ------------------------------------------------------------------------

void CSoundBrowserContainer::setVisible(bool visible)
{
    CViewContainer::setVisible(visible);
    CFrame* frame = getFrame();
    if (visible) {
        if (auto* parent = dynamic_cast<CViewContainer*>(getParentView()))
            parent->bringToFront(this);
        if (frame)
            frame->setFocusView(this);
    } else {
        if (frame)
            frame->setFocusView(nullptr);
        if (core)
            core->stopPreview();
    }
    invalid();
}

void CSoundBrowserContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CFrame* frame = getFrame();
    const bool seeThrough = frame && (frame->getMouseButtons() & kAlt);
    if (seeThrough) {
        context->setGlobalAlpha(0.0f);
    } else {
        context->setGlobalAlpha(0.95f);
        CViewContainer::drawRect(context, updateRect);
    }
    context->setGlobalAlpha(1.0f);
}

// Mouse and keys --------------------------------------------------------------------------------

CMouseEventResult CSoundBrowserContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons == kRButton) {
        setVisible(false);
        return kMouseEventHandled;
    }
    if (buttons & kAlt)
        return kMouseEventNotHandled;
    if (CBitmap* background = getBackground()) {
        const CRect size = getViewSize();
        const CColor pixel = background->getPixel(int32_t(where.x - size.left), int32_t(where.y - size.top));
        if (pixel.alpha < 10)
            return kMouseEventNotHandled;
    }
    CViewContainer::onMouseDown(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CSoundBrowserContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons & kAlt)
        return kMouseEventNotHandled;
    CViewContainer::onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

int32_t CSoundBrowserContainer::onKeyDown(CKeyCode& key)
{
    const bool shown = isVisible();
    switch (key.virtualKey) {
    case kSoundBrowserKeyUp:
        if (!shown)
            return -1;
        stepItem(-1);
        return 1;
    case kSoundBrowserKeyDown:
        if (!shown)
            return -1;
        stepItem(+1);
        return 1;
    case kSoundBrowserKeyRight:
        return shown ? 1 : -1;
    case CKeyCode::kTab:
        if (!editorShowsOwnOscillator())
            return -1;
        setVisible(!isVisible());
        return 1;
    default:
        return -1;
    }
}

// Messages and the module set -------------------------------------------------------------------

CMessageResult CSoundBrowserContainer::notify(CBaseObject* sender, const char* message)
{
    if ((message == Notify::Next || message == Notify::Previous) && sender == this && !selfLoading && !stepping) {
        stepping = true;
        stepItem(message == Notify::Next ? +1 : -1);
        stepping = false;
    }
    if ((message == Notify::OscSampleChanged || message == Notify::ExpansionsChanged) && !selfLoading)
        syncToOscillator(stackerSlot());
    if (message == Notify::SoundBrowserStackerSetup) {
        stackerBrowser = dynamic_cast<::CWaveTableBrowser*>(sender);
        needsResync = true;
    }
    if ((message == Notify::PresetChanged && !selfLoading) || message == Notify::HideOscSoundBrowser) {
        if (isVisible())
            setVisible(false);
        needsResync = true;
    }
    if (message == Notify::QuerySoundBrowserState && isVisible())
        if (CFrame* frame = getFrame())
            frame->notify(this, Notify::OneSoundBrowserOpen);
    if (message == Notify::ShowCorrectSoundBrowser && editorShowsOwnOscillator()) {
        setVisible(!isVisible());
        return kMessageNotified;
    }
    return CViewContainer::notify(sender, message);
}

void CSoundBrowserContainer::moduleActivated(CBasicModule* module, const char* /*label*/)
{
    if (module && module->getModuleType() == kModuleOscillator && module->getIndex() == oscIndex)
        syncToOscillator(stackerSlot());
}

bool CSoundBrowserContainer::removed(CView* parent)
{
    const bool result = CViewContainer::removed(parent);
    if (CModuleKeeper* keeper = getKeeper())
        keeper->removeListener(this);
    return result;
}

}  // namespace Merra
