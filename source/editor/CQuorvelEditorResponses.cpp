// The editor's answers to the messages no view handled, to the controls it listens to, to
// module activations and to tab changes; the custom-shape icons and the mini game's toggle.
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/editor/CQuorvelEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "framework/OstraCallback.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/game/host/ZapfieldAssets.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/game/host/ZapfieldOverlay.h"

namespace {

constexpr int32_t kTagZoom = 0x7A6F6F6D;        // 'zoom'
constexpr int32_t kTagModWheel = 0x6D6F6457;    // 'modW'
constexpr int32_t kTagPitchWheel = 0x70697457;  // 'pitW'
constexpr int32_t kIconElement = 34;            // "icon_blank"
constexpr int32_t kContextIconElement = 16;     // "context_icon_blank"

// The listed position of the tab added at index; -1 while it is not listed.
int32_t positionOfTab(const CDynamicTabView* view, int32_t index)
{
    // An index is fixed when a tab is added, while a position shifts as tabs are hidden. With tabs
    // 0, 1 and 2 added and tab 1 not listed, index 2 is found at position 1, and that is the
    // number selectTab takes.
    const std::vector<CDynamicTabView::TabEntry*>& order = view->getOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i]->index == index)
            return int32_t(i);
    return -1;
}

// The reverse of positionOfTab: turns the selected position back into the index the tab was added
// at. Gives -1 when the selection lies outside the listed order, so it matches no real tab.
int32_t selectedTabIndex(const CDynamicTabView* view)
{
    const std::vector<CDynamicTabView::TabEntry*>& order = view->getOrder();
    const int32_t position = view->getSelected();
    return position >= 0 && position < int32_t(order.size()) ? order[size_t(position)]->index : -1;
}

// Pages may be null, so the callers can pass every page pointer without testing it first.
void setShown(Merra::CView* view, bool visible)
{
    if (view)
        view->setVisible(visible);
}

void switchTo(Merra::COscFreeformEditorContainer* page, int32_t oscillator)
{
    if (page)
        page->switchParameters(oscillator);
}

void switchTo(Merra::CSpectralEditor* page, int32_t oscillator)
{
    if (page)
        page->switchParameters(oscillator);
}

void switchTo(Merra::COscSampleEditorContainer* page, int32_t oscillator)
{
    if (page)
        page->switchParameters(oscillator);
}

// Draws one shape into one icon: the skin's background, then the shape as a white line over
// the plot rectangle, each column the table value of the larger magnitude among its share. The
// icon keeps its own size: a background of another size is stretched over it.
void drawShapeIcon(Merra::CBitmap* icon, Merra::CBitmap* background, const float* table)
{
    const double width = icon->getWidth(), height = icon->getHeight();
    icon->pixelsChanged = true;
    Merra::CDrawContext_AGG& context = icon->ctx;
    context.clearTransparent();
    const Merra::CRect whole(0, 0, width, height);
    // A background of the icon's own size is drawn straight, another size is stretched, and a null
    // or empty one leaves the icon transparent under the line.
    if (background && background->getWidth() == width && background->getHeight() == height)
        background->drawToAggContext(&context, whole, Merra::CPoint());
    else if (background && background->getWidth() > 0 && background->getHeight() > 0)
        background->drawStretched(&context, Merra::CRect(0, 0, background->getWidth(), background->getHeight()), whole,
                                  255);
    context.setLineWidth(2.0);
    // The margins are 5 pixels at the sides and 4 above and below. An icon of 40 x 30 gives 30
    // columns, a centre of 15 and a half height of 11, so +1 is drawn at y = 4 and -1 at y = 26.
    const double left = 5, top = 4, right = width - 5, bottom = height - 4;
    const double centre = (top + bottom) * 0.5;
    const double half = (bottom - top) * 0.5;
    context.setFrameColor(Merra::CColor(255, 255, 255, 255));
    context.setLineWidth(2.5);
    const int32_t columns = int32_t(right - left);
    if (columns <= 0)
        return;
    constexpr int32_t kValues = CCustomLFOShape::envelope_t::kTableSize;
    // At least one value per column, also when the icon has more columns than the table has
    // values. With 20 values and 30 columns the share is 1, and columns 20 to 29 all repeat value
    // 19.
    const int32_t share = std::max(1, kValues / columns);
    int32_t next = 0;
    double previous = 0;
    for (int32_t i = 0; i < columns; ++i) {
        // A column takes at least one value; past the table's end the last value stands.
        const int32_t first = std::min(next, kValues - 1);
        const int32_t count = std::max(1, std::min(share, kValues - first));
        next = first + count;
        const auto [low, high] = std::minmax_element(table + first, table + first + count);
        // The extreme keeps its sign: a column spanning -0.8 to 0.3 is drawn at -0.8. An average
        // would flatten narrow peaks.
        const float value = std::fabs(*low) > std::fabs(*high) ? *low : *high;
        // Pixel rows grow downwards, so a positive value is subtracted from the centre.
        const double y = centre - double(value) * half;
        // The first column has no predecessor and only sets the start point; n columns give n - 1
        // segments. Each segment starts from the previous height cut to a whole pixel, so 9.7
        // continues from 9.
        if (i > 0)
            context.drawLine(left + i - 1, previous, left + i, y);
        previous = std::trunc(y);
    }
}

}  // namespace

