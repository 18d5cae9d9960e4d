// The wavetable browser as a view: the name with its arrows and their fades, the clicks on the
// arrows and the name, the wheel, the hand-over to the sound browser, the pop-up menu and what a
// choice does to the oscillator (one undo step "OSC changed" per click or choice).

#include <algorithm>
#include <cmath>
#include <memory>

#include "CORE/Lock.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "source/content/ExpansionFile.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

constexpr const char kUndoText[] = "OSC changed";
constexpr const char kUpdatingText[] = "UPDATING CONTENT...";
const Merra::CColor kUpdatingColour(214, 145, 70, 255);
const Merra::CColor kFailureColour(255, 0, 0, 255);
constexpr double kUpdatingFontSize = 8.0;
using namespace OscillatorKinds;

// Turns the fade's progress into the opacity of the lit arrow, falling as the fade runs: progress
// 0.25 gives 0.75 * 255 = 191.25, cut to 191. The clamp catches a progress outside 0 to 1, which
// would otherwise wrap when narrowed to a byte. A finished fade gives 0, and drawArrow takes that
// as nothing to blend.
uint8_t fadeAlpha(Merra::CAnimationTimer& fade)
{
    const float progress = fade.getProgress();
    if (fade.isFinished())
        return 0;
    return uint8_t(std::clamp(int32_t((1.0f - progress) * 255.0f), 0, 255));
}

// The bitmap holds two pictures, one above the other: the resting arrow at the top and the lit one
// starting a full rectangle height below it. The resting arrow is drawn first and the lit one is
// blended over it, so the arrow dims back to rest as the alpha drops. The rectangle's height must
// therefore match the height of one picture. A missing bitmap draws nothing.
void drawArrow(Merra::CDrawContext* context, Merra::CBitmap* bitmap, const Merra::CRect& rect,
               Merra::CAnimationTimer& fade)
{
    if (!bitmap)
        return;
    bitmap->draw(context, rect, Merra::CPoint());
    const uint8_t alpha = fadeAlpha(fade);
    if (alpha > 0)
        bitmap->drawAlphaBlend(context, rect, Merra::CPoint(0, rect.getHeight()), alpha);
}

}  // namespace

void CWaveTableBrowser::draw(Merra::CDrawContext* context)
{
    // The dirty flag is cleared on this path too, so a hidden view does not keep asking to be
    // redrawn.
    if (info_.hidden || !context) {
        setDirty(false);
        return;
    }
    const Merra::CRect& size = getViewSize();
    // While content is updating the notice replaces the name and both arrows. onMouseDown makes
    // the same test, so nothing can be clicked that is not shown.
    if (isUpdating()) {
        context->setFont(&Merra::standardFont, kUpdatingFontSize, 1);
        context->setFontColor(kUpdatingColour);
        context->drawString(kUpdatingText, size, true, Merra::kCenterText);
        setDirty(false);
        return;
    }
    context->setFont(&Merra::kFontOswald, fontSize_, fontStyle_);
    // failure_ belongs to the last choice: selectEntry clears it before loading and keepLoadResult
    // sets it, so the name stays in the failure colour until another choice is made.
    context->setFontColor(failure_ ? kFailureColour : textColour_);
    context->drawString(name_.c_str(), size, true, Merra::kCenterText);
    drawArrow(context, info_.previousArrow, previousRect_, previousFade_);
    drawArrow(context, info_.nextArrow, nextRect_, nextFade_);
    if (info_.menuButton)
        info_.menuButton->draw(context, menuButtonRect_, Merra::CPoint());
    setDirty(false);
}

// ---- Mouse ----------------------------------------------------------------------------------

