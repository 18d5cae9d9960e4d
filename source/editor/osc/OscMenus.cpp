/*
 * Connects the oscillator's menus to plugin parameters and to the phase lock stored in the
 * oscillator. Menu items carry the parameter's plain value as their tag, so a choice is converted
 * from tag to normalized value, and a parameter change is converted back to a tag. The rate-mode
 * menu is rebuilt on each click from the current state, and the noise menu reuses it by overriding
 * the choices and the access to the lock. The tab switch at the end announces its selection to the
 * frame and follows the same messages from others.
 */
#include "source/editor/osc/OscMenus.h"

#include <cmath>

#include "Controls/Merra_CMenuItem.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"

namespace Merra {

namespace {

constexpr int32_t kEditorOrigin = 4;
constexpr int32_t kDisplayStyle = 1024;
constexpr const char kPhaseLockUndoText[] = "OSC changed";

// Expects a parameter that is not null; listParameterIndex checks before calling.
double plainOf(Ostra::IPluginParameter* parameter)
{
    return parameter->fromNormalized(parameter->getNormalized());
}

const char* const kRateModes[] = {"Free",     "Harmonic", "Semi",    "Octave",
                                  "Oct-Minor", "Oct-Major", "Oct+5th", "Oct+7ths"};
const char* const kNoiseModes[] = {"NOISE MONO", "NOISE STEREO 50%\nNOISE 50%", "NOISE STEREO 100%\nNOISE 100%"};

}  // namespace

int32_t listParameterIndex(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return 0;
    // The small offset keeps rounding in the normalized value from dropping an entry: 2.9999
    // becomes 3.0199 and is cut to 3, where cutting it directly would give 2. A value that is not
    // finite selects 0, since converting it to an integer is undefined.
    const double plain = plainOf(parameter) + 0.02;
    return std::isfinite(plain) ? int32_t(std::trunc(plain)) : 0;
}

// ---- tag-based menu ---------------------------------------------------------------------------

void CCustomOptionMenuModable_using_tag::valueChanged()
{
    CMenuItem* item = getCurrent();
    Ostra::IPluginParameter* parameter = getParameter();
    if (!parameter || !item)
        return;
    // The tag is the plain value, so the order of the items in the menu does not matter.
    const double normalized = parameter->toNormalized(double(item->getTag()));
    CControl::setValue(float(normalized));
    parameter->setNormalized(normalized, kEditorOrigin);
    notifyParameterChanged(parameter);
}

void CCustomOptionMenuModable_using_tag::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != getParameter())
        return;
    double normalized = parameter->getNormalized();
    // With the square law the root of the stored value is what gets converted: 0.25 is read as
    // 0.5. The lower bound of 0 keeps the root of a slightly negative value from becoming NaN.
    if (getSquareLaw())
        normalized = std::sqrt(std::max(normalized, 0.0));
    const double plain = parameter->fromNormalized(normalized) + 0.02;
    setCurrentByTag(std::isfinite(plain) ? int32_t(std::trunc(plain)) : 0);
    setDirty(true);
}

// ---- rate-mode and noise menus ----------------------------------------------------------------

CRateModeContext::CRateModeContext(const CRect& rect, CFrame* frame)
    : CCustomOptionMenu(rect, frame, nullptr, nullptr, 0)
{
    setTransparency(true);
    setStyle(kDisplayStyle);
}

COscillator* CRateModeContext::oscillator() const { return core_ ? core_->getOscillator(oscillator_) : nullptr; }

// Any player mode other than 0 counts as locked, and a missing oscillator as unlocked. The
// accessors are overridden by the noise menu, so prepare and togglePhaseLock work for both.
bool CRateModeContext::readPhaseLock() const
{
    COscillator* osc = oscillator();
    return osc && osc->playerMode != 0;
}

void CRateModeContext::writePhaseLock(bool on)
{
    if (COscillator* osc = oscillator())
        osc->playerMode = on ? 1 : 0;
}

// The lock is saved with the oscillator: its switch is one undo step.
void CRateModeContext::togglePhaseLock()
{
    CUndoHandler* undo = core_ ? core_->getUndoHandler() : nullptr;
    if (undo)
        undo->beginOscillatorEdit(oscillator_);
    // Inverts the state read by prepare when the menu was opened. phaseLock_ itself is not updated
    // here, because the next prepare reads it again.
    writePhaseLock(!phaseLock_);
    if (undo)
        undo->endOscillatorEdit(oscillator_, kPhaseLockUndoText);
}

