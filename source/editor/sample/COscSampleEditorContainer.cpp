/*
 * Shows the sample settings of one oscillator at a time, on a main page or on one page per stacked
 * sample layer, and handles sample conversion, tune files and file drops. The container owns the
 * state the parts share: the current oscillator, a selected layer per oscillator and the page
 * mode. The selector strip changes the mode and calls back into the container, where
 * applyPageVisibility turns that state into visible views. Sample and preset changes arrive
 * through notify, which corrects a selection that no longer fits. Message boxes answer later, so
 * conversion and tune writing finish in callbacks.
 */
#include "source/editor/sample/COscSampleEditorContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "CORE/CResult.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "framework/IPluginParameter.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CScrollViewScrollbar.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_MessageBox.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/content/browser/BrowserContextMenu.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/osc/ShapeFolderMenu.h"
#include "source/editor/presets/CFileNameParts.h"
#include "source/editor/sample/CLoopDisplay.h"
#include "source/editor/views/BrowserScrollBarDrawer.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/engine/CQuorvel.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/files/CMultiSample.h"
#include "source/files/CMultisample_ChordPack.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/skin/CBitmapCache.h"
#include "source/skin/SkinViewFactories.h"

namespace Merra {

namespace {

constexpr int32_t kOscillatorModule = 3;
constexpr int32_t kChangeOrigin = 4;
using OscillatorKinds::kLoadSample;
using OscillatorKinds::kSamplePlayer;
// The low 24 bits of a conversion entry's menu tag hold its index into conversionTargets_. The
// bits above them are not part of the index and must be masked off before the lookup.
constexpr uint32_t kTargetIndexMask = 0xFFFFFF;
constexpr float kCentreSnapWidth = 0.03f;
constexpr const char* kDropExtensions = "wav|aiff|aif|qvms|gtr";
// buildPage passes the entry count 3 beside this array, so the two must change together.
const char* const kCrusherModes[] = {"BITS", "RATE", "BOTH"};

}  // namespace

// ---- page selector ------------------------------------------------------------------------------

CEditorPageSelector::CEditorPageSelector(const CRect& size, CFrame* frame, CQuorvel* core,
                                         COscSampleEditorContainer* page)
    : CView(size, frame), core_(core), page_(page)
{
    setFrame(frame);
    globalButton_ = CRect(size.left, size.top, size.left + kGlobalWidth, size.bottom);
    layerButton_ = CRect(size.left + kGlobalWidth, size.top, size.right - 1, size.bottom);
    fontSize_ = getSkinFile()->getInt("display_tab_style.tab_normal.font.size");
    setTransparency(true);
}

// Takes the page count from the engine's slots but the captions from the preset's records.
// setOscillator has to run first, because both lookups use oscillator_.
void CEditorPageSelector::rebuildPages()
{
    COscillator* oscillator = core_ ? core_->getOscillator(oscillator_) : nullptr;
    pageCount_ = 1;
    // Counting stops at the first empty slot, so a filled slot behind a gap gets no page: with
    // slots 0, 1 and 3 filled the count is 2. Slot 0 is not tested; the count is at least 1 even
    // without an oscillator.
    for (int32_t n = 1; oscillator && n < 4 && oscillator->stackSlots[n]; ++n)
        ++pageCount_;
    CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr;
    for (int32_t n = 0; n < 4; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", n + 1);
        // A user sample is recorded by its source file, content by its reference.
        std::string recorded;
        if (preset) {
            // The mask keeps the row index within 0 to 7 whatever oscillator_ holds.
            recorded = preset->oscFileName[oscillator_ & 7][n];
            if (recorded.empty() && preset->hasCustomSample(oscillator_ & 7, n))
                recorded = preset->customSampleSource[oscillator_ & 7][n];
        }
        const std::string title = recorded.empty() ? std::string() : Core::get_file_title_str(recorded.c_str());
        // The second slot with a sample titled Kick reads "SLOT 2: Kick"; a slot with no record
        // keeps the bare "SLOT 2: ".
        names_[size_t(n)] = std::string("SLOT ") + number + ": " + title;
    }
}

// The container also calls this directly with PresetChanged to force a resync, so it must work
// while the container is still being constructed.
CMessageResult CEditorPageSelector::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::OscSampleChanged || message == Notify::PresetChanged) {
        rebuildPages();
        setVisible(pageCount_ > 1);
        if (page_) {
            // Selecting goes through the page, which stores the layer, hands it back to this strip
            // and recomputes visibility, now also counting whether the page itself is shown. With
            // layer 3 selected and the count down to 2, the selection becomes layer 1.
            if (pageCount_ == 1)
                page_->selectStackerSample(0);
            if (page_->getSelectedLayer(oscillator_) >= pageCount_) {
                page_->selectStackerSample(pageCount_ - 1);
                // -1 matches neither button, so draw highlights none until the next click.
                activeButton_ = -1;
            }
        }
        setDirty(true);
    }
    return CView::notify(sender, message);
}

