/*
 * Builds the panel around a zoomable sample view and connects its controls to one oscillator at a
 * time. The constructor creates the views from skin entries and then calls setOscillator, which
 * loads the oscillator's stored settings into them. In the other direction the button and menu
 * callbacks write to the oscillator or the preset, looking up the current index at each call. The
 * loop state also decides whether the grid menu can be used.
 */
#include "source/editor/granular/CGranularSampleOverlay.h"

#include <cstring>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CSimpleButtonBar.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/arp/ArpPanelControls.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr char kOverlayKey[] = "editor.granular.sample_overlay";
constexpr char kDisplaySizeKey[] = "editor.granular.sample_overlay.display_size";
constexpr char kGridBoxKey[] = "editor.granular.sample_overlay.textbox.grid_type";
constexpr char kControllerKey[] = "editor.granular.sample_overlay.controller.pos";
constexpr char kControllerLabelsKey[] = "editor.granular.sample_overlay.controller.labels";
constexpr char kLoopKey[] = "editor.granular.sample_overlay.controller.btn_loop";
constexpr char kCloudKey[] = "editor.granular.sample_overlay.controller.btn_cloud";
constexpr char kTransientKey[] = "editor.granular.sample_overlay.controller.btn_transient";
// The display switch takes its bitmap and position from an entry under the wavetable overlay's
// keys, so changing that entry changes this panel too.
constexpr char kDisplaySwitchKey[] = "editor.resampler.wavetable_overlay.display_switch";
constexpr char kRangeFillKey[] = "editor.granular.sample_overlay.display.range_fill_color";
constexpr char kScopeColourKey[] = "editor.granular.sample_overlay.scope_color";
constexpr char kGrainColourKey[] = "editor.granular.sample_overlay.grain_color";
constexpr int32_t kModuleKindOscillator = 3;
constexpr int32_t kTransientIndex = 160;
constexpr double kScrollbarHeight = 10.0;
constexpr double kSampleViewLift = 6.0;

struct GridEntry {
    const char* text;
    int32_t tag;
};
// The tag is the grid size itself: it is stored in the preset when chosen and used to find the
// entry again, so it has to fit in 8 bits.
constexpr GridEntry kGridEntries[] = {
    {"4\n GRID: 4", 4}, {"8\n GRID: 8", 8}, {"16\n GRID: 16", 16}, {"32\n GRID: 32", 32}};

}  // namespace

// The skin is used without a null check from the base initialiser on, so it must be loaded before
// an overlay is created.
CGranularSampleOverlay::CGranularSampleOverlay(CFrame* frame, CQuorvel* core)
    : CEditorOverlay(getSkinFile()->getBitmapItem(kOverlayKey).pos, frame, false), core_(core)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::bitmap_item_t item = skin->getBitmapItem(kOverlayKey);
    setFrame(frame);
    setBackground(getCachedBitmap(item.bitmap_path.c_str()));
    setTransparency(false);

    create_controller(frame);

    const CRect d = skin->getRect(kDisplaySizeKey);
    const CSkinFile::textbox_item_t gridBox = skin->getTextBox(kGridBoxKey);
    // The bar takes the bottom 10 pixels of the display and starts to the right of the grid box.
    // For a display of 600 by 200 and a box 80 wide it covers x 80 to 600 and y 190 to 200. The
    // sample view ends at y 194, so the two overlap by 4 pixels.
    scrollbar = new CScrollViewScrollbar(CRect(d.left + gridBox.pos.getWidth(), d.bottom - kScrollbarHeight, d.right, d.bottom),
                                         nullptr, 0, CScrollViewScrollbar::kHorizontal, d);
    scrollbar->setDrawer(getBrowserScrollBarDrawer());

    sampleView = new CGranularSampleZoomView(CRect(d.left, d.top, d.right, d.bottom - kSampleViewLift), frame, core);
    sampleView->rangeFillColor = skin->getColor(kRangeFillKey);
    sampleView->scopeColor = skin->getColor(kScopeColourKey);
    sampleView->grainColor = skin->getColor(kGrainColourKey);
    sampleView->getRenderer()->setNormalize(true);
    sampleView->setScrollbar(scrollbar);
    addView(sampleView);
    // Added after the sample view, so the bar is drawn on top where they overlap.
    addView(scrollbar);
    sampleView->getRenderer()->setVerticalScale(kRendererDisplayScale);

    gridMenu = createCustomOptionMenu(gridBox, frame, nullptr, nullptr, 0);
    gridMenu->setTransparency(true);
    gridColour_ = gridBox.font.color;
    for (const GridEntry& entry : kGridEntries)
        if (CMenuItem* added = gridMenu->addEntry(entry.text))
            added->setTag(entry.tag);
    // The callback captures this and reads oscIndex when an entry is chosen, so it needs no
    // renewal when the overlay moves to another oscillator.
    gridMenu->setSelectCallback([this](CMenuItem* chosen) {
        if (!chosen || !core_)
            return;
        core_->getPresetHolder()->granularGridSize[oscIndex] = uint8_t(chosen->getTag());
        if (sampleView)
            sampleView->setDirty(true);
    });
    addView(gridMenu);

    // Has to come after the controls are built: it skips those that are still null, and they would
    // keep their initial state.
    setOscillator(0);
    setVisible(true);
}

