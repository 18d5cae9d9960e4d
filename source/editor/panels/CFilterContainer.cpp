/*
 * Builds the filter panel: a tab for each filter module, up to four, and a fixed one for the
 * master filter. The builder takes each voice page through a set order, controls first, then the
 * envelope part, then the curve bindings, and only then puts it into its tab. While attached, a
 * page follows its type parameter: each report refills the resonance-mode menu if the list or type
 * changed and shows either that menu or the fixed label. The free functions ahead of the class's
 * methods are shared with the master filter's page.
 */
#include "source/editor/panels/CFilterContainer.h"

#include <cmath>
#include <vector>

#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorStates.h"
#include "source/editor/panels/CFilterAddittionalModeSelector.h"
#include "source/editor/panels/CFilterTypeSelector.h"
#include "source/editor/panels/CMaterFilterContainer.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CMakroDial.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/widgets/CRoundSlider.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/filters/FilterTypeTable.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

constexpr int32_t kNumFilters = 4;
constexpr int32_t kTabBarFlags = 32;
constexpr int32_t kMasterTabWidth = 80;
// The type menus' tag: "FLTR".
constexpr int32_t kFilterTypeTag = int32_t(('F' << 24) | ('L' << 16) | ('T' << 8) | 'R');
constexpr int32_t kTypeEntriesPerColumn = 20;
// A Shift drag of the cutoff moves this many times slower than a plain drag.
constexpr float kCutoffFineFactor = 100.0f;
// Added to a filter's index to get its envelope, both for the page's controls and for the tab's
// reveal; the two have to name the same envelope.
constexpr int32_t kEnvelopeOffset = 4;

const char* const kEnvelopeModes[] = {"Envelope additive\nENV +", "Envelope percentaged\nENV %"};

// Gives null when the dial is missing or of another class, so callers test the result before they
// set dial options.
Merra::Merra_AnimKnob* animKnobOf(const Merra::modable_knob_result_t& knob)
{
    return dynamic_cast<Merra::Merra_AnimKnob*>(knob.dial);
}

}  // namespace

// Truncates without the 0.02 that filterTypeOfParameter adds: a plain value of 6.99 gives 6 here
// and 7 there. The pages use the result to notice a change of type, not to look up a type.
int32_t truncatedType(Ostra::IPluginParameter* type)
{
    const double plain = type ? type->fromNormalized(type->getNormalized()) : -1.0;
    // The range test keeps the cast to int32_t defined. NaN, infinity and magnitudes from 1.0e9 up
    // give -1, the same as a missing parameter.
    return std::isfinite(plain) && std::fabs(plain) < 1.0e9 ? int32_t(plain) : -1;
}

// Count and texts are fetched together so that they belong to the same list. Callers still test
// the returned pointer before they loop over the count.
const char* const* resoModeTexts(int32_t list, int32_t& count)
{
    count = countFilterModeOptions(list);
    return getFilterModeOptions(list);
}

CFilterTypeSelector* makeFilterTypeMenu(const char* key, Merra::CFrame* frame, Ostra::IPluginParameter* type)
{
    const Merra::CSkinFile::textbox_item_t box = Merra::getSkinFile()->getTextBox(key);
    auto* menu = new CFilterTypeSelector(box.pos, frame, type);
    modulepanel::applyTextBox(*menu, box);
    menu->setTag(kFilterTypeTag);
    menu->setOptionInt(kTypeEntriesPerColumn);
    return menu;
}

// Built from the same text box as the menu it replaces, so it covers the same place. It starts
// hidden; the first type report decides whether it is shown.
Merra::Merra_TextEdit* makeResoLabel(const Merra::CSkinFile::textbox_item_t& box)
{
    auto* label = new Merra::Merra_TextEdit(box.pos, 0, "RESO");
    modulepanel::applyTextBox(*label, box);
    label->setReadoutVisible(false);
    label->setVisible(false);
    return label;
}

CFilterContainer::CFilterContainer(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t filter)
    : CEnvelopePanelPage(size, frame, core), filter_(filter)
{
}

CFilterContainer::~CFilterContainer() = default;