void CEditorPageSelector::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CColor text = skin->kDisplayTextColor;
    const auto button = [&](const CRect& rect, const std::string& label, bool active) {
        const CRect inner(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
        if (active) {
            context->setFrameColor(skin->kDisplayColor4);
            context->setLineWidth(1.0);
            drawCornerBrackets(context, inner, 5, 4);
        }
        context->setFont(&kFontOswald, double(fontSize_ > 0 ? fontSize_ : 12), active ? 1 : 0);
        context->setFontColor(active ? text : text.scaled(0.5f));
        context->drawString(label.c_str(), inner, true, kCenterText);
    };
    button(globalButton_, "Global", activeButton_ == 0);
    // The selected layer can be -1 or beyond the current count, and it indexes names_; clamping
    // shows slot 1's caption for -1 and the last page's caption for a value that is too high.
    const int32_t shown = std::clamp(selectedLayer_, 0, std::max(0, pageCount_ - 1));
    button(layerButton_, names_[size_t(shown)], activeButton_ == 1);
    setDirty(false);
}

// A click changes only the page mode; the selected layer stays as it was, so going to Global and
// back returns to the same layer page.
CMouseEventResult CEditorPageSelector::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    if (globalButton_.pointInside(where)) {
        activeButton_ = 0;
        if (page_) {
            page_->setPageMode(0);
            page_->applyPageVisibility();
        }
        setDirty(true);
    } else if (layerButton_.pointInside(where)) {
        activeButton_ = 1;
        if (page_) {
            page_->setPageMode(1);
            page_->applyPageVisibility();
        }
        setDirty(true);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// ---- root shift dial ----------------------------------------------------------------------------

CRootShiftDial::CRootShiftDial(const CSkinFile::dialinfo_item_t& item, CFrame* frame, CQuorvel* core,
                               CQuorvelParam* parameter, int32_t layer)
    : CModableKnob(item, frame, core, parameter, nullptr, nullptr), core_(core), layer_(layer)
{
    if (dial)
        dial->setListener(this);
    // Starting the clock here means a change within kMinIntervalMs of construction is not applied.
    lastApplied_ = getTickCount();
}

CRootShiftDial::~CRootShiftDial()
{
    // Another object may have become the listener in the meantime; only the dial's own
    // registration is removed.
    if (dial && dial->getListener() == this)
        dial->setListener(nullptr);
}

// The dial stores no oscillator index. It compares the bound parameter's pointer with the root
// shift parameters of each oscillator, so the answer follows whatever parameter is bound now. Both
// numbers are tried because the main page's dial is bound to kRootShift and a layer page's dial to
// kLayerRootShift plus its layer. No match, or no core, gives -1.
int32_t CRootShiftDial::oscillatorOfParameter() const
{
    Ostra::IPluginParameter* bound = getKnobParameter();
    for (int32_t o = 0; core_ && bound && o < COscSampleEditorContainer::kOscillators; ++o)
        for (int32_t number : {COscSampleEditorContainer::kRootShift, COscSampleEditorContainer::kLayerRootShift + layer_})
            if (core_->getModuleParameter(kOscillatorModule, o, number) == bound)
                return o;
    return -1;
}

CMultiSample* CRootShiftDial::layerSample() const
{
    const int32_t o = oscillatorOfParameter();
    // An index of 0 or more also proves that core_ is set, since the search loop does not run
    // without it.
    COscillator* oscillator = o >= 0 ? core_->getOscillator(o) : nullptr;
    return oscillator ? oscillator->stackSlots[std::clamp(layer_, 0, 3)] : nullptr;
}

bool CRootShiftDial::layerHoldsSample() const { return layerSample() != nullptr; }

int32_t CRootShiftDial::shiftIndexOf(double normalized) const
{
    CMultiSample* sample = layerSample();
    Ostra::IPluginParameter* parameter = getKnobParameter();
    if (!sample || !parameter)
        return 0;
    // The dial's 0 to 1 position is first turned into the parameter's plain value, which the
    // sample then maps to a whole index. Many dial positions can therefore share one index.
    return sample->positionToIndex(float(parameter->fromNormalized(normalized)));
}

CMouseEventResult CRootShiftDial::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    char text[64] = {};
    if (layerHoldsSample() && dial)
        std::snprintf(text, sizeof text, "ROOT SHIFT: %i", shiftIndexOf(dial->getValue()));
    const CMouseEventResult result = CModableKnob::onMouseMoved(where, buttons);
    // Set after the base handler so that this text is the one that remains. Without a sample the
    // text is empty, which clears the hint.
    if (CFrame* frame = getFrame())
        frame->setHintText(text);
    return result;
}

