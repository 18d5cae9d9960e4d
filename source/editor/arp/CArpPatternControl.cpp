/*
 * Shows and edits the four pattern slots of one arpeggiator, with a play switch to their left and
 * a menu to their right. Polled through refresh(), it repaints when a snapshot of the engine's
 * state differs from the one stored by the last paint, or while a flash is running. Clicks go
 * straight to the arpeggiator and the pattern display. Menu commands copy events into a clipboard
 * shared by the whole process, or replace events of the selected slot in one rewrite callback.
 * Such rewrites end in finishEdit(), which brings the engine, the display and the other views back
 * in step.
 */
#include "source/editor/arp/CArpPatternControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include "CORE/CDirectoryIterator.h"
#include "CORE/Lock.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"
#include "source/editor/arp/CPatternArpDisplay.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/arpeggiator/CArpSequence.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/modmatrix/CModHandler.h"

namespace Merra {

namespace {

constexpr float kCellRadius = 2.0f;
constexpr float kIconSize = 16.0f;
constexpr int32_t kPatternIndexParameter = 4;
// How far past a whole step an event may start and still count as being on it: for step 4, a start
// at 4.01 does and one at 4.03 does not.
constexpr double kStepTolerance = 0.02;
// Has to agree with CArpContainer::kChordsMode. The preset filter takes the modes below it as one
// interchangeable group.
constexpr int32_t kChordsMode = 7;
const char kPresetExtension[] = "arpPreset";

// The process's one clipboard; strips of several instances may share a process.
std::mutex& clipboardMutex()
{
    // Built on the first call, which the language does only once even when two threads arrive
    // together, so strips need no set-up order between them.
    static std::mutex m;
    return m;
}

std::vector<ArpPatternEvent>& clipboardEvents()
{
    static std::vector<ArpPatternEvent> events;
    return events;
}

// Each edge floored, then half a pixel inwards.
CRect alignedInwards(const CRect& r)
{
    // A span from 10.7 to 20.2 becomes 10.5 to 19.5. A very narrow one turns inside out: 20 to
    // 20.9 gives 20.5 to 19.5, so a caller must check that right is still beyond left before
    // filling.
    return CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                 std::floor(r.bottom) - 0.5);
}

// What a pasted or loaded event takes over besides position, length, note and velocity.
void copyEventDetails(ArpPatternEvent& to, const ArpPatternEvent& from)
{
    // The whole array is copied and its last byte then forced to zero, so the chord text ends
    // within the array whatever the source held there.
    std::memcpy(to.chord, from.chord, sizeof to.chord);
    to.chord[sizeof to.chord - 1] = 0;
    to.arp_note = from.arp_note;
    to.arp_octave = from.arp_octave;
    to.arp_mutemask = from.arp_mutemask;
    to.strum_amount = from.strum_amount;
    to.strum_dir = from.strum_dir;
    to.sub_note = from.sub_note;
    to.sub_note_offset = from.sub_note_offset;
    to.baseNote = from.baseNote;
}

}  // namespace

const std::vector<ArpPatternEvent>& arpPatternClipboard() { return clipboardEvents(); }

bool isArpPatternClipboardEmpty()
{
    std::lock_guard<std::mutex> guard(clipboardMutex());
    return clipboardEvents().empty();
}

void clearArpPatternClipboard()
{
    std::lock_guard<std::mutex> guard(clipboardMutex());
    clipboardEvents().clear();
}

