// The pattern display's drawing: the grid of octave rows, the events by the normal or the chord
// path, then the overlays.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CondensedFont.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/chords/ChordTypeTable.h"
#include "source/presets/ArpKeySetting.h"

namespace Merra {

namespace {

const CColor kWhite(255, 255, 255, 255);
const CColor kBlack(0, 0, 0, 255);
const CColor kRed(255, 0, 0, 255);

const char* const kValueTexts[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
// Indexed with the negated semitone, so -3 reads entry 3. The "-0" entry only keeps the indices
// aligned: a zero semitone takes its text from kValueTexts.
const char* const kNegativeValueTexts[12] = {"-0", "-1", "-2", "-3", "-4", "-5",
                                             "-6", "-7", "-8", "-9", "-10", "-11"};
// Lower case for the root that opens a chord name, upper case in kChordNoteNames for the single
// notes listed in the note box. Both need an index from 0 to 11, so callers fold negative
// semitones first.
const char* const kChordRootNames[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
const char* const kChordNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

CColor withAlpha(CColor colour, uint8_t alpha)
{
    colour.alpha = alpha;
    return colour;
}

CColor mixed(const CColor& a, const CColor& b, float t)
{
    CColor out;
    CColor::interpolate(out, a, b, t);
    return out;
}

// Semitone offset inside the octave, keeping the sign of arp_note.
int32_t semitoneOf(const ArpPatternEvent& event) { return event.arp_note % 12; }

// A vertical gradient for the next fill, from top to bottom at x.
void setVerticalGradient(CDrawContext* context, double x, double top, double bottom, const CColor& from,
                         const CColor& to)
{
    context->fillRectLinearGradient(CRect(x, top, x, bottom), from, to, 0.0);
}

// Radius 0 takes the plain rectangle call; drawNoteBox uses it to give octave notes square
// corners.
void fillRounded(CDrawContext* context, const CRect& rect, float radius)
{
    if (radius <= 0.0f)
        context->drawRect(rect, kDrawFilled);
    else
        context->drawRoundRect(rect, radius, kDrawFilled);
}

}  // namespace

void CPatternArpDisplay::draw(CDrawContext* context)
{
    // The layout has to be current before any rectangle is asked for. snapshotEvents then fills
    // drawnEvents_ and drawnSources_ as parallel arrays: the values drawn come from the first,
    // while the pointers in the second serve as identities, to be compared with hoveredEvent or
    // looked up in the selection.
    computeLayout();
    snapshotEvents();
    drawGrid(context);
    for (size_t i = 0; i < drawnEvents_.size(); ++i) {
        const ArpPatternEvent& event = drawnEvents_[i];
        // Events beyond the visible steps are skipped: with 16 steps, ppq 16 is already outside.
        // Written as a negated "less than", the test also skips a position that is not a number.
        if (!(event.ppq < float(stepCount)))
            continue;
        if (mode == kChordMode)
            drawChordEvent(context, event, drawnSources_[i]);
        else
            drawNormalEvent(context, event, drawnSources_[i]);
    }
    // Comes after the events so that the band, the shading and the drag line lie on top of them.
    drawOverlays(context);
    setDirty(false);
}

void CPatternArpDisplay::drawGrid(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    const CColor tickColour = skin ? skin->kDisplayColor4 : kWhite;
    const int32_t rows = getRowCount();
    const int32_t zero = getZeroRow();
    // In the chord row layout the rows begin one row pitch lower, cut to whole pixels: a pitch of
    // 20.6 moves them down by 20. The mouse code uses the same offset through rowOffset(), and the
    // two must agree or clicks land on the wrong row.
    const double c = chordRows() ? double(int32_t(rowPitch)) : 0.0;
    // Steps between the tick marks above the grid. With 4 and 16 steps, ticks stand at steps 0, 4,
    // 8 and 12.
    const int32_t beat = speedIndex >= 18 ? 3 : 4;
    for (int32_t s = 0; s < stepCount; ++s) {
        const ArpPatternEvent* starting = nullptr;
        // Finds the first event whose start belongs to this step. An event at 2.5 is matched by
        // step 3, because 2.5 <= 3 < 3.5.
        for (size_t i = 0; i < drawnEvents_.size() && !starting; ++i)
            if (drawnEvents_[i].ppq <= float(s) && float(s) < drawnEvents_[i].ppq + 1.0f)
                starting = &drawnEvents_[i];
        // The index of the copy is recovered from its address, which works because starting points
        // into drawnEvents_ and both arrays share their order.
        const ArpPatternEvent* startingSource = starting ? drawnSources_[size_t(starting - drawnEvents_.data())] : nullptr;

        const double left = gridRect.left + double(s) * stepPitch;
        const double firstRowTop = gridRect.top + c;
        if (s % beat == 0) {
            // Both coordinates are put on a half pixel, so the ticks sit alike on the pixel raster
            // whatever fraction stepPitch adds.
            const double x = std::floor(left) + 0.5;
            const double y = std::floor(firstRowTop) + 0.5;
            context->setFrameColor(tickColour);
            context->setLineWidth(2);
            context->drawLine(x, y - 7, x, y);
        }
        for (int32_t i = 0; i < rows; ++i) {
            const CRect cell(left, firstRowTop + double(i) * rowPitch, left + stepWidth,
                             firstRowTop + double(i) * rowPitch + rowHeight);
            context->setFillColor(i == zero ? cellBackgroundZeroOctave : cellBackground);
            context->drawRoundRect(cell, 2, kDrawFilled);
            // A negative currentTick means no step is marked. The marking is laid over the cell's
            // own background, so that fill has to come first.
            if (currentTick >= 0 && int32_t(currentTick) == s) {
                context->setFillColor(currentTickColour);
                context->drawRoundRect(cell, 2, kDrawFilled);
            }
            // Row dividers are drawn at the top of each cell except the first, which leaves the
            // outer edge of the grid without a line.
            if (i > 0) {
                context->setLineWidth(1);
                context->setFrameColor(CColor(0, 0, 0, 120));
                context->drawLine(cell.left, cell.top, cell.right, cell.top);
            }
            if (starting && startingSource == hoveredEvent && hoverPart == kArpPartGrid && i == hoverRow) {
                const float length = starting->length;
                // The outline spans the event's full length, counting one pixel of gap between
                // steps: length 3 gives three step widths plus 2, less the one-pixel inset.
                CRect preview(cell.left + 1, cell.top + 1, cell.left + stepWidth * length + (length - 1) - 1,
                              cell.bottom - 1);
                context->setLineWidth(1);
                context->setFrameColor(CColor(0, 255, 0, 120));
                context->drawRect(preview, kDrawStroked);
            }
        }
    }
}

void CPatternArpDisplay::drawSelection(CDrawContext* context, const ArpPatternEvent& event,
                                       const ArpPatternEvent* source)
{
    (void)event;
    if (!isSelected(source))
        return;
    // While a rubber band is dragged, a selected event that it touches stays in the selection
    // until the button is released. Leaving out its highlight already shows the result.
    const bool pending = std::any_of(pendingDeselection.begin(), pendingDeselection.end(),
                                     [source](const ArpSelectionEntry& entry) { return entry.event == source; });
    if (pending)
        return;
    CRect body;
    getEventRects(&event, &body, nullptr, nullptr, nullptr, nullptr, nullptr);
    context->setFillColor(mixed(cellBackground, kWhite, 0.5f));
    context->drawRoundRect(body, 2, kDrawFilled);
}

void CPatternArpDisplay::drawValueBox(CDrawContext* context, const ArpPatternEvent& event,
                                      const ArpPatternEvent* source)
{
    CRect valueBox;
    getEventRects(&event, nullptr, nullptr, nullptr, &valueBox, nullptr, nullptr);
    const bool lit = source == hoveredEvent && hoverPart == kArpPartValueBox;
    context->setFillColor(lit ? noteValueBackground.scaled(1.2f) : noteValueBackground);
    context->drawRoundRect(valueBox, 2, kDrawFilled);
    // The remainder keeps the sign of arp_note, so -14 gives -2 and is shown as "-2"; the sign
    // picks the text table.
    const int32_t r = semitoneOf(event);
    context->setFont(&condensedFont, fontSize, 0);
    context->setFontColor(noteValueFont);
    context->drawString(r >= 0 ? kValueTexts[r] : kNegativeValueTexts[-r], valueBox, true, kCenterText);
}

// Draws the velocity lane, or the strum bar in strum mode. The strum branch deliberately leaves
// the global alpha at 0.2, which makes the note box drawn next faint; the caller puts it back to
// 1.
void CPatternArpDisplay::drawLane(CDrawContext* context, const ArpPatternEvent& event, const ArpPatternEvent* source)
{
    if (strumEditMode) {
        drawStrumBar(context, event);
        context->setGlobalAlpha(0.2f);
        return;
    }
    CRect body, lane;
    getEventRects(&event, &body, nullptr, &lane, nullptr, nullptr, nullptr);
    const bool lit = source == hoveredEvent && (hoverPart == kArpPartGrid || hoverPart == kArpPartLane);
    const uint8_t a = lit ? 110 : 90;
    context->setFrameColor(CColor(1, 1, 1, a));
    // The gradient starts at the top of the body and runs over the full view height, not over the
    // lane. A colour therefore belongs to a height on the display, and lanes of different heights
    // match where they overlap.
    setVerticalGradient(context, lane.left, body.top, body.top + viewSize_.getHeight(), withAlpha(velocityHigh, a),
                        withAlpha(velocityLow, a));
    context->setLineWidth(1.4);
    context->drawRoundRect(lane, 2, kDrawFilled);
}

// The bar grows from the middle of the lane, downwards for a positive strum_amount and upwards for
// a negative one. In a lane from 0 to 100 an amount of 0.5 fills 50 to 75, and -0.5 fills 25 to
// 50. Zero leaves a line one pixel high and no arrow.
void CPatternArpDisplay::drawStrumBar(CDrawContext* context, const ArpPatternEvent& event)
{
    CRect lane;
    getEventRects(&event, nullptr, nullptr, &lane, nullptr, nullptr, nullptr);
    CPoint centre;
    lane.getCenter(centre);
    const float amount = event.strum_amount;
    CRect bar(lane.left, centre.y, lane.right, centre.y + 1);
    // Arrow outlines as seven x, y pairs in fractions of the target rectangle, with y running
    // downwards: the tip of kDown is at (0.5, 1.0), that of kUp at (0.5, 0).
    static const double kDown[] = {0.2, 0, 0.8, 0, 0.8, 0.6, 1.0, 0.6, 0.5, 1.0, 0, 0.6, 0.2, 0.6};
    static const double kUp[] = {0.5, 0, 1.0, 0.4, 0.8, 0.4, 0.8, 1.0, 0.2, 1.0, 0.2, 0.4, 0, 0.4};
    const double* arrow = nullptr;
    const CColor lo = withAlpha(strumLow, 160), hi = withAlpha(strumHigh, 160);
    if (amount > 0) {
        bar.bottom = centre.y + (lane.bottom - centre.y) * amount;
        setVerticalGradient(context, lane.left, centre.y, lane.bottom, lo, hi);
        arrow = kDown;
    } else if (amount < 0) {
        // amount is negative here, so its negation gives the height. The bottom must be set as
        // well, because the bar began with a bottom one pixel below the centre.
        bar.top = centre.y - (centre.y - lane.top) * -amount;
        bar.bottom = centre.y;
        setVerticalGradient(context, lane.left, lane.top, centre.y, hi, lo);
        arrow = kUp;
    } else {
        context->setFillColor(lo);
    }
    context->setLineWidth(1.4);
    context->setFrameColor(CColor(1, 1, 1, 90));
    context->drawRoundRect(bar, 2, kDrawFilled);
    if (!arrow)
        return;
    CSkinFile* skin = getSkinFile();
    context->setFillColor(skin ? skin->kDisplayColor3 : kWhite);
    context->setFrameColor(skin ? skin->kDisplayColor3 : kWhite);
    context->setLineWidth(1);
    // The arrow is always 10 pixels wide but takes the height of the bar, so it stretches with the
    // strum amount.
    context->drawPolygonInRect(arrow, 7, true, CRect(centre.x - 5, bar.top, centre.x + 5, bar.bottom), kDrawFilled,
                               false);
}

void CPatternArpDisplay::drawNoteBox(CDrawContext* context, const ArpPatternEvent& event,
                                     const ArpPatternEvent* source)
{
    CRect noteBox, lane;
    getEventRects(&event, nullptr, &noteBox, &lane, nullptr, nullptr, nullptr);
    const bool hovered = source == hoveredEvent;
    // The box turns see-through while the lane is dragged under it.
    if (hovered && dragPart == kArpPartLane && noteBox.pointInside(CPoint(lane.left + 3, lane.top)))
        context->setGlobalAlpha(0.2f);
    // A note without a semitone offset, that is a plain octave, is told apart by both its colour
    // and its square corners.
    const bool octave = semitoneOf(event) == 0;
    const float radius = octave ? 0.0f : 6.0f;
    CColor colour = withAlpha(octave ? noteOctaveColour : noteColour, 200);
    if (hovered && hoverPart == kArpPartNoteBox)
        colour = mixed(colour, withAlpha(kWhite, 200), 0.25f);
    CRect shadow = noteBox;
    shadow.offset(CPoint(2, 2));
    context->setFillColor(CColor(0, 0, 0, 60));
    fillRounded(context, shadow, radius);
    context->setFillColor(colour.premultiplied());
    fillRounded(context, noteBox, radius);
    // The strip marking a sub note depends on the key setting's play mode, not on the display's
    // own mode, and is left out when no settings are attached.
    if (event.sub_note && keySettings && keySettings->playMode == kChordMode) {
        CSkinFile* skin = getSkinFile();
        context->setFillColor(skin ? skin->kDialModulationColor : kWhite);
        fillRounded(context, CRect(noteBox.left, noteBox.bottom - 3, noteBox.right, noteBox.bottom), radius);
    }
}

// The order of the calls is the stacking order, with the note box on top. drawLane and drawNoteBox
// may leave the global alpha lowered, so without the last line the next event would be drawn faint
// too.
void CPatternArpDisplay::drawNormalEvent(CDrawContext* context, const ArpPatternEvent& event,
                                         const ArpPatternEvent* source)
{
    drawSelection(context, event, source);
    drawValueBox(context, event, source);
    drawLane(context, event, source);
    drawNoteBox(context, event, source);
    context->setGlobalAlpha(1.0f);
}

void CPatternArpDisplay::drawChordEvent(CDrawContext* context, const ArpPatternEvent& event,
                                        const ArpPatternEvent* source)
{
    drawSelection(context, event, source);

    CRect chordBox;
    getEventRects(&event, nullptr, nullptr, nullptr, nullptr, nullptr, &chordBox);
    const bool lit = source == hoveredEvent && hoverPart == kArpPartChordBox;
    context->setFillColor(lit ? noteValueBackground.scaled(1.2f) : noteValueBackground);
    context->drawRoundRect(chordBox, 2, kDrawFilled);
    const int32_t r = semitoneOf(event);
    char name[48];
    // A negative semitone is folded into the octave to find the root: -3 becomes 9, "a". snprintf
    // cuts a name that would not fit the buffer.
    std::snprintf(name, sizeof(name), "%s%s", kChordRootNames[r < 0 ? r + 12 : r], findChordType(event.chord));
    int32_t size = 24;
    context->setFont(&condensedFont, size, 0);
    // Shrinks the font a point at a time until the name fits with 4 pixels to spare. The lower
    // limit of 1 ends the loop in a box too narrow for any size.
    while (size > 1 && context->getStringWidth(name) > chordBox.getWidth() - 4)
        context->setFont(&condensedFont, --size, 0);
    context->setFontColor(noteValueFont);
    context->drawString(name, chordBox, true, kCenterText);

    drawValueBox(context, event, source);
    drawLane(context, event, source);
    drawNoteBox(context, event, source);
    // Has to follow drawNoteBox, since the notes are written inside that box, and to precede the
    // alpha reset, so that they fade together with it.
    drawChordNotes(context, event);
    context->setGlobalAlpha(1.0f);
}

// Lists the chord's notes inside the note box, centred, with the muted ones in red. If the full
// text does not fit, three dots stand in for it.
void CPatternArpDisplay::drawChordNotes(CDrawContext* context, const ArpPatternEvent& event)
{
    CRect noteBox;
    getEventRects(&event, nullptr, &noteBox, nullptr, nullptr, nullptr, nullptr);
    const int32_t r = semitoneOf(event);
    CChord chord = CChordNotes::parseChordName(event.chord, r < 0 ? r + 12 : r);
    chord.shiftOctave(event.arp_octave);
    // Must come before the notes are counted off below: bit i of arp_mutemask belongs to note i in
    // this order.
    chord.sortNotes();
    char joined[96];
    // The joined text is only measured, to decide whether it fits and where it starts. The notes
    // are then drawn one by one, because each may need its own colour.
    chord.printNotes(joined, sizeof(joined), '-', kChordNoteNames);
    context->setFont(&condensedFont, 14, 0);
    const float width = context->getStringWidth(joined);
    if (!(noteBox.getWidth() > width)) {
        context->setFontColor(kBlack);
        context->drawString("...", noteBox, true, kCenterText);
        return;
    }
    CPoint centre;
    noteBox.getCenter(centre);
    double x = centre.x - width / 2;
    int32_t count = 0;
    const int32_t* notes = chord.getNotes(&count);
    for (int32_t i = 0; i < count; ++i) {
        // The mask on i keeps the shift below 32, the width of the value; a note with index 32
        // would share bit 0.
        const CColor colour = (event.arp_mutemask >> uint32_t(i & 31)) & 1u ? kRed : kBlack;
        context->setFontColor(colour);
        // Adding 12 before the second remainder folds negative notes as well: -1 becomes 11, "B".
        const char* text = kChordNoteNames[((notes[i] % 12) + 12) % 12];
        const float w = context->getStringWidth(text);
        context->drawString(text, CRect(x, noteBox.top, x + w + 1, noteBox.bottom), true, kLeftText);
        x += w;
        // Dashes go between notes only, not after the last, and keep the colour of the note before
        // them.
        if (i + 1 < count) {
            const float dash = context->getStringWidth("-");
            context->drawString("-", CRect(x, noteBox.top, x + dash + 1, noteBox.bottom), true, kLeftText);
            x += dash;
        }
    }
}

void CPatternArpDisplay::drawOverlays(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    if (strumEditMode) {
        CRect body;
        // Called without an event, getEventRects supplies the body area in general. The line
        // through its middle marks strum amount zero.
        getEventRects(nullptr, &body, nullptr, nullptr, nullptr, nullptr, nullptr);
        const double y = (body.top + body.bottom) / 2;
        context->setFrameColor(skin ? skin->kDisplayColor4 : kWhite);
        context->setLineWidth(1);
        context->drawLine(gridRect.left, y, gridRect.right, y);
    }
    if (rubberBandActive) {
        context->setLineWidth(1);
        context->setFrameColor(skin ? skin->kDisplayTextColor : kWhite);
        context->setFillColor(skin ? skin->kDisplayColor1 : kBlack);
        // The band can be dragged in any direction, so its corners are put in order before it is
        // drawn.
        const CRect band(std::min(rubberBandStart.x, rubberBandEnd.x), std::min(rubberBandStart.y, rubberBandEnd.y),
                         std::max(rubberBandStart.x, rubberBandEnd.x), std::max(rubberBandStart.y, rubberBandEnd.y));
        context->drawRect(band, kDrawFilledAndStroked);
    }
    // Steps past the pattern's length are shaded, counted back from the right edge: 16 steps with
    // a length of 12 darken the last four. Without an arpeggiator the length equals stepCount and
    // nothing is shaded.
    const int32_t length = arp ? arp->getPatternLength() : stepCount;
    if (length < stepCount) {
        context->setFillColor(CColor(0, 0, 0, 60));
        const double left = gridRect.right - double(stepCount - length) * (stepWidth + 1.0f);
        context->drawRect(CRect(left, gridRect.top, gridRect.right, gridRect.bottom), kDrawFilled);
    }
    if (dragPart == kArpPartVelocityLine) {
        context->setLineWidth(2);
        context->setFrameColor(skin ? skin->kDisplayTextColor : kWhite);
        context->drawLine(mouseDownPoint.x, mouseDownPoint.y, lineEndPoint.x, lineEndPoint.y);
    }
}

}  // namespace Merra