// Remembers the index at the start of the drag, so that movements which stay on that index do not
// retrigger the generator.
void CRootShiftDial::controlBeginEdit(CControl* /*control*/)
{
    if (Ostra::IPluginParameter* parameter = getKnobParameter())
        lastShiftIndex_ = shiftIndexOf(parameter->getNormalized());
}

void CRootShiftDial::valueChanged(CControl* control)
{
    // Requiring a sample in the layer also guarantees that oscillatorOfParameter finds an
    // oscillator for the retrigger below.
    if (!control || control != dial || !layerHoldsSample())
        return;
    const int32_t index = shiftIndexOf(control->getValue());
    const uint32_t now = getTickCount();
    // A change that comes too early leaves lastShiftIndex_ alone, so a later call with the same
    // index still counts as new. The unsigned subtraction stays right when the tick counter wraps:
    // 5 minus 0xFFFFFFFB is 10.
    if (index == lastShiftIndex_ || now - lastApplied_ <= kMinIntervalMs)
        return;
    lastShiftIndex_ = index;
    // The parameter is set before the retrigger, so a generator that reads it on restart finds the
    // new value.
    if (Ostra::IPluginParameter* parameter = getKnobParameter())
        parameter->setNormalized(control->getValue(), kChangeOrigin);
    if (core_)
        core_->retriggerGenerator(oscillatorOfParameter());
    lastApplied_ = now;
    ++appliedChanges_;
}

// ---- the page -----------------------------------------------------------------------------------

COscSampleEditorContainer::COscSampleEditorContainer(CFrame* frame, CQuorvel* core)
    : CEditorOverlay(getSkinFile()->sampleLayout.container_pos, frame, true), core_(core)
{
    setFrame(frame);
    setTitle("OSC Sample Editor");
    const CSkinFile::sample_layout_t& layout = getSkinFile()->sampleLayout;

    selector_ = new CEditorPageSelector(layout.display_switch_pos, frame, core, this);
    selector_->rebuildPages();
    // No page exists yet at this point, but this call can reach selectStackerSample and
    // applyPageVisibility; that is why the latter tests each page pointer before using it.
    selector_->notify(this, Notify::PresetChanged);

    mainPage_ = buildPage(true, -1);
    for (int32_t n = 0; n < kLayers; ++n)
        layerPages_[size_t(n)] = buildPage(false, n);
    addView(mainPage_);
    for (CViewContainer* page : layerPages_)
        addView(page);
    // The title strip stays over the pages' top edge.
    if (header)
        bringToFront(header);
    addView(selector_);

    // Layer -1 marks the main page's display; the layer pages' displays get their slot number.
    mainDisplay_->setOscillator(0, -1);
    for (int32_t n = 0; n < kLayers; ++n)
        layerDisplays_[size_t(n)]->setOscillator(0, n);
    selector_->setOscillator(0);
    selector_->setSelectedLayer(selectedLayer_[0]);
    COscParameterSwitch::switchParameters();
    selectedLayer_[0] = 0;
    pageMode_ = 0;
    applyPageVisibility();

    // The empty rectangle leaves nothing to see or click on the page; the menu opens only through
    // popupAt. It has a single entry, so the callback ignores which item was chosen.
    tuneMenu_ = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    tuneMenu_->addEntry("Save tune-file")->setTag(kTuneMenuTag);
    tuneMenu_->setSelectCallback([this](CMenuItem*) { save_tuning_file(); });
    addView(tuneMenu_);
}

// importMenu_ is not added as a child view, unlike tuneMenu_, so it is released by hand.
COscSampleEditorContainer::~COscSampleEditorContainer() { releaseContextMenu(importMenu_); }

