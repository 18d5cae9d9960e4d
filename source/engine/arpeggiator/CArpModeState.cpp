#include "source/engine/arpeggiator/CArpModeState.h"

#include <algorithm>

#include "source/engine/arpeggiator/IArpHeldKeys.h"
#include "source/engine/wavetable/CrtRand.h"

namespace {

int32_t heldCount(const IArpHeldKeys* keys)
{
    return keys ? std::min(keys->getHeldKeyCount(), IArpHeldKeys::kMaxSnapshotKeys) : 0;
}

}  // namespace

CArpModeState::CArpModeState(IArpeggiator* owner, IArpHeldKeys* keys) : owner_(owner), keys_(keys) {}

void CArpModeState::reset()
{
    switch (mode_) {
    case kDown:
        index_ = heldCount(keys_) - 1;
        octave_ = octaves_;
        noteStep_ = -1;
        octaveStep_ = -1;
        break;
    case kAlternate2:
        phase_ = 0;
        inner_ = 0;
        break;
    case kRandom:
        break;
    default:
        index_ = 0;
        octave_ = 1;
        noteStep_ = 1;
        octaveStep_ = 1;
        break;
    }
}

void CArpModeState::setMode(int32_t mode) { mode_ = mode >= 0 && mode < kNumModes ? mode : kUp; }

void CArpModeState::setOctaves(int32_t count) { octaves_ = count >= 2 ? count : 1; }

bool CArpModeState::advanceOctave(int32_t n)
{
    if (octaves_ < 1)
        octaves_ = 1;
    if (mode_ == kRandom) {
        octave_ = crtRand() % octaves_ + 1;
        return false;
    }
    octave_ += octaveStep_;
    if (octave_ >= 1 && octave_ <= octaves_)
        return false;
    switch (mode_) {
    case kDown:
        octave_ = octaves_;
        octaveStep_ = -1;
        return false;
    case kAlternate:
    case kAlternate2: {
        octaveStep_ = -octaveStep_;
        const int32_t o = octave_;
        if (n < 2) {
            // A single key would repeat its end octave; step back one instead.
            const int32_t turned = o <= 2 ? 2 : std::min(o, octaves_ - 1);
            octave_ = turned > 1 ? std::min(turned, octaves_) : 1;
        } else {
            octave_ = o > 1 ? std::min(o, octaves_) : 1;
        }
        return true;
    }
    default:
        octave_ = 1;
        octaveStep_ = 1;
        return false;
    }
}

int32_t CArpModeState::stepOctave()
{
    const int32_t result = (octave_ - 1) * 12;
    advanceOctave(heldCount(keys_));
    return result;
}

int32_t CArpModeState::nextNote(float* velocityOut, bool advance)
{
    if (!keys_)
        return 0;
    keys_->rebuildSnapshots();
    const int32_t n = heldCount(keys_);
    // Nothing to pick from; the owner does not ask then, and nothing moves.
    if (n < 1)
        return 0;
    const ArpHeldKey* sorted = keys_->getSortedSnapshot();
    const int32_t i = index_ < 1 ? 0 : std::min(index_, n - 1);

    if (mode_ == kPoly) {
        index_ = i;
        const int32_t result = (octave_ - 1) * 12;
        advanceOctave(n);
        return result;
    }

    if (mode_ == kAlternate2) {
        index_ = i;
        int32_t pick = 0;
        int32_t factor = 1;
        if (phase_ == 1) {
            pick = n - 1;
        } else if (phase_ == 3) {
            if (n >= 3) {
                const int32_t c = inner_ % (n - 2);
                pick = c + 1;
                inner_ = c + 1;
            } else {
                pick = inner_ == 0 ? 1 : 0;
                inner_ = pick;
            }
            factor = octave_;
            advanceOctave(n);
        }
        phase_ = phase_ >= 3 ? 0 : phase_ + 1;
        pick = std::clamp(pick, 0, n - 1);
        if (velocityOut)
            *velocityOut = sorted[pick].velocity;
        return sorted[pick].note + 12 * factor - 12;
    }

    if (!advance) {
        index_ = i;
    } else {
        index_ = i + noteStep_;
        if (index_ < 0 || index_ >= n) {
            switch (mode_) {
            case kDown:
                index_ = n - 1;
                noteStep_ = -1;
                advanceOctave(n);
                break;
            case kAlternate: {
                const int32_t x = index_;
                if (!advanceOctave(n)) {
                    index_ = noteStep_ > 0 ? 0 : n - 1;
                } else {
                    // Turn round without repeating the end key.
                    noteStep_ = -noteStep_;
                    if (x <= 1) {
                        index_ = std::min(1, n - 1);
                    } else {
                        const int32_t y = std::min(x, n - 2);
                        index_ = y <= 0 ? 0 : std::min(y, n - 1);
                    }
                }
                break;
            }
            case kRandom:
                index_ = crtRand() % n;
                advanceOctave(n);
                break;
            default:
                index_ = 0;
                noteStep_ = 1;
                advanceOctave(n);
                break;
            }
        }
    }

    const ArpHeldKey* list = mode_ == kOrder ? keys_->getPressOrderSnapshot() : sorted;
    const ArpHeldKey& key = list[index_];
    if (velocityOut)
        *velocityOut = key.velocity;
    return key.note + 12 * octave_ - 12;
}
