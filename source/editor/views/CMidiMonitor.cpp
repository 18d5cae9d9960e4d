/*
 * Turns MIDI records and chord names into a short status text and fades it out. onMidiEvent and
 * showName are the posting side: both fill the same writing_ record, stamp their half with a
 * serial and post it whole. takeMidiMailbox, called at the idle pass and from draw, compares those
 * serials with the last ones it took, rebuilds the event text or the suffix and restarts the fade.
 * draw and onTimer then keep the view dirty until fadeTimer has finished.
 */
#include "source/editor/views/CMidiMonitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/chords/CChord.h"

namespace Merra {

namespace {

// Naturals are padded to two characters, so "C 2" and "C#2" have the same length.
const char* const kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};

// The integer part of a 0..1 value on the 0..127 scale, in single precision as the values came.
int32_t midiScale(float value) { return int32_t(value * 127.0f); }

}  // namespace

CMidiMonitor::CMidiMonitor(const CRect& size, CQuorvel* owner) : CView(size), core(owner)
{
    fadeTimer.delay = kHoldMs;
    fadeTimer.duration = kFadeMs;
    // Not yet run: nothing shows, and nothing marks the view dirty, before the first event.
    fadeTimer.finish();
}

CMidiMonitor::~CMidiMonitor()
{
    // Comes before the early return, so the timer is also unregistered for a monitor without a
    // core.
    CTimerObject::unregisterTimer(this);
    if (!core)
        return;
    // Chord names stop first; removing the listener then waits for a call in progress.
    CQuorvelEditor* editor = core->getQuorvelEditor();
    // The editor's pointer is cleared just when it still names this monitor; one that was set to
    // another monitor stays.
    if (editor && editor->getMidiMonitor() == this)
        editor->setMidiMonitor(nullptr);
    core->removeMidiListener(this);
}

bool CMidiMonitor::describeEvent(const Ostra::MidiRecord& record, char* text, size_t capacity)
{
    switch (record.kind) {
    case Ostra::MidiRecord::kNoteOn: {
        // The clamp keeps note % 12 a valid index, as a negative note would give a negative
        // remainder. Note 60 gives index 0 and octave 60 / 12 - 3 = 2, so "C 2"; note 127 gives "G
        // 7".
        const int32_t note = std::clamp(record.note, 0, 127);
        std::snprintf(text, capacity, "%s%i vel %d", kNoteNames[note % 12], note / 12 - 3, midiScale(record.velocity));
        return true;
    }
    case Ostra::MidiRecord::kController:
        std::snprintf(text, capacity, "CC%d=%d", std::clamp(record.valueB.controllerNumber, 0, 127),
                      midiScale(record.valueA.valueFloat));
        return true;
    case Ostra::MidiRecord::kPressure:
        std::snprintf(text, capacity, "Aftertouch=%d", midiScale(record.valueB.pressure));
        return true;
    case Ostra::MidiRecord::kPitchBend:
        // The value is limited at the upper end: 0.5 gives 4096, 1.0 and above give 8192. Negative
        // values keep their sign.
        std::snprintf(text, capacity, "PITCHBEND=%d", int32_t(std::min(record.valueA.valueFloat, 1.0f) * 8192.0f));
        return true;
    case Ostra::MidiRecord::kAllNotesOff:
        std::snprintf(text, capacity, "ALL NOTES OFF");
        return true;
    case Ostra::MidiRecord::kAllSoundsOff:
        std::snprintf(text, capacity, "ALL SOUNDS OFF");
        return true;
    default:
        return false;
    }
}

void CMidiMonitor::onMidiEvent(const Ostra::MidiRecord& record)
{
    switch (record.kind) {
    case Ostra::MidiRecord::kNoteOn:
    case Ostra::MidiRecord::kController:
    case Ostra::MidiRecord::kPressure:
    case Ostra::MidiRecord::kPitchBend:
    case Ostra::MidiRecord::kAllNotesOff:
    case Ostra::MidiRecord::kAllSoundsOff:
        break;
    default:
        // A note-off must not push an unshown note out of the mailbox.
        return;
    }
    writing_.record = record;
    // One past the newer serial of either kind, so events and names share one order. After event 4
    // and name 5 the next event gets 6, and the old name still in the record is recognisable as
    // older.
    writing_.eventSerial = std::max(writing_.eventSerial, writing_.nameSerial) + 1;
    mailbox_.post(writing_);
}

