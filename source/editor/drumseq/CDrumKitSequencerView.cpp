/*
 * Lays out and paints the drum pattern as a ruler, rows with slot 0 at the bottom and a velocity
 * area below them, and decides what a press at a point means. rebuildCells turns the sequencer's
 * events into cells that share them, and updateLayout derives the pixel sizes from the view's
 * width, the pattern length and the step length. Engine messages and parameter changes refresh
 * this state and mark the view dirty. draw then computes the cell rectangles afresh from it. While
 * the sequencer plays, draw keeps marking the view dirty so that the play line moves.
 */
#include "source/editor/drumseq/CDrumKitSequencerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "CORE/Lock.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/drumseq/CEditModeControl.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CConfigStore.h"

namespace Merra {

// Partly transparent, as it is painted over the rows of muted slots. drawEvent also blends it into
// the colours of muted events.
const CColor CDrumKitSequencerView::kMuteShade(21, 21, 27, 180);

namespace {

constexpr int32_t kSequencerModule = 1;
constexpr int32_t kShuffleModule = 14;
constexpr int32_t kLengthIndex = 1;
constexpr int32_t kSpeedIndex = 2;
constexpr int32_t kDrumKitKind = 4;
constexpr char kDisplayKey[] = "center.drumsq.display";
constexpr char kPreviewSetting[] = "PreviewDrumkitSlot";

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

// t 0 gives from, 1 gives to.
CColor blend(const CColor& from, const CColor& to, float t)
{
    CColor out;
    CColor::interpolate(out, from, to, t);
    return out;
}

}  // namespace

CDrumKitSequencerView::CDrumKitSequencerView(const CRect& size, CFrame* frame, CQuorvel* core)
    : CView(size, frame), core_(core), playReader_(core ? core->getDisplayReadouts().watchDrumKit() : ReadoutReader())
{
    // The skin comes first because the areas below are built from its heights. Layout, cells and
    // parameters follow in that order. The cells are first placed with the pattern length the view
    // starts with; that does no harm, since drawEvent places each cell again.
    readSkin();
    const double w = size.getWidth();
    const double l = size.left, t = size.top;
    // The three areas are stacked without gaps. The velocity area's bottom matters most later:
    // updateLayout keeps it fixed and moves the top.
    ruler_ = CRect(l, t, l + w, t + rulerHeight_);
    notes_ = CRect(l, t + rulerHeight_, l + w, t + rulerHeight_ + notesAreaHeight_);
    velocity_ = CRect(l, notes_.bottom, l + w, notes_.bottom + velocityAreaHeight_);
    updateLayout();
    rebuildCells();
    bindParameters();
    // Attached by hand and not as a child, so the destructor has to detach and release it.
    menu_ = new CCustomOptionMenu(CRect(), frame, nullptr, nullptr, 0);
    menu_->attached(this);
    readMuteFlags();
    readPreviewSetting();
}

// targetCell_, velocityLabelCell_ and undoSnapshot_ are left out on purpose of the list and keep
// their defaults. The first two refer to cells of the other view's list, and the snapshot is
// deleted by its owner's destructor, so a copied pointer would be deleted twice. The copied cells
// share their events with the original's.
CDrumKitSequencerView::CDrumKitSequencerView(const CDrumKitSequencerView& other)
    : CView(other),
      core_(other.core_),
      playReader_(other.playReader_),
      editMode_(other.editMode_),
      rememberedVelocityX_(other.rememberedVelocityX_),
      cells_(other.cells_),
      gestureMode_(other.gestureMode_),
      dividerHover_(other.dividerHover_),
      reselect_(other.reselect_),
      ruler_(other.ruler_),
      notes_(other.notes_),
      velocity_(other.velocity_),
      extraVelocityHeight_(other.extraVelocityHeight_),
      pressPoint_(other.pressPoint_),
      currentPoint_(other.currentPoint_),
      dragVelocity_(other.dragVelocity_),
      playPosition_(other.playPosition_),
      playing_(other.playing_),
      stepLengthIndex_(other.stepLengthIndex_),
      patternLength_(other.patternLength_),
      muted_(other.muted_),
      lengthParam_(other.lengthParam_),
      shuffleParam_(other.shuffleParam_),
      speedParam_(other.speedParam_),
      hiVelocity_(other.hiVelocity_),
      loVelocity_(other.loVelocity_),
      selected_(other.selected_),
      rulerText_(other.rulerText_),
      drawCursor_(other.drawCursor_),
      drawCursorHotSpot_(other.drawCursorHotSpot_),
      previewOn_(other.previewOn_),
      displayRect_(other.displayRect_),
      rulerHeight_(other.rulerHeight_),
      scrollbarHeight_(other.scrollbarHeight_),
      midiKeyWidth_(other.midiKeyWidth_),
      velocityAreaHeight_(other.velocityAreaHeight_),
      editButtonHeight_(other.editButtonHeight_),
      notesAreaHeight_(other.notesAreaHeight_),
      pixelsPerQuarter_(other.pixelsPerQuarter_),
      stepWidth_(other.stepWidth_),
      rowHeight_(other.rowHeight_)
{
    // Each view has a menu of its own, because its destructor releases the one it holds.
    menu_ = new CCustomOptionMenu(CRect(), other.getFrame(), nullptr, nullptr, 0);
    if (other.menu_)
        menu_->setSelectCallback(other.menu_->getSelectCallback());
    menu_->attached(this);
}

CDrumKitSequencerView::~CDrumKitSequencerView()
{
    // A snapshot still held at this point was not taken over by anyone, so the view deletes it.
    delete undoSnapshot_;
    if (menu_) {
        // The popup is closed while the menu is still attached; detaching and releasing come
        // after.
        if (menu_->getOpenContainer())
            menu_->closePopup();
        menu_->removed(this);
        menu_->forget();
    }
}

bool CDrumKitSequencerView::isTypeOf(const char* className) const
{
    return std::string_view(className) == "CDrumKitSequencerView" || CView::isTypeOf(className);
}

void CDrumKitSequencerView::readSkin()
{
    CSkinFile* skin = getSkinFile();
    // Without a skin the members keep their initial values.
    if (!skin)
        return;
    displayRect_ = skin->getRect(kDisplayKey, ".pos");
    rulerHeight_ = skin->getInt(kDisplayKey, ".rulerheight");
    scrollbarHeight_ = skin->getInt(kDisplayKey, ".scrollbarheight");
    midiKeyWidth_ = skin->getInt(kDisplayKey, ".midikeywidth");
    velocityAreaHeight_ = skin->getInt(kDisplayKey, ".velocityareaheight");
    editButtonHeight_ = skin->getInt(kDisplayKey, ".editbuttonheight");
    notesAreaHeight_ = skin->getInt(kDisplayKey, ".notesareaheight");
    hiVelocity_ = skin->getColor(kDisplayKey, ".events.color_event_hi_vel");
    loVelocity_ = skin->getColor(kDisplayKey, ".events.color_event_lo_vel");
    selected_ = skin->getColor(kDisplayKey, ".events.color_event_selected");
    // A null bitmap is allowed: setCursorFor then leaves the cursor as it is when the mode is
    // drawing.
    drawCursor_ = skin->hasKey("center.drumsq.display.cursor.pen.bitmap_path")
                      ? skin->getBitmap("center.drumsq.display.cursor.pen.bitmap_path")
                      : nullptr;
    drawCursorHotSpot_ = skin->getPoint("center.drumsq.display.cursor.pen.hotspot");
    // The general text colour is the fallback, replaced when the skin names a colour for the
    // ruler.
    rulerText_ = skin->kDisplayTextColor;
    if (skin->hasKey("center.drumsq.display.ruler.font_color"))
        rulerText_ = skin->getColor("center.drumsq.display.ruler.font_color");
}

void CDrumKitSequencerView::readMuteFlags()
{
    for (int32_t slot = 0; slot < kNumRows; ++slot) {
        // The zeros stand when there is no core, so the slots count as not muted. Solo is fetched
        // along with mute but plays no part in the shade.
        int32_t mute = 0, solo = 0;
        if (core_)
            core_->getSoloMute(kDrumKitKind, slot, &mute, &solo);
        muted_[size_t(slot)] = mute != 0;
    }
}

// Any text other than exactly "true" turns the preview off.
void CDrumKitSequencerView::readPreviewSetting() { previewOn_ = CConfigStore::getValue(kPreviewSetting) == "true"; }

bool CDrumKitSequencerView::isTriplet() const { return CDrumKitSequencer::isTripletStepLength(stepLengthIndex_); }

void CDrumKitSequencerView::updateLayout()
{
    const CRect& r = getViewSize();
    const double w = r.getWidth();
    // A zero width or an empty pattern lays out empty areas: nothing below divides by them.
    pixelsPerQuarter_ = patternLength_ > 0 ? float(w) / float(patternLength_) : 0.0f;
    // With a width of 640 and a pattern of 4 quarters, a quarter is 160 pixels wide, and at 4
    // steps per quarter a step is 40. stepsPerQuarter is a divisor here, so it must not be 0.
    stepWidth_ = pixelsPerQuarter_ / float(stepsPerQuarter());
    ruler_.right = ruler_.left + w;
    notes_.right = notes_.left + w;
    velocity_.right = velocity_.left + w;
    // Extra velocity height is taken from the notes: the area grows upward from its fixed bottom,
    // and the notes end where it begins.
    velocity_.top = velocity_.bottom - (double(velocityAreaHeight_) + double(extraVelocityHeight_));
    notes_.bottom = velocity_.top;
    // The rows share what is left. With 12 rows, 240 pixels of notes give 20 each; 60 pixels of
    // extra velocity height leave 180 and give 15. The max keeps the height from going negative
    // when the velocity area reaches above the top of the notes.
    rowHeight_ = std::max(0.0f, float(velocity_.top - notes_.top) / float(kNumRows));
}

double CDrumKitSequencerView::rowTop(int32_t slot) const
{
    // Slots count from the bottom and y from the top, hence the reversal: the highest slot gets
    // offset 0, and slot 0 gets kNumRows - 1 row heights.
    return notes_.top + double(kNumRows - 1 - slot) * double(rowHeight_);
}

void CDrumKitSequencerView::layOutCell(EventCell& cell) const
{
    const DrumSeqEvent* e = cell.event.get();
    if (!e)
        return;
    // Positions are in quarters: at 160 pixels per quarter, position 1.5 lies 240 pixels from the
    // left edge. A cell is one step wide whatever its gate, and one pixel lower than its row so
    // that the row line stays visible.
    const double left = float(float(e->position) * pixelsPerQuarter_ + float(getViewSize().left));
    const double top = float(float(kNumRows - 1 - e->slot) * rowHeight_ + float(notes_.top));
    cell.rect = CRect(left, top, left + stepWidth_, top + rowHeight_ - 1.0f);
}

void CDrumKitSequencerView::rebuildCells()
{
    // The list is copied under the processing lock before the frame lock is taken.
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    std::vector<std::shared_ptr<DrumSeqEvent>> events;
    if (sequencer)
        events = sequencer->shareEvents();
    CFrameLock lock(getFrame());
    cells_.clear();
    // Both refer to cells in the list just cleared and would dangle.
    targetCell_ = nullptr;
    velocityLabelCell_ = nullptr;
    cells_.reserve(events.size());
    for (std::shared_ptr<DrumSeqEvent>& event : events) {
        // The cells are new objects, so the selection of the old ones is not carried over. Without
        // a sequencer the list stays empty.
        EventCell cell;
        cell.event = std::move(event);
        // Keeps the velocity the event had at the rebuild, apart from the live value that edits
        // change.
        cell.velocitySnapshot = cell.event->velocity;
        layOutCell(cell);
        cells_.push_back(cell);
    }
}

double CDrumKitSequencerView::plainValue(Ostra::IPluginParameter* parameter)
{
    // A missing parameter reads as 0.
    return parameter ? parameter->fromNormalized(parameter->getNormalized()) : 0.0;
}

void CDrumKitSequencerView::bindParameters()
{
    if (!core_)
        return;
    lengthParam_ = core_->getModuleParameter(kSequencerModule, 0, kLengthIndex);
    speedParam_ = core_->getModuleParameter(kSequencerModule, 0, kSpeedIndex);
    shuffleParam_ = core_->getModuleParameter(kShuffleModule, 0, 0);
    // Each parameter is read once right after registering, so the layout is correct without
    // waiting for a first change. removed ends these registrations.
    for (Ostra::IPluginParameter* p : {lengthParam_, shuffleParam_, speedParam_})
        if (p) {
            registerForParameter(p);
            updateFromParameter(p);
        }
}

void CDrumKitSequencerView::updateFromParameter(Ostra::IPluginParameter* parameter)
{
    // The value comes back from a normalized number and can fall slightly short of a whole one.
    // The 0.02 lifts it before the cast: 15.999 becomes 16 and not 15. The pattern length below is
    // read the same way.
    if (speedParam_)
        stepLengthIndex_ = int32_t(plainValue(speedParam_) + 0.02);
    if (lengthParam_)
        patternLength_ = int32_t(plainValue(lengthParam_) + 0.02);
    // A new length fits the view to its parent's width again. A change of shuffle alters neither
    // value above, so it amounts to a repaint.
    if (parameter && parameter == lengthParam_)
        onSizeChanged();
    updateLayout();
    setDirty(true);
}

void CDrumKitSequencerView::setViewSize(const CRect& rect, bool invalidate)
{
    // The mouse area is stored separately from the view's size and has to follow it, or clicks
    // would be tested against the old rectangle.
    setMouseableArea(rect);
    CView::setViewSize(rect, invalidate);
    updateLayout();
}

void CDrumKitSequencerView::onSizeChanged()
{
    // bindParameters can get here from the constructor, when the view has no parent yet; the width
    // then stays as given.
    CView* parent = getParentView();
    if (!parent)
        return;
    const CRect& r = getViewSize();
    const double width = parent->getViewSize().getWidth();
    // The comparison avoids setting a size that is already right. The height is kept.
    if (r.getWidth() != width)
        setViewSize(CRect(r.left, r.top, r.left + width, r.bottom), true);
}

bool CDrumKitSequencerView::removed(CView* parent)
{
    // Ends what bindParameters registered, before the base class handles the removal.
    for (Ostra::IPluginParameter* p : {lengthParam_, shuffleParam_, speedParam_})
        if (p)
            unregisterForParameter(p);
    return CView::removed(parent);
}

CMessageResult CDrumKitSequencerView::notify(CBaseObject* sender, const char* message)
{
    // The tests are separate and none returns early, because PresetChanged needs both the cells
    // here and the mute flags below. The base class sees each message in the end.
    if (message == Notify::PresetChanged || message == Notify::DrumSequenceChanged) {
        rebuildCells();
        setDirty(true);
    }
    if (message == DrumSeqMessage::MouseEditModeChanged) {
        // A message from any other kind of sender leaves the mode unchanged. A forced mode goes
        // before the one chosen on the switch, and forced editing before forced selecting.
        if (auto* control = dynamic_cast<CEditModeControl*>(sender)) {
            if (control->isForceEdit())
                editMode_ = kDrawMode;
            else if (control->isForceSelect())
                editMode_ = kSelectMode;
            else
                editMode_ = control->getMode() == CEditModeControl::kSelect ? kSelectMode : kDrawMode;
        }
    }
    if (message == Notify::SoloMuteChanged || message == Notify::PresetChanged) {
        readMuteFlags();
        setDirty(true);
    }
    if (message == Notify::ConfigChanged)
        readPreviewSetting();
    return CView::notify(sender, message);
}

// ---- Drawing ------------------------------------------------------------------------------------

void CDrumKitSequencerView::readPlayState()
{
    CDrumKitSequencer* sequencer = core_ ? core_->getDrumKitSequencer() : nullptr;
    if (!sequencer) {
        playing_ = false;
        playPosition_ = -1.0f;
        return;
    }
    // While the host renders: the play state its last block left, without the engine's lock,
    // which it wants for every block.
    if (core_->isHostRendering()) {
        DrumKitDisplayValues published;
        // When nothing can be read, the values of the last paint stay.
        if (core_->getDisplayReadouts().readDrumKit(published)) {
            playing_ = published.sequencerPlaying;
            playPosition_ = float(published.sequencerPosition);
        }
        return;
    }
    // The playing thread writes the position inside the processing lock: read it only while no
    // block renders, else keep the last one for this paint.
    Core::Threads::Lock* engine = core_->getProcessingLock();
    // Painting must not wait for the engine, so a busy lock leaves playing_ and playPosition_ as
    // they were. A grid that was playing therefore goes on repainting and tries again on the next
    // paint.
    if (engine && !Core::Threads::try_lock(*engine))
        return;
    playing_ = sequencer->isPlaying();
    playPosition_ = float(sequencer->getPlayPosition());
    if (engine)
        Core::Threads::unlock(*engine);
}

void CDrumKitSequencerView::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CColor gridColour = skin ? skin->kDisplayColor3 : CColor(255, 255, 255, 255);
    const CColor textColour = skin ? skin->kDisplayTextColor : CColor(255, 255, 255, 255);
    const CRect& view = getViewSize();

