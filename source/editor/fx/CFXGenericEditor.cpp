#include "source/editor/fx/CFXGenericEditor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

#include "framework/IPluginEditor.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CCommenFXSlider.h"
#include "source/editor/presets/CInsertFXPresetInterface.h"
#include "source/editor/widgets/CCoronaDial.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/modmatrix/ModRecords.h"
#include "source/presets/CUndoManager.h"
#include "source/skin/SkinViewFactories.h"

namespace Notify {
const char FXPresetNameChanged[] = "I_FX_PRESET_NAME_CHANGED";
}

// ---- Control frames -----------------------------------------------------------------------------

namespace Merra {

void drawControlFrame(CDrawContext* context, const CRect& rect)
{
    if (!context)
        return;
    CSkinFile* skin = getSkinFile();
    static const char* const kGroup = "fx.insertfx.default.textbox";
    const int32_t style = skin->hasKey(kGroup, ".style") ? skin->getInt(kGroup, ".style") : 0;
    if (style == 1) {
        const CColor clear(255, 255, 255, 0);
        context->setLineWidth(skin->hasKey(kGroup, ".line_width") ? skin->getFloat(kGroup, ".line_width") : 1.0);
        context->setFrameColor(skin->hasKey(kGroup, ".frame_color") ? skin->getColor(kGroup, ".frame_color") : clear);
        context->setFillColor(skin->hasKey(kGroup, ".fill_color") ? skin->getColor(kGroup, ".fill_color") : clear);
        context->drawRect(rect, kDrawFilledAndStroked);
        return;
    }
    context->setLineWidth(1.0);
    context->setFrameColor(skin->getColor("kDisplayColor4"));
    drawCornerBrackets(context, rect, 7, 4);
}

}  // namespace Merra

CBGView::CBGView(Merra::CView* wrapped)
    : Merra::CView(wrapped ? wrapped->getViewSize() : Merra::CRect()), wrapped_(wrapped)
{
}

void CBGView::draw(Merra::CDrawContext* context)
{
    if (!wrapped_ || !wrapped_->isVisibleInHierarchy())
        return;
    Merra::drawControlFrame(context, getViewSize());
}

// ---- Settings clipboard -------------------------------------------------------------------------