CArpPatternControl::CArpPatternControl(const char* key, CFrame* frame, CQuorvel* core_, int32_t arpIndex_,
                                       CPatternArpDisplay* display_)
    : Template(getSkinFile()->getRect(key, ".pos"), frame, nullptr, 0, nullptr),
      core(core_),
      arpIndex(arpIndex_),
      display(display_)
{
    // The timer is left in its finished state, so no flash runs until followPlayingSlot() or
    // finishEdit() starts one.
    flashTimer.start();
    flashTimer.duration = kFlashMs;
    flashTimer.finish();

    CSkinFile* skin = getSkinFile();
    setModHandler(core ? core->getModHandler() : nullptr);
    const CSkinFile::font_item_t font = skin->getFont(key, ".font");
    // A skin without this entry leaves the members' default font values in place, and a size of
    // zero or less is ignored on its own.
    if (skin->hasKey(key, ".font")) {
        fontColour = font.color;
        if (font.size > 0.0f)
            fontSize = font.size;
        fontFace = font.face;
    }

    // Must come before the modulation targets below, because the cell rectangles it works out are
    // handed over as their drop zones.
    computeLayout();
    CModHandler* handler = core ? core->getModHandler() : nullptr;
    if (handler) {
        // The four cells form one zone: a source dropped on any of them reaches the same pattern
        // index parameter, not a parameter of that slot.
        setModTarget(handler->findTarget(kParamKindArpeggiator, arpIndex, kPatternIndexParameter), patternCells);
        char name[64];
        // The play switch's target is looked up by name, with the arpeggiator's index as the
        // suffix: index 2 asks for "MMX_ARP_IPLAY 2". If there is no such target, the switch gets
        // no drop zone.
        std::snprintf(name, sizeof name, "MMX_ARP_IPLAY %d", int(arpIndex));
        if (mod_target_t* play = handler->findTargetByName(name))
            addModTarget(play, playCell);
    }

    createMenu();
    CPatternArpeggiator* arp = arpeggiator();
    // As the drawing counts it, so that a silent arpeggiator does not flash at the first paint.
    lastPlayingPattern = arp && arp->getNumHeldNotes() > 0 ? arp->getCurrentBank() : -1;
    selectedPattern = arp ? arp->getActivePattern() : 0;

    const struct {
        const char* suffix;
        CColor* colour;
    } colours[] = {
        {".play.color_bg_on", &playBackgroundOn},           {".play.color_bg_off", &playBackgroundOff},
        {".play.color_icon_on", &playIconOn},               {".play.color_icon_off", &playIconOff},
        {".pattern.color_bg_on", &patternBackgroundOn},     {".pattern.color_bg_off", &patternBackgroundOff},
        {".pattern.color_selected_border", &selectedBorder},
    };
    for (const auto& c : colours)
        if (skin->hasKey(key, c.suffix))
            *c.colour = skin->getColor(key, c.suffix);
}

// The menu is the one thing not shared with the source: the copy makes its own, since each
// destructor gives up its own reference and the select callback is bound to one strip. The last
// painted look is not carried over either, so the copy compares against a default one until it has
// been drawn.
CArpPatternControl::CArpPatternControl(const CArpPatternControl& other)
    : Template(other),
      cellWidth(other.cellWidth),
      selectedPattern(other.selectedPattern),
      lastPlayingPattern(other.lastPlayingPattern),
      core(other.core),
      arpIndex(other.arpIndex),
      display(other.display),
      flashTimer(other.flashTimer),
      playCell(other.playCell),
      menuCell(other.menuCell),
      patternCells(other.patternCells),
      fontColour(other.fontColour),
      fontSize(other.fontSize),
      fontFace(other.fontFace),
      playBackgroundOn(other.playBackgroundOn),
      playBackgroundOff(other.playBackgroundOff),
      playIconOn(other.playIconOn),
      playIconOff(other.playIconOff),
      patternBackgroundOn(other.patternBackgroundOn),
      patternBackgroundOff(other.patternBackgroundOff),
      selectedBorder(other.selectedBorder),
      presetList(other.presetList)
{
    createMenu();
}

CArpPatternControl::~CArpPatternControl()
{
    // The popup is closed before the reference is given up, because the menu's select callback
    // holds a pointer to this strip.
    if (menu) {
        menu->closePopup();
        menu->forget();
    }
}

void CArpPatternControl::createMenu()
{
    menu = new CCustomOptionMenu(CRect(), getFrame(), nullptr, nullptr, 0);
}