    // 1. The play state: a playing sequencer keeps the grid repainting so the line moves.
    bool keepPainting = false;
    // A hidden view reads no play state and leaves keepPainting false, which ends the repaint
    // loop.
    if (isVisibleInHierarchy()) {
        readPlayState();
        keepPainting = playing_;
    }

    // 2. Quarter numbers.
    context->setLineWidth(1.5);
    context->setFrameColor(gridColour);
    context->setFontColor(rulerText_);
    context->setFont(&standardFont, 9, 1);
    for (int32_t i = 1; i <= kLastRulerNumber; ++i) {
        // Cut to a whole pixel so that the number does not shift by fractions. The loop starts at
        // 1, so the left edge carries no number.
        const double x = std::trunc(float(i) * pixelsPerQuarter_ + float(ruler_.left));
        char text[16];
        std::snprintf(text, sizeof(text), "%d", i);
        context->drawString(text, CRect(x - 7, ruler_.top + 1, x + 7, ruler_.bottom - 1), true, kCenterText);
    }

    // 3. Step lines, every quarter strong.
    const int32_t perQuarter = stepsPerQuarter();
    for (int32_t i = 0; i < kNumStepLines; ++i) {
        // The half pixel puts the line on a pixel's centre. The loop ends just past the right
        // edge, or at kNumStepLines if that comes first.
        const double x = std::trunc(float(i) * stepWidth_ + float(notes_.left)) + 0.5;
        if (x > view.right + 1.0)
            break;
        const bool strong = i % perQuarter == 0;
        context->setFrameColor(withAlpha(gridColour, strong ? 80 : 50));
        context->setLineWidth(strong ? 1.5 : 0.5);
        context->drawLine(x, ruler_.bottom, x, view.bottom);
    }