namespace FXSettingsClipboard {
namespace {

struct Entry {
    uint32_t key = 0;
    std::vector<uint8_t> data;
    std::string presetName;
};

// Editors of several plug-in instances share it, each on its own GUI thread.
std::mutex& clipboardMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Entry>& clipboardEntries()
{
    static std::vector<Entry> entries;
    return entries;
}

Entry* findEntry(uint32_t key)
{
    for (Entry& entry : clipboardEntries())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

}  // namespace

uint32_t keyOf(const char* typeName)
{
    uint32_t key = 5381;
    for (const char* c = typeName ? typeName : ""; *c; ++c)
        key = key * 33u + uint32_t(std::tolower(static_cast<unsigned char>(*c)));
    return key;
}

void store(uint32_t key, const void* data, int32_t size, const char* presetName)
{
    std::lock_guard<std::mutex> hold(clipboardMutex());
    Entry* entry = findEntry(key);
    if (entry) {
        entry->data.clear();
        entry->data.shrink_to_fit();
        entry->presetName.clear();
    }
    if (!data || size <= 0)
        return;
    if (!entry) {
        clipboardEntries().push_back(Entry{key, {}, {}});
        entry = &clipboardEntries().back();
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    entry->data.assign(bytes, bytes + size);
    entry->presetName = presetName ? presetName : "";
}

bool fetch(uint32_t key, std::vector<uint8_t>* data, std::string* presetName)
{
    std::lock_guard<std::mutex> hold(clipboardMutex());
    const Entry* entry = findEntry(key);
    if (!entry || entry->data.empty())
        return false;
    if (data)
        *data = entry->data;
    if (presetName)
        *presetName = entry->presetName;
    return true;
}

bool hasData(uint32_t key) { return fetch(key, nullptr, nullptr); }

void clear()
{
    std::lock_guard<std::mutex> hold(clipboardMutex());
    clipboardEntries().clear();
}

}  // namespace FXSettingsClipboard

// ---- The editor ---------------------------------------------------------------------------------

bool CFXGenericEditor::isOffGuiThread()
{
    const gui::WindowSystem* windows = gui::existingWindowSystem();
    return windows && windows->hasGuiThread() && !windows->onGuiThread();
}

bool CFXGenericEditor::isOnKnownGuiThread()
{
    const gui::WindowSystem* windows = gui::existingWindowSystem();
    return windows && windows->hasGuiThread() && windows->onGuiThread();
}

CFXGenericEditor::CFXGenericEditor(CInsertFX* effect) : effect_(effect)
{
    setTransparency(true);
    const char* name = effect ? effect->getName() : nullptr;
    if (name)
        std::strncpy(effectName_, name, sizeof(effectName_) - 1);
    presetInterface_ = std::make_unique<CInsertFXPresetInterface>(effect);
    presetInterface_->addMenuEntry(-1, "-", nullptr, nullptr);
    addMenuEntries();
}

CFXGenericEditor::CFXGenericEditor(const CFXGenericEditor& other)
    : Merra::CViewContainer(other),
      CControlListener(other),
      Ostra::ParameterChangeListener(other),
      labelLayer_(other.labelLayer_),
      effect_(other.effect_),
      presetInterface_(std::make_unique<CInsertFXPresetInterface>(*other.presetInterface_)),
      presetBrowser_(other.presetBrowser_),
      framedViews_(other.framedViews_),
      sliderLabels_(other.sliderLabels_),
      container_(other.container_),
      sendMode_(other.sendMode_),
      marker_(other.marker_),
      shownPresetName_(other.shownPresetName_)
{
    std::memcpy(effectName_, other.effectName_, sizeof(effectName_));
    // The copied entries would copy and paste through the original.
    auto& entries = presetInterface_->menuEntries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const PresetMenuEntry& entry) {
                                     return entry.label == "Copy settings" || entry.label == "Paste Settings";
                                 }),
                  entries.end());
    addMenuEntries();
    // Shared, so the copy holds a reference of its own.
    if (container_)
        container_->remember();
}

CFXGenericEditor::~CFXGenericEditor()
{
    if (container_) {
        // A copy holds a reference but is not the container's child.
        if (container_->isChild(this))
            container_->removeView(this, false);
        container_->forget();
        container_ = nullptr;
    }
}

void CFXGenericEditor::addMenuEntries()
{
    presetInterface_->addMenuEntry(-1, "Copy settings", [this] { copySettings(); }, nullptr);
    presetInterface_->addMenuEntry(-1, "Paste Settings", [this] { pasteSettings(); },
                                   [this] { return canPasteSettings(); });
}

void CFXGenericEditor::copySettings()
{
    if (!effect_)
        return;
    void* data = nullptr;
    int32_t size = 0;
    effect_->getChunk(&data, &size);
    FXSettingsClipboard::store(FXSettingsClipboard::keyOf(effectName_), data, size, effect_->getPresetName());
}

void CFXGenericEditor::pasteSettings()
{
    std::vector<uint8_t> data;
    std::string name;
    if (effect_ && FXSettingsClipboard::fetch(FXSettingsClipboard::keyOf(effectName_), &data, &name)) {
        effect_->setChunk(data.data(), int32_t(data.size()));
        effect_->setPresetName(name.c_str());
    }
    presetInterface_->updatePresetNameDisplay();
}

bool CFXGenericEditor::canPasteSettings() const
{
    return FXSettingsClipboard::hasData(FXSettingsClipboard::keyOf(effectName_));
}