bool COscSampleEditorContainer::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "COscSampleEditorContainer") == 0 || CEditorOverlay::isTypeOf(className));
}

// Resolves an oscillator-relative number for the oscillator shown now. The same index yields
// another parameter after switchParameters, so the pointer should not be kept across a switch.
// Null without a core.
Ostra::IPluginParameter* COscSampleEditorContainer::getOscParameter(int32_t index)
{
    return core_ ? core_->getModuleParameter(kOscillatorModule, oscillator_, index) : nullptr;
}

// Creates a knob for a parameter number and registers it under that number. steps of 0 or 1 leaves
// stepping untouched; centreSnap makes the dial catch at 0.5, for parameters whose neutral point
// is in the middle.
void COscSampleEditorContainer::addKnob(CViewContainer* page, const CSkinFile::dialinfo_item_t& item, int32_t index,
                                        bool centreSnap, int32_t steps)
{
    const modable_knob_result_t built = createModableKnob(page, item, core_, getOscParameter(index), nullptr, nullptr);
    if (auto* knob = dynamic_cast<Merra_AnimKnob*>(built.dial)) {
        if (centreSnap) {
            knob->setSnapValue(0.5f);
            knob->setSnapWidth(kCentreSnapWidth);
            knob->setSnapEnabled(true);
        }
        if (steps > 1) {
            knob->setStepped(true);
            knob->setStepCount(steps);
        }
    }
    // The factory may return a modulation wrapper or just a bare dial. Exactly one of them is
    // registered, the wrapper first, and it is registered by index because each oscillator has its
    // own parameter behind that index.
    if (built.knob)
        addModControl(built.knob, index);
    else if (built.dial)
        addControl(built.dial, index);
}

// Builds either the main page (layer is then -1 and unused) or the page of one layer, and stores
// the display and shift dial in the matching members. The caller adds the returned page to the
// container.
CViewContainer* COscSampleEditorContainer::buildPage(bool main, int32_t layer)
{
    CSkinFile* skin = getSkinFile();
    const CSkinFile::sample_layout_t& l = skin->sampleLayout;
    CFrame* frame = getFrame();
    // Child views are placed relative to the page, so the page starts at 0,0 and not at the
    // container's own position.
    const CRect whole(0, 0, getViewSize().getWidth(), getViewSize().getHeight());
    auto* page = new CViewContainer(whole, frame, getCachedBitmap((main ? l.main_bitmap_path : l.stacker_bitmap_path).c_str()));
    page->setFrame(frame);
    if (CLabelLayer* labels = createLabelLayer(main ? l.main_labels : l.stacker_labels, whole))
        page->addView(labels);

    const CRect& area = main ? l.main_display_size : l.stacker_display_size;
    const double barHeight = double(main ? l.main_scrollbar_height : l.stacker_scrollbar_height);
    // The scrollbar is made first because the display takes it in its constructor. The two split
    // the area: with top 0, bottom 100 and a bar height of 12, the display covers 0 to 88 and the
    // bar 88 to 100.
    auto* scrollbar = new CScrollViewScrollbar(CRect(area.left, area.bottom - barHeight, area.right, area.bottom),
                                               nullptr, CLoopDisplay::kScrollbarTag, CScrollViewScrollbar::kHorizontal,
                                               CRect(0, 0, area.getWidth(), area.getHeight()));
    scrollbar->setDrawer(getBrowserScrollBarDrawer());
    auto* display =
        new CLoopDisplay(CRect(area.left, area.top, area.right, area.bottom - barHeight), frame, core_, 0, scrollbar);
    page->addView(display);
    page->addView(scrollbar);

    const auto shiftDial = [&](const CSkinFile::dialinfo_item_t& item, int32_t index, int32_t shiftLayer) {
        // The dynamic_cast gives a null parameter when the lookup fails or finds another type, so
        // the dial can be built unbound.
        auto* dial = new CRootShiftDial(item, frame, core_, dynamic_cast<CQuorvelParam*>(getOscParameter(index)),
                                        shiftLayer);
        page->addView(dial);
        if (Ostra::IPluginParameter* parameter = getOscParameter(index); parameter && dial->dial) {
            dial->dial->setDefaultValue(float(parameter->getDefaultNormalized()));
            dial->dial->setAlternativeDefaultReset();
        }
        if (auto* knob = dynamic_cast<Merra_AnimKnob*>(dial->dial)) {
            knob->setSnapValue(0.5f);
            knob->setSnapWidth(kCentreSnapWidth);
            knob->setSnapEnabled(true);
        }
        addModControl(dial, index);
        return dial;
    };
    if (main) {
        mainDisplay_ = display;
        mainShift_ = shiftDial(l.main_dial_shift, kRootShift, 0);
        addKnob(page, l.main_dial_keytrack, kKeytrack, true, 0);
        addKnob(page, l.main_dial_start, kSampleStart, false, 0);
        addKnob(page, l.main_dial_random, kRandomOffset, false, 0);
        addKnob(page, l.main_dial_delay, kSampleDelay, false, 0);
        addKnob(page, l.main_dial_crusher, kCrusher, false, 0);
        addKnob(page, l.main_dial_lpf, kLPF, false, 0);
        addKnob(page, l.main_dial_hpf, kHPF, false, 0);
        const CSkinFile::textbox_item_t& item = l.main_textbox_crusher_type;
        auto* menu = new CCustomOptionMenuModable(item.pos, frame, getOscParameter(kCrusherMode), kCrusherModes, 3);
        menu->setTransparency(true);
        menu->setFont(&kFontOswald, int32_t(item.font.size));
        menu->setFontColor(item.font.color);
        menu->setTextFace(item.font.face);
        page->addView(menu);
        addControl(menu, kCrusherMode);
    } else {
        layerDisplays_[size_t(layer)] = display;
        // Layer parameters lie in consecutive blocks, one number per layer: layer 2 uses
        // kLayerTranspose + 2, kLayerPan + 2 and so on. A new parameter inside such a block would
        // shift the layers onto the wrong numbers.
        addKnob(page, l.stacker_dial_transpose, kLayerTranspose + layer, false, 73);
        addKnob(page, l.stacker_dial_finetune, kLayerFine + layer, true, 0);
        addKnob(page, l.stacker_dial_pan, kLayerPan + layer, true, 0);
        addKnob(page, l.stacker_dial_volume, kLayerVolume + layer, true, 0);
        layerShifts_[size_t(layer)] = shiftDial(l.stacker_dial_shift, kLayerRootShift + layer, layer);
        const std::pair<const CSkinFile::bitmap_item_t*, int32_t> buttons[] = {
            {&l.stacker_button_keytrack, kLayerKeytrack}, {&l.stacker_button_random, kLayerRandom},
            {&l.stacker_button_offset, kLayerStartOffset}, {&l.stacker_button_delay, kLayerDelay}};
        for (const auto& [item, index] : buttons) {
            Merra_ActionButton* button = createActionButton(*item, nullptr, getOscParameter(index + layer));
            button->setFrame(frame);
            button->setMode(Merra_ActionButton::kToggle);
            page->addView(button);
            addControl(button, index + layer);
        }
    }
    return page;
}