// ---- Messages -------------------------------------------------------------------------------------

int32_t CQuorvelEditor::onNotify(Merra::CBaseObject* /*sender*/, const char* message)
{
    // Messages are compared by address, not by text. A sender has to pass the Notify constant
    // itself; another string with the same characters matches nothing here.
    if (message == Notify::ZoomChanged) {
        if (pages.zoomMenu) {
            char text[32];
            // The 0.02 guards the cut to an integer: a factor of 1.15 times 100 comes out just
            // below 115 in floating point and would otherwise read 114%.
            std::snprintf(text, sizeof(text), "%i%%", int32_t(100.0 * getZoomFactor() + 0.02));
            pages.zoomMenu->setDisplayText(text);
            pages.zoomMenu->setDirty(true);
        }
        // Only the zoom message is reported as handled. The tests below do not exclude one another
        // and all end in the 0 at the bottom.
        return 1;
    }
    CDynamicTabView* centre = pages.centerTabs;
    if (message == Notify::CancelTagUpdate)
        tagDatabase_.resetCallbackAndFlag();
    // positionOfTab gives -1 for a tab that is not listed; the max turns that into the first tab.
    if ((message == Notify::ShowOSCSampleEditor || message == Notify::ShowDrumKitSampleEditor) && centre)
        centre->selectTab(std::max(0, positionOfTab(centre, pages.editorTab)));
    // Reports the current tab as if it had just been chosen. The module stays the same, so the
    // sound browser is left alone, but the oscillator's mode is read again and the matching page
    // is shown.
    if (message == Notify::OscSampleChanged && pages.oscillatorTabs)
        onCenterTabChanged(pages.oscillatorTabs, pages.oscillatorTabs->getSelected());
    // Everything that mirrors engine state is read again here: parameters, shape icons, the
    // oscillator page, the lock buttons and the keytrack note. A new view that copies engine state
    // needs its refresh in this block too.
    if (message == Notify::PresetChanged) {
        updateAllParameters();
        redrawCustomShapeIcons();
        if (pages.oscillatorTabs)
            onCenterTabChanged(pages.oscillatorTabs, pages.oscillatorTabs->getSelected());
        applyLockButtons();
        if (pages.keytrackSelector && core_)
            pages.keytrackSelector->setNote(core_->getKeytrackCenterNote());
    }
    // From here until EndSetPreset, onModuleActivationChanged returns at once, so a load that
    // switches many modules does not refresh the whole editor for each one. A Begin without its
    // End would keep those refreshes off.
    if (message == Notify::BeginSetPreset)
        presetLoading_ = true;
    if (message == Notify::EndSetPreset)
        presetLoading_ = false;
    if (message == Notify::CustomLFOShapeChanged)
        redrawCustomShapeIcons();
    // The tab is made visible before its position is asked for, because a hidden tab is not in the
    // listed order and would give -1.
    if (message == Notify::ShowEQTab && centre && pages.eqTab >= 0) {
        centre->setTabVisible(pages.eqTab, true);
        centre->selectTab(positionOfTab(centre, pages.eqTab));
    }
    if (message == Notify::HideEQTab && centre && pages.eqTab >= 0) {
        // Read before the tab is hidden, since hiding it changes the order that the selected
        // position refers to. The first tab is selected only if the hidden tab was the one in
        // front; any other selection is left as it is.
        const int32_t current = selectedTabIndex(centre);
        centre->setTabVisible(pages.eqTab, false);
        if (current == pages.eqTab)
            centre->selectTab(0);
    }
    if (message == Notify::PresetSaved)
        tagDatabase_.fire_update_thread();
    // This and the next message only set the flag. updateOscillatorEditorPages reads it to choose
    // between the wavetable and the spectral page for the table modes.
    if (message == Notify::ShowWaveTableEditor)
        wavetableEditorShown_ = true;
    if (message == Notify::ShowSpectralEditor)
        wavetableEditorShown_ = false;
    if (message == Notify::ShowFreeformEditorOnFreeformSelect) {
        if (centre)
            centre->selectTab(0);
        // Comes back here through the views and sets the flag.
        notify(Notify::ShowWaveTableEditor);
    }
    if (message == Notify::OneSoundBrowserOpen)
        soundBrowserOpen_ = true;
    // Either thread test is enough to toggle directly. From any other thread the toggle is posted
    // to handOver_, so the sender must not count on the game being open or closed when the
    // notification returns.
    if (message == Notify::ToggleZF) {
        // A preset load sends it from its job: the game is built and freed on the GUI thread.
        if (gui::activeWindowSystem().onGuiThread() || std::this_thread::get_id() == openThread_)
            toggleMiniGame();
        else
            handOver_.post([this] { toggleMiniGame(); });
    }
    return 0;
}