void CFXGenericEditor::attachToContainer(Merra::CViewContainer* container)
{
    tellListener("attachToContainer");
    if (!container || container_ == container) {
        setVisible(true);
        setDirty(true);
        return;
    }
    if (container_)
        detachFromContainer();
    container_ = container;
    const Merra::CRect& area = container->getViewSize();
    const Merra::CRect size(0.0, 0.0, area.getWidth(), area.getHeight());
    setViewSize(size);
    // Built with an empty rectangle: without this no press would reach the controls.
    setMouseableArea(size);
    container->addView(this);
    container->setDirty(true);
    container->remember();
    setVisible(true);
    setDirty(true);
}

void CFXGenericEditor::detachFromContainer()
{
    tellListener("detachFromContainer");
    if (!container_)
        return;
    container_->removeView(this, false);
    container_->forget();
    container_ = nullptr;
    setVisible(false);
}

namespace {
std::atomic<CFXGenericEditor::OperationListener*> operationListener{nullptr};
}  // namespace

void CFXGenericEditor::setOperationListener(OperationListener* listener) { operationListener.store(listener); }

void CFXGenericEditor::tellListener(const char* operation, const std::string& text) const
{
    if (OperationListener* listener = operationListener.load())
        listener->heard(this, operation + text);
}

void CFXGenericEditor::applySkinLayout() { tellListener("applySkinLayout"); }

void CFXGenericEditor::refreshDisplay()
{
    tellListener("refreshDisplay");
    Merra::CFrame* frame = getFrame();
    if (Ostra::IPluginEditor* editor = frame ? frame->getEditor() : nullptr)
        editor->updateAllParameters();
}

void CFXGenericEditor::setSendMode(bool sendMode)
{
    tellListener(sendMode ? "setSendMode:1" : "setSendMode:0");
    sendMode_ = sendMode;
}

void CFXGenericEditor::showPresetName(const char* name)
{
    shownPresetName_ = name ? name : "";
    tellListener("showPresetName:", shownPresetName_);
    notify(this, Notify::FXPresetNameChanged);
    presetInterface_->updatePresetNameDisplay();
}

void CFXGenericEditor::presetChanged() { notify(this, Notify::PresetChanged); }

void CFXGenericEditor::applyUndo(const void* /*data*/, int32_t /*size*/, bool undo)
{
    tellListener(undo ? "applyUndo:1" : "applyUndo:0");
}

void CFXGenericEditor::setVisible(bool visible)
{
    tellListener(visible ? "setVisible:1" : "setVisible:0");
    Merra::CViewContainer::setVisible(visible);
}

bool CFXGenericEditor::removeAll(bool withForget)
{
    tellListener(withForget ? "removeAll:1" : "removeAll:0");
    framedViews_.clear();
    sliderLabels_.clear();
    labelLayer_ = nullptr;
    presetBrowser_ = nullptr;
    return Merra::CViewContainer::removeAll(withForget);
}

Merra::CMessageResult CFXGenericEditor::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::FXPresetNameChanged)
        presetInterface_->updatePresetNameDisplay();
    else if (message == Notify::kOnEditorIdle)
        flushPendingParameterChanges();
    return Merra::CViewContainer::notify(sender, message);
}

void CFXGenericEditor::drawRect(Merra::CDrawContext* context, const Merra::CRect& updateRect)
{
    flushPendingParameterChanges();
    Merra::CViewContainer::drawRect(context, updateRect);
    if (sendMode_ && context) {
        context->setFillColor(getBackgroundColor());
        context->drawRect(marker_, Merra::kDrawFilled);
    }
}

bool CFXGenericEditor::attached(Merra::CView* parent)
{
    const int32_t count = effect_ ? effect_->getParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (Ostra::ParameterProperty* property = effect_->getProperty(i))
            property->addListener(this, false);
    return Merra::CViewContainer::attached(parent);
}

bool CFXGenericEditor::removed(Merra::CView* parent)
{
    const int32_t count = effect_ ? effect_->getParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (Ostra::ParameterProperty* property = effect_->getProperty(i))
            property->removeListener(this);
    return Merra::CViewContainer::removed(parent);
}

