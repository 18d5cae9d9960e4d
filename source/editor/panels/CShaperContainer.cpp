/*
 * Builds a tab for each shaper module and carries changes between its controls and the engine.
 * CreateShaperGUIModule creates the containers, puts them into tabs and then calls buildControls.
 * Knobs and the velocity slider are bound to module parameters; the curve menu and split switch
 * are not, so valueChanged applies them to the module as undoable changes. In the other direction
 * notify calls refresh, which reads curve, split and velocity curve back from preset holder and
 * module.
 */
#include "source/editor/panels/CShaperContainer.h"

#include <vector>

#include "CORE/Lock.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/panels/ModulePanelParts.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CMiniSlider.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/widgets/CSimpleButton.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/SkinViewFactories.h"

using Merra::CRect;

namespace {

constexpr char kTabState[] = "SHAPER_TAB_STATE";
constexpr int32_t kTabBarFlags = CDynamicTabView::kViewRouteIndicators;

// The knobs of a page: skin key, parameter index and the second parameter's (-1: none).
struct ShaperKnob {
    const char* key;
    int32_t parameter;
    int32_t second;
};
// Gain knobs carry one parameter, frequency knobs two: eq1freq has 2 and 3. A second index of -1
// becomes a null parameter in buildControls.
constexpr ShaperKnob kEqKnobs[] = {
    {"shaper.dial.eq1gain", 1, -1},
    {"shaper.dial.eq1freq", 2, 3},
    {"shaper.dial.eq2gain", 4, -1},
    {"shaper.dial.eq2freq", 5, 6},
};

}  // namespace

CShaperContainer::CShaperContainer(const CRect& size, Merra::CFrame* frame, CQuorvel* core, int32_t index)
    : CViewContainer(size, frame, nullptr), core_(core), index_(index)
{
    setBackground(Merra::getSkinFile()->getBitmap("shaper.container.bitmap_path"));
}

// Looked up on each call, not kept, so no module pointer is held between events. Null without a
// core, and callers have to test for it.
CShaperModule* CShaperContainer::shaper() const { return core_ ? core_->getShaperModule(index_) : nullptr; }

void CShaperContainer::buildControls()
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    Merra::CFrame* frame = getFrame();
    // Gives null without a core, in which case the controls are built unbound.
    const auto parameter = [&](int32_t j) -> Ostra::IPluginParameter* {
        return core_ ? core_->getModuleParameter(kParamKindShaper, index_, j) : nullptr;
    };

    // The layer starts at 0, 0 and takes the container's full size, so label positions count from
    // the container's corner.
    if (Merra::CLabelLayer* labels = Merra::createLabelLayer(skin->getLabelItem("shaper.labels"),
                                                             CRect(0, 0, viewSize_.getWidth(), viewSize_.getHeight())))
        addView(labels);
    Merra::createModableKnobFromSkin(this, "shaper.dial.drive", core_, parameter(0), nullptr, nullptr);
    auto* velocity = new Merra::CMiniSlider("shaper.slider.drivevelo", frame, nullptr, Merra::CMiniSlider::kFromBottom,
                                            parameter(7));
    addView(velocity);
    velocityCurve_ = new Merra::CPopupCurveControl("shaper.curve.drive", frame);
    velocityCurve_->setTitle("VELOCITY CURVE");
    addView(velocityCurve_);
    for (const ShaperKnob& knob : kEqKnobs)
        Merra::createModableKnobFromSkin(this, knob.key, core_, parameter(knob.parameter),
                                         knob.second >= 0 ? parameter(knob.second) : nullptr, nullptr);

    const Merra::CSkinFile::bitmap_item_t split = skin->getBitmapItem("shaper.split");
    splitSwitch_ = new CSimpleButton(split.pos, frame, nullptr, 0, skin->getBitmapByPath(split.bitmap_path.c_str()),
                                     split.height_of_one, false, 1.0f);
    // Switch and menu share one listener, and valueChanged tells them apart by tag.
    splitSwitch_->setTag(kSplitTag);
    splitSwitch_->setListener(this);
    addView(splitSwitch_);

    int32_t rows = 0;
    const ShaperCurveRow* table = getShaperCurveTable(&rows);
    std::vector<const char*> labels;
    for (int32_t r = 0; r < rows; ++r)
        labels.push_back(table[r].name);
    curveMenu_ = Merra::createCustomOptionMenu(skin->getTextBox("shaper.textbox.mode"), frame, nullptr, nullptr, 0);
    // Entries are added in table order, so a menu index is also a table row. refresh and
    // valueChanged both depend on this: sorting the menu or inserting an entry of another kind
    // would select the wrong curve.
    for (int32_t r = 0; r < rows; ++r)
        if (Merra::CMenuItem* item = curveMenu_->addEntry(labels[size_t(r)]))
            item->setTag(r);
    curveMenu_->setTag(kCurveMenuTag);
    curveMenu_->setListener(this);
    addView(curveMenu_);
}