// Splits the width into five equal parts: half a part for the play switch, four for the slots and
// the last half for the menu. With a width of 200 a part is 40, so the switch covers 0 to 20, the
// slots 20 to 180 and the menu 180 to 200. It works from the view size at the time of the call,
// and the rectangles are not recomputed elsewhere here.
void CArpPatternControl::computeLayout()
{
    const CRect& r = getViewSize();
    cellWidth = float(r.getWidth() / 5.0);
    const double w = cellWidth;
    playCell = CRect(r.left, r.top, r.left + w / 2, r.bottom);
    patternCells = CRect(r.left + w / 2, r.top, r.left + w / 2 + 4 * w, r.bottom);
    menuCell = CRect(patternCells.right, r.top, r.right, r.bottom);
}

CRect CArpPatternControl::cellRect(int32_t i) const
{
    const double left = patternCells.left + i * double(cellWidth);
    // One unit is left free on the right as the gap between neighbours. Clicks are not resolved
    // with this rectangle but by dividing through the full cell width, so the gap belongs to the
    // cell on its left.
    return CRect(left, patternCells.top, left + cellWidth - 1, patternCells.bottom);
}

CPatternArpeggiator* CArpPatternControl::arpeggiator() const
{
    // Null without a core, and also when the arpeggiator at this index is of another class.
    // Callers test for it, apart from the copy and rewrite helpers, which rely on onMenuSelect()
    // having done so.
    return core ? dynamic_cast<CPatternArpeggiator*>(core->getArpeggiator(arpIndex)) : nullptr;
}

bool CArpPatternControl::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CArpPatternControl") == 0) || Template::isTypeOf(className);
}

bool CArpPatternControl::isFlashing()
{
    // The value is dropped on purpose. The progress is asked for before isFinished(), the same
    // order that draw() uses.
    flashTimer.getProgress();
    return !flashTimer.isFinished();
}

// Starts a flash when another slot begins to play or when the playing one wraps round to its
// start. The wrap flag is consumed here, so whichever of refresh() and draw() comes first after a
// wrap starts the flash and the other does not start it again. With no held notes the playing slot
// is -1, whatever bank the engine is on.
void CArpPatternControl::followPlayingSlot()
{
    CPatternArpeggiator* arp = arpeggiator();
    if (!arp)
        return;
    const int32_t playing = arp->getNumHeldNotes() > 0 ? arp->getCurrentBank() : -1;
    CArpStepClock& clock = arp->getStepClock();
    if (playing != lastPlayingPattern || clock.isWrapped()) {
        lastPlayingPattern = playing;
        flashTimer.start();
        clock.clearWrapFlag();
    }
}

// Collects what the strip would show now into a value that can be compared cheaply. It reads
// lastPlayingPattern instead of asking the engine, so followPlayingSlot() has to run first for the
// result to be current.
CArpPatternControl::Shown CArpPatternControl::currentLook()
{
    Shown look;
    CPatternArpeggiator* arp = arpeggiator();
    look.selected = selectedPattern;
    look.playing = lastPlayingPattern;
    // The flash lights the playing cell only: without one it shows nothing. A strip just built
    // or a menu command starts it while nothing plays.
    look.flashing = look.playing >= 0 && isFlashing();
    if (!arp)
        return look;
    look.playSwitch = arp->getPlayState();
    look.playOn = arp->isChainActive();
    look.offset = int32_t(arp->getPatternIndexOffset());
    // One bit per slot: with A and C enabled the mask is 1 + 4 = 5.
    for (int32_t i = 0; i < 4; ++i)
        if (arp->isPatternEnabled(i))
            look.marks |= uint8_t(1u << i);
    if (look.playing >= 0) {
        // A length of zero is raised to one, which keeps the division below defined.
        const int32_t length = std::max(arp->getPatternLength(), 1);
        // Cut to whole units so that tiny advances cause no repaint. With a cell width of 40 and
        // 16 steps, position 4 gives 39 * 4 / 16 = 9.75 and position 4.1 gives 9.99, both stored
        // as 9; position 4.2 gives 10.2 and so triggers a paint.
        look.progressPixels = int32_t((cellWidth - 1) * arp->getStepPosition() / length);
    }
    return look;
}