// Has to run before bindCurves and before the page is attached: it creates the curve buttons that
// the one binds and sets the type parameter that the other follows. The order of the addView calls
// is the drawing order.
void CFilterContainer::createControls(Merra::CFrame* frame)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // Without a core each lookup gives null, and so does the module below; the steps that need the
    // module test for it.
    auto param = [this](int32_t index) {
        return core_ ? core_->getModuleParameter(kParamKindFilter, filter_, index) : nullptr;
    };
    CFilterModule* module = core_ ? core_->getFilterModule(filter_) : nullptr;
    typeParameter_ = param(CFilterModule::kType);

    const Merra::modable_knob_result_t cutoff =
        modulepanel::addKnob(this, "filter.dials.cutoff", core_, param(CFilterModule::kCutoff));
    if (Merra::Merra_AnimKnob* dial = animKnobOf(cutoff))
        dial->setFineFactor(kCutoffFineFactor);
    // The offsets for the display come from the module, so the knob is given them only when there
    // is one.
    if (cutoff.knob && module)
        cutoff.knob->setVoiceValueSource(module->getCutoffDisplayOffsets(), true);
    auto* cutoffVelocity = new Merra::CRoundSlider("filter.slider.cutoffvelo", frame, Merra::CMiniSlider::kFromBottom,
                                                   param(CFilterModule::kCutoffVelAmount));
    cutoffVelocity->setTag(modulepanel::kSliderTag);
    addView(cutoffVelocity);
    cutoffCurve_ = modulepanel::addVelocityCurve(this, "filter.curve.cutoff", frame);

    // One box serves both the menu and the label. Showing one and hiding the other therefore swaps
    // them in place without any layout work.
    const Merra::CSkinFile::textbox_item_t resoBox = skin->getTextBox("filter.textbox.resomode");
    resoMenu_ = new Merra::CCustomOptionMenuModable(resoBox.pos, frame, param(CFilterModule::kResoMode), nullptr, 0);
    modulepanel::applyTextBox(*resoMenu_, resoBox);
    addView(resoMenu_);
    resoLabel_ = makeResoLabel(resoBox);
    addView(resoLabel_);
    modulepanel::addKnob(this, "filter.dials.resonance", core_, param(CFilterModule::kResonance));
    modulepanel::addMiniSlider(this, "filter.slider.resovelo", frame, param(CFilterModule::kResonanceVel));
    resoCurve_ = modulepanel::addVelocityCurve(this, "filter.curve.reso", frame);

    const Merra::CSkinFile::textbox_item_t driveBox = skin->getTextBox("filter.textbox.drivemode");
    auto* additional = new CFilterAddittionalModeSelector(driveBox.pos, frame, typeParameter_);
    modulepanel::applyTextBox(*additional, driveBox);
    // Core and index go in before the page is attached, because the selector's first rebuild may
    // read the filter's mode through them.
    additional->setCore(core_);
    additional->setFilterIndex(filter_);
    addView(additional);
    const Merra::modable_knob_result_t drive =
        modulepanel::addKnob(this, "filter.dials.drive", core_, param(CFilterModule::kAdditional));
    if (drive.knob && module)
        drive.knob->setVoiceValueSource(module->getAdditionalDisplayOffsets(), true);
    modulepanel::addMiniSlider(this, "filter.slider.drivevelo", frame, param(CFilterModule::kVelToAdditional));
    driveCurve_ = modulepanel::addVelocityCurve(this, "filter.curve.drive", frame);

    Merra::CCustomOptionMenu* envMode =
        Merra::createCustomOptionMenu(skin->getTextBox("filter.textbox.envmode"), frame, nullptr, nullptr, 0);
    for (const char* text : kEnvelopeModes)
        envMode->addEntry(text);
    envMode->setParameter(param(CFilterModule::kEnvMode));
    addView(envMode);
    const Merra::modable_knob_result_t envAmount =
        modulepanel::addKnob(this, "filter.dials.envamount", core_, param(CFilterModule::kCutoffEnvAmount));
    if (Merra::Merra_AnimKnob* dial = animKnobOf(envAmount)) {
        dial->setSnapValue(0.5f);
        dial->setSnapEnabled(true);
    }
    modulepanel::addMiniSlider(this, "filter.slider.envvelo", frame, param(CFilterModule::kVelToEnvAmount));
    envAmountCurve_ = modulepanel::addVelocityCurve(this, "filter.curve.envamount", frame);

    const Merra::CSkinFile::textbox_item_t keyBox = skin->getTextBox("filter.textbox.keytrack");
    auto* keytrack = new Merra::Merra_TextEditModable(keyBox.pos, 0, "", nullptr, 0, param(CFilterModule::kKeytrack));
    modulepanel::applyTextBox(*keytrack, keyBox);
    keytrack->setDragEnabled(true);
    keytrack->setShowModulatedText(Merra::Merra_TextEditModable::kShowModulatedText);
    addView(keytrack);

    typeMenu_ = makeFilterTypeMenu("filter.textbox.filtertype", frame, typeParameter_);
    addView(typeMenu_);

    // Filled once for the current type; shown or hidden from the first type report on.
    if (module)
        refillResoModes(module->getModeListIndex(), truncatedType(typeParameter_), false);
}