void CRateModeContext::addChoices()
{
    for (int32_t i = 0; i < int32_t(sizeof(kRateModes) / sizeof(kRateModes[0])); ++i)
        addEntry(kRateModes[i])->setTag(i);
}

// Has to run before each popup, since it reads the mode and the lock afresh. The frame lock is
// held until the function returns.
void CRateModeContext::prepare()
{
    CFrameLock lock(getFrame());
    removeAllEntries();
    current_ = listParameterIndex(getParameter());
    phaseLock_ = readPhaseLock();
    addChoices();
    // Runs before the separator and the lock item are added, so only modes are compared with the
    // current value; the lock gets its own mark below.
    for (int32_t i = 0; i < getNbEntries(); ++i)
        if (CMenuItem* item = getEntry(i))
            item->setChecked(item->getTag() == current_);
    addSeparator();
    CMenuItem* lockItem = addEntry(phaseLockTitle_);
    lockItem->setTag(kPhaseLockTag);
    lockItem->setChecked(phaseLock_);
    setCurrentByTag(current_);
    // Runs when an item is picked, after prepare has returned, and therefore works on members and
    // fetches the parameter again.
    setSelectCallback([this](CMenuItem* item) {
        if (!item)
            return;
        if (item->getTag() == kPhaseLockTag) {
            // The selection stays on the mode.
            setCurrentByTag(current_);
            togglePhaseLock();
            return;
        }
        Ostra::IPluginParameter* parameter = getParameter();
        if (!parameter)
            return;
        parameter->setNormalized(parameter->toNormalized(double(item->getTag())), kEditorOrigin);
        current_ = item->getTag();
        setCurrentByTag(current_);
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
    });
}

CMouseEventResult CRateModeContext::onMouseDown(CPoint& where, const CButtonState& /*buttons*/)
{
    prepare();
    popupAt(where);
    return kMouseEventHandled;
}

void CRateModeContext::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    if (!parameter || parameter != getParameter())
        return;
    current_ = listParameterIndex(parameter);
    setCurrentByTag(current_);
    setDirty(true);
}

CNoiseContext::CNoiseContext(const CRect& rect, CFrame* frame) : CRateModeContext(rect, frame)
{
    phaseLockTitle_ = "Phase Lock";
}

bool CNoiseContext::readPhaseLock() const
{
    COscillator* osc = oscillator();
    return osc && osc->getNoisePhaseLock();
}

void CNoiseContext::writePhaseLock(bool on)
{
    if (COscillator* osc = oscillator())
        osc->setNoisePhaseLock(on);
}

// Overrides the rate modes with three noise choices, tagged 0 to 2 by their place in the array.
void CNoiseContext::addChoices()
{
    for (int32_t i = 0; i < int32_t(sizeof(kNoiseModes) / sizeof(kNoiseModes[0])); ++i)
        addEntry(kNoiseModes[i])->setTag(i);
}

// ---- B-Saw/Voicing switch ---------------------------------------------------------------------

void CBSawVoicing::selectTab(int32_t position)
{
    const int32_t before = getSelected();
    CDynamicTabView::selectTab(position);
    // Repeating a selection stays silent once the first one has been announced. announced_ is set
    // only when there is a frame to tell, so a selection made before that does not use up the
    // first announcement.
    if (announced_ && getSelected() == before)
        return;
    if (CFrame* frame = getFrame()) {
        announced_ = true;
        frame->notify(this, position == 1 ? Notify::TabChorder : Notify::TabBSaw);
    }
}

CMessageResult CBSawVoicing::notify(CBaseObject* sender, const char* message)
{
    // Messages are compared by address, so senders must pass the Notify constants themselves and
    // not an equal text. The base class's selectTab is called so that following a message does not
    // announce it again, and the sender test skips this view's own announcements.
    if (sender != this && (message == Notify::TabBSaw || message == Notify::TabChorder))
        CDynamicTabView::selectTab(message == Notify::TabChorder ? 1 : 0);
    return CDynamicTabView::notify(sender, message);
}

}  // namespace Merra