void CArpPatternControl::refresh()
{
    // A hidden strip returns before touching the wrap flag, so a wrap that happened meanwhile is
    // still there to be noticed when the strip is shown again.
    if (!isVisibleInHierarchy())
        return;
    followPlayingSlot();
    // A running flash changes every frame; anything else only when it moved.
    const Shown look = currentLook();
    if (look.flashing || !(look == shown_))
        setDirty(true);
}

void CArpPatternControl::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    CPatternArpeggiator* arp = arpeggiator();
    const CRect& view = getViewSize();

    // 1. The pattern-play switch.
    context->setFillColor(arp && arp->getPlayState() ? playBackgroundOn : playBackgroundOff);
    context->drawRoundRect(playCell, kCellRadius, kDrawFilled);
    context->setFontColor(arp && arp->isChainActive() ? playIconOn : playIconOff);
    drawIconGlyph(context, playCell, kIconSize, kPlayGlyph, true);

    // 2.-3. The playing slot and how far it has got.
    followPlayingSlot();
    const int32_t playing = lastPlayingPattern;
    double progress = 0.0;
    if (arp) {
        const int32_t length = std::max(arp->getPatternLength(), 1);
        progress = arp->getStepPosition() / length;
    }
    const float flash = flashTimer.getProgress();
    const bool flashing = !flashTimer.isFinished();

    // 4. The four cells.
    static const char* const kLabels[] = {"A", "B", "C", "D"};
    for (int32_t i = 0; i < 4; ++i) {
        const CRect cell = cellRect(i);
        context->setFillColor(arp && arp->isPatternEnabled(i) ? patternBackgroundOn : patternBackgroundOff);
        context->setLineWidth(0.5);
        context->setFrameColor(patternBackgroundOff);
        context->drawRoundRect(cell, kCellRadius, kDrawFilledAndStroked);
        if (i == selectedPattern) {
            context->setLineWidth(2.0);
            context->setFrameColor(selectedBorder);
            // Drawn one unit inside the cell, so that the two unit wide stroke stays within it.
            context->drawRect(CRect(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1), kDrawStroked);
        }
        if (i == playing) {
            const CRect bar(cell.left, cell.bottom - 2, cell.left + (cell.getWidth()) * progress, cell.bottom);
            const CRect aligned = alignedInwards(bar);
            // At the start of a pattern the bar is too narrow to survive the alignment. In a cell
            // beginning at 20 it first appears when its right end reaches 22.
            if (aligned.right > aligned.left) {
                context->fillRectLinearGradient(aligned, skin->kDisplayColor5, skin->kDisplayColor5.scaled(3.0f), 0.0);
                context->drawRect(aligned, kDrawFilled);
            }
            if (flashing) {
                // The white overlay fades from alpha 128 at progress 0 to 64 halfway and 0 at the
                // end.
                context->setFillColor(CColor(255, 255, 255, uint8_t(int32_t((1.0f - flash) * 128.0f))));
                context->drawRoundRect(alignedInwards(cell), kCellRadius, kDrawFilled);
            }
        }
        context->setFont(&kFontOswald, fontSize, fontFace);
        context->setFontColor(fontColour);
        context->drawString(kLabels[i], cell, true, kCenterText);
    }

    // 5. The pattern-index modulation offset from the selected cell.
    const double x0 = patternCells.left + selectedPattern * double(cellWidth);
    const double offset = arp ? std::clamp(double(arp->getPatternIndexOffset()), -3.0, 3.0) : 0.0;
    // An offset of 3 spans all four cells, and the result is held within them. With cells 40 wide
    // and slot B selected, an offset of 3 would lead 160 to the right but stops at the right edge,
    // 120 away.
    const double x = std::clamp(x0 + offset / 3.0 * 4.0 * cellWidth, patternCells.left, patternCells.right);
    // Nothing is drawn when both ends meet, which covers a zero offset as well as an offset
    // pointing left from slot A.
    if (x != x0) {
        context->setFrameColor(skin->kDialModulationColor);
        context->setLineWidth(2.0);
        context->drawLine(x0, view.bottom - 1.5, x, view.bottom - 1.5);
    }

    // 6. The menu cell.
    context->setFillColor(patternBackgroundOn);
    context->drawRoundRect(menuCell, kCellRadius, kDrawFilled);
    context->setFontColor(skin->kDisplayColor5);
    drawIconGlyph(context, menuCell, kIconSize, kMenuGlyph, true);

    // 7. A modulation source over a zone.
    if (hasHighlightedZone())
        drawModDropHighlightRect(context, getHighlightedZoneRect());

    // Taken after followPlayingSlot(), so it matches what was just painted. Without it refresh()
    // would go on finding a difference and repaint on every pass.
    shown_ = currentLook();
    setDirty(false);
}