void CShaperContainer::refresh()
{
    CShaperModule* module = shaper();
    if (curveMenu_ && core_) {
        // The preset holder's curve name decides the selection, not the module. The mask keeps the
        // subscript in 0 to 3.
        const char* name = core_->getPresetHolder()->shaperModelNames[index_ & 3];
        curveMenu_->setCurrent(findShaperCurveIndex(name), false);
        curveMenu_->setDirty(true);
    }
    if (splitSwitch_ && module)
        splitSwitch_->setValue(module->getSplitState() > 0 ? 1.0f : 0.0f);
    if (velocityCurve_ && module)
        velocityCurve_->setCurveValue(module->getDriveCurveCell());
}

Merra::CMessageResult CShaperContainer::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged || message == Notify::ShaperSplitOrModeChanged)
        refresh();
    return CViewContainer::notify(sender, message);
}

Merra::CMouseEventResult CShaperContainer::onMouseMoved(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    // Sent on each move over the page, so the popup stays while the pointer is here; leaving sends
    // the message to hide it.
    notifyFrame(this, Notify::KeepPopupVisible);
    return CViewContainer::onMouseMoved(where, buttons);
}

Merra::CMouseEventResult CShaperContainer::onMouseExited(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    notifyFrame(this, Notify::HideShaperPopUp);
    return CViewContainer::onMouseExited(where, buttons);
}

void CShaperContainer::valueChanged(Merra::CControl* control)
{
    CShaperModule* module = shaper();
    CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr;
    // A module can only be found through a core, so past this test core_ is known to be set and is
    // used without another check. The undo handler may still be null.
    if (!control || !module)
        return;
    if (control->getTag() == kCurveMenuTag && curveMenu_) {
        int32_t rows = 0;
        const ShaperCurveRow* table = getShaperCurveTable(&rows);
        const int32_t row = curveMenu_->getCurrentIndex();
        // Rejects an index outside the table, such as -1 for no selection, before an undo step is
        // opened.
        if (row < 0 || row >= rows)
            return;
        if (undo)
            undo->beginShaperModelChange(index_);
        module->setCurveById(table[row].id);
        // The preset holder is updated along with the module because refresh selects the menu
        // entry from the holder. Both changes lie between the undo calls and so form one step.
        core_->getPresetHolder()->setShaperCurveName(index_, table[row].id);
        if (undo)
            undo->endShaperModelChange(index_);
    } else if (control->getTag() == kSplitTag) {
        // The undo step opens before the processing lock is taken and closes after its release, so
        // the lock covers only the split itself.
        if (undo)
            undo->beginShaperSplitChange(index_);
        {
            // The split resets the voices' blocks that the audio thread is running.
            Core::Threads::ScopedLock processing(core_->getProcessingLock());
            // The switch's values are 0 and 1, as refresh sets them; the threshold halfway turns
            // them back into off and on.
            module->setSplitState(control->getValue() > 0.5f);
        }
        if (undo)
            undo->endShaperSplitChange(index_);
    }
}

CDynamicTabView* CreateShaperGUIModule(CQuorvel* core, Merra::CFrame* frame)
{
    Merra::CRect page;
    CDynamicTabView* tabs = modulepanel::createPanelTabs("shaper.container", frame, core, kModuleShaper, kTabBarFlags, page);

    std::vector<CBasicModule*> shapers;
    // Without a core or keeper the list stays empty and the result is a tab view with no tabs.
    if (CModuleKeeper* keeper = core ? core->getModuleKeeper() : nullptr)
        keeper->getModules(kModuleShaper, shapers);
    for (size_t i = 0; i < shapers.size(); ++i) {
        const int32_t tab = tabs->addModuleTab(shapers[i], 0);
        // The loop index becomes the container's module number, so the keeper's list has to be in
        // the order in which the core counts its shapers.
        auto* container = new CShaperContainer(page, frame, core, int32_t(i));
        tabs->addViewToTab(tab, container);
        // Called once the container is in its tab, since the constructor sets only the background.
        container->buildControls();
    }
    tabs->updateTabBar();
    tabs->setStateName(kTabState);
    return tabs;
}