// The filter's own envelope lies kEnvelopeOffset above its index, so filter 2 gets envelope 2 + 4
// = 6. The last two arguments name the filter module itself and take the plain index, here 2.
void CFilterContainer::createEnvelopeControls(Merra::CFrame* frame)
{
    addEnvelopeControls(frame, "filter", filter_ + kEnvelopeOffset, Merra::CAnalogEnvelopeSelector::kFilter,
                        kModuleFilter, filter_);
}

// Run after createControls: a button that does not exist yet is skipped without notice. Each
// button is paired with its curve explicitly, so the order of the array carries no meaning.
void CFilterContainer::bindCurves()
{
    CFilterModule* module = core_ ? core_->getFilterModule(filter_) : nullptr;
    if (!module)
        return;
    const std::pair<Merra::CPopupCurveControl*, int32_t> curves[] = {
        {resoCurve_, CFilterModule::kResonanceCurve},
        {driveCurve_, CFilterModule::kDriveCurve},
        {envAmountCurve_, CFilterModule::kEnvelopeCurve},
        {cutoffCurve_, CFilterModule::kCutoffCurve}};
    for (const auto& [control, curve] : curves)
        if (control)
            control->setCurveValue(module->getVelocityCurveCell(curve));
}

bool CFilterContainer::attached(Merra::CView* parent)
{
    if (!Merra::CViewContainer::attached(parent))
        return false;
    // Besides registering, this calls updateFromParameter at once, which gives the menu and the
    // label their first correct visibility.
    followTypeParameter(*this, typeParameter_);
    return true;
}

bool CFilterContainer::removed(Merra::CView* parent)
{
    // Undoes the registration made in attached, so typeParameter_ must still be the same pointer
    // as it was then.
    stopFollowingTypeParameter(*this, typeParameter_);
    return Merra::CViewContainer::removed(parent);
}

// List and type together form the key that decides whether a refill is needed. createControls
// fills the menu without a reset and stores the key, so the report on attaching finds the same key
// and changes nothing: merely opening a page with an unchanged type cannot reset a stored mode.
// Later, a changed list or type refills the entries and puts the choice back from the parameter.
void CFilterContainer::refillResoModes(int32_t list, int32_t type, bool resetBeyond)
{
    if (!resoMenu_)
        return;
    if (list != lastModeList_ || type != lastType_) {
        resoMenu_->removeAllEntries();
        int32_t count = 0;
        const char* const* texts = resoModeTexts(list, count);
        for (int32_t i = 0; texts && i < count; ++i)
            resoMenu_->addEntry(texts[i]);
        Ostra::IPluginParameter* mode = resoMenu_->getParameter();
        // The 0.02 lifts a value that normalizing left just under a whole number: 1.99 becomes
        // 2.01 and reads as 2. Without a parameter the menu's own index is used.
        const int32_t chosen = mode ? int32_t(mode->fromNormalized(mode->getNormalized()) + 0.02)
                                    : resoMenu_->getCurrentIndex(false);
        // A new list can be shorter than the old one. With mode 3 and a list of 3 entries, 3 >= 3
        // puts parameter and menu back to 0; mode 2 would be kept. When resetBeyond is false the
        // menu is set to 3 and the parameter is left alone.
        if (resetBeyond && chosen >= count) {
            // Written directly, outside any begin/perform/end sequence, as this follows from the
            // type change and is not a choice made in this menu.
            if (mode)
                mode->setNormalized(0.0, 0);
            resoMenu_->setValue(0.0f);
        } else {
            resoMenu_->setValue(float(chosen));
        }
        resoMenu_->setDirty(true);
    }
    lastModeList_ = list;
    lastType_ = type;
}

