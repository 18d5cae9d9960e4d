/*
 * Builds the panel of one LFO and keeps its controls in step with the LFO's parameters. A shared
 * layout starts from coded positions, has its dials replaced by the skin's where given, and is
 * read by the constructor as it creates the controls. From then on valueChanged does the work: the
 * control's tag tells whether the sync mode, the delay mode or the fade-in mode changed, and it
 * adapts the dials. The constructor and notify call it too, to match the panel to the initial or
 * newly loaded values.
 */
#include "source/editor/modmatrix/CLFOContainer.h"

#include <cstring>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/modmatrix/CCustomLFOShapeEditor.h"
#include "source/editor/modmatrix/CLFOShapeSelector.h"
#include "source/editor/modmatrix/CLFOSyncButtonBar.h"
#include "source/editor/modmatrix/CTriggerModeContext.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/modmatrix/LFORateLaw.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/CSkinReader.h"

namespace Merra {

namespace {

constexpr const char* kLabelsKey = "modmatrix.lfo.labels";
constexpr const char* kBackgroundPath = "editor/modmatrix/modmatrix.lfo.bg.png";
constexpr const char* kSyncBarKey = "modmatrix.lfo.syncbuttons";
constexpr const char* kFadeinCurveKey = "modmatrix.lfo.curve.fadein";
constexpr const char* kSyncedModulationKey = "modmatrix.lfo.button.synced_modulation";
constexpr int32_t kTabViewFlags = 2;
constexpr int32_t kTabStyle = 1;
constexpr int32_t kDefaultTabWidth = 71;
constexpr float kTabTextSize = 12.0f;
constexpr float kTextSize = 12.0f;
constexpr int32_t kToggleMode = 1;
const CColor kMenuTextColour(220, 220, 220, 255);

CSkinFile::dialinfo_item_t codedDial(double left, double top, double size)
{
    // Dials are square: codedDial(353, 34, 74) covers 353 to 427 across and 34 to 108 down.
    CSkinFile::dialinfo_item_t dial;
    dial.pos = CRect(left, top, left + size, top + size);
    dial.controller_offset = CPoint(-2, -2);
    dial.gauge_inset = -2.0f;
    dial.use_macro_dial = 1;
    return dial;
}

CSkinFile::textbox_item_t codedTextBox(double left, double top, double width, double height)
{
    CSkinFile::textbox_item_t box;
    box.pos = CRect(left, top, left + width, top + height);
    box.font.color = kMenuTextColour;
    box.font.size = kTextSize;
    box.font.face = 0;
    return box;
}

// The tabs' colours are the skin's display colours, known once a skin is loaded.
void codedTabs(CSkinFile::tabs_item_t& tabs, const CSkinFile* skin)
{
    tabs.pos = CRect(17, 15, 17 + 291, 15 + 120);
    tabs.tabs_pos = CRect(1, 0, 1 + 290, 15);
    tabs.style = kTabStyle;
    tabs.default_tab_width = kDefaultTabWidth;
    // Without a skin the text, the frames and the selected tab's fill are white, which only serves
    // until readLFOSkinLayout fills the layout again with a skin.
    const CColor text = skin ? skin->kDisplayTextColor : CColor(255, 255, 255, 255);
    const CColor frame = skin ? skin->kDisplayColor4 : CColor(255, 255, 255, 255);
    tabs.tab_selected.fill = skin ? skin->kDisplayColor2 : CColor(255, 255, 255, 255);
    tabs.tab_selected.frame = frame;
    tabs.tab_selected.font.color = text;
    tabs.tab_selected.font.size = kTabTextSize;
    tabs.tab_selected.width = 1.0f;
    tabs.tab_normal.fill = CColor(0, 0, 0, 0);
    tabs.tab_normal.frame = frame;
    // An unselected tab differs from the selected one by its transparent fill and its text colour
    // scaled to half.
    tabs.tab_normal.font.color = text.scaled(0.5f);
    tabs.tab_normal.font.size = kTabTextSize;
    tabs.tab_normal.width = 1.0f;
}

// Writes the complete default layout. It serves both a new lfo_layout_t, which has no skin, and
// each reading of a skin, where it wipes what the previous one had set.
void codedLayout(lfo_layout_t& l, const CSkinFile* skin)
{
    l.panel = CRect(0, 1, CLFOContainer::kWidth, 1 + CLFOContainer::kHeight);
    codedTabs(l.tabs, skin);
    l.rate = codedDial(353, 34, 74);
    l.phase = codedDial(19, 171, 47);
    l.offset = codedDial(99, 171, 47);
    l.delay = codedDial(180, 171, 47);
    l.fadein = codedDial(260, 171, 47);
    l.fadeinMenu = codedTextBox(254, 145, 58, 12);
    l.delayMenu = codedTextBox(174, 145, 58, 12);
    // Wider than the other menus, so that "First Midi Note" and the oscillator modes fit.
    l.triggerMenu = codedTextBox(350, 186, 80, 16);
}

}  // namespace

lfo_layout_t::lfo_layout_t()
{
    codedLayout(*this, nullptr);
}

lfo_layout_t& lfoLayout()
{
    // One layout is shared by all LFO panels and created at the first call. Panels read it in
    // their constructor, so a skin has to be read before a panel is built for its dials to show
    // there.
    static lfo_layout_t layout;
    return layout;
}

void readLFOSkinLayout(CSkinFile& skin)
{
    lfo_layout_t& l = lfoLayout();
    // Starting from the coded values means that a dial this skin does not define falls back to its
    // coded place and does not keep the one from an earlier skin. Without a reader the layout
    // stays at these values, with the skin's colours.
    codedLayout(l, &skin);
    CSkinReader* reader = skin.getActiveReader();
    if (!reader)
        return;
    const struct {
        const char* key;
        CSkinFile::dialinfo_item_t* dial;
    } dials[] = {{"modmatrix.lfo.dials.rate", &l.rate},
                 {"modmatrix.lfo.dials.phase", &l.phase},
                 {"modmatrix.lfo.dials.offset", &l.offset},
                 {"modmatrix.lfo.dials.delay", &l.delay},
                 {"modmatrix.lfo.dials.fadein", &l.fadein}};
    // A dial counts as given if its key exists alone or with ".pos". It is read into a fresh item
    // that replaces the coded dial whole, so coded settings such as the -2 offsets do not carry
    // over. Tabs and menus are not read from the skin here.
    for (const auto& d : dials)
        if (reader->hasKey(d.key, nullptr) || reader->hasKey(d.key, ".pos")) {
            CSkinFile::dialinfo_item_t read;
            reader->readDialInfo(d.key, read);
            *d.dial = read;
        }
}

// ---- The panel --------------------------------------------------------------------------------

CLFOContainer::CLFOContainer(CFrame* frame, CQuorvel* core_, int32_t index)
    : CViewContainer(lfoLayout().panel, frame), core(core_), lfoIndex(index)
{
    // The order matters at the end: the closing valueChanged calls use the dials, the sync bar and
    // the synced modulation button, so all of these must have been created by then.
    const lfo_layout_t& l = lfoLayout();
    CSkinFile* skin = getSkinFile();
    createLabelLayerFromSkin(kLabelsKey, this);
    setBackground(getCachedBitmap(kBackgroundPath));

    // The shape page and the custom-shape editors.
    const CRect tabRect = l.tabs.pos;
    // The page uses its own origin and loses the height of the tab strip: with the coded layout it
    // is 291 wide and 120 - 15 = 105 high.
    const CRect pageRect(0, 0, tabRect.getWidth(), tabRect.getHeight() - l.tabs.tabs_pos.getHeight());
    // Unbound to any module kind: the four tabs are always listed.
    tabs = new CDynamicTabView(tabRect, l.tabs.tabs_pos, frame, core, -1, kTabViewFlags);
    tabs->setTabsItem(l.tabs);
    tabs->setDefaultTabWidth(kDefaultTabWidth);
    tabs->setTransparency(true);
    tabs->updateTabBar();
    const int32_t shapeTab = tabs->addTab("SHAPE", 0);
    shapeSelector = new CLFOShapeSelector(pageRect, frame, core, lfoIndex);
    tabs->addViewToTab(shapeTab, shapeSelector);
    addView(tabs);
    addCustomLFOShapeTabs(pageRect, frame, core, tabs);
    // Four tabs have been added since the first refresh of the bar: "SHAPE" and the three custom
    // shapes.
    tabs->updateTabBar();

    // Dials and the fade-in mode.
    phaseDial = createModableKnob(this, l.phase, core, parameter(kPhase), nullptr, nullptr);
    offsetDial = createModableKnob(this, l.offset, core, parameter(kOffset), nullptr, nullptr);
    // The cast skips the setup if the dial is missing or of another kind. The snap value 0.5 is
    // the middle of the normalized range.
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(offsetDial.dial)) {
        knob->setSnapValue(0.5f);
        knob->setSnapEnabled(true);
        knob->setSnapWidth(kOffsetSnapWidth);
    }
    // The free and the synced fade-in are separate parameters with a knob each, both at the same
    // place. The mode menu decides through showPair which of the two is visible; the delay below
    // works the same way.
    fadeinDial = createModableKnob(this, l.fadein, core, parameter(kFadein), nullptr, nullptr);
    fadeinSyncDial = createModableKnob(this, l.fadein, core, parameter(kFadeinSync), nullptr, nullptr);
    fadeinMenu = addModeMenu(l.fadeinMenu, kFadeSyncEnabled, "FADE IN", "FADE IN SYNC", kFadeModeTag);
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(fadeinSyncDial.dial)) {
        knob->setStepped(true);
        knob->setStepCount(kDivisionSteps);
        knob->setDragRange(kSteppedDragRange);
    }

    // Rate and sync.
    rateDial = createModableKnob(this, l.rate, core, parameter(kRate), nullptr, nullptr);
    syncBar = new CLFOSyncButtonBar(kSyncBarKey, frame);
    syncBar->setListener(this);
    // valueChanged picks its branch by this tag, so it must differ from those of the two mode
    // menus.
    syncBar->setTag(kSyncTag);
    syncBar->setParameter(parameter(kSync));
    addView(syncBar);

    fadeinCurve = new CPopupCurveControl(kFadeinCurveKey, frame);
    fadeinCurve->setTitle("FADE IN CURVE");
    fadeinCurve->setParameter(parameter(kFadeinCurve));
    addView(fadeinCurve);

    // Delay and its mode.
    delayDial = createModableKnob(this, l.delay, core, parameter(kDelay), nullptr, nullptr);
    delaySyncDial = createModableKnob(this, l.delay, core, parameter(kDelaySync), nullptr, nullptr);
    delayMenu = addModeMenu(l.delayMenu, kDelaySyncEnabled, "DELAY", "DELAY SYNC", kDelayModeTag);
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(delaySyncDial.dial)) {
        knob->setStepped(true);
        knob->setStepCount(kDivisionSteps);
        knob->setDragRange(kSteppedDragRange);
    }

    // The trigger.
    CMMX_LFO* lfo = core ? core->getLFO(lfoIndex) : nullptr;
    triggerMenu = new CTriggerModeContext(l.triggerMenu.pos, frame, parameter(kMode), lfo);
    triggerMenu->enableFreeMode();
    triggerMenu->setTransparency(true);
    triggerMenu->setFont(&kFontOswald, kTextSize);
    triggerMenu->setFontColor(l.triggerMenu.font.color);
    addView(triggerMenu);

    // Synced modulation.
    const CSkinFile::bitmap_item_t item = skin->getBitmapItem(kSyncedModulationKey);
    syncedModulation = new Merra_ActionButton(item.pos, frame, nullptr, 0, getCachedBitmap(item.bitmap_path.c_str()),
                                              item.height_of_one, false, 1.0f);
    syncedModulation->setMode(kToggleMode);
    syncedModulation->setAlpha(1.0f);
    if (Ostra::IPluginParameter* p = parameter(kSyncedModulation))
        syncedModulation->setParameter(p);
    syncedModulation->setHintText("SYNCED MODULATION");
    addView(syncedModulation);

    // Visibility and stepping as the parameters stand.
    valueChanged(syncBar);
    valueChanged(delayMenu);
    valueChanged(fadeinMenu);
}

