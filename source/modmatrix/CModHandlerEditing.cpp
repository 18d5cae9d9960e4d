#include "source/modmatrix/CModHandler.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>

#include "CORE/Lock.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

// What the slots hold of one kind (strength targets, shapes), sorted once: a load appends up to
// 256 slots, and looking each candidate up in every slot made each append quadratic.
template <typename T>
class HeldBySlots {
public:
    template <typename HeldBy>
    HeldBySlots(const mod_slot_t* slots, int32_t count, HeldBy heldBy)
        : count_(std::clamp(count, 0, CModHandler::kSlotRoom))
    {
        for (int32_t i = 0; i < count_; ++i)
            held_[static_cast<size_t>(i)] = heldBy(slots[i]);
        std::sort(held_.begin(), held_.begin() + count_, std::less<const T*>());
    }
    bool holds(const T* item) const
    {
        return std::binary_search(held_.begin(), held_.begin() + count_, item, std::less<const T*>());
    }

private:
    std::array<const T*, CModHandler::kSlotRoom> held_{};
    int32_t count_;
};

}  // namespace

// Slot edits run on the editor or preset thread, one at a time. Each frees the published table
// under the handler lock before it changes a slot: routes reference the slots' lag factors and
// effective strengths, which a removal moves.

// ---------------------------------------------------------------------------------------------
// Counting rules

void CModHandler::takeSource(mod_source_t* source)
{
    const int64_t count = int64_t(source->useCount) + 1;
    source->useCount = count > 0 ? static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)) : 1;
    if (source->useCount == 1 && source->firstUseHook)
        source->firstUseHook(source);
}

void CModHandler::releaseSource(mod_source_t* source)
{
    source->useCount = std::max(source->useCount - 1, 0);
    if (source->useCount == 0 && source->lastReleaseHook)
        source->lastReleaseHook(source);
}

void CModHandler::zeroTargetArrays(mod_target_t* target)
{
    const int32_t n = target->perVoice ? kNumVoices : 1;
    if (target->values)
        fillRelaxed(target->values, 0.0f, n);
    if (target->offsets)
        fillRelaxed(target->offsets, 0.0f, n);
}

void CModHandler::releaseTarget(mod_target_t* target)
{
    // A newly published table may already be evaluated, and another slot may still route into
    // the target: the lock keeps the audio thread out while the values and the module's
    // re-application change.
    Core::Threads::ScopedLock guard(lock_);
    storeRelaxed(target->shownPeakValue, 0.0f);
    storeRelaxed(target->shownPeakOffset, 0.0f);
    zeroTargetArrays(target);
    if (target->changeCallback)
        target->changeCallback(target);
}

// ---------------------------------------------------------------------------------------------
// New slots

mod_target_t* CModHandler::firstFreeStrengthTarget() const
{
    const HeldBySlots<mod_target_t> held(slots_, slotCount_,
                                         [](const mod_slot_t& slot) { return slot.strengthTarget; });
    for (mod_target_t* target : strengthTargets_)
        if (!held.holds(target))
            return target;
    return nullptr;
}

CModMatrixShapeEnv* CModHandler::firstFreeShape() const
{
    const HeldBySlots<CModMatrixShapeEnv> held(slots_, slotCount_, [](const mod_slot_t& slot) { return slot.shape; });
    for (const auto& shape : shapes_)
        if (!held.holds(shape.get()))
            return shape.get();
    return nullptr;
}

void CModHandler::resetShape(CModMatrixShapeEnv* shape)
{
    shape->resetToLinear();
    shape->updateAllPoints();
}

int32_t CModHandler::appendSlot()
{
    if (slotCount_ >= kNumSlots)
        return -1;
    mod_target_t* strengthTarget = firstFreeStrengthTarget();
    // After a removal two slots would share a shape: a new slot takes one that no slot holds,
    // so a moved slot keeps its drawn curve.
    CModMatrixShapeEnv* shape = firstFreeShape();
    if (!strengthTarget || !shape)
        return -1;
    const int32_t n = slotCount_;
    markSlotWritten(n);
    mod_slot_t& slot = slots_[n];
    std::memset(static_cast<void*>(&slot), 0, sizeof(slot));
    slot.state = 1;
    slot.lagFactor = 1.0f;
    slot.strengthTarget = strengthTarget;
    slot.shape = shape;
    resetShape(shape);
    slotCount_ = n + 1;
    return n;
}

// Whether an edit of that slot index can be made: an index at or beyond the count appends, which
// needs a free slot.
bool CModHandler::canEditSlot(int32_t slot) const
{
    return !listsReleased_ && slot >= 0 && (slot < slotCount_ || slotCount_ < kNumSlots);
}

// The slot an edit works on, appended when the index is not in use; -1 when none can be.
int32_t CModHandler::slotForEdit(int32_t slot)
{
    return slot < slotCount_ ? slot : appendSlot();
}

int32_t CModHandler::beginSlotEdit(int32_t slot)
{
    freeRouteTable();
    const int32_t n = slotForEdit(slot);
    if (n < 0)
        compileAndPublish();
    return n;
}

