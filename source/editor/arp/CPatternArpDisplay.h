#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"
#include "source/editor/arp/ArpEditedPatterns.h"
#include "source/engine/arpeggiator/ArpPatternEvent.h"
#include "source/engine/chords/CChord.h"

class CArpSequence;
class CPatternArpeggiator;
class CQuorvel;
class CUndoHandler;
struct ArpKeySetting;
struct ArpPatternUndoRecord;
namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CCustomOptionMenu;
class CGUI_NoteMutePopup;
class CMenuItem;
struct CKeyCode;
class CScrollView;
class CViewContainer;

// "clear selection": the pattern strip sends it through the frame with the display it means as
// the sender; only that display empties its selection.
extern const char kMsgArpClearSelection[];

// One selected event and what the editing kept of it when it was selected.
struct ArpSelectionEntry {
    int32_t clickStamp = 0;
    ArpPatternEvent* event = nullptr;  // compared with the list before any use
    int32_t note = 0;
    int32_t arp_note = 0;
    int32_t arp_octave = 0;
    uint32_t arp_mutemask = 0;
    CChord chord;
    CPoint dragOrigin;
    int32_t dragStartNote = 0;
    int32_t dragStartOctave = 0;
};

// What a step last held: an event seen there by the refresh or erased there, so that a right
// click on the empty step can bring it back.
struct ArpStepMemory {
    bool valid = false;
    int32_t arp_note = 0;
    int32_t arp_octave = 0;
    float velocity = 1.0f;
    float length = 1.0f;
    char chord[16] = {};
};

// What is under the mouse, or what a drag edits.
enum ArpDisplayPart : int32_t {
    kArpPartNone = 0,
    kArpPartGrid = 1,
    kArpPartLane = 3,
    kArpPartVelocityLine = 4,
    kArpPartValueBox = 5,
    kArpPartNoteBox = 6,
    kArpPartChordBox = 7,
    kArpPartPainting = 8,
};

// The editor of one arpeggiator's note pattern: one column per step, one row per octave, a box
// per note event with a velocity (or strum) lane under it, the semitone offsets under the grid
// and, in chord mode, each event's chord. It lives in a scroll view that scrolls only the wide
// chord layout.
//
// Threads: the GUI thread only. The display reads and edits copies of the arpeggiator's
// patterns of its own, without a lock, and hands the shown one back whole after each step of
// an edit: while the host renders it goes in with the next block, so an edit never holds the
// engine. The copies are taken again once a load, an undo or another editor changed the
// arpeggiator's lists; every kept pointer is dropped then and is looked up in the shown list
// before it is used.
class CPatternArpDisplay : public CView {
public:
    static constexpr int32_t kNumSteps = 32;
    static constexpr int32_t kNumParameters = 15;  // the arpeggiator's 14 and "GlobalShuffle"
    static constexpr int32_t kParamSpeed = 0;
    static constexpr int32_t kParamPatternLength = 3;
    static constexpr int32_t kParamMode = 5;
    static constexpr int32_t kParamGlobalShuffle = 14;
    static constexpr int32_t kChordMode = 7;

    CPatternArpDisplay(const char* keyPrefix, CFrame* frame, CQuorvel* core, int32_t arpIndex, CScrollView* scrollView);
    CPatternArpDisplay(const CPatternArpDisplay& other);
    ~CPatternArpDisplay() override;

    void draw(CDrawContext* context) override;
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;
    void onSizeChanged() override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CPatternArpDisplay"; }
    CView* newCopy() const override { return new CPatternArpDisplay(*this); }

    // The rectangles of an event (none: an event at step 0, one step long, velocity 1) from the
    // last layout; any output may be null.
    void getEventRects(const ArpPatternEvent* event, CRect* body, CRect* noteBox, CRect* lane, CRect* valueBox,
                       CRect* column, CRect* chordBox) const;
    // Step count, swing and the step memory, from the parameters and the shown list.
    void refresh();
    // The grid's rectangles for the current view size and mode.
    void computeLayout();
    // Sizes the display inside its scroll view: wider than it only for the chord layout of more
    // than 16 steps when "ChordArpScrollView" is "true".
    void updateLayout();
    // From the pattern strip: the slot the display edits.
    void setShownPattern(int32_t index);
    // Before each idle redraw: the step the arpeggiator plays, while it holds keys on the shown
    // slot; -1 otherwise.
    void updateCurrentTick();