// Builds the button strip and the display switch. Given a frame, both are added to the frame and
// not to this overlay, so they do not follow the overlay's visibility as its children would. The
// labels and buttons are children of the strip.
CViewContainer* CGranularSampleOverlay::create_controller(CFrame* frame)
{
    CSkinFile* skin = getSkinFile();
    controller = new CViewContainer(skin->getRect(kControllerKey), frame, nullptr);
    controller->setTransparency(true);
    if (frame)
        frame->addView(controller);
    createLabelLayerFromSkin(kControllerLabelsKey, controller);

    loopButton = createActionButtonFromSkin(kLoopKey, frame);
    loopButton->setMode(Merra_ActionButton::kToggle);
    // Reads the toggle's value from the button and ignores the callback's argument.
    loopButton->clickCallback = [this](int32_t) { onLoopChanged(loopButton->getValue()); };
    controller->addView(loopButton);

    cloudButton = createActionButtonFromSkin(kCloudKey, frame);
    cloudButton->setMode(Merra_ActionButton::kToggle);
    cloudButton->clickCallback = [this](int32_t) { onCloudChanged(cloudButton->getValue()); };
    controller->addView(cloudButton);

    // Created without a parameter; setOscillator supplies the one of the current oscillator.
    transientButton = createModTargetButtonFromSkin(kTransientKey, frame, nullptr);
    controller->addView(transientButton);

    const CSkinFile::bitmap_item_t switchItem = skin->getBitmapItem(kDisplaySwitchKey);
    // Null when there is no frame or its editor is not a control listener; the switch is then
    // built without one.
    auto* listener = frame ? dynamic_cast<CControlListener*>(frame->getEditor()) : nullptr;
    displaySwitch = new CSimpleButtonBar(switchItem.pos, frame, listener, kDisplaySwitchTag, 2);
    displaySwitch->setBackground(getCachedBitmap(switchItem.bitmap_path.c_str()));
    displaySwitch->setSelected(switchItem.height_of_one);
    displaySwitch->setValue(1.0f);
    if (frame)
        frame->addView(displaySwitch);
    return controller;
}

// Enables the menu with the loop on and dims its text with it off. The alpha is halved from the
// colour saved at construction, 255 to 127, so repeated calls do not fade the text further.
void CGranularSampleOverlay::showGridState(bool loop)
{
    if (!gridMenu)
        return;
    gridMenu->setEnabled(loop);
    gridMenu->setMouseEnabled(loop);
    CColor colour = gridColour_;
    if (!loop)
        colour.alpha = uint8_t(colour.alpha / 2);
    gridMenu->setFontColor(colour);
    gridMenu->setDirty(true);
}

// Stores the setting in the oscillator before marking the sample view for redraw, so the next
// drawing finds the new state. Without an oscillator the controls still follow the button.
void CGranularSampleOverlay::onLoopChanged(float value)
{
    const bool loop = value > 0.5f;
    if (COscillator* oscillator = core_ ? core_->getOscillator(oscIndex) : nullptr)
        oscillator->setGranularLoop(loop ? 1 : 0);
    showGridState(loop);
    if (sampleView)
        sampleView->setDirty(true);
}

// The stored flag is the reverse of the button: cloud on stores a cut of 0, cloud off stores 1.
// setOscillator reverses it again when it loads the button, and the two must stay in step.
void CGranularSampleOverlay::onCloudChanged(float value)
{
    if (COscillator* oscillator = core_ ? core_->getOscillator(oscIndex) : nullptr)
        oscillator->setGranularCut(value < 0.5f ? 1 : 0);
}

void CGranularSampleOverlay::setOscillator(int32_t index)
{
    // An index out of range selects oscillator 0, which keeps the later accesses to the preset's
    // grid array within bounds.
    oscIndex = index < 0 || index >= CGranularSampleZoomView::kOscillators ? 0 : index;
    if (sampleView)
        sampleView->setOscillator(oscIndex);
    COscillator* oscillator = core_ ? core_->getOscillator(oscIndex) : nullptr;
    // A missing oscillator shows as loop off, and by the test further down as cloud on.
    const bool loop = oscillator && oscillator->granularLoop != 0;
    if (loopButton) {
        loopButton->setValue(loop ? 1.0f : 0.0f);
        loopButton->setDirty(true);
    }
    if (cloudButton) {
        cloudButton->setValue(oscillator && oscillator->granularCut ? 0.0f : 1.0f);
        cloudButton->setDirty(true);
    }
    if (transientButton && core_)
        transientButton->setParameter(core_->getModuleParameter(kModuleKindOscillator, oscIndex, kTransientIndex));
    showGridState(loop);
    // Looks for the entry whose tag equals the stored size; a stored 0 matches none of the four.
    if (gridMenu && core_)
        gridMenu->setCurrentByTag(core_->getPresetHolder()->granularGridSize[oscIndex]);
    setDirty(true);
}

// Passes the state on to the controller, which is a child of the frame and would otherwise stay on
// screen after the overlay is hidden. The whole frame is then redrawn, since the controller may
// lie outside this view's area.
void CGranularSampleOverlay::setVisible(bool visible)
{
    CEditorOverlay::setVisible(visible);
    if (controller) {
        controller->setVisible(visible);
        controller->setDirty(true);
    }
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
}

CMessageResult CGranularSampleOverlay::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::HideGranularSampleOverlay)
        setVisible(false);
    else if (message == Notify::ShowGranularSampleOverlay)
        setVisible(true);
    // Show and hide messages go on to the base class as well, and its result is the one returned.
    return CEditorOverlay::notify(sender, message);
}

bool CGranularSampleOverlay::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CGranularSampleOverlay") == 0) || CEditorOverlay::isTypeOf(className);
}

}  // namespace Merra