bool CFXGenericEditor::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CFXGenericEditor") == 0 || Merra::CViewContainer::isTypeOf(className));
}

void CFXGenericEditor::valueChanged(Merra::CControl* control)
{
    if (control && control->getTag() == kPresetNameTag)
        presetInterface_->updatePresetNameDisplay();
}

bool CFXGenericEditor::markPending(Ostra::ParameterProperty* property)
{
    const int32_t count = effect_ ? effect_->getParameterCount() : 0;
    constexpr int32_t kBits = kPendingWords * 64;
    for (int32_t i = 0; i < count; ++i) {
        if (effect_->getProperty(i) != property)
            continue;
        const int32_t bit = i < kBits ? i : kBits - 1;
        pending_[size_t(bit / 64)].fetch_or(uint64_t(1) << (bit % 64), std::memory_order_release);
        return true;
    }
    return false;
}

void CFXGenericEditor::parameterChanged(Ostra::ParameterProperty* property)
{
    if (!property)
        return;
    if (isOffGuiThread()) {
        markPending(property);
        return;
    }
    updateControlsOf(property);
}

bool CFXGenericEditor::hasPendingParameterChanges() const
{
    for (const auto& word : pending_)
        if (word.load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

void CFXGenericEditor::flushPendingParameterChanges()
{
    if (!effect_ || !hasPendingParameterChanges())
        return;
    const int32_t count = effect_->getParameterCount();
    constexpr int32_t kBits = kPendingWords * 64;
    for (int32_t w = 0; w < kPendingWords; ++w) {
        uint64_t bits = pending_[size_t(w)].exchange(0, std::memory_order_acq_rel);
        while (bits) {
            const int32_t bit = w * 64 + __builtin_ctzll(bits);
            bits &= bits - 1;
            // The last bit stands for every index it could not hold.
            const int32_t last = bit == kBits - 1 ? count - 1 : bit;
            for (int32_t i = bit; i <= last && i < count; ++i)
                if (Ostra::ParameterProperty* property = effect_->getProperty(i))
                    updateControlsOf(property);
        }
    }
}

void CFXGenericEditor::updateControlsOf(Ostra::ParameterProperty* property)
{
    const int32_t count = getNbViews();
    for (int32_t i = 0; i < count; ++i) {
        Merra::CView* child = getView(i);
        if (auto* control = dynamic_cast<Merra::CControl*>(child))
            if (control->getParameter() == property)
                control->updateFromParameter(property);
        if (auto* listener = dynamic_cast<Ostra::ParameterChangeListener*>(child))
            listener->parameterChanged(property);
    }
}

void CFXGenericEditor::recordUndoData(const void* data, int32_t size, const char* stepName)
{
    Merra::CFrame* frame = getFrame();
    CUndoHandler* owner = frame ? Merra::getUndoHandler(frame) : nullptr;
    if (!owner || !effect_ || size < 0 || (size > 0 && !data))
        return;
    const int32_t total = size + 12;
    auto* buffer = static_cast<uint8_t*>(CUndoManager::allocBuffer(owner, total));
    if (!buffer)
        return;
    const int32_t header[3] = {effect_->getBusIndex(), effect_->getSlotIndex(), size};
    std::memcpy(buffer, header, sizeof(header));
    if (size > 0)
        std::memcpy(buffer + sizeof(header), data, size_t(size));
    CUndoManager::createStep(owner, kUndoFXEditor, buffer, total, stepName ? stepName : "");
}

// ---- Building blocks ----------------------------------------------------------------------------

Merra::CLabelLayer* CFXGenericEditor::addLabelLayer(const char* labelsKey, Merra::CViewContainer* container)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    Merra::CRect area = container && container != this ? container->getViewSize() : skin->getRect("fx.display.pos");
    area.moveTo(Merra::CPoint(0.0, 0.0));
    Merra::CLabelLayer* layer = Merra::createLabelLayer(skin->getLabelItem(labelsKey), area);
    if (!layer)
        return nullptr;
    labelLayer_ = layer;
    (container ? container : this)->addView(layer);
    return layer;
}

CPresetBrowser* CFXGenericEditor::addPresetBrowser(const Merra::CRect& /*ignored*/)
{
    CPresetBrowser* browser =
        Merra::createPresetBrowserFromSkin("fx.insertfx.browser", getFrame(), presetInterface_.get(), 3);
    if (!browser)
        return nullptr;
    addFramedView(browser);
    addView(browser);
    presetBrowser_ = browser;
    return browser;
}

namespace {

// The modulation target the effect host keeps under 'mmxt' of an effect parameter; null for none.
mod_target_t* fxModTargetOf(Ostra::IPluginParameter* parameter)
{
    auto* property = dynamic_cast<Ostra::ParameterProperty*>(parameter);
    return property ? static_cast<mod_target_t*>(property->getValueLabel(CFXManager::kTargetLabelKey)) : nullptr;
}

bool isAutomatableParameter(Ostra::IPluginParameter* parameter)
{
    return parameter && (parameter->getFlags() & Ostra::IPluginParameter::kFlagAutomatable) != 0;
}

void applyFXTextBoxLook(Merra::CParamDisplay& view, const Merra::CSkinFile::textbox_item_t& item)
{
    view.setTransparency(true);
    view.setFont(&Merra::kFontOswald, int32_t(item.font.size));
    view.setFontColor(item.font.color);
    view.setTextFace(item.font.face);
}

}  // namespace

void CFXGenericEditor::addDial(Merra::modable_knob_result_t* out, const char* dialKey,
                               Ostra::IPluginParameter* parameter, Merra::CViewContainer* container)
{
    Merra::CViewContainer* into = container ? container : this;
    const Merra::CSkinFile::dialinfo_item_t item = Merra::getSkinFile()->getDialInfo(dialKey);
    auto* dial = new Merra::CCoronaDial(item.pos, getFrame(), parameter, float(item.line_width), item.corona_bg);
    dial->ringColor = item.corona_color;
    dial->ringWidth = float(item.line_width);
    dial->setStyle(item.style);
    dial->setInnerCircle(item.inner_size, item.inner_color);
    dial->setAlternativeDefaultReset();
    into->addView(dial);
    Merra::CModableKnob* knob = nullptr;
    if (mod_target_t* target = fxModTargetOf(parameter)) {
        // Over the dial: the press falls through to it where the knob's own parts are not.
        knob = new Merra::CModableKnob(item, getFrame(), target->core, target, parameter, nullptr);
        into->addView(knob);
    }
    if (out) {
        out->dial = dial;
        out->knob = knob;
        out->view = dial;
    }
}

void CFXGenericEditor::addDialWithTextBox(Merra::modable_knob_result_t* out, const char* dialKey, const char* textKey,
                                          Ostra::IPluginParameter* parameter, Merra::CViewContainer* container)
{
    addDial(out, dialKey, parameter, container);
    addTextBox(textKey, parameter, container);
}

Merra::Merra_TextEdit* CFXGenericEditor::addTextBox(const char* textKey, Ostra::IPluginParameter* parameter,
                                                   Merra::CViewContainer* container)
{
    const Merra::CSkinFile::textbox_item_t item = Merra::getSkinFile()->getTextBox(textKey);
    Merra::Merra_TextEdit* box = nullptr;
    if (isAutomatableParameter(parameter)) {
        auto* modable = new Merra::Merra_TextEditModable(item.pos, 0, "", nullptr, 0, parameter);
        modable->setIdleMode(0);
        modable->setShowModulatedText(Merra::Merra_TextEditModable::kShowModulatedText);
        box = modable;
    } else {
        box = new Merra::Merra_TextEdit(item.pos, 0, "", nullptr, 0, parameter);
    }
    applyFXTextBoxLook(*box, item);
    addFramedView(box, container);
    (container ? container : this)->addView(box);
    return box;
}

Merra::CCustomOptionMenu* CFXGenericEditor::addOptionMenu(const char* key, Ostra::IPluginParameter* parameter,
                                                         const char* const* choices, int32_t count,
                                                         Merra::CViewContainer* container)
{
    const Merra::CSkinFile::textbox_item_t item = Merra::getSkinFile()->getTextBox(key);
    Merra::CCustomOptionMenu* menu = nullptr;
    if (isAutomatableParameter(parameter)) {
        menu = new Merra::CCustomOptionMenuModable(item.pos, getFrame(), parameter, choices, count);
    } else {
        menu = new Merra::CCustomOptionMenu(item.pos, getFrame(), nullptr, choices, count);
        if (parameter)
            menu->setParameter(parameter);
    }
    applyFXTextBoxLook(*menu, item);
    addFramedView(menu, container);
    (container ? container : this)->addView(menu);
    return menu;
}

CBGView* CFXGenericEditor::addFramedView(Merra::CView* view, Merra::CViewContainer* container)
{
    if (!view)
        return nullptr;
    auto* frameView = new CBGView(view);
    (container ? container : this)->addView(frameView);
    framedViews_.push_back(frameView);
    return frameView;
}

void CFXGenericEditor::removeFramedView(const Merra::CRect& rect)
{
    for (auto it = framedViews_.begin(); it != framedViews_.end(); ++it) {
        const Merra::CRect& r = (*it)->getViewSize();
        if (r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom) {
            CBGView* frameView = *it;
            framedViews_.erase(it);
            if (isChild(frameView))
                removeView(frameView, true);
            return;
        }
    }
}

void CFXGenericEditor::removeMixControls(Merra::CView* dial, Merra::CView* overlay, Merra::CView* textBox)
{
    if (textBox)
        removeFramedView(textBox->getViewSize());
    for (Merra::CView* view : {dial, overlay == dial ? nullptr : overlay, textBox})
        if (view && isChild(view))
            removeView(view, true);
    setDirty(true);
}

void CFXGenericEditor::addSliderLabels(Merra::CCommenFXSlider* slider, const Merra::CRect& area,
                                       const char* const* texts, const float* values, bool ticks)
{
    if (!slider || !texts || !values)
        return;
    sliderLabels_.push_back(SliderLabels{slider, area, ticks, texts, values});
    setDirty(true);
}

void CFXGenericEditor::setFrame(Merra::CFrame* frame)
{
    Merra::CViewContainer::setFrame(frame);
    if (presetBrowser_)
        presetBrowser_->setFrame(frame);
}

void CFXGenericEditor::drawBackgroundRect(Merra::CDrawContext* context, const Merra::CRect& rect)
{
    Merra::CViewContainer::drawBackgroundRect(context, rect);
    if (!context || sliderLabels_.empty())
        return;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    const float fontSize = skin->getFont("kDefault_label_font").size;
    for (const SliderLabels& labels : sliderLabels_) {
        const Merra::CColor colour = labels.slider->getLabelColor();
        context->setFont(&Merra::kFontOswald, double(fontSize), 1);
        context->setFontColor(colour);
        context->setFrameColor(colour);
        context->setLineWidth(1.0);
        const Merra::CRect& s = labels.slider->getViewSize();
        const Merra::CRect& a = labels.area;
        for (int32_t i = 0; labels.texts[i]; ++i) {
            const double u = labels.slider->scaleOf(labels.values[i]);
            const double x = std::trunc(s.getWidth() * u + a.left);
            const double half = double(int32_t(context->getStringWidth(labels.texts[i])) >> 1);
            if (labels.ticks)
                context->drawLine(x, a.top, x, a.bottom);
            context->drawString(labels.texts[i], Merra::CRect(x - half, a.bottom + 2.0, x + half, a.bottom + fontSize),
                                true, Merra::kCenterText);
        }
    }
}