CMouseEventResult CArpPatternControl::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPatternArpeggiator* arp = arpeggiator();
    // Without an arpeggiator the click is still reported as handled, but nothing changes.
    if (!arp)
        return kMouseEventHandled;
    // Edges count as inside; a point on a shared edge takes every branch it meets.
    const auto inside = [&where](const CRect& r) {
        return where.x >= r.left && where.x <= r.right && where.y >= r.top && where.y <= r.bottom;
    };
    if (inside(playCell)) {
        arp->setPlayState(!arp->getPlayState());
        setDirty(true);
    }
    if (inside(patternCells)) {
        // The clamp matters at the right edge, which counts as inside: with cells 40 wide, a point
        // 160 from the left gives 4 and is brought back to 3.
        const int32_t f = std::clamp(int32_t((where.x - patternCells.left) / cellWidth), 0, 3);
        // A double click is a click like any other.
        const CButtonState word = buttons & ~kDoubleClick;
        // Compared as a whole word, not as a bit test, so a button combined with any other flag
        // matches neither branch.
        if (word == kLButton) {
            const int32_t old = selectedPattern;
            selectedPattern = f;
            if (display)
                display->setShownPattern(f);
            // The display's selection is dropped only when the slot really changes; clicking the
            // selected slot again keeps it.
            if (f != old && display)
                notifyFrame(display, kMsgArpClearSelection);
            arp->setActivePattern(f);
        } else if (word == kRButton) {
            // The right button toggles the slot without selecting it. Only when this switches on
            // the slot already selected is that slot also made the engine's active one.
            arp->setPatternEnabled(f, !arp->isPatternEnabled(f));
            if (display)
                display->setShownPattern(selectedPattern);
            if (arp->isPatternEnabled(f) && f == selectedPattern)
                arp->setActivePattern(f);
        }
        setDirty(true);
    }
    if (inside(menuCell))
        handle_context();
    return kMouseEventHandled;
}

// The strip acts entirely on the press, so release, wheel and key events are all passed back as
// not taken.
CMouseEventResult CArpPatternControl::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CArpPatternControl::onWheel(const CPoint&, float, const CButtonState&) { return false; }

int32_t CArpPatternControl::onKeyDown(CKeyCode&) { return -1; }

int32_t CArpPatternControl::onKeyUp(CKeyCode&) { return -1; }

// Two different resets. After a general change the selection follows the engine's active slot;
// after an arpeggiator preset load it returns to slot A. The strip's own ARPChanged from
// finishEdit() is recognised by its sender and leaves the selection alone. In every case the
// message continues to the base class.
CMessageResult CArpPatternControl::notify(CBaseObject* sender, const char* message)
{
    CPatternArpeggiator* arp = arpeggiator();
    if ((message == Notify::PresetChanged || message == Notify::ARPChanged) && sender != this) {
        if (arp) {
            selectedPattern = std::clamp(arp->getActivePattern(), 0, 3);
            if (display)
                display->setShownPattern(selectedPattern);
            setDirty(true);
        }
    } else if (message == Notify::ARPPresetChanged) {
        const int32_t old = selectedPattern;
        selectedPattern = 0;
        if (display)
            display->setShownPattern(0);
        if (old != 0 && display)
            notifyFrame(display, kMsgArpClearSelection);
        setDirty(true);
    }
    return Template::notify(sender, message);
}

