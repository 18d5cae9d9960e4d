/*
 * Draws a piano keyboard from skin bitmaps, lights the keys that sound and plays notes with the
 * mouse. Key states arrive through setKey, possibly on the audio thread, and go into a table of
 * atomics with a redraw flag; the editor's idle message turns that flag into a repaint, and draw
 * copies the shown channel into the key records before painting. Mouse handling goes the other
 * way: keyAt finds the key, and the note is started or released through the core. The layout has
 * to be complete before the view registers with the core, and the view detaches before its bitmaps
 * are released.
 */
#include "source/editor/views/CMidiKeys.h"

#include <algorithm>
#include <cstring>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"

namespace Merra {

namespace {

// The skin's black-key offsets by note position in the octave (C#, D#, F#, G#, A#).
struct BlackOffsetKey {
    int32_t position;
    const char* key;
};
// Positions not listed are white keys, whose offsets stay 0 in the constructor's array.
constexpr BlackOffsetKey kBlackOffsetKeys[] = {
    {1, "keys.black_offset_c"}, {3, "keys.black_offset_d"}, {6, "keys.black_offset_f"},
    {8, "keys.black_offset_g"}, {10, "keys.black_offset_a"},
};

// One white-key step follows C#, D#, E, F#, G#, A# and B.
bool advancesAfter(int32_t position)
{
    // A black key is placed from the same x as the white key before it, so C does not advance but
    // C# does, and D then starts one step on. E and B advance themselves because no black key
    // follows. An octave makes seven steps.
    return position == 1 || position == 3 || position == 4 || position == 6 || position == 8 || position == 10 ||
           position == 11;
}

bool inside(const CRect& r, const CPoint& p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

CMidiKeys* CMidiKeys::CInfo::create()
{
    keyboard = new CMidiKeys(*this);
    return keyboard;
}

bool CMidiKeys::isBlack(int32_t note)
{
    const int32_t p = note % 12;
    return p == 1 || p == 3 || p == 6 || p == 8 || p == 10;
}

CMidiKeys::CMidiKeys(const CInfo& info)
    : CControl(info.rect, nullptr, nullptr, info.id),
      heightOfOne_(info.heightOfOne),
      core_(info.core)
{
    // A skin's first key and count beyond the 129 key records and 128-note tables are cut to
    // what fits.
    startKey_ = std::clamp(info.startKey, 0, kNotes - 1);
    // With 128 notes, a first key of 120 and a count of 20 leave 8 keys.
    numKeys_ = std::clamp(info.numKeys, 0, kNotes - startKey_);
    // bitmapForKey computes its index from this order: three enabled pictures, then the three grey
    // ones in the same sequence. Entries may be null; the others each gain a reference that the
    // destructor gives back.
    CBitmap* const given[6] = {info.normal, info.pressed, info.pressed2, info.grey[0], info.grey[1], info.grey[2]};
    for (int32_t k = 0; k < 6; ++k) {
        bitmaps_[k] = given[k];
        if (bitmaps_[k])
            bitmaps_[k]->remember();
    }
    CSkinFile* skin = getSkinFile();
    int32_t offsets[12] = {};
    CRect white, black;
    int32_t widthOfOne = 0;
    // Without a skin all sizes and offsets stay at zero, and the layout yields keys without
    // extent.
    if (skin) {
        white = skin->getRect("keys.white_size");
        black = skin->getRect("keys.black_size");
        for (const BlackOffsetKey& entry : kBlackOffsetKeys)
            offsets[entry.position] = skin->getInt(entry.key);
        widthOfOne = skin->getInt("keys.width_of_one");
        octaveOffset_ = skin->getInt("keys.octave_offset");
    }
    layout(white, black, offsets, widthOfOne);
    // Registration comes last because the core can call setKey from then on, also from another
    // thread, and must find the view ready.
    if (core_)
        core_->setKeyboardDisplay(this);
}

CMidiKeys::CMidiKeys(const CMidiKeys& other)
    : CControl(other),
      IMidiKeysDisplay(other),
      whiteSize_(other.whiteSize_),
      blackSize_(other.blackSize_),
      heightOfOne_(other.heightOfOne_),
      widthOfOne_(other.widthOfOne_),
      core_(other.core_),
      numKeys_(other.numKeys_),
      startKey_(other.startKey_),
      dragging_(other.dragging_),
      shownChannel_(other.shownChannel_),
      currentKey_(other.currentKey_),
      octaveOffset_(other.octaveOffset_)
{
    std::copy(std::begin(other.keys_), std::end(other.keys_), std::begin(keys_));
    std::copy(std::begin(other.blackOffsets_), std::end(other.blackOffsets_), std::begin(blackOffsets_));
    // The copy takes its own references, since its destructor releases them separately from the
    // original's.
    for (int32_t k = 0; k < 6; ++k) {
        bitmaps_[k] = other.bitmaps_[k];
        if (bitmaps_[k])
            bitmaps_[k]->remember();
    }
    // Atomics cannot be copied as a whole, so each state is loaded and stored singly. Notes that
    // change meanwhile may appear in either state.
    for (int32_t c = 0; c < kChannels; ++c)
        for (int32_t n = 0; n < kNotes; ++n)
            table_[c][n].store(other.table_[c][n].load(std::memory_order_relaxed), std::memory_order_relaxed);
}

CMidiKeys::~CMidiKeys()
{
    // Once detached, no note path is still inside this view.
    if (core_)
        core_->detachKeyboardDisplay(this);
    for (CBitmap*& bitmap : bitmaps_)
        if (bitmap) {
            bitmap->forget();
            bitmap = nullptr;
        }
}

// Records are indexed by note number, not by place on screen. x is the left edge of the current
// white key: starting at 60 with a step of 20, C and the base of C# are at 0, D at 20, E at 40 and
// F at 60.
void CMidiKeys::layout(const CRect& white, const CRect& black, const int32_t* blackOffsets, int32_t widthOfOne)
{
    whiteSize_ = white;
    blackSize_ = black;
    widthOfOne_ = widthOfOne;
    std::copy(blackOffsets, blackOffsets + 12, blackOffsets_);
    double x = 0.0;
    for (int32_t i = 0; i < numKeys_; ++i) {
        const int32_t note = startKey_ + i;
        const int32_t p = note % 12;
        key_t& key = keys_[note];
        if (isBlack(note)) {
            const double left = blackOffsets_[p];
            // For a black key the skin's rectangle supplies only width, height and the source
            // column; its position comes from the offset table.
            key.rect = CRect(left, 0, left + blackSize_.getWidth(), blackSize_.getHeight());
            key.sourceX = blackSize_.left;
        } else {
            key.rect = whiteSize_;
            key.sourceX = whiteSize_.left;
        }
        key.rect.offset(CPoint(x + viewSize_.left, viewSize_.top));
        const bool last = i == numKeys_ - 1;
        // The bitmap holds one row per position in the octave, so with a row height of 50, D (2)
        // starts at 100. A C or F at the right end has no black key after it and takes the plain
        // row instead.
        key.sourceY = double(heightOfOne_) * (last && (p == 0 || p == 5) ? kPlainWhiteRow : p);
        key.enabled = 1;
        if (advancesAfter(p))
            x += widthOfOne_;
    }
}

// ---- Key states ------------------------------------------------------------------------------

void CMidiKeys::setKey(int32_t channel, int32_t key, uint8_t on)
{
    if (channel < 0 || channel >= kChannels || key < 0 || key >= kNotes)
        return;
    // The state is stored before the flag is released, so an idle pass that takes the flag also
    // sees this state. Changes on a channel that is not shown are kept without asking for a
    // redraw.
    table_[channel][key].store(on, std::memory_order_relaxed);
    // No frame lock here (the audio thread calls): the idle pass asks for the redraw.
    if (channel == shownChannel_)
        redrawRequested_.store(true, std::memory_order_release);
}

void CMidiKeys::setKeyOn(int32_t channel, int32_t key) { setKey(channel, key, 1); }

void CMidiKeys::setKeyOff(int32_t channel, int32_t key) { setKey(channel, key, 0); }

bool CMidiKeys::isKeyOn(int32_t channel, int32_t note) const
{
    if (channel < 0 || channel >= kChannels || note < 0 || note >= kNotes)
        return false;
    return table_[channel][note].load(std::memory_order_relaxed) != 0;
}

CMessageResult CMidiKeys::notify(CBaseObject* sender, const char* message)
{
    // The message is tested first so that others do not consume the flag. Clearing it before the
    // repaint means a later change sets it again for the next pass, and several changes in between
    // cost one redraw. A hidden view drops the request but loses no state, because draw reads the
    // table anew.
    if (message == Notify::kOnEditorIdle && redrawRequested_.exchange(false, std::memory_order_acq_rel) &&
        isVisibleInHierarchy())
        setDirty(true);
    return CControl::notify(sender, message);
}

// ---- Drawing ---------------------------------------------------------------------------------

double CMidiKeys::octaveShift(int32_t note) const { return double((note / 12 - startKey_ / 12) * octaveOffset_); }

CBitmap* CMidiKeys::bitmapForKey(int32_t note) const
{
    const key_t& key = keys_[note];
    const int32_t grey = key.enabled ? 0 : 3;
    // Index 0 is the normal picture and 3 its grey form; a pressed key adds 1, or 2 when the white
    // key below it is pressed too.
    if (!key.pressed)
        return bitmaps_[grey];
    // Finds the next white key down: for D (62) the key below is black, so it is C (60); for F
    // (65) it is E (64). Note 0 gives -1, which the next line excludes.
    const int32_t below = isBlack(note - 1 < 0 ? 0 : note - 1) ? note - 2 : note - 1;
    const bool second = note >= 1 && below >= 0 && keys_[below].pressed;
    return bitmaps_[grey + (second ? 2 : 1)];
}

void CMidiKeys::drawKey(CDrawContext* context, int32_t note)
{
    CBitmap* bitmap = bitmapForKey(note);
    // A picture missing from the skin leaves the key undrawn.
    if (!bitmap)
        return;
    const key_t& key = keys_[note];
    CRect rect = key.rect;
    // Corrects the position by a fixed amount per octave: with first key 36 and an offset of 1,
    // note 60 moves by (5 - 3) * 1 = 2.
    rect.offset(CPoint(octaveShift(note), 0));
    bitmap->draw(context, rect, CPoint(key.sourceX, key.sourceY));
}

void CMidiKeys::draw(CDrawContext* context)
{
    // All pressed flags are renewed before any key is painted, because bitmapForKey also looks at
    // a neighbour's flag.
    const int32_t end = startKey_ + numKeys_;
    // The key the mouse holds shows pressed even when it sends no note (note 0).
    for (int32_t note = startKey_; note < end; ++note)
        keys_[note].pressed = uint8_t(table_[shownChannel_][note].load(std::memory_order_relaxed) != 0 ||
                                      note == currentKey_);
    if (!context)
        return;
    // Pressed keys are painted first, so where pictures overlap the keys at rest lie on top.
    for (int32_t note = startKey_; note < end; ++note)
        if (keys_[note].pressed)
            drawKey(context, note);
    for (int32_t note = startKey_; note < end; ++note)
        if (!keys_[note].pressed)
            drawKey(context, note);
    setDirty(false);
}

// ---- Mouse -----------------------------------------------------------------------------------

int32_t CMidiKeys::keyAt(const CPoint& where) const
{
    const int32_t end = startKey_ + numKeys_;
    // Black keys lie over the white ones, so the first pass tests only them and the second the
    // white keys. On an edge shared by two white keys the lower note wins.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t note = startKey_; note < end; ++note)
            if (isBlack(note) == (pass == 0) && inside(keys_[note].rect, where))
                return note;
    return -1;
}

void CMidiKeys::playNote(int32_t note)
{
    // The test excludes -1 for no key and also note 0. releaseNote uses the same condition, so
    // starts and releases stay paired.
    if (note > 0 && core_)
        core_->playKeyboardNote(note, 1.0f);
}

void CMidiKeys::releaseNote(int32_t note)
{
    if (note > 0 && core_)
        core_->releaseKeyboardNote(note);
}

CMouseEventResult CMidiKeys::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    // The drag begins even when the press misses the keys, so sliding onto them afterwards plays
    // notes.
    dragging_ = 1;
    currentKey_ = keyAt(where);
    if (currentKey_ >= 0) {
        keys_[currentKey_].pressed = 1;
        playNote(currentKey_);
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CMidiKeys::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton) || !dragging_)
        return kMouseEventHandled;
    const int32_t key = keyAt(where);
    // Moves within one key do not repeat its note. Sliding from 60 to 62 plays 62 and then
    // releases 60; sliding off the keys gives -1 and only releases.
    if (key != currentKey_) {
        const int32_t old = currentKey_;
        if (old >= 0)
            keys_[old].pressed = 0;
        // The new note starts before the old one ends, so a glide stays legato.
        if (key >= 0)
            playNote(key);
        if (old >= 0)
            releaseNote(old);
        currentKey_ = key;
        if (key >= 0)
            keys_[key].pressed = 1;
    }
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CMidiKeys::onMouseUp(CPoint& /*where*/, const CButtonState& buttons)
{
    // The note ends once the left button is no longer among the reported buttons, so letting go of
    // another one does not stop the drag.
    if (!(buttons & kLButton)) {
        dragging_ = 0;
        // currentKey_ is -1 when the pointer was off the keys, which must not be used as an index.
        if (currentKey_ >= 0) {
            releaseNote(currentKey_);
            keys_[currentKey_].pressed = 0;
            currentKey_ = -1;
        }
    }
    setDirty(true);
    return kMouseEventHandled;
}

// Leaving with the button held is a move: off the keys the held note ends, and the drag goes on.
CMouseEventResult CMidiKeys::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

bool CMidiKeys::isTypeOf(const char* className) const
{
    // A null name gives false here, and the base class is not asked.
    return className && (std::strcmp(className, "CMidiKeys") == 0 || CControl::isTypeOf(className));
}

}  // namespace Merra