bool CLFOContainer::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CLFOContainer") == 0) || CViewContainer::isTypeOf(className);
}

Ostra::IPluginParameter* CLFOContainer::parameter(int32_t number) const
{
    // The result is null without a core, so code that uses the parameter itself has to test it
    // first.
    return core ? core->getModuleParameter(kParamKindLFO, lfoIndex, number) : nullptr;
}

CCustomOptionMenu* CLFOContainer::addModeMenu(const CSkinFile::textbox_item_t& item, int32_t number,
                                              const char* freeText, const char* syncText, int32_t tag)
{
    // The order of the entries carries meaning: valueChanged takes 0 as free and anything else as
    // synced.
    const char* const entries[] = {freeText, syncText};
    CCustomOptionMenu* menu = createCustomOptionMenu(item, getFrame(), this, entries, 2);
    menu->setTag(tag);
    menu->setParameter(parameter(number));
    addView(menu);
    return menu;
}

void CLFOContainer::showPair(const modable_knob_result_t& free, const modable_knob_result_t& synced, bool syncOn)
{
    // Exactly one of the two is shown, provided both views exist; a missing view is skipped.
    if (free.view)
        free.view->setVisible(!syncOn);
    if (synced.view)
        synced.view->setVisible(syncOn);
}

void CLFOContainer::valueChanged(CControl* control)
{
    if (!control)
        return;
    const int32_t tag = control->getTag();
    if (tag == kSyncTag) {
        // The bar's own selection: a control's value is kept within 0..1.
        const int32_t a = control == syncBar ? syncBar->getSelection() : int32_t(control->getValue() + 0.02f);
        // Mode 0 is the free rate, with a smooth knob and the free drag range. Any mode above 0
        // makes the knob stepped. The step count is left alone in mode 0.
        if (auto* knob = dynamic_cast<Merra_AnimKnob*>(rateDial.dial)) {
            knob->setStepped(a > 0);
            if (a > 0)
                knob->setStepCount(kSyncedSteps);
            knob->setDragRange(a > 0 ? kSteppedDragRange : kFreeDragRange);
        }
        // Synced modulation can be clicked only in a synced mode; in mode 0 the button is dimmed
        // and ignores the mouse.
        if (syncedModulation) {
            syncedModulation->setMouseEnabled(a > 0);
            syncedModulation->setAlpha(a > 0 ? 1.0f : kDisabledAlpha);
            syncedModulation->setDirty(true);
        }
        Ostra::IPluginParameter* sync = parameter(kSync);
        Ostra::IPluginParameter* rate = parameter(kRate);
        if (!sync || !rate)
            return;
        // The parameter still holds the old mode when the user picks a new one. Adding 0.02 before
        // the cut to an integer absorbs rounding errors: 1.9999 gives 2, where a plain cast would
        // give 1.
        const int32_t c = int32_t(sync->fromNormalized(sync->getNormalized()) + 0.02);
        // An unchanged mode ends here, after the dial and the button were adapted. Without this
        // exit, building the panel or loading a preset would count as an edit.
        if (a == c)
            return;
        // The rate is read before the mode is written, because the conversion needs the value as
        // it stood in the old mode. Going from mode 0 to mode 2 calls convertLfoRateForMode with c
        // = 0, a = 2 and this value; 120 stands in for the tempo without a core.
        const auto d = float(rate->getNormalized());
        sync->setNormalized(sync->toNormalized(double(a)), CControl::kEditorOrigin);
        const float converted = convertLfoRateForMode(c, a, d, core ? core->getTempo() : 120.0f);
        // The converted rate is an edit of its own inside the mode's: the host hears its begin
        // and end, and the mode's undo step puts the rate back too.
        CFrame* frame = getFrame();
        if (frame)
            frame->beginEdit(rate);
        rate->setNormalized(double(converted), CControl::kEditorOrigin);
        if (frame) {
            frame->performEdit(rate);
            frame->endEdit(rate);
        }
        // The rate was changed by code and not through its knob, so the editor is told about it
        // here. This is skipped without a frame or an editor.
        if (CMerrabelEditor* editor = frame ? frame->getEditor() : nullptr)
            editor->parameterChanged(rate, nullptr);
        return;
    }
    // The menus' parameters are not written here; only the visible knob of the pair changes.
    if (tag == kDelayModeTag)
        showPair(delayDial, delaySyncDial, int32_t(control->getValue() + 0.02f) != 0);
    else if (tag == kFadeModeTag)
        showPair(fadeinDial, fadeinSyncDial, int32_t(control->getValue() + 0.02f) != 0);
}

CMessageResult CLFOContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged) {
        // The editor updates its views after the tree: read the loaded values here.
        if (syncBar) {
            // The bar must take the loaded mode before valueChanged runs. If it still showed 0
            // while the preset holds 1, valueChanged would take the 0 for a new choice, write it
            // over the loaded mode and convert the loaded rate.
            if (Ostra::IPluginParameter* sync = parameter(kSync))
                syncBar->setValue(float(sync->fromNormalized(sync->getNormalized())));
            valueChanged(syncBar);
        }
        for (CCustomOptionMenu* menu : {delayMenu, fadeinMenu})
            if (menu) {
                // The same order holds for the menus: first the loaded value, then the visibility
                // that follows from it.
                menu->updateFromParameter(menu->getParameter());
                valueChanged(menu);
            }
    }
    return CViewContainer::notify(sender, message);
}

}  // namespace Merra