// ---- The menu -------------------------------------------------------------------------------

void CArpPatternControl::collectPatternPresets()
{
    presetList.clear();
    std::string folder = CQuorvel::getContentPath(1);
    if (folder.empty())
        return;
    std::vector<std::string> names;
    Core::list_files_recursive(folder.c_str(), names, -1);
    CPatternArpeggiator* arp = arpeggiator();
    const int32_t mode = arp ? arp->keySettings().playMode.load() : 0;
    // The separator is dropped from the folder and added back per file only if the relative name
    // lacks one, so "/x/" with either "a.arpPreset" or "/a.arpPreset" gives "/x/a.arpPreset".
    if (folder.back() == '/')
        folder.pop_back();
    for (const std::string& relative : names) {
        if (!Core::has_extension(relative.c_str(), kPresetExtension))
            continue;
        ArpPatternPresetEntry entry;
        entry.path = folder + (relative.front() == '/' ? "" : "/") + relative;
        std::string menuPath = Core::get_file_directory_str(relative.c_str()) + Core::get_file_title_str(relative.c_str());
        if (!menuPath.empty() && menuPath.front() == '/')
            menuPath.erase(0, 1);
        entry.menuPath = menuPath;
        entry.title = Core::get_file_title_str(menuPath.c_str());
        // Texts longer than the entry's fields are left out rather than cut into another name.
        if (entry.title.size() > ArpPatternPresetEntry::kTitleBytes || entry.path.size() > ArpPatternPresetEntry::kPathBytes ||
            entry.menuPath.size() > ArpPatternPresetEntry::kMenuPathBytes)
            continue;
        CPatternArpeggiator::readArpPreset(entry.path.c_str(), entry.contents);
        // Only presets with exactly one enabled slot qualify, since the menu loads into a single
        // slot. loadPreset() depends on this to find the right bank.
        if (entry.contents.enabledCount != 1)
            continue;
        const int32_t presetMode = entry.contents.mode;
        // Chord patterns are kept apart from the rest: in mode 2, presets of any mode below 7 are
        // listed, while in mode 7 only those of mode 7 are.
        if (presetMode == mode || (presetMode < kChordsMode && mode < kChordsMode))
            presetList.push_back(std::move(entry));
    }
}

// The preset list and the menu have to be rebuilt together, because a preset entry's tag is its
// index in that list.
void CArpPatternControl::buildMenu()
{
    collectPatternPresets();
    menu->removeAllEntries();
    const bool empty = isArpPatternClipboardEmpty();
    const auto entry = [this](const char* title, int32_t tag, bool disabled) {
        if (CMenuItem* item = menu->addEntry(title, -1, disabled ? CMenuItem::kDisabled : 0))
            item->setTag(tag);
    };
    entry("Copy", kTagCopy, false);
    entry("Paste", kTagPaste, empty);
    menu->addSeparator();
    entry("Copy First Half", kTagCopyFirstHalf, false);
    entry("Copy Second Half", kTagCopySecondHalf, false);
    entry("Paste To First Half", kTagPasteFirstHalf, empty);
    entry("Paste To Second Half", kTagPasteSecondHalf, empty);
    menu->addSeparator();
    entry("Clear", kTagClear, false);
    menu->addSeparator();
    menu->setSelectCallback([this](CMenuItem* item) { onMenuSelect(item); });
    for (size_t i = 0; i < presetList.size(); ++i) {
        std::string path = presetList[i].menuPath;
        // The menu takes its levels from the bars, so "Bass/Up" is passed on as "Bass|Up".
        std::replace(path.begin(), path.end(), '/', '|');
        if (CMenuItem* item = menu->addEntryByPath(path.c_str()))
            item->setTag(int32_t(i));
    }
}

