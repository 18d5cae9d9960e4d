/*
 * Shows the Master EQ's curve over a live spectrum and runs the EQ window that edits the same
 * effect. The window's editor is created once with this one and moved in and out of a window that
 * exists only while open, so closing takes the editor out before the window goes. Sample buffers
 * travel one way through a single slot: refreshCurve fills it on the audio thread, and
 * analyzePendingSpectrum empties it on the GUI thread at an idle message or a draw. Atomic flags
 * kept by the GUI side answer the audio thread's isShown without a view call.
 */
#include "source/editor/fx/CFXSmallEqEditor.h"

#include <cstdio>
#include <cstring>

#include "Controls/Merra_CFFTRenderer.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CEQPopupWindow.h"
#include "source/editor/fx/CFXEqEditor.h"
#include "source/editor/fx/CSoftButton.h"
#include "source/engine/CoreNotifications.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

namespace EQMessages {
// Receivers compare the pointer and not the text, so a sender has to pass these very arrays;
// another string with equal characters would not match.
const char OpenEQPopup[] = "@OpenEQPopup";
const char CloseEQPopup[] = "@CloseEQPopup";
const char UpdateEQTitle[] = "@UpdateEQTitle";
}  // namespace EQMessages

// Each band takes five consecutive ids: frequency, gain, q, type and enable. For b = 2 the gain is
// id 5 * 2 + 1 = 11. Without an effect the bands keep the values the caller's info came with,
// while the rect and the band count are still set.
void fillEQDisplayInfo(CEQDisplay::CInfo& info, CInsertFX* effect, const CRect& rect)
{
    info.rect = rect;
    info.bandCount = CFXSmallEqEditor::kBands;
    for (int32_t b = 0; b < CFXSmallEqEditor::kBands; ++b) {
        CEQDisplay::band_t& band = info.bands[size_t(b)];
        if (!effect)
            continue;
        band.frequency = effect->getProperty(5 * b);
        band.gain = effect->getProperty(5 * b + 1);
        band.q = effect->getProperty(5 * b + 2);
        band.type = effect->getProperty(5 * b + 3);
        band.enable = effect->getProperty(5 * b + 4);
        band.typeSelectable = 1;
        band.frequencyModulation = effect->getParameter(5 * b);
        band.gainModulation = effect->getParameter(5 * b + 1);
        band.qModulation = effect->getParameter(5 * b + 2);
        band.typeModulation = effect->getParameter(5 * b + 3);
    }
}

namespace {

// Null for a missing frame and for a frame with another kind of editor; callers then skip the work
// on the EQ tab.
CQuorvelEditor* quorvelEditorOf(CFrame* frame)
{
    return frame ? dynamic_cast<CQuorvelEditor*>(frame->getEditor()) : nullptr;
}

}  // namespace

// The window editor has to exist before build, which also fills its content.
CFXSmallEqEditor::CFXSmallEqEditor(CFXMasterEQ* effect) : CFXGenericEditor(effect), eq_(effect)
{
    // The editor's first reference is ours.
    windowEditor_ = new CFXEqEditor(effect, this);
    build();
}

CFXSmallEqEditor::CFXSmallEqEditor(const CFXSmallEqEditor& other)
    : CFXGenericEditor(other),
      eq_(other.eq_),
      popup_(other.popup_),
      openButton_(other.openButton_),
      windowEditor_(other.windowEditor_),
      displayRect_(other.displayRect_),
      renderer_(other.renderer_),
      display_(other.display_),
      ownsShared_(false)
{
}

// A copy returns at once because the window, window editor and renderer belong to the original.
// The window editor leaves an open window first, with no forget, so that the reference held here
// is still valid for the release further down.
CFXSmallEqEditor::~CFXSmallEqEditor()
{
    if (!ownsShared_)
        return;
    if (popup_) {
        popup_->removeView(windowEditor_, false);
        popup_->clearOwner();
        if (popup_->getFrame() && popup_->getParentView()) {
            if (CQuorvelEditor* editor = quorvelEditorOf(popup_->getFrame()))
                editor->removeViewFromEQTab(popup_);
        } else if (!popup_->getParentView()) {
            // A window without a parent has no page to release it, so that falls to this editor.
            popup_->forget();
        }
        popup_ = nullptr;
    }
    if (windowEditor_)
        windowEditor_->forget();
    delete renderer_;
}

