#include "source/skin/SkinViewFactories.h"

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/GUI_Mixer/CMuteSoloControl.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/skin/CBitmapCache.h"

namespace Merra {

namespace {

constexpr int32_t kPresetBrowserKind = 110;

// The text views' look: the editor font at the item's size, colour and face, no background.
template <typename TextView>
void applyTextBoxFont(TextView& view, const CSkinFile::font_item_t& font)
{
    view.setTransparency(true);
    view.setFont(&kFontOswald, int32_t(font.size));
    view.setFontColor(font.color);
    view.setTextFace(font.face);
}

void addLabels(CLabelLayer& layer, const CSkinFile::label_item_t& item)
{
    for (int32_t i = 0; i < item.count && i < CSkinFile::label_item_t::kNumEntries; ++i) {
        const CSkinFile::label_entry_t& entry = item.labels[size_t(i)];
        if (entry.valid)
            layer.addLabel(entry.x, entry.y, entry.text.c_str(), entry.mask);
    }
    layer.color = item.color;
}

CModResponderView* makeDropView(const char* key, CModHandler* matrix, mod_target_t* target)
{
    const CRect rect = getSkinFile()->getRect(key, ".pos");
    auto* view = new CModResponderView(rect, nullptr);
    view->setModHandler(matrix);
    view->setModTarget(target, rect);
    return view;
}

CModHandler* matrixOf(CQuorvel* core) { return core ? core->getModHandler() : nullptr; }

}  // namespace

CLabelLayer* createLabelLayer(const CSkinFile::label_item_t& item, const CRect& rect)
{
    auto* layer = new CLabelLayer(rect);
    addLabels(*layer, item);
    return layer;
}

CLabelLayer* createLabelLayerFromSkin(const char* key, CView* parent)
{
    auto* container = dynamic_cast<CViewContainer*>(parent);
    if (!container)
        return nullptr;
    const CSkinFile::label_item_t item = getSkinFile()->getLabelItem(key);
    const CRect& area = parent->getViewSize();
    CLabelLayer* layer = createLabelLayer(item, CRect(0, 0, area.getWidth(), area.getHeight()));
    container->addView(layer);
    return layer;
}

modable_knob_result_t createModableKnob(CViewContainer* container, const CSkinFile::dialinfo_item_t& item, CQuorvel* core,
                                        Ostra::IPluginParameter* parameter, Ostra::IPluginParameter* secondParameter,
                                        CControl* readyDial)
{
    modable_knob_result_t result;
    auto* quorvelParameter = dynamic_cast<CQuorvelParam*>(parameter);
    auto* secondQuorvelParameter = dynamic_cast<CQuorvelParam*>(secondParameter);
    CFrame* frame = container ? container->getFrame() : nullptr;

    if (quorvelParameter && core) {
        auto* knob = new CModableKnob(item, frame, core, quorvelParameter, secondQuorvelParameter, readyDial);
        result.dial = knob->dial;
        result.knob = knob;
        result.view = knob;
    } else {
        result.dial = CModableKnob::createPlainDial(item, item.pos, frame, parameter);
        result.view = result.dial;
    }
    if (container)
        container->addView(result.view);
    if (result.dial && parameter) {
        result.dial->setDefaultValue(float(parameter->getDefaultNormalized()));
        result.dial->setAlternativeDefaultReset();
    }
    return result;
}

modable_knob_result_t createModableKnobFromSkin(CViewContainer* container, const char* key, CQuorvel* core,
                                                Ostra::IPluginParameter* parameter,
                                                Ostra::IPluginParameter* secondParameter, CControl* readyDial)
{
    return createModableKnob(container, getSkinFile()->getDialInfo(key), core, parameter, secondParameter, readyDial);
}

CCustomOptionMenu* createCustomOptionMenu(const CSkinFile::textbox_item_t& item, CFrame* frame,
                                          CControlListener* listener, const char* const* entries, int32_t count)
{
    auto* menu = new CCustomOptionMenu(item.pos, frame, listener, entries, count);
    applyTextBoxFont(*menu, item.font);
    return menu;
}

CCustomOptionMenu* createCustomOptionMenuFromTextbox(const CSkinFile::textbox_item_t& item, CFrame* frame,
                                                     CControlListener* listener, const char* const* entries,
                                                     int32_t count)
{
    return createCustomOptionMenu(item, frame, listener, entries, count);
}

Merra_ActionButton* createActionButton(const CSkinFile::bitmap_item_t& item, void* /*unused*/,
                                       Ostra::IPluginParameter* parameter)
{
    CBitmap* strip = getCachedBitmap(item.bitmap_path.c_str());
    auto* button = new Merra_ActionButton(item.pos, nullptr, nullptr, 0, strip, item.height_of_one, false, 1.0f);
    button->setMode(Merra_ActionButton::kMomentary);
    button->setAlpha(1.0f);
    button->setParameter(parameter);
    return button;
}

text_style_t& createTextStyle(text_style_t& style, const CSkinFile::font_item_t& font)
{
    style.colour = font.color;
    style.style = font.face;
    style.font = &kFontOswald;
    style.size = font.size;
    return style;
}

Merra_TextEdit* createTextEdit(const CSkinFile::textbox_item_t& item, void* /*unused*/, Ostra::IPluginParameter* parameter,
                               const char* text)
{
    auto* edit = new Merra_TextEdit(item.pos, 0, text, nullptr, 0, parameter);
    applyTextBoxFont(*edit, item.font);
    return edit;
}

CPresetBrowser* createPresetBrowser(const CSkinFile::browserinfo_item_t& item, CFrame* frame,
                                    IPresetBrowserInterface* presetInterface, int32_t tag)
{
    CPresetBrowser::CInfo info;
    info.kind = kPresetBrowserKind;
    info.left = item.pos.left;
    info.top = item.pos.top;
    info.right = item.pos.right;
    info.bottom = item.pos.bottom;
    info.tag = tag < 0 ? item.tag : tag;
    info.frame = frame;
    info.presetInterface = presetInterface;
    info.leftArrow = getCachedBitmap(item.left_icon_path.c_str());
    info.rightArrow = getCachedBitmap(item.right_icon_path.c_str());
    info.contextButton = getCachedBitmap(item.context_icon_path.c_str());
    info.arrowOffsetX = item.arrow_offset.x;
    info.arrowOffsetY = item.arrow_offset.y;
    info.contextOffset = int32_t(item.context_offset);
    info.rightArrowOffset = int32_t(item.right_arrow_offset);

    auto* browser = new CPresetBrowser(info);
    browser->setTransparency(true);
    browser->setNameFont(&kFontOswald, int32_t(item.font.size));
    browser->setNameColor(item.font.color);
    browser->setNameTextStyle(item.font.face);
    return browser;
}

CPresetBrowser* createPresetBrowserFromSkin(const char* key, CFrame* frame, IPresetBrowserInterface* presetInterface,
                                            int32_t tag)
{
    CSkinFile::browserinfo_item_t item = getSkinFile()->getBrowserInfo(key);
    item.tag = tag;
    return createPresetBrowser(item, frame, presetInterface, tag);
}

CMuteSoloControl* createMuteSoloControl(const CRect& muteRect, const CRect& soloRect, CQuorvel* core, int32_t kindCode,
                                        int32_t slotIndex)
{
    CRect both = muteRect;
    both.unite(soloRect);
    const CRect buttons[2] = {muteRect, soloRect};
    return new CMuteSoloControl(both, nullptr, core, kindCode, slotIndex, buttons);
}

CModResponderView* createModResponderView(const char* key, CQuorvelParam* parameter)
{
    CModHandler* matrix = parameter ? matrixOf(parameter->getCore()) : nullptr;
    mod_target_t* target = matrix ? matrix->findTarget(parameter->getKind(), parameter->getInstance(), parameter->getIndex())
                                  : nullptr;
    return makeDropView(key, matrix, target);
}

CModResponderView* createModResponderViewForEditor(CViewContainer* editor, const char* key, mod_target_t* target)
{
    if (!target)
        return nullptr;
    CModResponderView* view = makeDropView(key, matrixOf(target->core), target);
    if (editor)
        editor->addView(view);
    return view;
}

}  // namespace Merra