    // 4. The ruler's base line.
    context->setFrameColor(gridColour);
    context->setLineWidth(1.0);
    context->drawLine(notes_.left, ruler_.bottom - 0.5, notes_.right, ruler_.bottom - 0.5);

    // 5. Row lines and the mute shade.
    for (int32_t i = 0; i < kNumRows; ++i) {
        const float top = float(notes_.top + double(kNumRows - 1 - i) * rowHeight_);
        double y = std::trunc(top + rowHeight_);
        context->setFrameColor(gridColour);
        // The line under slot 0 divides the notes from the velocity area: 3 pixels wide, moved
        // down by 2, with a thin black line drawn along its middle.
        context->setLineWidth(i == 0 ? 3.0 : 1.0);
        if (i == 0)
            y += 2.0;
        context->drawLine(notes_.left, y - 0.5, notes_.right, y - 0.5);
        if (i == 0) {
            context->setFrameColor(CColor(0, 0, 0, 255));
            context->setLineWidth(0.5);
            context->drawLine(notes_.left, y - 0.5, notes_.right, y - 0.5);
        }
        if (muted_[size_t(i)]) {
            const double shadeTop = std::trunc(top) - 0.5;
            double shadeBottom = std::trunc(top + rowHeight_) - 0.5;
            // When the row below is not muted, the shade ends a pixel earlier and leaves the row
            // line uncovered. Between two muted rows it runs through, so the shades meet.
            if (i > 0 && !muted_[size_t(i - 1)])
                shadeBottom -= 1.0;
            context->setFillColor(kMuteShade);
            context->drawRect(CRect(notes_.left, shadeTop, notes_.right, shadeBottom), kDrawFilled);
        }
    }