void CArpPatternControl::handle_context()
{
    // Built anew at each opening, so the preset files, the arpeggiator's mode and the state of the
    // paste entries are those of this moment.
    buildMenu();
    CRect place = menuCell;
    if (CFrame* frame = getFrame())
        convertRectToAncestor(frame, getParentView(), place);
    menu->setViewSize(place, false);
    menu->setMouseableArea(place);
    menu->popup();
}

void CArpPatternControl::onMenuSelect(CMenuItem* item)
{
    CPatternArpeggiator* arp = arpeggiator();
    if (!item || !arp)
        return;
    const int32_t tag = item->getTag();
    const int32_t length = arp->getPatternLength();
    // An odd length gives the extra step to the second half: with 7 steps the halves are 0 to 3
    // and 3 to 7.
    const int32_t half = length / 2;
    switch (tag) {
    case kTagClear:
        clearPattern();
        return;
    case kTagCopy:
        copyRange(0, length);
        return;
    case kTagCopyFirstHalf:
        copyRange(0, half);
        return;
    case kTagCopySecondHalf:
        copyRange(half, length);
        return;
    case kTagPaste:
        paste(0, length, false);
        return;
    case kTagPasteFirstHalf:
        paste(0, half, false);
        return;
    case kTagPasteSecondHalf:
        paste(half, length, true);
        return;
    default:
        // Commands have been sorted out above, so what is left is an index into the preset list,
        // checked against its size before use.
        if (tag >= 0 && size_t(tag) < presetList.size())
            loadPreset(size_t(tag));
        return;
    }
}

void CArpPatternControl::copyRange(double start, double end)
{
    // As the pattern will be once the edits posted for the next block are in.
    std::vector<ArpPatternEvent> values;
    std::array<size_t, CArpSequence::kNumPatterns> counts{};
    arpeggiator()->getPattern().snapshotPatterns(values, counts);
    // The snapshot holds all slots one after another. With counts of 3 and 5 for A and B, slot B
    // occupies entries 3 to 7.
    size_t first = 0;
    for (int32_t p = 0; p < selectedPattern; ++p)
        first += counts[size_t(p)];
    std::vector<ArpPatternEvent> copies;
    copies.reserve(counts[size_t(selectedPattern)]);
    for (size_t i = first; i < first + counts[size_t(selectedPattern)]; ++i) {
        const ArpPatternEvent& event = values[i];
        // The end is exclusive, so an event right on the half belongs to the second half only.
        // Lengths are copied uncut, even where an event reaches past the end.
        if (event.ppq >= start && event.ppq < end) {
            copies.push_back(event);
            // Positions are stored relative to the start of the range, which lets either half be
            // pasted anywhere: with a start of 8, an event at 9.5 is kept as 1.5. The list links
            // are cleared because they point into the source list.
            copies.back().ppq = float(event.ppq - start);
            copies.back().prev = copies.back().next = nullptr;
        }
    }
    std::lock_guard<std::mutex> guard(clipboardMutex());
    // The swap keeps the locked time short: the guard is released first, and the former contents
    // are freed afterwards along with the local vector. Copying an empty range empties the
    // clipboard.
    clipboardEvents().swap(copies);
}

// The common route for clear, paste and preset load. The caller must have made sure that there is
// an arpeggiator, and the callback should work only on the list it is given.
void CArpPatternControl::rewriteSelectedPattern(const std::function<void(CArpSequence::EventList&)>& rewrite)
{
    CPatternArpeggiator* arp = arpeggiator();
    Core::Threads::Lock* loadLock = core ? &core->getPresetHolder()->lock : nullptr;
    arp->getPattern().rewritePattern(selectedPattern, core && core->isHostRendering(), loadLock, rewrite);
}

void CArpPatternControl::clearPattern()
{
    rewriteSelectedPattern([](CArpSequence::EventList& list) { CArpSequence::destroyEvents(list); });
    CFrameLock frameGuard(this);
    finishEdit();
}