void CQuorvelEditor::applyLockButtons()
{
    if (!core_)
        return;
    // Writes 1 or 0, the two sides of the 0.5 threshold by which valueChanged reads the same
    // buttons back. A button that was not built is skipped.
    const auto apply = [](Merra::CControl* button, bool locked) {
        if (!button)
            return;
        button->setValue(locked ? 1.0f : 0.0f);
        button->setDirty(true);
    };
    apply(pages.lockShuffle, core_->isShuffleLocked());
    apply(pages.lockMasterVolume, core_->isMasterVolumeLocked());
    apply(pages.lockMasterFilter, core_->isMasterFilterLocked());
}

// Both are static, so all editors of the process share them. The window pointer is set before the
// running flag and both are cleared together on closing; toggleMiniGame opens a new game if either
// is unset.
Merra::CView* CQuorvelEditor::zapfieldWindow_ = nullptr;
bool CQuorvelEditor::zapfieldRunning_ = false;

// The game runs in one editor of the process at a time; only the editor whose frame holds it
// closes it, so another instance's toggle neither resets this engine nor orphans its game.
void CQuorvelEditor::toggleMiniGame()
{
    if (ZapfieldAssets::findDataExpansion() < 0)
        return;
    Merra::CFrame* frame = getFrame();
    if (!zapfieldWindow_ || !zapfieldRunning_) {
        if (!frame || !core_)
            return;
        // The overlay attaches its game view to the core itself.
        zapfieldWindow_ = createZapfield(frame, core_);
        if (core_->getDispatcher())
            core_->getDispatcher()->reset();
        zapfieldRunning_ = true;
        return;
    }
    if (!frame || zapfieldWindow_->getFrame() != frame)
        return;
    // The core drops its pointer before the frame removes the view. In the other order it could be
    // left with a view that has already been freed.
    if (core_)
        core_->setMiniGameWrapper(nullptr);
    frame->removeView(zapfieldWindow_, true);
    // The pages under the game show again: the frame paints only what it is told changed.
    frame->setDirty(true);
    if (core_ && core_->getDispatcher())
        core_->getDispatcher()->reset();
    zapfieldWindow_ = nullptr;
    zapfieldRunning_ = false;
}

// ---- Custom-shape icons ---------------------------------------------------------------------------

void CQuorvelEditor::redrawCustomShapeIcons()
{
    if (!core_)
        return;
    // Comes before the loop, which draws into customShapeIcons_ without testing the entries.
    makeCustomShapeIcons();
    ++customShapeIconDraws_;
    Merra::CSkinFile* skin = Merra::getSkinFile();
    Merra::CBitmap* backgrounds[2] = {skin->getElementBitmap(kIconElement), skin->getElementBitmap(kContextIconElement)};
    for (int32_t k = 0; k < 3; ++k) {
        CCustomLFOShape::envelope_t* shape = core_->getCustomLFOShape(k);
        if (!shape)
            continue;
        // The table is brought up to date once per shape and then serves both icons, plain and
        // context. They lie in pairs at 2 * k + kind, so shape 2 fills icons 4 and 5.
        shape->updateShapeTable();
        for (int32_t kind = 0; kind < 2; ++kind)
            drawShapeIcon(customShapeIcons_[2 * k + kind], backgrounds[kind], shape->getShapeTable());
    }
}