void CMidiMonitor::showName(const CChord* chord)
{
    if (!chord)
        return;
    // strncpy writes no terminator when the name fills the limit, so the last byte is set by hand.
    // Longer names are cut to 31 characters.
    std::strncpy(writing_.name, chord->getFullName(), kNameCapacity - 1);
    writing_.name[kNameCapacity - 1] = '\0';
    // The event half stays in the record untouched, so a note not yet taken still arrives when
    // this post replaces it.
    writing_.nameSerial = std::max(writing_.eventSerial, writing_.nameSerial) + 1;
    mailbox_.post(writing_);
}

void CMidiMonitor::restart()
{
    fadeTimer.start();
    setDirty(true);
}

void CMidiMonitor::takeMidiMailbox()
{
    Posted posted;
    if (!mailbox_.take(posted))
        return;
    // The event half goes first because it clears the suffix. In the other order, a note and its
    // chord name taken together would lose the name.
    if (posted.eventSerial != shownEvent_) {
        shownEvent_ = posted.eventSerial;
        char text[64];
        if (describeEvent(posted.record, text, sizeof(text))) {
            eventText = text;
            nameSuffix[0] = '\0';
            restart();
        }
    }
    if (posted.nameSerial != shownName_) {
        // Recorded even when the name is dropped below. If event 6 arrives together with name 5,
        // the event is shown and the name counts as dealt with.
        shownName_ = posted.nameSerial;
        // A name from before the newest event went with that event.
        if (posted.nameSerial > posted.eventSerial) {
            posted.name[kNameCapacity - 1] = '\0';
            std::snprintf(nameSuffix, sizeof(nameSuffix), " (%s)", posted.name);
            restart();
        }
    }
}

CMessageResult CMidiMonitor::notify(CBaseObject* sender, const char* message)
{
    if (message == Notify::kOnEditorIdle)
        takeMidiMailbox();
    return CView::notify(sender, message);
}

void CMidiMonitor::draw(CDrawContext* context)
{
    if (!context)
        return;
    // Must precede reading the fade: a new event restarts the timer, so this pass already draws it
    // with the restarted fade.
    takeMidiMailbox();
    displayText.assign(eventText).append(nameSuffix);
    const float fade = fadeTimer.getProgress();
    setDirty(false);
    if (!displayText.empty()) {
        // Falls from 1 to 0 over the fade. Text alpha goes from 255 to 60, with 157 halfway, while
        // frame alpha goes from 50 to 0 and line width from 3 to 0.
        const float left = 1.0f - fade;
        const uint8_t alpha = uint8_t(195.0f * left + 60.0f);
        context->setFont(&kFontOswald, double(fontSize), fontStyle);
        context->setFontColor(CColor(fontColour.red, fontColour.green, fontColour.blue, alpha));
        context->setLineWidth(double(3.0f * left));
        context->setFrameColor(CColor(fontColour.red, fontColour.green, fontColour.blue, uint8_t(50.0f * left)));
        context->setFillColor(CColor(fontColour.red, fontColour.green, fontColour.blue, alpha));
        context->drawString(displayText.c_str(), getViewSize(), true, kLeftText);
    }
    if (!fadeTimer.isFinished())
        setDirty(true);
}

void CMidiMonitor::onTimer(int32_t /*elapsedMs*/)
{
    if (!fadeTimer.isFinished())
        setDirty(true);
}

}  // namespace Merra

Merra::CMidiMonitor* CreateMidiMonitor(Merra::CViewContainer* container, CQuorvel* core)
{
    Merra::CSkinFile* skin = Merra::getSkinFile();
    auto* monitor = new Merra::CMidiMonitor(skin->getRect("main.statusdisplay", ".pos"), core);
    const Merra::CSkinFile::font_item_t font = skin->getFont("main.statusdisplay", ".font");
    monitor->fontSize = font.size;
    monitor->fontColour = font.color;
    monitor->fontStyle = font.face;
    // Without a core the monitor is still built and returned, but receives no events.
    if (core)
        core->addMidiListener(monitor);
    if (container)
        container->addView(monitor);
    return monitor;
}
