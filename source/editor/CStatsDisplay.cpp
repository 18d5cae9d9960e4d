/*
 * Shows voices, oscillators, CPU load and tempo in two columns, and lets the user pick the voice
 * limit from a menu. The editor's idle pass pushes in the counts and the load, which are compared
 * with what is shown so that only a difference causes new text. A picked limit goes to the core
 * alone and comes back when setVoices next reads it. Tempo arrives as a message instead; if a
 * paint holds the lock then, a flag is left for the next setCPU.
 */
#include "source/editor/CStatsDisplay.h"

#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"

using Merra::CRect;

namespace {

const Merra::CColor kLimitReachedColour(255, 0, 0, 255);

void styleStatusView(Merra::CParamDisplay* view, const Merra::CSkinFile::font_item_t& font)
{
    view->setFont(&Merra::kFontOswald, int32_t(font.size));
    view->setTextFace(font.face);
    view->setFontColor(font.color);
    view->setTransparency(true);
}

}  // namespace

// ---- Voice field --------------------------------------------------------------------------------

CVoiceLimitControl::CVoiceLimitControl(const CRect& size, Merra::CFrame* frame, CQuorvel* core)
    : CCustomOptionMenu(size, frame, nullptr, nullptr, 0), core_(core)
{
    for (int32_t limit : kLimits) {
        char title[16];
        std::snprintf(title, sizeof(title), "max %i", limit);
        // The tag carries the limit itself, so valueChanged needs no position lookup: the sixth
        // entry, "max 8", has tag 8.
        if (Merra::CMenuItem* item = addEntry(title))
            item->setTag(limit);
    }
    // Forced, because a core limit of 16 equals the initial shownLimit_ with 0 voices, and an
    // unforced call would leave text_ empty.
    refreshLimit(true);
    setListener(this);
}

void CVoiceLimitControl::show(int32_t active, int32_t limit)
{
    shownActive_ = active;
    shownLimit_ = limit;
    std::snprintf(text_, sizeof(text_), "%i/%i", active, limit);
    setDirty(true);
}

void CVoiceLimitControl::refreshLimit(bool always)
{
    const int32_t limit = core_ ? core_->getVoiceLimit() : shownLimit_;
    if (always || shownActive_ != 0 || limit != shownLimit_)
        show(0, limit);
}

void CVoiceLimitControl::setVoices(int32_t active)
{
    // Read afresh on each call, so a limit picked in the menu shows even when the voice count
    // stays the same: "7/16" turns into "7/8".
    const int32_t limit = core_ ? core_->getVoiceLimit() : shownLimit_;
    if (active != shownActive_ || limit != shownLimit_)
        show(active, limit);
}

Merra::CMessageResult CVoiceLimitControl::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::PresetChanged) {
        // A preset load reports from its job: the text changes under the paint's lock.
        Merra::CFrameLock lock(this);
        refreshLimit(false);
    }
    return CCustomOptionMenu::notify(sender, message);
}

void CVoiceLimitControl::draw(Merra::CDrawContext* context)
{
    // Equality already counts as reached: 15/16 keeps the normal colour, 16/16 is red, and so is
    // 10/8 after the limit was lowered.
    context->setFontColor(shownActive_ < shownLimit_ ? getFontColor() : kLimitReachedColour);
    context->setFont(&Merra::kFontOswald, double(getFontSize()), getTextFace());
    context->drawString(text_, getViewSize(), true, Merra::kCenterText);
    setDirty(false);
}

void CVoiceLimitControl::valueChanged(Merra::CControl* /*control*/)
{
    const Merra::CMenuItem* chosen = getCurrent();
    if (chosen && chosen->getTag() > 0 && core_)
        core_->setVoiceLimit(chosen->getTag());
}

// ---- Status line --------------------------------------------------------------------------------

CStatsDisplay::CStatsDisplay(const char* skinKey, Merra::CFrame* frame, CQuorvel* owner)
    : CViewContainer(Merra::getSkinFile()->getRect(skinKey, ".pos"), frame, nullptr), core(owner)
{
    setTransparency(true);
    const Merra::CSkinFile::font_item_t font = Merra::getSkinFile()->getFont(skinKey, ".font");
    const double w = getViewSize().getWidth();
    const double h = getViewSize().getHeight() / 2.0;

    // Both columns at the right end: the MIDI monitor writes from the left of the same rectangle.
    const double counts = w - 2 * kColumnWidth;
    voiceField = new CVoiceLimitControl(CRect(counts, 0, counts + kColumnWidth, h), frame, core);
    oscLabel = new Merra::CTextLabel(CRect(counts, h, counts + kColumnWidth, 2 * h), "OSC", nullptr, 0);
    cpuLabel = new Merra::CTextLabel(CRect(w - kColumnWidth, 0, w, 12), "CPU", nullptr, 0);
    tempoLabel = new Merra::CTextLabel(CRect(w - kColumnWidth, h - 4, w, h + 16), "100 BPM", nullptr, 0);
    showTempo();
    for (Merra::CParamDisplay* view : {static_cast<Merra::CParamDisplay*>(voiceField),
                                       static_cast<Merra::CParamDisplay*>(oscLabel),
                                       static_cast<Merra::CParamDisplay*>(cpuLabel),
                                       static_cast<Merra::CParamDisplay*>(tempoLabel)}) {
        styleStatusView(view, font);
        addView(view);
    }
}

void CStatsDisplay::showTempo()
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f BPM", core ? double(core->getTempo()) : 100.0);
    tempoLabel->setText(text);
}

Merra::CMessageResult CStatsDisplay::notify(Merra::CBaseObject* sender, const char* message)
{
    if (message == Notify::HostTempoChanged) {
        // The audio thread sends it from its block and must not wait for a paint: the text
        // changes only when the paint's lock is free, else at the next idle pass.
        Merra::CFrame* frame = getFrame();
        if (!frame) {
            showTempo();
        } else if (frame->tryLock()) {
            showTempo();
            frame->unlock();
        } else {
            // Only the fact is kept, not the tempo: showTempo reads the core when the flag is
            // taken up, so several changes during one paint end in one update.
            tempoPending_.store(true);
        }
    }
    // Passed on whatever it was, which is how the voice field gets to hear of a preset change.
    return CViewContainer::notify(sender, message);
}

void CStatsDisplay::setVoices(int32_t active) { voiceField->setVoices(active); }

void CStatsDisplay::setCPU(float load)
{
    // Cleared before the tempo is read, so a change that sets the flag afterwards is kept for the
    // following pass.
    if (tempoPending_.exchange(false))
        showTempo();
    char text[32];
    // 0.256 gives "CPU: 26%". Comparing the rounded text also means that 0.251 followed by 0.254
    // changes nothing.
    std::snprintf(text, sizeof(text), "CPU: %2.0f%%", double(load) * 100.0);
    // Fed every idle pass: an unchanged text would repaint for nothing.
    if (!cpuLabel->getText() || std::strcmp(cpuLabel->getText(), text) != 0)
        cpuLabel->setText(text);
}

void CStatsDisplay::setOscillators(int32_t count)
{
    char text[32];
    std::snprintf(text, sizeof(text), "OSC: %i", count);
    if (!oscLabel->getText() || std::strcmp(oscLabel->getText(), text) != 0)
        oscLabel->setText(text);
}

CStatsDisplay* createStatusDisplay(Merra::CFrame* frame, CQuorvel* core)
{
    auto* display = new CStatsDisplay("main.statusdisplay", frame, core);
    if (frame)
        frame->addView(display);
    return display;
}