// ---- Controls -------------------------------------------------------------------------------------

void CQuorvelEditor::valueChanged(Merra::CControl* control)
{
    if (!control)
        return;
    // Controls are not the only callers: updateOscillatorEditorPages passes in the overlay
    // switches to repeat their present state. Code added here must therefore bear being run
    // without a user action.
    const int32_t tag = control->getTag();
    if (tag == kTagZoom)
        if (auto* menu = dynamic_cast<Merra::COptionMenu*>(control))
            if (Merra::CMenuItem* entry = menu->getCurrent()) {
                // The entry's tag is the zoom in percent, so 150 becomes 1.5. The value stored is
                // computed from getZoomFactor after the change, so the registry gets the factor in
                // force and not the one asked for.
                setZoomFactor(entry->getTag() / 100.0);
                CQuorvel::writeRegistryInt("EditorScale", int32_t(100.0 * getZoomFactor() + 0.02));
            }
    if ((tag == kTagModWheel || tag == kTagPitchWheel) && core_) {
        const float value = control->getValue();
        Ostra::MidiRecord record;
        if (tag == kTagModWheel) {
            record.bytes[0] = 0xB0;
            record.bytes[1] = 1;
            // Cut, not rounded, to the 7 bits of a MIDI data byte: 0.5 gives 63 and 1.0 gives 127.
            // The record carries the uncut value beside the bytes. 0xB0 is a control change on the
            // first channel, and controller 1 is the modulation wheel.
            record.bytes[2] = uint8_t(int32_t(value * 127.0f));
            record.kind = Ostra::MidiRecord::kController;
            record.valueA.valueFloat = value;
            record.valueB.controllerNumber = 1;
        } else {
            // 8152 rather than 8191: the wheel's ends stay inside the 14-bit range.
            const float bend = 2.0f * value - 1.0f;
            // The 14-bit bend divided by 128: the whole part is the high byte, the fraction times
            // 128 the low byte, which MIDI sends first. The wheel's middle gives 64.0, so bytes 0
            // and 64; its top gives 16344 / 128 = 127.6875, so 88 and 127; its bottom gives 40 /
            // 128, so 40 and 0.
            const double coarse = (8192.0 + 8152.0 * double(bend)) / 128.0;
            record.bytes[0] = 0xE0;
            record.bytes[1] = uint8_t(int32_t((coarse - std::trunc(coarse)) * 128.0));
            record.bytes[2] = uint8_t(int32_t(std::floor(coarse)));
            record.kind = Ostra::MidiRecord::kPitchBend;
            record.valueA.valueFloat = bend;
        }
        // The engine gets the event directly and the host, if there is one, gets the same record,
        // so a wheel moved on screen both sounds and reaches the host.
        core_->injectMidiEvent(record);
        if (Ostra::OstraCallback* host = getHostCallback())
            host->sendMidiEvent(&record);
    }
    if (core_) {
        // Read for whichever control called, but used only when it is one of the three lock
        // buttons. A lock button that was not built is null and cannot match, since control was
        // tested above.
        const bool locked = control->getValue() > 0.5f;
        if (control == pages.lockShuffle)
            core_->setShuffleLocked(locked);
        else if (control == pages.lockMasterVolume)
            core_->setMasterVolumeLocked(locked);
        else if (control == pages.lockMasterFilter)
            core_->setMasterFilterLocked(locked);
    }
    // Sends a message only at exactly 0 or 1; a value in between changes nothing. The switch's
    // position is the one source for whether the overlay shows.
    const auto overlaySwitch = [this, control](Merra::CControl* which, const char* hide, const char* show) {
        if (control != which)
            return;
        if (control->getValue() == 0.0f)
            notify(hide);
        else if (control->getValue() == 1.0f)
            notify(show);
    };
    overlaySwitch(pages.resamplerOverlaySwitch, Notify::HideWaveTableSampleOverlay, Notify::ShowWaveTableSampleOverlay);
    overlaySwitch(pages.granularOverlaySwitch, Notify::HideGranularSampleOverlay, Notify::ShowGranularSampleOverlay);
    // Clamped before the cast, because a note of -1 would wrap to 255 in a uint8_t.
    if (control == pages.keytrackSelector && core_)
        core_->setKeytrackCenterNote(uint8_t(std::clamp(pages.keytrackSelector->getNote(), 0, 127)));
}