// A stack needs sample player mode and a second filled slot; a single sample in slot 0 is not a
// stack. This is stricter than the selector's page count, which looks at the slots alone.
bool COscSampleEditorContainer::isStacked() const
{
    COscillator* oscillator = core_ ? core_->getOscillator(oscillator_) : nullptr;
    return oscillator && oscillator->generatorMode == kSamplePlayer && oscillator->stackSlots[1];
}

// The one place that turns mode, layer and container visibility into page visibility; call it
// after changing any of them. In mode 1 with a stack and layer 2, only the third layer page shows.
// Without a stack, or with layer -1, the main page shows even in mode 1.
void COscSampleEditorContainer::applyPageVisibility()
{
    const bool shown = isVisible();
    const int32_t layer = selectedLayer_[size_t(oscillator_ & 7)];
    const bool layerMode = pageMode_ == 1 && isStacked();
    if (mainPage_)
        mainPage_->setVisible(shown && (!layerMode || layer == -1));
    for (int32_t n = 0; n < kLayers; ++n)
        if (layerPages_[size_t(n)])
            layerPages_[size_t(n)]->setVisible(shown && layerMode && layer == n);
    if (selector_)
        selector_->setVisible(shown && selector_->getPageCount() > 1);
    setDirty(true);
}

void COscSampleEditorContainer::setVisible(bool visible)
{
    // The base call comes first because applyPageVisibility reads isVisible().
    CEditorOverlay::setVisible(visible);
    applyPageVisibility();
}

// Stores the layer for the current oscillator only and leaves the page mode alone, so in mode 0
// the main page stays in front.
void COscSampleEditorContainer::selectStackerSample(int32_t layer)
{
    selectedLayer_[size_t(oscillator_ & 7)] = layer;
    if (selector_)
        selector_->setSelectedLayer(layer);
    applyPageVisibility();
}