// Runs at construction and after every reskin, so whatever it creates must either be a child view
// or replace its predecessor, as the renderer does.
void CFXSmallEqEditor::build()
{
    CSkinFile* skin = getSkinFile();
    setMouseEnabled(true);
    addLabelLayer("fx.insertfx.equalizer.labels");
    if (windowEditor_)
        windowEditor_->buildContent();

    CEQDisplay::CInfo info;
    fillEQDisplayInfo(info, getEffect(), skin->getRect("fx.insertfx.equalizer.display.pos"));
    display_ = new CEQDisplay(info);
    display_->applySkin("fx.insertfx.equalizer.display");
    displayRect_ = info.rect;
    addView(display_);

    // GUI thread only: the audio thread never touches a renderer.
    auto* renderer = new CFFTRenderer(22, 22050);
    renderer->setFFTSize(kSpectrumSize);
    CColor colour = skin->kDisplayTextColor;
    // 80 of 255 is roughly a third opaque, so the spectrum stays faint.
    colour.alpha = 80;
    renderer->setLineColor(colour);
    renderer->setFillColor(colour);
    delete renderer_;
    renderer_ = renderer;

    CInsertFX* effect = getEffect();
    char key[64];
    // The skin counts bands from 1 and the effect's ids from 0: n = 3 with offset 1 reads the key
    // "fx.insertfx.equalizer.gain3" and the parameter 5 * 2 + 1 = 11.
    for (int32_t n = 1; n <= kBands; ++n) {
        for (const auto& [pattern, offset] : {std::pair<const char*, int32_t>{"fx.insertfx.equalizer.freq%i", 0},
                                               std::pair<const char*, int32_t>{"fx.insertfx.equalizer.gain%i", 1}}) {
            std::snprintf(key, sizeof(key), pattern, n);
            Ostra::ParameterProperty* parameter = effect ? effect->getProperty(5 * (n - 1) + offset) : nullptr;
            if (Merra_TextEdit* box = addTextBox(key, parameter)) {
                box->setDragEnabled(true);
                box->setReadoutVisible(true);
            }
            auto* target = parameter ? static_cast<mod_target_t*>(parameter->getValueLabel(CFXManager::kTargetLabelKey))
                                     : nullptr;
            createModResponderViewForEditor(this, key, target);
        }
    }

    openButton_ = new CSoftButton("fx.insertfx.equalizer.button.open");
    addView(openButton_);
    openButton_->setCaption("Open");
    addPresetBrowser(CRect(2, 2, 184, 23));
}

void CFXSmallEqEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

// The child pointers are dropped before the base removes the views, so notify can't compare a
// sender with a button that is gone. The renderer is no view and stays until the next build or the
// destructor.
bool CFXSmallEqEditor::removeAll(bool withForget)
{
    openButton_ = nullptr;
    display_ = nullptr;
    return CFXGenericEditor::removeAll(withForget);
}

// Expects no open window, which notify checks: popup_ is overwritten here. The window editor goes
// in last, and only then is the title updated.
void CFXSmallEqEditor::openWindow()
{
    CFrame* frame = getFrame();
    CFrameLock lock(frame);
    CSkinFile* skin = getSkinFile();
    auto* window = new CEQPopupWindow(skin->getRect("center.equalizer.container.pos"), frame, this);
    CBitmap* background = skin->getBitmap("center.equalizer.container.image_path");
    if (!background)
        background = skin->getBitmap("center.equalizer.container.image_path");
    if (CQuorvelEditor* editor = quorvelEditorOf(frame))
        editor->addViewToEQTab(window);
    window->setBackground(background);
    popup_ = window;
    window->setVisible(true);
    window->addView(windowEditor_);
    windowEditor_->notify(this, EQMessages::UpdateEQTitle);
}

// Does nothing when no window is open, so callers need not test for that.
void CFXSmallEqEditor::closeWindow()
{
    CEQPopupWindow* window = popup_;
    if (!window)
        return;
    // Read before the removal, since the window editor has no frame to ask once it is out of the
    // window.
    CFrame* shownIn = windowEditor_ ? windowEditor_->getFrame() : nullptr;
    window->clearOwner();
    {
        CFrameLock lock(shownIn);
        // False keeps the reference held by this editor, so the same window editor can go into the
        // next window.
        window->removeView(windowEditor_, false);
        if (window->getParentView()) {
            // The tab's page releases the window once its round is over.
            if (CQuorvelEditor* editor = quorvelEditorOf(window->getFrame()))
                editor->removeViewFromEQTab(window);
        }
    }
    popup_ = nullptr;
    if (!window->getParentView())
        window->forget();
    if (shownIn)
        shownIn->setDirty(true);
}

