#pragma once

#include <cstdint>
#include <string>

#include "framework/MidiRecord.h"
#include "lib/Merra_CAnimationTimer.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_CView.h"
#include "source/editor/views/MidiMailbox.h"
#include "source/engine/IQuorvelMidiListener.h"

class CChord;
class CQuorvel;

namespace Merra {

class CViewContainer;

// The status line's MIDI monitor: the last note, controller, pressure or pitch bend the
// instance received ("C 2 vel 100", "CC7=64") and, once a chord is recognised, its name in
// parentheses. Fully visible for two seconds after the last event, then fading within one
// second to a faint trace. The core's MIDI path and its chord detection only post into a
// mailbox; the GUI thread builds the texts at the editor's idle pass or the next draw.
class CMidiMonitor : public CView, public CTimerObject, public IQuorvelMidiListener {
public:
    static constexpr int32_t kHoldMs = 2000;
    static constexpr int32_t kFadeMs = 1000;
    static constexpr size_t kSuffixCapacity = 240;
    static constexpr int32_t kNameCapacity = 32;

    CMidiMonitor(const CRect& size, CQuorvel* core);
    ~CMidiMonitor() override;
    CMidiMonitor(const CMidiMonitor&) = delete;
    CMidiMonitor& operator=(const CMidiMonitor&) = delete;

    // The core's MIDI path: records that show a text are posted, the others ignored.
    void onMidiEvent(const Ostra::MidiRecord& record) override;
    // The core's chord detection: the chord's full name is posted. Calls are serialised with
    // onMidiEvent by the core's processing lock.
    void showName(const CChord* chord);

    // "Notify:kOnEditorIdle" takes the mailbox; every message then goes on as a view's does.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    void onTimer(int32_t elapsedMs) override;

    // GUI thread: applies what the MIDI path posted since the last call.
    void takeMidiMailbox();
    // The text of a record as the monitor shows it; false for records that change nothing.
    static bool describeEvent(const Ostra::MidiRecord& record, char* text, size_t capacity);

    // GUI thread.
    const std::string& getEventText() const { return eventText; }
    const char* getNameSuffix() const { return nameSuffix; }

    std::string eventText;
    std::string displayText;
    char nameSuffix[kSuffixCapacity] = {};
    CQuorvel* core;
    CAnimationTimer fadeTimer;
    float fontSize = 12.0f;
    CColor fontColour{255, 255, 255, 255};
    int32_t fontStyle = 0;

private:
    struct Posted {
        Ostra::MidiRecord record;
        char name[kNameCapacity];
        // From one counter: a name posted before the newest event was cleared by it.
        uint32_t eventSerial;
        uint32_t nameSerial;
    };

    void restart();

    MidiMailbox<Posted> mailbox_;
    Posted writing_ = {};  // the posting side's, under the core's processing lock
    uint32_t shownEvent_ = 0;
    uint32_t shownName_ = 0;
};

}  // namespace Merra

// Builds the MIDI monitor at "main.statusdisplay" (".pos", ".font"), registers it with the core
// and adds it to the container.
Merra::CMidiMonitor* CreateMidiMonitor(Merra::CViewContainer* container, CQuorvel* core);