    // ---- Events kept across calls -----------------------------------------------------------
    // The display's copy of the shown pattern; none without an arpeggiator.
    std::vector<ArpPatternEvent*>* shownList() const;
    // The copies taken again if the arpeggiator's lists changed since (the kept events
    // dropped then), as they will be once the edits posted for the next block are in.
    void followSequence();
    // The shown pattern's copy to the arpeggiator: for its next block while the host renders,
    // else at once when the engine is free.
    void handOverShownPattern();
    Core::Threads::Lock* getProcessingLock() const;
    // Whether the event is one of the shown list's now; the pointer is only compared.
    bool isEventInList(const ArpPatternEvent* event) const;
    // The selection, the pending deselection, the current, hovered and chord-menu events and the
    // pop-up's event are forgotten: the list they pointed into was replaced.
    void dropKeptEvents();
    // Calls work for every selected event still in the shown list; work changes fields only,
    // never the list.
    template <typename Work>
    void forEachSelectedEvent(Work work);
    // Selects an event (a repeated one once) with what the editing keeps of it.
    void addToSelection(ArpPatternEvent* event);
    bool isSelected(const ArpPatternEvent* event) const;
    const std::vector<ArpSelectionEntry>& getSelection() const { return selection; }

    // ---- Mouse editing ------------------------------------------------------------------------
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    // The first event whose column holds the point, and what of it (or of the grid) is there: chord
    // box, value box, note box, then the grid.
    ArpPatternEvent* findEventAt(const CPoint& where, int32_t& part);
    // The event covering the step, or a new one there; from memory it takes what the step last held.
    ArpPatternEvent* createEventAtStep(int32_t step, bool fromMemory);
    void updateRubberBand(const CPoint& where);
    void drawVelocityLine(CPoint& where, const CButtonState& buttons);
    void dragNoteValue(CPoint& where, const CButtonState& buttons);
    void dragLength(CPoint& where, const CButtonState& buttons);
    void paintEvents(CPoint& where, const CButtonState& buttons);

    // ---- Commands ---------------------------------------------------------------------------
    // Rotates the events of the whole pattern, or of the last rubber band's steps, by one event
    // to the left (-1) or the right (+1).
    void shiftPattern(int32_t direction);
    // By 1, -1, 12 or -12 semitones: the selection, or the first event starting at each step.
    void transposePattern(int32_t semitones);
    // Left and right shift, up and down transpose.
    int32_t onKeyDown(CKeyCode& key) override;
    // The chord menu for the current event, under its chord box.
    void on_chord_select();
    struct ChordMenuRow {
        const char* text;  // "#" a section title, "*" a new column
        int32_t tag;       // -1 for titles and columns
    };
    static constexpr int32_t kChordMenuRowCount = 47;
    static constexpr int32_t kChordNameCount = 37;
    static const ChordMenuRow kChordMenuRows[kChordMenuRowCount];
    // The chord name a menu tag stands for; tags outside 0..36 are clamped.
    static const char* chordNameOfTag(int32_t tag);

    CGUI_NoteMutePopup* getNoteMutePopup() const { return notePopup; }
    CPatternArpeggiator* getArpeggiator() const { return arp; }
    CArpSequence* getSequence() const;
    int32_t getStepCount() const { return stepCount; }
    int32_t getMode() const { return mode; }
    bool isWideLayout() const { return wideLayout; }
    int32_t getShownPattern() const { return shownPattern; }
    double getCurrentTick() const { return currentTick; }
    int32_t getRowCount() const { return chordRows() ? 7 : 5; }
    int32_t getZeroRow() const { return chordRows() ? 3 : 2; }

    // ---- Members in the order the editing reads them ------------------------------------------
    CCustomOptionMenu* chordMenu = nullptr;  // made by the chord command on first use
    int32_t clickStamp = 0;
    bool rubberBandActive = false;
    CPoint rubberBandStart;
    CPoint rubberBandEnd;
    std::vector<ArpSelectionEntry> selection;
    std::vector<ArpSelectionEntry> pendingDeselection;
    float stepWidth = 0.0f;
    float laneHeight = 0.0f;
    float stepPitch = 0.0f;
    CRect gridRect;
    float rowHeight = 0.0f;
    float rowPitch = 0.0f;
    int32_t fontSize = 8;
    int32_t dragPart = kArpPartNone;
    CPoint lastDragPoint;
    CPoint mouseDownPoint;
    CPoint lineEndPoint;
    float lengthAtMouseDown = 0.0f;
    int32_t hoverPart = kArpPartNone;
    int32_t buttonsAtMouseDown = 0;
    int32_t hoverRow = 0;
    int32_t octaveFollow = 0;
    double currentTick = -1.0;
    void* undoSnapshot = nullptr;
    float dragValue = 0.0f;
    int32_t octaveAtMouseDown = 0;
    int32_t noteAtMouseDown = 0;
    uint8_t negativeOffsetAtMouseDown = 0;
    ArpKeySetting* keySettings = nullptr;
    Ostra::IPluginParameter* parameters[kNumParameters] = {};
    CQuorvel* core = nullptr;
    CMerrabelEditor* editor = nullptr;
    CUndoHandler* undoHandler = nullptr;
    int32_t arpIndex = 0;
    int32_t shownPattern = 0;
    CGUI_NoteMutePopup* notePopup = nullptr;
    ArpPatternEvent* currentEvent = nullptr;
    ArpPatternEvent* hoveredEvent = nullptr;
    ArpPatternEvent* chordMenuEvent = nullptr;
    int32_t columnAtMouseDown = 0;
    ArpStepMemory stepMemory[kNumSteps];
    std::string currentChordName = "maj";
    bool strumEditMode = false;
    bool wideLayout = false;

