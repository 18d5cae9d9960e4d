/*
 * Lays out the master filter's page and keeps its resonance-mode menu in step with the filter's
 * type. Building the controls also sets the type parameter, which the page follows from the moment
 * it is attached, so the controls have to exist before the page goes into a tab. Each type report
 * first chooses between the mode menu and the fixed label, then refills the menu only if the list
 * or the type has changed. Type menu, label and additional-mode selector are the parts the voice
 * filters' pages use too.
 */
#include "source/editor/panels/CMaterFilterContainer.h"

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/panels/CFilterAddittionalModeSelector.h"
#include "source/editor/panels/CFilterContainer.h"
#include "source/editor/panels/CFilterTypeSelector.h"
#include "source/editor/panels/ModulePanelParts.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/parameters/CQuorvelParam.h"

namespace {

// The master filter's parameters on the page.
enum MasterParameter : int32_t { kEnable = 0, kCutoff, kResonance, kAdditional, kType, kResoMode, kGain };

}  // namespace

CMaterFilterContainer::CMaterFilterContainer(const Merra::CRect& size, Merra::CFrame* frame, CQuorvel* core)
    : Merra::CViewContainer(size, frame), core_(core)
{
}

CMaterFilterContainer::~CMaterFilterContainer() = default;

void CMaterFilterContainer::createControls(Merra::CFrame* frame)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    // The module index is always 0, since the master filter is single; the index passed in is one
    // of the MasterParameter values.
    auto param = [this](int32_t index) {
        return core_ ? core_->getModuleParameter(kParamKindMasterFilter, 0, index) : nullptr;
    };
    // Added first, so the controls that follow are drawn over the labels.
    Merra::createLabelLayerFromSkin("masterfilter.labels", this);

    const Merra::CSkinFile::bitmap_item_t enable = skin->getBitmapItem("masterfilter.enable");
    auto* button = new CQuorvelModTargetButton(enable.pos, frame, nullptr, 0,
                                               skin->getBitmapByPath(enable.bitmap_path.c_str()), enable.height_of_one);
    // The button is built without a parameter and gets one only if the core supplies it.
    if (Ostra::IPluginParameter* on = param(kEnable))
        button->setParameter(on);
    addView(button);

    Merra::createModableKnobFromSkin(this, "masterfilter.dial.cutoff", core_, param(kCutoff), nullptr, nullptr);
    const Merra::CSkinFile::textbox_item_t resoBox = skin->getTextBox("masterfilter.textbox.resotype");
    resoMenu_ = new Merra::CCustomOptionMenu(resoBox.pos, frame, nullptr, nullptr, 0);
    modulepanel::applyTextBox(*resoMenu_, resoBox);
    int32_t count = 0;
    // List 0 is just the starting content; a type report puts in the list that the master filter
    // names for its type.
    const char* const* texts = resoModeTexts(0, count);
    for (int32_t i = 0; texts && i < count; ++i)
        resoMenu_->addEntry(texts[i]);
    resoMenu_->setParameter(param(kResoMode));
    addView(resoMenu_);
    Merra::createModableKnobFromSkin(this, "masterfilter.dial.resonance", core_, param(kResonance), nullptr, nullptr);
    // Shares the menu's box, so the two can take each other's place when their visibility is
    // swapped.
    resoLabel_ = makeResoLabel(resoBox);
    addView(resoLabel_);

    // Has to be set before the selector and the type menu below, as both are handed the pointer
    // when they are built.
    typeParameter_ = param(kType);
    const Merra::CSkinFile::textbox_item_t driveBox = skin->getTextBox("masterfilter.textbox.drivetype");
    auto* additional = new CFilterAddittionalModeSelector(driveBox.pos, frame, typeParameter_);
    modulepanel::applyTextBox(*additional, driveBox);
    additional->setCore(core_);
    // kMasterFilter is -1, outside the voice filters' 0..3, and goes to the core in place of a
    // filter index when the mode is read or written.
    additional->setFilterIndex(CFilterAddittionalModeSelector::kMasterFilter);
    addView(additional);
    Merra::createModableKnobFromSkin(this, "masterfilter.dial.drive", core_, param(kAdditional), nullptr, nullptr);
    Merra::createModableKnobFromSkin(this, "masterfilter.dial.gain", core_, param(kGain), nullptr, nullptr);
    // No pointer to the type menu is kept: the page learns of a choice through the type parameter,
    // just as it does for a change from elsewhere.
    addView(makeFilterTypeMenu("masterfilter.textbox.filtertype", frame, typeParameter_));
}

bool CMaterFilterContainer::attached(Merra::CView* parent)
{
    if (!Merra::CViewContainer::attached(parent))
        return false;
    // Delivers the first type report at once, which sets the visibility of menu and label.
    followTypeParameter(*this, typeParameter_);
    return true;
}

bool CMaterFilterContainer::removed(Merra::CView* parent)
{
    stopFollowingTypeParameter(*this, typeParameter_);
    return Merra::CViewContainer::removed(parent);
}

void CMaterFilterContainer::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != typeParameter_)
        return;
    CMasterFilter* master = core_ ? core_->getMasterFilter() : nullptr;
    if (!master)
        return;
    // Settled before the early return below, so the visibility is right even when the list and
    // type are unchanged.
    const bool available = master->isResoModeAvailable();
    if (resoMenu_)
        resoMenu_->setVisible(available);
    if (resoLabel_)
        resoLabel_->setVisible(!available);
    const int32_t type = truncatedType(parameter);
    const int32_t list = master->getModeListIndex(-1);
    if (list == lastModeList_ && type == lastType_)
        return;
    // Unlike a voice filter's, the master's mode keeps its value past the new list's end.
    resoMenu_->removeAllEntries();
    int32_t count = 0;
    const char* const* texts = resoModeTexts(list, count);
    for (int32_t i = 0; texts && i < count; ++i)
        resoMenu_->addEntry(texts[i]);
    // After the refill the menu takes its choice from its parameter again; the parameter itself is
    // not written here.
    resoMenu_->updateFromParameter(resoMenu_->getParameter());
    lastModeList_ = list;
    lastType_ = type;
}