// The MIDI side only stores the values; the GUI thread hands them to the views.
void CQuorvelEditor::showWheelValues()
{
    // The counter is read before the values. A store counted after this load makes the next call
    // differ from wheelStoresShown_ and run again, so the last wheel position is not missed.
    const uint32_t stores = wheelStores_.load(std::memory_order_acquire);
    // The view pointers are compared as well as the counter: freshly built wheels need the stored
    // values even if no wheel has moved since.
    if (stores == wheelStoresShown_ && pages.modWheel == wheelViewsShown_[0] && pages.pitchWheel == wheelViewsShown_[1])
        return;
    wheelStoresShown_ = stores;
    wheelViewsShown_[0] = pages.modWheel;
    wheelViewsShown_[1] = pages.pitchWheel;
    if (!isOpen())
        return;
    const auto show = [](Merra::CControl* view, float value) {
        // An equal value is skipped, so a wheel is repainted only when it has something new to
        // show.
        if (!view || view->getValue() == value)
            return;
        view->setValue(value);
        view->setDirty(true);
    };
    show(pages.modWheel, modWheel_.load());
    show(pages.pitchWheel, pitchWheel_.load());
}

// ---- Modules and tabs -----------------------------------------------------------------------------

void CQuorvelEditor::moduleActivated(CBasicModule* module, const char* /*label*/) { onModuleActivationChanged(module); }

void CQuorvelEditor::moduleDeactivated(CBasicModule* module, const char* /*label*/)
{
    // Both directions take the same path, because the refresh reads the present state and does not
    // need to know which way the module went.
    onModuleActivationChanged(module);
}

void CQuorvelEditor::onModuleActivationChanged(CBasicModule* /*module*/)
{
    // Without a window no view is bound to a parameter.
    Merra::CFrame* frame = getFrame();
    if (presetLoading_ || !frame)
        return;
    // A single module change then sends the message a new preset sends, so the views refresh in
    // the same way. Inside a load this point is not reached, as presetLoading_ is set.
    updateAllParameters();
    // A load's job activates modules too: the frame then hears it on the GUI thread.
    if (offViewThread())
        notify(Notify::PresetChanged);
    else
        frame->notify(nullptr, Notify::PresetChanged);
}

void CQuorvelEditor::onCenterTabChanged(CDynamicTabView* tabView, int32_t index)
{
    if (!tabView)
        return;
    Merra::CFrame* frame = getFrame();
    if (tabView == pages.oscillatorTabs) {
        CBasicModule* previous = currentModule_;
        // Set before the page update, which reads currentModule_ to decide what to show.
        currentModule_ = tabView->getTabModule(index);
        updateOscillatorEditorPages(frame);
        // The calls from onNotify pass the tab already selected and stop here, so a plain refresh
        // does not close or move the sound browser.
        if (currentModule_ != previous) {
            // Cleared, then asked: the flag stays false unless a browser answers. The question
            // precedes the hide message, so the flag holds the state from before the switch, and
            // an open browser is shown again for the new module.
            soundBrowserOpen_ = false;
            // An open sound browser answers "Notify:OneSoundBrowserOpen" during this call.
            notify(Notify::QuerySoundBrowserState);
            if (frame)
                frame->notify(nullptr, Notify::HideOscSoundBrowser);
            if (soundBrowserOpen_ && frame)
                frame->notify(nullptr, Notify::ShowCorrectSoundBrowser);
        }
    }
    if (tabView == pages.centerTabs)
        updateOscillatorEditorPages(frame);
}