Merra::CMouseEventResult CWaveTableBrowser::onMouseDown(Merra::CPoint& where, const Merra::CButtonState& buttons)
{
    if (isUpdating())
        return Merra::kMouseEventHandled;
    previousPressed_ = previousRect_.pointInside(where);
    nextPressed_ = nextRect_.pointInside(where);
    if (previousPressed_ || nextPressed_) {
        // The direction comes from previousPressed_ alone, so a point inside both rectangles steps
        // backwards.
        stepArrow(!previousPressed_);
        return Merra::kMouseEventHandled;
    }

    // A hidden sound browser opens on a click unless Alt is held, and a shown one closes on a
    // right click. The other cases fall through: Alt with a hidden browser reaches the pop-up
    // menu, while a plain left click with a shown browser only redraws this view.
    if (!oldStyle_ && soundBrowser_) {
        soundBrowser_->notify(info_.stackerAware ? nullptr : this, Notify::SoundBrowserStackerSetup);
        const bool shown = soundBrowser_->isVisibleInHierarchy();
        if (!shown && !(buttons & Merra::kAlt)) {
            soundBrowser_->setVisible(true);
            return Merra::kMouseEventHandled;
        }
        if (shown && (buttons & Merra::kRButton)) {
            soundBrowser_->setVisible(false);
            return Merra::kMouseEventHandled;
        }
    }
    // Tested again rather than taken from the branch above, because the old style and a view
    // without a sound browser skip that branch and must still get the menu.
    if (!soundBrowser_ || !soundBrowser_->isVisibleInHierarchy())
        openPopupMenu();
    setDirty(true);
    return Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

Merra::CMouseEventResult CWaveTableBrowser::onMouseUp(Merra::CPoint&, const Merra::CButtonState&)
{
    previousPressed_ = nextPressed_ = false;
    setDirty(true);
    return Merra::kMouseEventHandled;
}

Merra::CMouseEventResult CWaveTableBrowser::onMouseMoved(Merra::CPoint&, const Merra::CButtonState&)
{
    return Merra::kMouseEventNotHandled;
}

// Only the sign of the distance counts: a negative one steps to the next sound, while zero or more
// steps to the previous one, a single step per event however large the distance. Without a sound
// browser nothing changes, yet the event is still reported as used.
bool CWaveTableBrowser::onWheel(const Merra::CPoint&, float distance, const Merra::CButtonState&)
{
    if (soundBrowser_) {
        soundBrowser_->notify(soundBrowser_, distance < 0 ? Notify::Next : Notify::Previous);
        refreshName();
        setDirty(true);
    }
    return true;
}

// With a sound browser the step is delegated to it and the name is read back afterwards. Without
// one, the neighbour in the content index is chosen here, inside an undo bracket. Either way the
// arrow's fade starts and the hint shows the resulting name.
void CWaveTableBrowser::stepArrow(bool next)
{
    (next ? nextFade_ : previousFade_).start();
    // The sound browser's load records its own step; only the browser's own choice needs one.
    CUndoHandler* undo = info_.core && !soundBrowser_ ? info_.core->getUndoHandler() : nullptr;
    if (undo)
        undo->beginOscillatorEdit(info_.oscillator);
    if (soundBrowser_) {
        soundBrowser_->notify(soundBrowser_, next ? Notify::Next : Notify::Previous);
        refreshName();
    } else {
        // A negative id means there is nothing to step to, so the selection and the name are left
        // alone.
        const int32_t id = steppedEntryId(next ? 1 : -1);
        if (id >= 0) {
            selectEntry(id, slot_);
            setNameForEntry(id);
        }
    }
    showHint();
    setDirty(true);
    if (undo)
        undo->endOscillatorEdit(info_.oscillator, kUndoText);
}

// Finds the neighbour of the current entry in index order, wrapping at both ends. It returns an
// entry id, not a position, or -1 when there is no content or the index is empty.
int32_t CWaveTableBrowser::steppedEntryId(int32_t step) const
{
    if (!content_ || content_->index.empty())
        return -1;
    const auto count = int32_t(content_->index.size());
    // An id that is not in the index, such as one of the special choices, counts as position 0: a
    // step forward then lands on position 1 and a step back on the last entry. If an id occurs
    // twice, the last occurrence is used.
    int32_t position = 0;
    for (int32_t i = 0; i < count; ++i)
        if (content_->index[size_t(i)]->id == currentId_)
            position = i;
    // The remainder of a negative number is negative in C++, hence the added count. With 5
    // entries, position 0 and step -1: -1 % 5 is -1, plus 5 is 4, the last entry. From position 4
    // with step 1 it gives 0.
    position = ((position + step) % count + count) % count;
    return content_->index[size_t(position)]->id;
}

void CWaveTableBrowser::showHint()
{
    if (Merra::CFrame* frame = getFrame())
        frame->setHintText(name_.c_str());
}

void CWaveTableBrowser::openPopupMenu()
{
    popupMenu_->setListener(this);
    popupMenu_->setFrame(getFrame());
    Merra::CRect rect = getViewSize();
    Merra::convertRectToAncestor(nullptr, this, rect);
    popupMenu_->setViewSize(rect, false);
    // Old marks have to go first, because the loop below only sets marks. It stops at the first
    // item that is, or contains, the current entry.
    popupMenu_->uncheckAll();
    for (Merra::CMenuItem* item : *popupMenu_->getItems()) {
        if (item->isTitle() || item->isSeparator())
            continue;
        if (!item->getSubmenu() && item->getTag() == currentId_) {
            item->setChecked(true);
            break;
        }
        if (item->getSubmenu() && checkMenuEntry(item->getSubmenu(), currentId_)) {
            item->setChecked(true);
            break;
        }
    }
    popupMenu_->popup();
}

// Searches depth first and sets the marks while returning, so each submenu item on the way down to
// the match is checked along with the match itself. Without a match it returns false and marks
// nothing.
bool CWaveTableBrowser::checkMenuEntry(Merra::COptionMenu* menu, int32_t id)
{
    if (!menu)
        return false;
    for (Merra::CMenuItem* item : *menu->getItems()) {
        if (item->isTitle() || item->isSeparator())
            continue;
        if (Merra::COptionMenu* sub = item->getSubmenu()) {
            if (checkMenuEntry(sub, id)) {
                item->setChecked(true);
                return true;
            }
        } else if (item->getTag() == id) {
            item->setChecked(true);
            return true;
        }
    }
    return false;
}

// ---- Choices --------------------------------------------------------------------------------

void CWaveTableBrowser::valueChanged(Merra::CControl* control)
{
    auto* menu = dynamic_cast<Merra::COptionMenu*>(control);
    Merra::CMenuItem* item = menu ? menu->getCurrent() : nullptr;
    if (!item)
        return;
    const int32_t tag = item->getTag();
    // The pop-up menu also offers choices that have no content entry, such as the freeform one, so
    // its tags are passed on unchecked and only the core is required. A tag from another menu must
    // name a known entry, or the event is ignored before an undo step is opened.
    if (menu == popupMenu_) {
        if (!info_.core)
            return;
    } else if (!entryWithId(tag)) {
        return;
    }
    CUndoHandler* undo = info_.core ? info_.core->getUndoHandler() : nullptr;
    // The edit is opened before selectEntry touches the oscillator and closed after the last
    // change, so that the whole choice lies within one step.
    if (undo)
        undo->beginOscillatorEdit(info_.oscillator);
    selectEntry(tag, slot_);
    setNameForEntry(tag);
    showHint();
    setDirty(true);
    if (Merra::CFrame* frame = getFrame())
        frame->setDirty(true);
    if (undo)
        undo->endOscillatorEdit(info_.oscillator, kUndoText);
}

// Only records failures: a success leaves failure_ and the preset's flag as they were. The caller
// has to clear both first, as selectEntry does.
void CWaveTableBrowser::keepLoadResult(bool failed, int32_t slot)
{
    if (!failed)
        return;
    if (CQuorvelPreset* preset = info_.core ? info_.core->getPresetHolder() : nullptr)
        preset->setOscFlag(1, info_.oscillator, slot);
    failure_ = true;
}

// Needs a core, preset and oscillator that exist; selectEntry returns earlier without them. A
// loadMode above 0 is used as given, while 0 lets the current generator decide.
void CWaveTableBrowser::loadSampleEntry(const CEntry& entry, int32_t slot, int32_t loadMode)
{
    CQuorvelPreset* preset = info_.core->getPresetHolder();
    COscillator* oscillator = info_.core->getOscillator(info_.oscillator);
    CModuleDispatcher* dispatcher = info_.core->getDispatcher();
    if (info_.stackerAware) {
        // Read under the locks and before the layers are released, since afterwards slot 1 would
        // look empty. The notification waits until both locks have been given up, so its receivers
        // do not run while the engine is held.
        bool inUse = false;
        {
            // The engine's order: the processing lock, then the oscillator's.
            Core::Threads::ScopedLock processing(info_.core->getProcessingLock());
            Core::Threads::ScopedLock own(&oscillator->lock);
            inUse = oscillator->generatorMode == kSamplePlayer && oscillator->stackSlots[1];
            // File names are cleared for all four layers, but samples are released only for layers
            // 1 to 3.
            for (int32_t layer = 0; layer < 4; ++layer)
                preset->clearOscFileName(info_.oscillator, layer);
            // Through the dispatcher, so that its record and the sample pool let go too.
            for (int32_t layer = 1; layer < 4; ++layer) {
                if (dispatcher)
                    dispatcher->releaseSample(info_.oscillator, layer);
                else
                    oscillator->setStackSample(layer, nullptr);
            }
        }
        if (inUse)
            notifyFrame(this, Notify::OscSampleChanged);
    }
    // A stacker row's or add browser's sample fills a layer of the sample player, which stays
    // the generator (switching to the grain engine would drop the other layers and the stacker).
    const bool stackLayer = !info_.stackerAware && loadMode <= 0 && oscillator->generatorMode == kSamplePlayer;
    oscillator->setWaveSourceKind(kSourceShape);
    ExpansionFile file(entry.expansion, entry.fullPath);
    // Example for loadMode 0 with the sample player running: the mode is kLoadSample whether or
    // not the view is stacker-aware, but a stacker-aware view switches to the grain engine after a
    // successful load, while a stack layer keeps the player. With the grain engine already
    // running, the mode is kLoadGranular.
    const int32_t mode = loadMode > 0 ? loadMode
                         : stackLayer ? kLoadSample
                                      : (oscillator->generatorMode == kGranular ? kLoadGranular : kLoadSample);
    const Core::CResult result = preset->assignOscillatorSample(info_.oscillator, &file, slot, mode);
    // A failed load has fallen back to a basic shape, which only the table generator plays.
    if (result.code == 0 && !stackLayer)
        oscillator->setGeneratorMode(kGranular);
    keepLoadResult(result.code != 0, slot);
    if (Merra::CFrame* frame = getFrame())
        frame->notify(this, Notify::OscSampleChanged);
}

// Applies a choice to the preset and the oscillator; the name, the hint and the undo step are left
// to the callers. The special ids are tested before the entry, because they work without one.
void CWaveTableBrowser::selectEntry(int32_t id, int32_t slot)
{
    // Stored before the checks, so the menu's mark follows the choice even when there is no preset
    // or oscillator to change.
    currentId_ = id;
    CQuorvelPreset* preset = info_.core ? info_.core->getPresetHolder() : nullptr;
    COscillator* oscillator = info_.core ? info_.core->getOscillator(info_.oscillator) : nullptr;
    if (preset)
        preset->setOscFlag(0, info_.oscillator, slot);
    failure_ = false;
    if (!preset || !oscillator)
        return;
    // Both values are taken before the branches overwrite them, so that the editor notification is
    // sent only when the kind really changes and not when the same choice is repeated.
    const int32_t generator = oscillator->generatorMode;
    const int32_t source = oscillator->sourceKind;
    const CEntry* entry = entryWithId(id);

    if (id == kFreeformId) {
        oscillator->setGeneratorMode(kTableGenerator);
        oscillator->setWaveSourceKind(kSourceFreeform);
        if (source != kSourceFreeform)
            notifyFrame(this, Notify::ShowFreeformEditorOnFreeformSelect);
    } else if (id == kResampleId) {
        oscillator->setGeneratorMode(kTableGenerator);
        oscillator->setWaveSourceKind(kSourceResample);
        if (source != kSourceResample)
            notifyFrame(this, Notify::ShowFreeformEditorOnFreeformSelect);
    } else if (id == kGranularId) {
        oscillator->setWaveSourceKind(kSourceShape);
        oscillator->setGeneratorMode(kGranular);
        if (generator != kGranular)
            notifyFrame(this, Notify::ShowFreeformEditorOnFreeformSelect);
    } else if (!entry) {
        // An unknown id ends here, without a retrigger or a notification.
        return;
    } else if (entry->basicShape) {
        oscillator->setWaveSourceKind(kSourceShape);
        preset->assignWavetablePreset(info_.oscillator, entry->id);
    } else if (entry->kind == 0) {
        oscillator->setWaveSourceKind(kSourceShape);
        ExpansionFile file(entry->expansion, entry->fullPath);
        keepLoadResult(preset->assignOscillatorSample(info_.oscillator, &file, 0, kLoadTableFile).code != 0, slot);
    } else if (entry->kind == 1) {
        loadSampleEntry(*entry, slot, 0);
    } else if (entry->kind == 2) {
        const int32_t before = oscillator->sourceKind;
        // The cache stays off during both the source switch and the load. It is turned on again
        // before the result is looked at, so a failed load restores it as well.
        oscillator->manipulator.setCacheDisabled(true);
        oscillator->setWaveSourceKind(kSourceWavetable);
        ExpansionFile file(entry->expansion, entry->fullPath);
        const Core::CResult result = preset->assignOscillatorSample(info_.oscillator, &file, 0, kLoadTableFile);
        oscillator->manipulator.setCacheDisabled(false);
        keepLoadResult(result.code != 0, slot);
        if (before != kSourceWavetable)
            notifyFrame(this, Notify::ShowFreeformEditorOnFreeformSelect);
    } else {
        // A granular file plays as a single sample in the grain engine.
        loadSampleEntry(*entry, slot, kLoadGranular);
    }
    // Reached by each branch that had something to apply, failed loads included, because a failure
    // also changes what the oscillator plays.
    info_.core->retriggerGenerator(info_.oscillator);
    notifyFrame(this, Notify::OscSampleChanged);
}