// An open message from this editor's own button opens the window, or just brings up the tab if it
// is open already; from any other sender it closes the window. Every message goes on to the base
// afterwards, including those handled here.
CMessageResult CFXSmallEqEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == EQMessages::OpenEQPopup) {
        if (sender == openButton_ && openButton_) {
            if (!popup_)
                openWindow();
            if (CFrame* frame = getFrame()) {
                frame->setDirty(true);
                frame->notify(this, Notify::ShowEQTab);
            }
        } else if (popup_) {
            closeWindow();
        }
    } else if (message == EQMessages::CloseEQPopup || message == Notify::EditorWillBeClosed ||
               message == Notify::EndSetPreset) {
        if (popup_) {
            // Taken before closeWindow for the same reason as there: afterwards the frame that
            // must hide the tab can't be reached through the window editor.
            CFrame* shownIn = windowEditor_ ? windowEditor_->getFrame() : nullptr;
            closeWindow();
            if (shownIn)
                shownIn->notify(this, Notify::HideEQTab);
        }
    } else if (message == Notify::kOnEditorIdle) {
        analyzePendingSpectrum();
    }
    return CFXGenericEditor::notify(sender, message);
}

void CFXSmallEqEditor::notifyDisplay()
{
    tellListener("notifyDisplay");
    if (popup_)
        popup_->notify(this, EQMessages::UpdateEQTitle);
}

// ---- The spectrum ------------------------------------------------------------------------------

void CFXSmallEqEditor::refreshCurve()
{
    if (!eq_ || handoverPending_.load(std::memory_order_acquire))
        return;
    int32_t size = 0;
    const float* buffer = eq_->getAnalyzerBuffer(&size);
    if (!buffer || size < kSpectrumSize)
        return;
    std::memcpy(handover_.data(), buffer, sizeof(float) * size_t(kSpectrumSize));
    handoverSequence_.fetch_add(1, std::memory_order_relaxed);
    // The release store comes last: it publishes the samples and the sequence number to the thread
    // that sees the flag with acquire, which is why the counter itself can be relaxed.
    handoverPending_.store(true, std::memory_order_release);
}

bool CFXSmallEqEditor::isShown() const
{
    return forcedShown_.load(std::memory_order_acquire) || smallShown_.load(std::memory_order_acquire) ||
           windowShown_.load(std::memory_order_acquire);
}

bool CFXSmallEqEditor::isPopupEditorVisible() const
{
    return popup_ && windowEditor_ && windowEditor_->getParentView() && windowEditor_->getFrame() &&
           windowEditor_->isVisibleInHierarchy();
}

bool CFXSmallEqEditor::analyzePendingSpectrum()
{
    if (!handoverPending_.load(std::memory_order_acquire))
        return false;
    // Stricter than smallShown_, which looks at this view's own visibility and not at its
    // parents'. A buffer can therefore arrive when neither display is visible; it is then
    // discarded and the result is false.
    const bool smallVisible = renderer_ && getFrame() && isVisibleInHierarchy();
    CFFTRenderer* windowRenderer = isPopupEditorVisible() ? windowEditor_->getRenderer() : nullptr;
    CFFTRenderer* analyser = smallVisible ? renderer_ : windowRenderer;
    if (analyser) {
        analyser->pushSamples(handover_.data(), kSpectrumSize, nullptr);
        analyser->processFrame();
        analysedSequence_ = handoverSequence_.load(std::memory_order_relaxed);
        ++analyses_;
        if (smallVisible)
            setDirty(true);
        // With both displays visible the analysis runs once, here, and the window receives the
        // result. With the window alone its renderer was the analyser and has nothing to copy.
        if (windowRenderer) {
            if (analyser != windowRenderer)
                windowRenderer->copyBuffers(renderer_);
            windowEditor_->setDirty(true);
        }
    }
    // Cleared only after the samples were read, because from this store on the audio thread may
    // overwrite the slot.
    handoverPending_.store(false, std::memory_order_release);
    return analyser != nullptr;
}

// Whichever comes first, idle pass or drawing, analyses the waiting buffer; the other finds the
// slot empty and works with the result.
void CFXSmallEqEditor::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    analyzePendingSpectrum();
    drawSpectrumBackground(*this, context, rect, renderer_, displayRect_);
}

// ---- Visibility for the audio thread -------------------------------------------------------------

void CFXSmallEqEditor::updateShownFlag() { smallShown_.store(attachedNow_ && isVisible(), std::memory_order_release); }

bool CFXSmallEqEditor::attached(CView* parent)
{
    const bool done = CFXGenericEditor::attached(parent);
    attachedNow_ = true;
    updateShownFlag();
    return done;
}

// The flag falls before the base detaches the view, so the audio thread is told to stop early
// rather than late.
bool CFXSmallEqEditor::removed(CView* parent)
{
    attachedNow_ = false;
    updateShownFlag();
    return CFXGenericEditor::removed(parent);
}

void CFXSmallEqEditor::setVisible(bool visible)
{
    CFXGenericEditor::setVisible(visible);
    updateShownFlag();
}

void CFXSmallEqEditor::setDirty(bool dirty)
{
    tellListener(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

bool CFXSmallEqEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXSmallEqEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