// ---------------------------------------------------------------------------------------------
// Edits

void CModHandler::setSlotSource(int32_t slot, int32_t sourceIndex)
{
    if (!canEditSlot(slot) || sourceIndex >= getNumSources())
        return;
    const int32_t n = beginSlotEdit(slot);
    if (n < 0)
        return;
    mod_slot_t& s = slots_[n];
    mod_source_t* previous = s.source;
    s.source = sourceIndex < 0 ? nullptr : sources_[sourceIndex]->record;
    // Taking before releasing: the source a slot already has keeps its count.
    if (s.source)
        takeSource(s.source);
    if (previous)
        releaseSource(previous);
    compileAndPublish();
}

void CModHandler::setSlotTarget(int32_t slot, int32_t targetIndex)
{
    if (!canEditSlot(slot) || targetIndex >= getNumTargets())
        return;
    const int32_t n = beginSlotEdit(slot);
    if (n < 0)
        return;
    mod_slot_t& s = slots_[n];
    mod_target_t* previous = s.target;
    if (targetIndex < 0) {
        s.target = nullptr;
    } else {
        s.target = targets_[targetIndex]->record;
        s.mode = s.target->defaultSlotMode;
        // A first target starts from the straight line.
        if (!previous)
            resetShape(s.shape);
    }
    compileAndPublish();
    if (previous)
        releaseTarget(previous);
}

void CModHandler::addRoute(mod_source_t* source, mod_target_t* target, int32_t flags)
{
    editorEdit_ = false;
    if (listsReleased_)
        return;
    const bool reuse = (flags & kAddRouteReuse) != 0;
    // A source dropped again on a target it already modulates: the route is there, a second
    // slot would only double its depth.
    if (source && target && reuse)
        for (int32_t i = 0; i < slotCount_; ++i)
            if (slots_[i].source == source && slots_[i].target == target)
                return;
    int32_t n = -1;
    if (source && reuse)
        for (int32_t i = 0; i < slotCount_ && n < 0; ++i)
            if (slots_[i].source == source && (!slots_[i].target || slots_[i].target == emptyTarget_))
                n = i;
    if (n < 0 && slotCount_ >= kNumSlots)
        return;

    freeRouteTable();
    if (n < 0)
        n = appendSlot();
    if (n < 0) {
        compileAndPublish();
        return;
    }
    mod_slot_t& s = slots_[n];
    s.source = source;
    s.target = target ? target : emptyTarget_;
    s.curve = 0;
    storeRelaxed(s.strength, 0.0f);
    s.state = 1;
    s.mode = target ? target->defaultSlotMode : 0;
    computeEffectiveStrengths(n);
    setSlotInertia(n, 0.0f);
    compileAndPublish();

    // A slot cannot modulate its own strength: it stays in use, empty.
    if (s.target == s.strengthTarget) {
        freeRouteTable();
        s.source = nullptr;
        s.target = nullptr;
        compileAndPublish();
    }
    if (s.source && reuse) {
        const int32_t holders = static_cast<int32_t>(std::count_if(
            slots_, slots_ + slotCount_, [&](const mod_slot_t& other) { return other.source == s.source; }));
        if (holders == 1) {
            int32_t largest = (slots_[0].source && slots_[0].target) ? slots_[0].source->guiSortIndex : 0;
            for (int32_t i = 1; i < slotCount_; ++i)
                if (slots_[i].source && slots_[i].target)
                    largest = std::max(largest, slots_[i].source->guiSortIndex);
            s.source->guiSortIndex = largest < INT32_MAX ? largest + 1 : largest;
        }
    }
    if (s.source)
        takeSource(s.source);
    compileAndPublish();
}

void CModHandler::removeSlot(int32_t slot, bool updateLists)
{
    editorEdit_ = false;
    if (listsReleased_ || slot < 0 || slot >= kNumSlots)
        return;
    freeRouteTable();
    mod_target_t* previous = slots_[slot].target;
    if (slot < slotCount_) {
        // The records behind it, the all-zero one after the last included, move down with their
        // strength targets and shapes.
        std::memmove(static_cast<void*>(&slots_[slot]), &slots_[slot + 1],
                     sizeof(mod_slot_t) * size_t(slotCount_ - slot));
        --slotCount_;
    }
    if (updateLists)
        updateStrengthTargets();
    compileAndPublish();
    // Both arrays: a route of mode 1 leaves its sum in the offsets.
    if (previous)
        releaseTarget(previous);
}

void CModHandler::releaseRouteTable()
{
    freeRouteTable();
    for (const auto& entry : sources_) {
        mod_source_t* source = entry->record;
        if (!source->values)
            continue;
        // A per-voice source read through a voice-index reference has the global slot 80 too.
        const int32_t n = source->perVoice ? kNumVoices + (source->voiceIndex ? 1 : 0) : 1;
        fillRelaxed(source->values, 0.0f, n);
    }
}