void CQuorvelEditor::updateOscillatorEditorPages(Merra::CFrame* frame)
{
    PageViews& p = pages;
    // No module counts as the drum kit, so a tab without one shows the drum kit page.
    const int32_t type = currentModule_ ? currentModule_->getModuleType() : kModuleDrumKit;
    const int32_t index = currentModule_ ? currentModule_->getIndex() : 0;
    if (type == kModuleDrumKit) {
        setShown(p.drumKitSampleEditor, true);
        setShown(p.spectralEditor, false);
        setShown(p.sampleEditor, false);
        setShown(p.wavetableEditor, false);
        setShown(p.resamplerOverlaySwitch, false);
        setShown(p.resamplerOverlay, false);
        setShown(p.granularEditor, false);
        return;
    }
    // Any module other than a drum kit or an oscillator gives null here, and the pages stay as
    // they are.
    COscillator* oscillator = type == kModuleOscillator && core_ ? core_->getOscillator(index) : nullptr;
    if (!oscillator)
        return;
    enum { kSpectral, kTables, kResampler, kSample, kGranular } page = kSpectral;
    const int32_t tableMode = oscillator->sourceKind;
    // Mode 0 is split by source kind: 1 shows the tables, 2 and 3 the resampler, and anything else
    // stays on the spectral page. Modes 1 and 2 choose sample and granular whatever the kind, so
    // mode 1 with kind 3 is still the sample page.
    if (oscillator->generatorMode == 0 && tableMode == 1)
        page = kTables;
    else if (oscillator->generatorMode == 0 && (tableMode == 2 || tableMode == 3))
        page = kResampler;
    else if (oscillator->generatorMode == 1)
        page = kSample;
    else if (oscillator->generatorMode == 2)
        page = kGranular;
    const bool tables = page == kTables || page == kResampler;
    setShown(p.drumKitSampleEditor, false);
    // In the table modes exactly one of the spectral and wavetable pages is visible, and
    // wavetableEditorShown_ says which. Outside them the flag has no effect.
    setShown(p.spectralEditor, page == kSpectral || (tables && !wavetableEditorShown_));
    setShown(p.sampleEditor, page == kSample);
    setShown(p.wavetableEditor, tables && wavetableEditorShown_);
    setShown(p.resamplerOverlaySwitch, page == kResampler);
    setShown(p.resamplerOverlay, page == kResampler);
    setShown(p.granularEditor, page == kGranular);
    setShown(p.granularOverlay, page == kGranular);
    setShown(p.granularOverlaySwitch, page == kGranular);

    switch (page) {
    case kSpectral:
        switchTo(p.spectralEditor, index);
        break;
    case kTables:
        // Both pages follow the oscillator though only one is visible, so the hidden one is
        // already on the right oscillator when the flag changes.
        switchTo(p.wavetableEditor, index);
        switchTo(p.spectralEditor, index);
        break;
    case kResampler:
        switchTo(p.spectralEditor, index);
        switchTo(p.wavetableEditor, index);
        if (p.resamplerOverlay)
            p.resamplerOverlay->setOscillator(index);
        // After the page, which shows the overlay with its control set: the switch has the
        // last word, so an overlay switched off stays off.
        if (p.resamplerOverlaySwitch)
            valueChanged(p.resamplerOverlaySwitch);
        break;
    case kSample:
        switchTo(p.sampleEditor, index);
        break;
    case kGranular:
        if (p.granularOverlaySwitch)
            valueChanged(p.granularOverlaySwitch);
        if (p.granularEditor)
            p.granularEditor->switchParameters(index);
        // Raised to the front after it is given its oscillator, so the overlay is not covered by
        // the granular page it belongs to.
        if (p.granularOverlay) {
            p.granularOverlay->setOscillator(index);
            if (frame)
                frame->bringToFront(p.granularOverlay);
        }
        break;
    }
    if (frame)
        frame->notify(nullptr, tables ? Notify::EnableEditorsAdditionalTAB : Notify::DisableEditorsAdditionalTAB);
}

void CQuorvelEditor::addViewToEQTab(Merra::CView* view)
{
    // A negative eqTab means there is no such tab. The call then does nothing, and the caller is
    // not told.
    if (pages.centerTabs && pages.eqTab >= 0 && view)
        pages.centerTabs->addViewToTab(pages.eqTab, view);
}

void CQuorvelEditor::removeViewFromEQTab(Merra::CView* view)
{
    if (pages.centerTabs && pages.eqTab >= 0 && view)
        pages.centerTabs->removeViewFromTab(pages.eqTab, view);
}