    // ---- The rest of the state -------------------------------------------------------------
    CPatternArpeggiator* arp = nullptr;
    CScrollView* scrollView = nullptr;  // the parent; not counted
    int32_t mode = 0;
    int32_t stepCount = 16;
    int32_t speedIndex = 0;
    float swingAmount = 0.0f;

    CColor noteValueBackground{255, 255, 255, 255};
    CColor noteValueFont{255, 255, 255, 255};
    CColor noteOctaveColour{255, 255, 255, 255};
    CColor noteColour{255, 255, 255, 255};
    CColor velocityLow{255, 255, 255, 255};
    CColor velocityHigh{255, 255, 255, 255};
    CColor strumLow{255, 255, 255, 255};
    CColor strumHigh{255, 255, 255, 255};
    CColor cellBackground{255, 255, 255, 255};
    CColor cellBackgroundZeroOctave{255, 255, 255, 255};
    CColor currentTickColour{255, 255, 255, 60};

private:
    // Mouse values of the last layout.
    float laneValueAt(double y) const;
    int32_t rowAt(double y) const;
    int32_t stepAt(double x) const;
    CPoint clampedPoint(const CPoint& where) const;
    double rowOffset() const;
    // Look-ups in the shown list.
    ArpPatternEvent* eventCovering(int32_t step) const;
    ArpPatternEvent* eventStartingAt(int32_t step) const;
    ArpPatternEvent* eventWithColumnAt(const CPoint& where) const;
    // 1 + the steps after step, below the step count, at which no event starts.
    int32_t freeStepsAfter(int32_t step) const;
    // Under the frame lock: out of the list, into the step memory, destroyed.
    void deleteEvent(ArpPatternEvent* event);
    // Kept pointers that are no longer in the shown list are forgotten.
    void forgetStaleEvents();
    float laneValueOf(const ArpPatternEvent& event) const;
    void setLaneValue(ArpPatternEvent& event, float value) const;
    void laneDrag(CPoint& where);
    CMouseEventResult press(CPoint& where, const CButtonState& buttons);
    CMouseEventResult move(CPoint& where, const CButtonState& buttons);
    void hover(const CPoint& where);
    void showHint();
    void setCursor(int32_t kind);
    void takeUndoSnapshot();
    void dropUndoSnapshot();
    void removeFromSelection(const ArpPatternEvent* event);
    bool isPendingDeselection(const ArpPatternEvent* event) const;
    void chordChosen(CMenuItem* item);

    int32_t lastPaintColumn_ = -1;

    bool chordRows() const;
    double plainValue(int32_t parameter) const;
    // The shown list copied under the processing lock (memory grown outside it), with the
    // pointers beside the copies for the comparisons only.
    void snapshotEvents();
    void drawGrid(CDrawContext* context);
    void drawNormalEvent(CDrawContext* context, const ArpPatternEvent& event, const ArpPatternEvent* source);
    void drawChordEvent(CDrawContext* context, const ArpPatternEvent& event, const ArpPatternEvent* source);
    void drawSelection(CDrawContext* context, const ArpPatternEvent& event, const ArpPatternEvent* source);
    void drawValueBox(CDrawContext* context, const ArpPatternEvent& event, const ArpPatternEvent* source);
    void drawLane(CDrawContext* context, const ArpPatternEvent& event, const ArpPatternEvent* source);
    void drawStrumBar(CDrawContext* context, const ArpPatternEvent& event);
    void drawNoteBox(CDrawContext* context, const ArpPatternEvent& event, const ArpPatternEvent* source);
    void drawChordNotes(CDrawContext* context, const ArpPatternEvent& event);
    void drawOverlays(CDrawContext* context);

    mutable ArpEditedPatterns edited_;
    // Set by the press that takes an undo snapshot, until its release: its steps are handed over.
    bool pressEdits_ = false;
    std::vector<ArpPatternEvent> drawnEvents_;
    std::vector<const ArpPatternEvent*> drawnSources_;
};

// The display of one arpeggiator in a scroll view of the skin's "center.arp.display" rectangle,
// added to the panel; the display is returned.
CPatternArpDisplay* createArpPatternDisplay(CFrame* frame, CQuorvel* core, int32_t arpIndex, CViewContainer* panel);

template <typename Work>
void CPatternArpDisplay::forEachSelectedEvent(Work work)
{
    const std::vector<ArpPatternEvent*>* list = shownList();
    if (!list)
        return;
    for (ArpSelectionEntry& entry : selection)
        if (std::find(list->begin(), list->end(), entry.event) != list->end())
            work(*entry.event);
}

}  // namespace Merra