    // 6. Events, the selection on top.
    for (const bool selectedPass : {false, true})
        for (EventCell& cell : cells_)
            if (cell.selected == selectedPass)
                drawEvent(context, cell, selectedPass);

    // 7. The play position.
    if (playing_) {
        const double x = float(pixelsPerQuarter_ * playPosition_ + float(view.left));
        context->setFrameColor(withAlpha(textColour, 160));
        context->setLineWidth(3.0);
        context->drawLine(x, view.top, x, view.bottom);
    }

    // 8. The rubber band.
    if (gestureMode_ == kRubberBand) {
        // The band can be dragged in any direction, so the corners are sorted by min and max after
        // being set on half pixels.
        const double x1 = std::floor(pressPoint_.x) + 0.5, y1 = std::floor(pressPoint_.y) + 0.5;
        const double x2 = std::floor(currentPoint_.x) - 0.5, y2 = std::floor(currentPoint_.y) - 0.5;
        const CRect band(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        const CRect saved = context->getClipRectLocal();
        CRect clip = band;
        // Limited to the clip already in force, so the band cannot paint outside it. The saved
        // clip is put back after the drawing.
        clip.bound(saved);
        context->setClipRect(clip);
        context->setFrameColor(CColor(255, 255, 255, 255));
        context->setFillColor(CColor(255, 255, 255, 20));
        context->setLineWidth(0.5);
        context->drawRoundRect(band, 4.0f, kDrawFilledAndStroked);
        context->setClipRect(saved);
    }

    // 9. The divider highlight.
    if (gestureMode_ == kDraggingDivider || dividerHover_) {
        context->setFillColor(CColor(255, 255, 255, 180));
        context->drawRoundRect(CRect(view.left, velocity_.top - 2, view.right, velocity_.top + 2), 2.0f, kDrawFilled);
    }

    // 10. The velocity line.
    if (gestureMode_ == kVelocityLine) {
        context->setFrameColor(textColour);
        context->setLineWidth(2.0);
        context->drawLine(pressPoint_.x, pressPoint_.y, currentPoint_.x, currentPoint_.y);
    }

    // The order matters: clearing the flag after the request below would cancel it and the play
    // line would stand still.
    setDirty(false);
    if (keepPainting)
        setDirty(true);
}

void CDrumKitSequencerView::drawEvent(CDrawContext* context, EventCell& cell, bool selectedPass)
{
    const DrumSeqEvent* e = cell.event.get();
    if (!e)
        return;
    // Placed again for each draw, because a changed width, length or row height leaves the stored
    // rectangle out of date.
    layOutCell(cell);
    const double x = cell.rect.left;  // the unsnapped left edge, for the velocity bar
    CRect r = cell.rect;
    r.offset(CPoint(0.6, 0.6));
    // Snaps to whole pixels and leaves a gap between neighbours. A cell from 40 to 80 across and
    // 20 to 39 down is drawn from 41 to 79 and 21 to 38; the next step starts at 81. The cell then
    // keeps this rectangle.
    r = CRect(std::floor(r.left) + 1, std::floor(r.top) + 1, std::floor(r.right) - 1, std::floor(r.bottom) - 1);
    cell.rect = r;

    // The event's velocity is clamped for colour, bar and label alike; the event itself is not
    // changed.
    const float velo = std::clamp(e->velocity, 0.0f, 1.0f);
    CColor frame = hiVelocity_;
    CColor fill = blend(loVelocity_, hiVelocity_, velo);
    // The colours build on each other. Flam above 0 is green and below 0 cyan, both brighter with
    // velocity; a selection replaces that fill, and mute dims whatever came out, selected or not.
    if (e->flam > 0)
        fill = blend(CColor(0, 100, 0, 255), CColor(0, 255, 0, 255), velo);
    else if (e->flam < 0)
        fill = blend(CColor(0, 100, 100, 255), CColor(0, 255, 255, 255), velo);
    if (selectedPass)
        fill = selected_;
    if (isMuted(e->slot)) {
        frame = blend(hiVelocity_, kMuteShade, 0.7f);
        fill = blend(fill, kMuteShade, 0.7f);
    }
    context->setLineWidth(0.5);
    context->setFrameColor(frame);
    context->setFillColor(fill);
    if (e->flam >= 0) {
        context->drawRoundRect(r, 1.5f, kDrawFilledAndStroked);
    } else {
        // Reversed hits point left, end-synced ones right.
        static const double kLeft[5][2] = {{0, 0.5}, {0.5, 1}, {1, 1}, {1, 0}, {0.5, 0}};
        static const double kRight[5][2] = {{0, 0}, {0, 1}, {0.5, 1}, {1, 0.5}, {0.5, 0}};
        const auto& shape = e->flam == CDrumKitSequencer::kFlamReverse ? kLeft : kRight;
        CPoint points[5];
        // The shape tables hold fractions of the cell: 0, 0.5 in the left shape is the tip in the
        // middle of the left edge. The points therefore follow the cell's size.
        for (int32_t i = 0; i < 5; ++i)
            points[i] = CPoint(r.left + shape[i][0] * r.getWidth(), r.top + shape[i][1] * r.getHeight());
        context->drawPolygon(points, 5, kDrawFilledAndStroked, true, false);
    }

    // The velocity bar: velocity 1 reaches 4 pixels below the velocity area's top.
    const CRect& view = getViewSize();
    double f = velocity_.bottom - ((velocity_.bottom - velocity_.top) * velo - 4.0);
    // Low velocities would end below the view. With the area from 260 to 320 and the view ending
    // at 320, velocity 1 gives 264, 0.5 gives 294 and 0 gives 324, which becomes 319 so that the
    // cap line stays visible.
    if (view.bottom - f < 1.0)
        f = view.bottom - 1.0;
    const double g = std::trunc(f) + 0.5;
    context->drawRoundRect(CRect(std::floor(x), std::floor(g) + 0.5, std::floor(x) + 1.5, std::floor(view.bottom) - 0.5),
                           1.5f, kDrawFilled);
    context->setFrameColor(fill);
    context->setLineWidth(1.0);
    context->drawLine(x, g, x + 0.3 * stepWidth_, g);

    // Compares addresses, so velocityLabelCell_ has to point at an element of cells_ itself and
    // not at a copy.
    if (gestureMode_ == kVelocityDrag && velocityLabelCell_ == &cell) {
        char text[16];
        // Shown on a scale of 0 to 127 and cut off: 0.5 gives 63.
        std::snprintf(text, sizeof(text), "%d", int32_t(velo * 127.0f));
        const double capRight = x + 0.3 * stepWidth_;
        CRect box(capRight, g - 10.0, capRight + 20.0, g - 1.0);
        // Keeps the label readable at the edges. The limit starts 4 pixels below the area's top,
        // clear of the divider.
        box.moveInside(CRect(velocity_.left, velocity_.top + 4.0, velocity_.right, velocity_.bottom));
        context->setFont(&kFontOswald, 9, 0);
        context->setFontColor(CColor(255, 255, 255, 255));
        context->drawString(text, box, true, kCenterText);
    }
}

// ---- The mode of a point --------------------------------------------------------------------------------

int32_t CDrumKitSequencerView::decideMode(const CPoint& where, const CButtonState& buttons) const
{
    const bool alt = (buttons & kAlt) != 0;
    const double fromDivider = where.y - velocity_.top;
    // The order of the tests decides. Shift selects anywhere, even on the divider. The divider's
    // narrow band overlaps the top of the velocity area and so has to be tested before it; Alt
    // switches the band off, so a velocity line can start right at the top of the area.
    if (buttons & kShift)
        return kSelecting;
    if (fromDivider > -1.0 && fromDivider < 4.0 && !alt)
        return kDraggingDivider;
    if (where.x >= velocity_.left && where.x <= velocity_.right && where.y >= velocity_.top &&
        where.y <= velocity_.bottom)
        return alt ? kVelocityLine : kVelocityDrag;
    // Outside the velocity area the right button selects in select mode, even with Alt held. In
    // draw mode it falls through to the tests below like any other button.
    if ((buttons & kRButton) && editMode_ == kSelectMode)
        return kSelecting;
    if (alt)
        return kDrawing;
    return editMode_;
}

void CDrumKitSequencerView::setCursorFor(int32_t mode)
{
    CFrame* frame = getFrame();
    if (!frame)
        return;
    if (mode == kDrawing && drawCursor_) {
        // The frame takes the hot spot as bytes, so a skin value outside 0 to 255 is clamped
        // before the cast and not wrapped.
        const auto hot = [](double v) { return uint8_t(std::clamp(std::trunc(v), 0.0, 255.0)); };
        frame->setCustomCursor(drawCursor_, hot(drawCursorHotSpot_.x), hot(drawCursorHotSpot_.y));
    } else if (mode != kDrawing) {
        frame->setCursor(mode == kDraggingDivider ? 3 : 0);
    }
}

CMouseEventResult CDrumKitSequencerView::onMouseExited(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // The cursor is reset on leaving, since setCursorFor may have left the pen or the divider
    // cursor. The repaint is needed only when the divider highlight was showing.
    if (CFrame* frame = getFrame())
        frame->setCursor(0);
    if (dividerHover_) {
        dividerHover_ = false;
        setDirty(true);
    }
    return kMouseEventNotHandled;
}

}  // namespace Merra