void CArpPatternControl::paste(int32_t start, int32_t end, bool secondHalf)
{
    std::vector<ArpPatternEvent> clipboard;
    {
        std::lock_guard<std::mutex> guard(clipboardMutex());
        // Copied out so that the clipboard's mutex is not held while the pattern is being
        // rewritten.
        clipboard = clipboardEvents();
    }
    if (clipboard.empty())
        return;
    rewriteSelectedPattern([&](CArpSequence::EventList& list) {
        // 1. An event reaching from the first half into the second ends at the half.
        if (secondHalf) {
            for (ArpPatternEvent* event : list)
                if (event->ppq <= start && start < event->ppq + event->length) {
                    // With the half at 4, an event at 2 of length 4 is shortened to 2. An event
                    // starting at 4 itself is not cut here, as the next step removes it.
                    if (int32_t(event->ppq + kStepTolerance) < start)
                        event->length = float(start - event->ppq);
                    break;
                }
        }
        // 2. What starts on a whole step of the region goes.
        for (int32_t k = start; k < end; ++k)
            for (ArpPatternEvent* event : list)
                if (event->ppq >= k && event->ppq <= k + kStepTolerance) {
                    CArpSequence::removeListedEvent(list, event);
                    event->destroy(true);
                    // The loop has to be left at once, since the list it walks has just lost the
                    // element it stood on. One event at most therefore goes per step, and events
                    // between steps, such as one at 5.5, stay.
                    break;
                }
        // 3. The clipboard's events that fit, in its order; the last one is kept.
        ArpPatternEvent* last = nullptr;
        for (const ArpPatternEvent& source : clipboard) {
            const double position = start + double(source.ppq);
            // Events that would start at or past the region's end are left out: pasting a full 16
            // step copy into the first half drops everything from 8 on.
            if (position >= end)
                continue;
            ArpPatternEvent* event =
                CArpSequence::addPreparedEvent(list, position, source.length, source.note, source.velocity);
            event->length = source.length;
            event->velocity = source.velocity;
            copyEventDetails(*event, source);
            if (!last || event->ppq > last->ppq)
                last = event;
        }
        // 4. It ends at the region's end.
        if (last) {
            // Only the event that starts last is trimmed: starting at 7 with length 2 and an end
            // of 8, the excess is 1 and the length becomes 1.
            const double excess = double(last->ppq) + last->length - end;
            if (excess > 0.0 && last->length - excess > 0.0)
                last->length = float(end - last->ppq);
        }
    });
    CFrameLock frameGuard(this);
    finishEdit();
}

void CArpPatternControl::loadPreset(size_t index)
{
    const ArpPresetSummary& contents = presetList[index].contents;
    // Picks the preset's enabled bank, of which the list's filter guarantees exactly one. Its
    // events go into the slot selected in the strip, whichever slot they were saved from.
    int32_t bank = 0;
    for (int32_t b = 0; b < 4; ++b)
        if (contents.enabled[b])
            bank = b;
    rewriteSelectedPattern([&](CArpSequence::EventList& list) {
        CArpSequence::destroyEvents(list);
        for (const ArpPatternEvent& source : contents.banks[bank]) {
            ArpPatternEvent* event =
                CArpSequence::addPreparedEvent(list, source.ppq, source.length, source.note, source.velocity);
            std::memcpy(event->chord, source.chord, sizeof event->chord);
            event->chord[sizeof event->chord - 1] = 0;
            event->arp_note = source.arp_note;
            event->arp_octave = source.arp_octave;
        }
    });
    finishEdit();
}

// Has to follow each rewrite of the pattern. The display lets go of its kept events before the
// change is announced, so no view reacting to the message finds them still in use. The flash
// started at the end is visible only if a slot is playing.
void CArpPatternControl::finishEdit()
{
    // The step state it rewrites is the render's.
    if (CPatternArpeggiator* arp = arpeggiator())
        arp->followPatternEdit(false);
    // The display's kept events pointed into the list that changed.
    if (display)
        display->dropKeptEvents();
    notifyFrame(this, Notify::ARPChanged);
    flashTimer.start();
    setDirty(true);
}

}  // namespace Merra