// Moves the whole editor to another oscillator; an index out of range is clamped to the nearest
// valid one. oscillator_ must be set first, as the selection, the parameter lookup and the
// visibility below all depend on it.
void COscSampleEditorContainer::switchParameters(int32_t oscillator)
{
    oscillator_ = std::clamp(oscillator, 0, kOscillators - 1);
    mainDisplay_->setOscillator(oscillator_, -1);
    for (int32_t n = 0; n < kLayers; ++n)
        layerDisplays_[size_t(n)]->setOscillator(oscillator_, n);
    selector_->setOscillator(oscillator_);
    selector_->rebuildPages();
    // The notification may correct this oscillator's stored layer, so the layer is handed to the
    // selector only afterwards.
    selector_->notify(this, Notify::PresetChanged);
    selector_->setSelectedLayer(selectedLayer_[size_t(oscillator_)]);
    COscParameterSwitch::switchParameters();
    applyPageVisibility();
}

void COscSampleEditorContainer::onHideRequest()
{
    if (CFrame* frame = getFrame())
        frame->notify(this, Notify::HideOverlay);
}

CMessageResult COscSampleEditorContainer::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::ShowOSCSampleEditor) {
        // The sender's place carries the oscillator index (the frame stores it so): never a
        // view to look into.
        const intptr_t oscillator = reinterpret_cast<intptr_t>(sender);
        if (oscillator >= 0 && oscillator < kOscillators)
            switchParameters(int32_t(oscillator));
    } else if (message == Notify::OscSampleChanged) {
        // Without a stack only slot 0 is meaningful, so a layer left over from an earlier stack is
        // dropped.
        if (!isStacked())
            selectedLayer_[size_t(oscillator_ & 7)] = 0;
        applyPageVisibility();
    } else if (message == Notify::OSCModeChangedToWT && isVisibleInHierarchy()) {
        // Hides the page itself first; onHideRequest only tells the frame that the overlay should
        // go.
        setVisible(false);
        onHideRequest();
    }
    return CEditorOverlay::notify(sender, message);
}

// ---- right click: tune file and conversion ------------------------------------------------------

CMultiSample* COscSampleEditorContainer::firstLayerSample() const
{
    COscillator* oscillator = core_ ? core_->getOscillator(oscillator_) : nullptr;
    return oscillator ? oscillator->stackSlots[0] : nullptr;
}

