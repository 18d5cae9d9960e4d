/*
 * Fills the EQ window with controls bound to the effect's parameters and keeps them in step while
 * the window is shown. Attaching registers the editor with each parameter and detaching undoes
 * that, so the two must stay paired. A change on the GUI thread updates its controls directly; one
 * from another thread only raises an atomic flag, which the next idle message or draw takes down
 * before refreshing every bound control. Drawing puts the spectrum between the background and the
 * child views.
 */
#include "source/editor/fx/CFXEqEditor.h"

#include <cstdio>
#include <cstring>

#include "Controls/Merra_CFFTRenderer.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_TextEdit.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CCloseButton.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/editor/fx/CEQDisplay.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/modmatrix/ModRecords.h"

namespace Merra {

const char* const CFXEqEditor::kTypeNames[kNumTypes] = {"Peak", "LowShlf", "HighShlf", "Lowpass", "Highpass"};

namespace {

// The modulation target the effect host keeps with a band parameter; null for none.
mod_target_t* eqModTargetOf(Ostra::ParameterProperty* property)
{
    // The label is stored without a type, so whatever is kept under this key must be a
    // mod_target_t pointer for the cast to hold.
    return property ? static_cast<mod_target_t*>(property->getValueLabel(CFXManager::kTargetLabelKey)) : nullptr;
}

// A free function because the base class needs the rectangle before any member of the editor
// exists. Only the size comes from the skin; the origin is moved to zero.
CRect eqWindowArea()
{
    CRect area = getSkinFile()->getRect("center.equalizer.container.pos");
    area.moveTo(CPoint(0.0, 0.0));
    return area;
}

}  // namespace

CFXEqEditor::CFXEqEditor(CInsertFX* effect, CFXSmallEqEditor* owner)
    : CViewContainer(eqWindowArea(), nullptr, nullptr), effect_(effect), owner_(owner)
{
    // The window's picture shows through.
    setTransparency(true);
    setMouseableArea(getViewSize());
}

// The stale flag is not taken over, since an atomic cannot be copied, so a copy starts with
// nothing pending.
CFXEqEditor::CFXEqEditor(const CFXEqEditor& other)
    : CViewContainer(other),
      effect_(other.effect_),
      display_(other.display_),
      renderer_(other.renderer_),
      title_(other.title_),
      displayRect_(other.displayRect_),
      owner_(other.owner_),
      ownsRenderer_(false)
{
}

CFXEqEditor::~CFXEqEditor()
{
    if (ownsRenderer_)
        delete renderer_;
}

void CFXEqEditor::buildContent()
{
    // The children go first and the pointers to them are cleared right after, so nothing below can
    // reach a control of the earlier run.
    removeAll(true);
    display_ = nullptr;
    title_ = nullptr;
    CSkinFile* skin = getSkinFile();
    const CRect area(0.0, 0.0, getViewSize().getWidth(), getViewSize().getHeight());
    if (CLabelLayer* labels = createLabelLayer(skin->getLabelItem("center.equalizer.labels"), area))
        addView(labels);

    title_ = createTextEdit(skin->getTextBox("center.equalizer.title"), nullptr, nullptr, "");
    if (title_) {
        title_->setReadoutVisible(false);
        addView(title_);
    }

    const CRect r = skin->getRect("center.equalizer.display.pos");
    addView(new CCloseButton(CRect(r.right - 14.0, r.top, r.right, r.top + 14.0), owner_));

    CEQDisplay::CInfo info;
    fillEQDisplayInfo(info, effect_, r);
    displayRect_ = r;

    auto* renderer = new CFFTRenderer(16, 22050);
    renderer->setFFTSize(CFXSmallEqEditor::kSpectrumSize);
    CColor colour = skin->kDisplayTextColor;
    colour.alpha = 80;
    renderer->setLineColor(colour);
    renderer->setFillColor(colour);
    // In a copy the old renderer still belongs to the original, so it is left alone. From here on
    // this editor owns the one it has just made.
    if (ownsRenderer_)
        delete renderer_;
    renderer_ = renderer;
    ownsRenderer_ = true;

    display_ = new CEQDisplay(info);
    display_->applySkin("center.equalizer.display");
    addView(display_);

    auto property = [this](int32_t id) { return effect_ ? effect_->getProperty(id) : nullptr; };
    struct BandBox {
        const char* key;
        int32_t offset;
    };
    const BandBox boxes[] = {{"center.equalizer.freq%i", 0}, {"center.equalizer.width%i", 2}, {"center.equalizer.gain%i", 1}};
    for (int32_t n = 1; n <= CFXSmallEqEditor::kBands; ++n) {
        // Each band takes a block of five parameter numbers: frequency at 0, gain at 1, width at 2
        // and type at 3. Band 2 starts at 5, so its frequency is 5, gain 6, width 7 and type 8.
        const int32_t first = 5 * (n - 1);
        char key[64];
        for (const BandBox& box : boxes) {
            std::snprintf(key, sizeof(key), box.key, n);
            Ostra::ParameterProperty* parameter = property(first + box.offset);
            if (Merra_TextEdit* edit = createTextEdit(skin->getTextBox(key), nullptr, parameter, "")) {
                edit->setDragEnabled(true);
                edit->setReadoutVisible(true);
                addView(edit);
            }
            createModResponderViewForEditor(this, key, eqModTargetOf(parameter));
        }
        std::snprintf(key, sizeof(key), "center.equalizer.type%i", n);
        if (CCustomOptionMenu* menu =
                createCustomOptionMenu(skin->getTextBox(key), getFrame(), nullptr, kTypeNames, kNumTypes)) {
            // The menu is made without a parameter and bound here. The update then shows the
            // current type instead of waiting for the next change.
            if (Ostra::ParameterProperty* type = property(first + 3)) {
                menu->setParameter(type);
                menu->updateFromParameter(type);
            }
            addView(menu);
        }
    }
    updateTitle();
}

void CFXEqEditor::updateTitle()
{
    if (!title_ || !effect_)
        return;
    const int32_t bus = effect_->getBusIndex();
    const int32_t slot = effect_->getSlotIndex();
    char text[64];
    // Slots count from zero inside and from one in the title, so slot index 2 reads "Slot 3". A
    // long bus name is cut to fit the buffer.
    if (CFXManager::isSendRack(bus))
        std::snprintf(text, sizeof(text), "EQ: SendFX %i", slot + 1);
    else
        std::snprintf(text, sizeof(text), "EQ: %s - Slot %i", CFXManager::getBusName(bus), slot + 1);
    title_->setText(text);
}

CMessageResult CFXEqEditor::notify(CBaseObject* sender, const char* message)
{
    if (message == EQMessages::UpdateEQTitle)
        updateTitle();
    if (message == Notify::kOnEditorIdle)
        updateControlsIfStale();
    // A small editor not shown now still hears closing messages through its open window.
    if (owner_ && owner_->getFrame())
        return CViewContainer::notify(sender, message);
    // The message goes either to the base class or to the owner, not to both, so the owner is not
    // called from here while it has a frame.
    if (owner_)
        owner_->notify(sender, message);
    return kMessageUnknown;
}

void CFXEqEditor::setFrame(CFrame* frame)
{
    CViewContainer::setFrame(frame);
    if (display_)
        display_->setFrame(frame);
}

void CFXEqEditor::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    // The owner's pending analysis runs before the renderer draws, so its result can show in this
    // same pass.
    if (owner_)
        owner_->analyzePendingSpectrum();
    updateControlsIfStale();
    drawSpectrumBackground(*this, context, rect, renderer_, displayRect_);
}

