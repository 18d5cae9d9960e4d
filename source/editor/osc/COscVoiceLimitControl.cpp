#include "source/editor/osc/COscVoiceLimitControl.h"

#include <cstdio>
#include <cstring>

#include "CORE/Lock.h"
#include "CORE/SoundStartSignal.h"
#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_GuiHandOver.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/DisplayReadouts.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"

namespace Merra {

const COscVoiceLimitControl::entry_t COscVoiceLimitControl::kLimits[kEntries] = {
    {"max 1", 1},   {"max 1 - lowest", kLowestTag}, {"max 1 - highest", kHighestTag},
    {"max 2", 2},   {"max 3", 3},   {"max 4", 4},   {"max 6", 6},   {"max 8", 8},   {"max 12", 12},
    {"max 16", 16}, {"max 18", 18}, {"max 24", 24}, {"max 32", 32}, {"max 36", 36}, {"max 40", 40},
    {"max 48", 48}, {"max 64", 64},
};

COscVoiceLimitControl::COscVoiceLimitControl(const CRect& rect, CFrame* frame, CQuorvel* core, int32_t oscillator)
    : CCustomOptionMenu(rect, frame, nullptr, nullptr, 0),
      core_(core),
      oscillator_(oscillator),
      voicesReader_(core ? core->getDisplayReadouts().watchOscillator(oscillator) : ReadoutReader()),
      handOver_(std::make_unique<GuiHandOver>())
{
    for (const entry_t& limit : kLimits)
        addEntry(limit.title)->setTag(limit.tag);
    setListener(this);
    updateVoiceCountText();
    registerTimer(this, kIntervalMs, false);
}

COscVoiceLimitControl::~COscVoiceLimitControl()
{
    // No tick runs once this returns; then no posted redraw reaches the view.
    unregisterTimer(this);
    handOver_->revoke();
}

void COscVoiceLimitControl::valueChanged(CControl* /*control*/)
{
    CMenuItem* chosen = getCurrent();
    CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr;
    if (!chosen || !dispatcher)
        return;
    const int32_t tag = chosen->getTag();
    // The flag first: with the maximum already 1, a change of flag stops the voices sounding.
    dispatcher->setMonoFlag(oscillator_, tag == kLowestTag ? 1 : (tag == kHighestTag ? 2 : 0));
    dispatcher->setMaxVoices(oscillator_, tag == kLowestTag || tag == kHighestTag ? 1 : tag);
    updateVoiceCountText();
    setDirty(true);
}

bool COscVoiceLimitControl::updateVoiceCountText(bool* counted, uint32_t* soundStarts)
{
    if (counted)
        *counted = false;
    CModuleDispatcher* dispatcher = core_ ? core_->getDispatcher() : nullptr;
    if (!dispatcher)
        return false;
    int32_t active = 0;
    if (!readActiveVoices(active, soundStarts))
        return false;
    const int32_t maximum = dispatcher->getMaxVoices(oscillator_);
    const int32_t flag = maximum == 1 ? dispatcher->getMonoFlag(oscillator_) : 0;
    if (counted)
        *counted = true;
    // The counts the text was made from: the same counts make the same text.
    {
        std::lock_guard<std::mutex> hold(textLock_);
        if (active == textCounts_[0] && maximum == textCounts_[1] && flag == textCounts_[2])
            return false;
        textCounts_[0] = active, textCounts_[1] = maximum, textCounts_[2] = flag;
    }
    char text[kTextSize] = {};
    if (flag == 0)
        std::snprintf(text, sizeof(text), "%i/%i", active, maximum);
    else if (flag == 1)
        std::snprintf(text, sizeof(text), "%i/1L", active);
    else if (flag == 2)
        std::snprintf(text, sizeof(text), "%i/1H", active);
    else
        return false;
    bool changed = false;
    {
        std::lock_guard<std::mutex> hold(textLock_);
        changed = std::strcmp(text, text_) != 0;
        if (changed)
            std::memcpy(text_, text, sizeof(text_));
    }
    return changed;
}

int32_t COscVoiceLimitControl::shownActiveCount() const
{
    std::lock_guard<std::mutex> hold(textLock_);
    return textCounts_[0];
}

void COscVoiceLimitControl::getStatusText(char (&text)[kTextSize]) const
{
    std::lock_guard<std::mutex> hold(textLock_);
    std::memcpy(text, text_, sizeof(text));
}

bool COscVoiceLimitControl::readActiveVoices(int32_t& active, uint32_t* soundStarts) const
{
    // As the render left them at its last block's end, without its lock.
    OscillatorDisplayValues published;
    if (core_->getDisplayReadouts().readOscillator(oscillator_, published)) {
        active = published.activeVoices;
        if (soundStarts)
            *soundStarts = published.soundStarts;
        return true;
    }
    // Before the first block the voices are counted while the engine does not render; a busy
    // engine leaves the text to the next tick. Read before the count: a voice that starts after
    // this read ends a rest.
    if (soundStarts)
        *soundStarts = Core::getSoundStartCount();
    Core::Threads::Lock* engine = core_->getProcessingLock();
    if (!Core::Threads::try_lock(*engine))
        return false;
    COscillator* oscillator = core_->getOscillator(oscillator_);
    active = oscillator ? oscillator->getNumActiveVoices() : 0;
    Core::Threads::unlock(*engine);
    return true;
}

void COscVoiceLimitControl::onTimer(int32_t /*elapsedMs*/)
{
    // A voice that starts after the count's block ends the rest below.
    uint32_t soundStarts = 0;
    bool counted = false;
    const bool changed = updateVoiceCountText(&counted, &soundStarts);
    // No voice of the oscillator plays: the count stays until one starts. A new limit comes
    // from this control or a preset, which update the text themselves.
    if (counted && !changed && shownActiveCount() == 0)
        restUntilSoundStarts(soundStarts);
    // Partial paints: a new text asks for its own repaint, on the GUI thread, one at a time.
    if (changed && !redrawPosted_.exchange(true))
        handOver_->post([this] {
            redrawPosted_ = false;
            setDirty(true);
        });
}

CMessageResult COscVoiceLimitControl::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged && updateVoiceCountText())
        setDirty(true);
    return CCustomOptionMenu::notify(sender, message);
}

void COscVoiceLimitControl::draw(CDrawContext* context)
{
    char text[kTextSize];
    getStatusText(text);
    context->setFont(getFont(), getFontSize(), getTextFace());
    context->setFontColor(getFontColor());
    context->drawString(text, getViewSize(), true, kCenterText);
    setDirty(false);
}

}  // namespace Merra