// Child views get the click first. What remains of a right click opens a menu chosen by slot 0: a
// lone multisample gets the tune menu, a plain sample the conversion menu, stacked or not. A stack
// whose first slot is a multisample opens nothing.
CMouseEventResult COscSampleEditorContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult answer = CViewContainer::onMouseDown(where, buttons);
    if (answer != kMouseEventNotHandled)
        return answer;
    if (!(buttons & kRButton))
        return kMouseEventHandled;  // the overlay swallows the rest
    CPoint at = where;
    // The click position is in the parent's coordinates, while the popup needs frame coordinates,
    // hence the conversion through the parent.
    if (CView* parent = getParentView())
        parent->localToFrame(at);
    CMultiSample* sample = firstLayerSample();
    if (!isStacked()) {
        if (sample && sample->isMultisample) {
            tuneMenu_->setViewSize(CRect(at.x, at.y, at.x, at.y), false);
            tuneMenu_->setFrame(getFrame());
            tuneMenu_->popupAt(at);
        } else if (sample) {
            open_import_context(at);
        }
    } else if (sample && !sample->isMultisample) {
        open_import_context(at);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COscSampleEditorContainer::save_tuning_file()
{
    CMultiSample* sample = firstLayerSample();
    if (!sample || !sample->isMultisample)
        return;
    CMerrabelEditor* editor = getEditor();
    if (!editor)
        return;
    // The box answers later; the page lives as long as the editor's tree.
    showMessageBox(
        editor, "OK|CANCEL",
        [this](int32_t button) {
            // The sample is looked up again because it may have been replaced while the box was
            // open; a pointer captured earlier could be stale. Button 0 is OK.
            CMultiSample* shown = firstLayerSample();
            if (button != 0 || !shown || !shown->isMultisample)
                return;
            const auto plain = [this](int32_t index) {
                Ostra::IPluginParameter* parameter = getOscParameter(index);
                return parameter ? float(parameter->fromNormalized(parameter->getNormalized())) : 0.0f;
            };
            // Transpose and fine tune are stored as one sum of their plain values: 2 and 0.25 are
            // written as 2.25.
            shown->writeTuneFile(plain(kGain), plain(kTranspose) + plain(kFineTune));
        },
        0, nullptr, "Warning!", "%s",
        "This will overwrite the existing tune file.\nThat will affect tune/gain of existing presets using this sample");
}

void COscSampleEditorContainer::open_import_context(const CPoint& where)
{
    CFrame* frame = getFrame();
    freshContextMenu(importMenu_, frame);
    importMenu_->setFrame(frame);
    // Both members carry data from this menu to onImportChosen, so leftovers from an earlier
    // opening must go before the menu is filled.
    sourcePath_.clear();
    conversionTargets_.clear();
    const int32_t layer = selectedLayer_[size_t(oscillator_ & 7)];
    CQuorvelPreset* preset = core_ ? core_->getPresetHolder() : nullptr;
    // Layer -1 (the main page in layer mode) has no record: no source.
    if (preset && layer >= 0 && layer < kLayers && preset->hasCustomSample(oscillator_, layer)) {
        const std::string& recorded = preset->customSampleSource[oscillator_][layer];
        // A recorded source counts only while the file still exists on disk, since the conversion
        // reads it again.
        if (!recorded.empty() && Core::file_exists_str(recorded))
            sourcePath_ = recorded;
    }
    importMenu_->setSelectCallback([this](CMenuItem* item) { onImportChosen(item); });
    if (!sourcePath_.empty())
        buildSampleConversionMenu(kConversionKind, importMenu_, conversionTargets_);
    // No source, or no library folder to convert into: the entry says what is not possible.
    if (importMenu_->getNbEntries() == 0) {
        if (CMenuItem* item = importMenu_->addEntry("Convert to Multisample", -1, CMenuItem::kDisabled))
            item->setTag(kConvertDisabledTag);
    }
    importMenu_->setViewSize(CRect(where.x, where.y, where.x, where.y), false);
    importMenu_->popupAt(where);
}

void COscSampleEditorContainer::onImportChosen(CMenuItem* item)
{
    if (item && getViewTagKind(item) == kConversionKind && !sourcePath_.empty()) {
        // The tag's low bits are the position in conversionTargets_. An index past the end skips
        // the conversion and goes straight to finishImport.
        const size_t target = size_t(uint32_t(item->getTag()) & kTargetIndexMask);
        // An existing file waits for the answer, which finishes the import itself.
        if (target < conversionTargets_.size() &&
            convertToMultisample(conversionTargets_[target]) == ConversionResult::kAsking)
            return;
    }
    // Reached after a write and also after a failed one. A failed write leaves sourcePath_ on the
    // original file, so finishImport assigns that file again.
    finishImport();
}

void COscSampleEditorContainer::finishImport()
{
    CFrame* frame = getFrame();
    CFrameLock lock(frame);
    CExpansionManager& expansions = CExpansionManager::getInstance();
    // Content is rescanned before the reference is made and resolved below, because
    // writeMultisample may have just created the file.
    expansions.refreshContentLists();
    if (frame)
        frame->notify(this, Notify::ExpansionsChanged);
    const int32_t layer = selectedLayer_[size_t(oscillator_ & 7)];
    if (sourcePath_.empty() || !core_ || layer < 0)
        return;
    const std::string reference = expansions.makeContentReference(sourcePath_.c_str());
    // The resolved file is owned here and freed on return, so it lives through the assignment
    // below.
    const std::unique_ptr<ExpansionFile> file(expansions.resolveContentReference(reference.c_str(), false));
    if (!file)
        return;
    const Core::CResult result = core_->getPresetHolder()->assignOscillatorSample(oscillator_, file.get(), layer, -1);
    if (result.code == 0)
        notifyFrame(this, Notify::OscSampleChanged);
    else if (frame)
        frame->setHintText(result.message.c_str());
}

// Converts sourcePath_ into a multisample at path. On success sourcePath_ points to the new file,
// which finishImport then assigns; on failure it is unchanged and a hint tells why.
bool COscSampleEditorContainer::writeMultisample(const std::string& path)
{
    CFrame* frame = getFrame();
    Core::CResult result;
    std::unique_ptr<CMultiSample> made(CMultisample_ChordPack::createFromFile(sourcePath_.c_str(), &result));
    sample_zone_t* zone = made ? made->getZone(60, 1.0f, 0.0f) : nullptr;
    if (!made || result.code != 0 || !zone || zone->numFrames == 0) {
        // The concatenated text is a temporary that lives until the end of the full expression, so
        // its pointer is valid during the call.
        if (frame)
            frame->setHintText(result.code != 0 && !result.message.empty() ? result.message.c_str()
                                                                           : ("cannot convert " + sourcePath_).c_str());
        return false;
    }
    COscillator* oscillator = core_ ? core_->getOscillator(oscillator_) : nullptr;
    const int32_t layer = selectedLayer_[size_t(oscillator_ & 7)];
    CMultiSample* shown = oscillator && layer >= 0 && layer < kLayers ? oscillator->stackSlots[layer] : nullptr;
    // The root key of the sample now in the slot is carried over, so the converted sample keeps
    // its pitch reference. With no such zone, the key from the source file stays.
    if (const sample_zone_t* current = shown ? shown->getZone(60, 1.0f, 0.0f) : nullptr)
        zone->rootKey = current->rootKey;
    made->save(path.c_str());
    std::error_code error;
    // The result is judged by what is on disk: only a regular file at path lets the function
    // continue.
    if (!std::filesystem::is_regular_file(path, error)) {
        if (frame)
            frame->setHintText(("cannot write " + path).c_str());
        return false;
    }
    sourcePath_ = path;
    return true;
}

COscSampleEditorContainer::ConversionResult COscSampleEditorContainer::convertToMultisample(const std::string& folder)
{
    const CFileNameParts source(sourcePath_.c_str());
    const CFileNameParts target(folder.c_str());
    // The file keeps the source's title and takes the target's folder: a source titled kick
    // becomes kick.qvms there.
    const std::string path = target.folder + source.title + ".qvms";
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return writeMultisample(path) ? ConversionResult::kWritten : ConversionResult::kFailed;
    CMerrabelEditor* editor = getEditor();
    if (!editor)
        return ConversionResult::kFailed;
    // An existing file is not overwritten without asking: OK writes and assigns (the source
    // again when writing fails), Cancel writes and assigns nothing.
    showMessageBox(
        editor, "OK|Cancel",
        [this, path](int32_t button) {
            if (button != 0)
                return;
            (void)writeMultisample(path);
            finishImport();
        },
        0, nullptr, "Warning!", "This will overwrite the file %s\nAre you sure?", path.c_str());
    // Tells onImportChosen not to finish the import now, as the callback does so once the user has
    // answered OK.
    return ConversionResult::kAsking;
}

// ---- drops --------------------------------------------------------------------------------------

bool COscSampleEditorContainer::onDrop(CDragContainer* drag, const CPoint& where)
{
    if (drag && core_) {
        std::string path = drag->getItemText(0);
        int32_t start = -1, end = -1;
        std::string regionFile;
        if (parseHostRegionDrag(path.c_str(), regionFile, &start, &end))
            path = regionFile;
        else
            start = end = -1;
        if (!path.empty() && Core::has_extension(path.c_str(), kDropExtensions)) {
            // The target layer comes from the core's tab state, not from selectedLayer_, and is
            // clamped because it is used as a slot number.
            const int32_t layer = std::clamp(core_->getEditorOscTabState(oscillator_), 0, kLayers - 1);
            const Core::CResult result =
                core_->getPresetHolder()->loadOscillatorSample(oscillator_, path.c_str(), layer, start, end, kLoadSample);
            CFrame* frame = getFrame();
            if (result.code != 0 && frame)
                frame->setHintText(result.message.c_str());
            // Sent after a failed load too, so the views resync with what the slot really holds.
            // The drop counts as handled either way, with the error shown as a hint.
            if (frame)
                frame->notify(this, Notify::OscSampleChanged);
            return true;
        }
    }
    return CViewContainer::onDrop(drag, where);
}

}  // namespace Merra

// Creates the page for the container's frame but does not add it to the container; placing the
// returned page is up to the caller. Visibility is set first, and switchParameters then ends by
// updating the pages for the chosen oscillator.
Merra::COscSampleEditorContainer* CreateOscSampleEditor(CQuorvel* core, Merra::CViewContainer* container, bool visible,
                                                        int32_t oscillator)
{
    Merra::CFrame* frame = container ? container->getFrame() : nullptr;
    auto* page = new Merra::COscSampleEditorContainer(frame, core);
    page->setVisible(visible);
    page->switchParameters(oscillator);
    return page;
}
