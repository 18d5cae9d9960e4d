#pragma once

// The drum sequencer's note grid: one row per drum slot (slot 0 at the bottom), a ruler that
// numbers the quarter notes above them and a velocity area with one bar per event below them,
// the play position while the sequencer plays, muted rows shaded, flams and reversed hits in
// their own colours and shapes. The pattern length and step grid follow the sequencer's host
// parameters. GUI thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CView.h"
#include "source/engine/ReadoutReaders.h"

class CQuorvel;
struct DrumSeqEvent;
struct DrumSequenceCapture;

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CBitmap;
class CCustomOptionMenu;
class CMenuItem;

// A four-character code with its first character in the most significant byte.
constexpr int32_t fourCC(const char (&code)[5])
{
    return int32_t((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                   (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

class CDrumKitSequencerView : public CView {
public:
    static constexpr int32_t kNumRows = 12;
    static constexpr int32_t kNumStepLines = 64;
    static constexpr int32_t kLastRulerNumber = 15;
    static constexpr float kMaxExtraVelocityHeight = 96.0f;
    enum EditMode : int32_t { kSelectMode = 1, kDrawMode = 3 };
    enum Gesture : int32_t {
        kIdle = 0, kSelecting = 1, kRubberBand = 2, kDrawing = 3, kDraggingEvents = 4, kDraggingDivider = 5,
        kVelocityDrag = 6, kVelocityLine = 7
    };
    // The mute shade of rows and events.
    static const CColor kMuteShade;

    // One event of the sequencer as the grid shows it.
    struct EventCell {
        bool selected = false;
        CRect rect;  // as last laid out or drawn; hit tests use it
        float velocitySnapshot = 0.0f;
        // Shared with the sequencer: a load on another thread that replaces the pattern leaves
        // the cell's event alive, out of the pattern, until the next rebuild.
        std::shared_ptr<DrumSeqEvent> event;
    };

    CDrumKitSequencerView(const CRect& size, CFrame* frame, CQuorvel* core);
    CDrumKitSequencerView(const CDrumKitSequencerView& other);
    ~CDrumKitSequencerView() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    void draw(CDrawContext* context) override;
    // Selecting, drawing, erasing, moving, velocities and the divider; one undo step per
    // gesture that changed the pattern. Answers 3 when a menu opened.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Arrows move the selection (Shift with up and down: velocities), Delete removes it; Shift
    // and Alt show the forced edit mode while held.
    int32_t onKeyDown(CKeyCode& key) override;
    int32_t onKeyUp(CKeyCode& key) override;
    // A ".mid" file replaces the pattern, as one undo step.
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Follows the parent's width.
    void onSizeChanged() override;
    bool removed(CView* parent) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CDrumKitSequencerView(*this); }
    const char* getClassName() const override { return "CDrumKitSequencerView"; }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override;

    // The areas and scales from the view's width, the pattern length and the divider.
    void updateLayout();
    // One cell per sequencer event, all deselected; under the frame lock.
    void rebuildCells();

    // ---- Edits of the pattern --------------------------------------------------------------
    enum class MenuEnable : uint8_t { kAlways, kSelection, kClipboard };
    struct MenuEntry {
        const char* title;  // "-": a separator
        int32_t tag;
        MenuEnable enable;
    };
    struct VelocityPattern {
        const char* title;
        int32_t tag;
        int32_t count;
        float values[8];
    };
    static constexpr int32_t kNoteMenuTag = fourCC("NOTE");
    static constexpr int32_t kVelocityMenuTag = fourCC("VELO");
    static constexpr int32_t kClearTag = fourCC("CLER");
    static constexpr int32_t kClearKeepKickTag = fourCC("kcko");
    static constexpr int32_t kMirrorLeftRightTag = fourCC("MILR");
    static constexpr int32_t kMirrorUpDownTag = fourCC("MIUD");
    static constexpr int32_t kRepeatOnceTag = fourCC("REP1");
    static constexpr int32_t kRepeatQuarterTag = fourCC("REPQ");
    static constexpr int32_t kRepeatAllTag = fourCC("REPF");
    static constexpr int32_t kNumNoteMenuEntries = 19;
    static constexpr int32_t kNumVelocityPatterns = 6;
    static const MenuEntry kNoteMenu[kNumNoteMenuEntries];
    static const VelocityPattern kVelocityPatterns[kNumVelocityPatterns];
    // The last position a move may reach, whatever the pattern and step length.
    static constexpr double kLastMovePosition = 15.75;

    // Removes the duplicates of the selection first.
    void deselectAll();
    // Of two events on one slot at one position (to 1/10000) one goes: the earlier in the list,
    // unless it is selected and the other not when the selected ones are preferred.
    void removeDuplicateEvents(bool preferSelected);
    // The selection by dx quarter notes and slotChange rows; a part that would leave 0..15.75
    // or the slots stays.
    void moveSelection(double dx, int32_t slotChange);
    // Every event, or every one but the kick row's (kClearKeepKickTag).
    void clearEvents(int32_t tag);
    void copySelection();
    void mirrorSelection(int32_t tag);
    void repeatSelection(int32_t tag);
    bool hasSelection() const;
    // The menus at a point of the grid (its parent's coordinates).
    void _prepareContext_Notes(const CPoint& where);
    void _prepareContext_velocity(const CPoint& where);
    CCustomOptionMenu* getMenu() const { return menu_; }
    // The held undo snapshot; the page's CLEAR records its own step through it.
    DrumSequenceCapture* takeUndoSnapshot();
    void setUndoSnapshot(DrumSequenceCapture* snapshot);
    bool holdsUndoSnapshot() const { return undoSnapshot_ != nullptr; }
    // The slot under a point, or -1 without note rows; the step position under it, or -1
    // without steps.
    int32_t gridRow(const CPoint& where) const;
    double gridStepPosition(const CPoint& where) const;
    double stepLength() const { return isTriplet() ? 1.0 / 3.0 : 0.25; }

    // The clipboard every grid of the process shares.
    static int32_t getClipboardSize();
    static void resetClipboard();

    std::vector<EventCell>& getCells() { return cells_; }
    const CRect& getRulerArea() const { return ruler_; }
    const CRect& getNotesArea() const { return notes_; }
    const CRect& getVelocityArea() const { return velocity_; }
    float getExtraVelocityHeight() const { return extraVelocityHeight_; }
    float getPixelsPerQuarter() const { return pixelsPerQuarter_; }
    float getStepWidth() const { return stepWidth_; }
    float getRowHeight() const { return rowHeight_; }
    int32_t getStepLengthIndex() const { return stepLengthIndex_; }
    int32_t getPatternLength() const { return patternLength_; }
    int32_t getEditMode() const { return editMode_; }
    int32_t getGestureMode() const { return gestureMode_; }
    bool isMuted(int32_t slot) const { return slot >= 0 && slot < kNumRows && muted_[size_t(slot)]; }
    bool isPreviewOn() const { return previewOn_; }
    bool isPlaying() const { return playing_; }
    float getPlayPosition() const { return playPosition_; }
    bool isTriplet() const;
    int32_t stepsPerQuarter() const { return isTriplet() ? 3 : 4; }
    // The slot's row top, in the view's parent's coordinates.
    double rowTop(int32_t slot) const;

private:
    void readSkin();
    void readMuteFlags();
    void readPreviewSetting();
    void bindParameters();
    void drawEvent(CDrawContext* context, EventCell& cell, bool selectedPass);
    // Whether the sequencer plays and where, for the paint.
    void readPlayState();
    void layOutCell(EventCell& cell) const;
    // The gesture a point starts: only the divider is decided here.
    int32_t decideMode(const CPoint& where, const CButtonState& buttons) const;
    void setCursorFor(int32_t mode);
    void tell(const char* message);
    EventCell* hitTest(const CPoint& where);
    bool inNotesArea(const CPoint& where) const;
    bool inVelocityArea(const CPoint& where) const;
    float velocityAt(double y) const;
    void velocityDrag(const CPoint& where);
    void updateVelocityLine(const CPoint& where);
    void applyVelocityLine(const CPoint& from, const CPoint& to);
    void dragTarget(const CPoint& where, const CButtonState& buttons);
    void eraseAt(const CPoint& where);
    void deleteSelection();
    void pasteAt(const CPoint& where);
    void fillRow(int32_t tag, const CPoint& where);
    void applyVelocityPattern(int32_t tag);
    void onNoteMenuChosen(CMenuItem* item);
    void onVelocityMenuChosen(CMenuItem* item);
    void openMenu(int32_t menuTag, const CPoint& where);
    void holdUndoSnapshot();
    void commitUndoSnapshot();
    void previewEvent(const DrumSeqEvent& event);
    static double plainValue(Ostra::IPluginParameter* parameter);

    CQuorvel* core_;
    ReadoutReader playReader_;
    int32_t editMode_ = kSelectMode;
    float rememberedVelocityX_ = -1000.0f;
    EventCell* targetCell_ = nullptr;
    std::vector<EventCell> cells_;
    int32_t gestureMode_ = kIdle;
    bool dividerHover_ = false;
    bool reselect_ = false;
    DrumSequenceCapture* undoSnapshot_ = nullptr;  // owned while a gesture runs
    EventCell* velocityLabelCell_ = nullptr;
    CRect ruler_, notes_, velocity_;
    float extraVelocityHeight_ = 0.0f;
    CPoint pressPoint_, currentPoint_;
    float dragVelocity_ = 0.0f;
    float playPosition_ = -1.0f;
    bool playing_ = false;
    int32_t stepLengthIndex_ = 0;
    int32_t patternLength_ = 16;
    std::array<bool, kNumRows> muted_{};
    Ostra::IPluginParameter* lengthParam_ = nullptr;
    Ostra::IPluginParameter* shuffleParam_ = nullptr;
    Ostra::IPluginParameter* speedParam_ = nullptr;
    CCustomOptionMenu* menu_ = nullptr;  // owned; attached to the grid, not a child
    CColor hiVelocity_, loVelocity_, selected_, rulerText_;
    CBitmap* drawCursor_ = nullptr;  // owned by the bitmap cache
    CPoint drawCursorHotSpot_;
    bool previewOn_ = false;
    CRect displayRect_;
    int32_t rulerHeight_ = 0, scrollbarHeight_ = 0, midiKeyWidth_ = 0, velocityAreaHeight_ = 0,
            editButtonHeight_ = 0, notesAreaHeight_ = 0;
    float pixelsPerQuarter_ = 0.0f;
    float stepWidth_ = 0.0f;
    float rowHeight_ = 0.0f;
};

}  // namespace Merra