void CFilterContainer::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != typeParameter_)
        return;
    CFilterModule* module = core_ ? core_->getFilterModule(filter_) : nullptr;
    if (!module)
        return;
    // Availability and list are asked of the module; the parameter supplies only the type half of
    // the key.
    const bool available = module->isResoModeAvailable();
    refillResoModes(module->getModeListIndex(), truncatedType(parameter), true);
    // Set on every type report, even when no refill was needed, and always opposite to the label's
    // visibility, so exactly one of the two shows.
    if (resoMenu_)
        resoMenu_->setVisible(available);
    if (resoLabel_)
        resoLabel_->setVisible(!available);
}

// Showing a page records its filter index as the active tab. Hiding records nothing, so the stored
// value remains that of the page shown last, and a page that has no frame yet leaves the state
// untouched.
void CFilterContainer::setVisible(bool visible)
{
    Merra::CViewContainer::setVisibleRecursive(visible, false);
    if (!visible || !getFrame())
        return;
    // The name has to match the one given to setStateName in CreateFilterGUIModule, or the page
    // and the tab view would use different states.
    if (auto* editor = dynamic_cast<CQuorvelEditor*>(getFrame()->getEditor()))
        Merra::storeEditorState(editor, &filter_, "FILTER_ACTIVE_TAB");
}

CDynamicTabView* CreateFilterGUIModule(CQuorvel* core, Merra::CFrame* frame)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    Merra::CRect page;
    CDynamicTabView* tabs = modulepanel::createPanelTabs("filter.container", frame, core, kModuleFilter, kTabBarFlags, page);

    std::vector<CBasicModule*> modules;
    // Without a core or a keeper the list stays empty, and the panel consists of the master tab
    // alone.
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleFilter, modules);
    // Stops at the smaller of four and the module count: three modules give tabs for filters 0 to
    // 2. The tab takes the module at position i while the page looks up filter i in the core, so
    // the keeper's list has to be in filter order.
    for (int32_t i = 0; i < kNumFilters && i < int32_t(modules.size()); ++i) {
        const int32_t tab = tabs->addModuleTab(modules[size_t(i)], 0);
        auto* container = new CFilterContainer(page, frame, core, i);
        container->setBackground(skin->getBitmap("filter.container.bitmap_path"));
        const Merra::CRect& size = container->getViewSize();
        // The label layer goes in ahead of the controls, so they are drawn over it.
        container->addView(
            Merra::createLabelLayer(skin->getLabelItem("filter.labels"), Merra::CRect(0, 0, size.getWidth(), size.getHeight())));
        // These calls come before addViewToTab because the page, once attached, needs its type
        // parameter, its menus and its curve buttons in place.
        container->createControls(frame);
        container->createEnvelopeControls(frame);
        container->bindCurves();
        container->setBlackoutRect(skin->getRect("filter.external.blackout.pos"));
        tabs->addViewToTab(tab, container);
        container->getReveal().install(tabs, tab, core, i + kEnvelopeOffset);
    }

    // No module stands behind this tab, so its title, width and id are given by hand instead of
    // coming from addModuleTab.
    const int32_t master = tabs->addTab("MST.FILTER", CDynamicTabView::kTabFixed);
    tabs->setTabOption(master, kMasterTabWidth);
    tabs->setTabId(master, kModuleMasterFilter);
    auto* masterPage = new CMaterFilterContainer(page, frame, core);
    masterPage->setBackground(skin->getBitmap("masterfilter.container.bitmap_path"));
    masterPage->createControls(frame);
    tabs->addViewToTab(master, masterPage);

    tabs->setStateName("FILTER_ACTIVE_TAB");
    // The bar lists the tabs of the active modules from the start.
    tabs->updateTabBar();
    return tabs;
}