bool CFXEqEditor::attached(CView* parent)
{
    const bool done = CViewContainer::attached(parent);
    // Listening starts before the full refresh. The other way round, a change falling between the
    // two would be missed.
    listenToEffect(true);
    // What changed while the window was closed.
    controlsStale_.store(true);
    updateControlsIfStale();
    if (owner_)
        owner_->setWindowEditorShown(true);
    return done;
}

bool CFXEqEditor::removed(CView* parent)
{
    // Stops the parameter callbacks before the view is detached, so none arrives for a view that
    // has left its window.
    listenToEffect(false);
    if (owner_)
        owner_->setWindowEditorShown(false);
    return CViewContainer::removed(parent);
}

void CFXEqEditor::parameterChanged(Ostra::ParameterProperty* property)
{
    // Views must not be touched from here. The parameter is not remembered, so many changes
    // collapse into one refresh of all controls.
    if (CFXGenericEditor::isOffGuiThread()) {
        controlsStale_.store(true);
        return;
    }
    updateControlsOf(property);
}

void CFXEqEditor::listenToEffect(bool listen)
{
    const int32_t count = effect_ ? effect_->getParameterCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        Ostra::ParameterProperty* property = effect_->getProperty(i);
        if (property && listen)
            property->addListener(this, false);
        else if (property)
            property->removeListener(this);
    }
}

void CFXEqEditor::updateControlsOf(Ostra::ParameterProperty* property)
{
    // A null property stands for all of them. Views that are not controls, and controls without a
    // parameter such as the title, are passed over.
    for (int32_t i = 0; i < getNbViews(); ++i)
        if (auto* control = dynamic_cast<CControl*>(getView(i)))
            if (control->getParameter() && (!property || control->getParameter() == property))
                control->updateFromParameter(control->getParameter());
}

void CFXEqEditor::updateControlsIfStale()
{
    // Reads and clears the flag in one step, before the refresh. A change that arrives during the
    // refresh raises it again and is picked up next time.
    if (controlsStale_.exchange(false))
        updateControlsOf(nullptr);
}

bool CFXEqEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXEqEditor") == 0) || CViewContainer::isTypeOf(className);
}

void drawSpectrumBackground(CViewContainer& container, CDrawContext* context, const CRect& update,
                            CFFTRenderer* renderer, const CRect& display)
{
    if (!context)
        return;
    // The qualified name bypasses the virtual call. CFXEqEditor's override calls this function, so
    // a virtual call would recurse without end.
    container.CViewContainer::drawBackgroundRect(context, update);
    if (!renderer)
        return;
    const CRect saved = context->getClipRectLocal();
    // The clip stops one unit above the display's lower edge and is cut to both the update area
    // and the clip already set. For a display from 10 to 110, drawing ends at 109.
    CRect clip(display.left, display.top, display.right, display.bottom - 1.0);
    clip.bound(update);
    clip.bound(saved);
    context->setClipRect(clip);
    // The renderer gets the whole display rectangle even for a partial update, so the curve keeps
    // its scale and only the clip limits what is painted.
    renderer->draw(context, display);
    // Put back so that the children drawn afterwards are not cut to the display.
    context->setClipRect(saved);
}

}  // namespace Merra
