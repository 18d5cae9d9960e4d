// Edit gestures: the host's begin, automate and end, the pop-up previews, and one undo step of
// the parameters that changed when the outermost gesture ends.
#include "source/editor/CQuorvelEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/IPluginParameter.h"
#include "framework/ParameterProperty.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/panels/EditPopUps.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/fx/CFXManager.h"

namespace {

constexpr int32_t kEffectOwnerCode = 0x705F6678;  // 'p_fx'
// Stored names keep at most 127 characters, because the last byte is reserved for the terminating
// zero.
constexpr size_t kNameBytes = 128;

// Entry layout of a 'parm' block.
constexpr size_t kPointerAt = 0;
// The name fills bytes 8 to 135, so the bus starts at 8 + 128 = 136. Writing and undoing share
// these offsets: moving one field means moving those after it, and an entry needs at least 156
// bytes to hold the end value.
constexpr size_t kNameAt = 8;
constexpr size_t kBusAt = 136;
constexpr size_t kSlotAt = 140;
constexpr size_t kIdAt = 144;
constexpr size_t kStartAt = 148;
constexpr size_t kEndAt = 152;

// Returns 0 for a parameter that is not a ParameterProperty. A match with kEffectOwnerCode
// therefore proves the type, which is what permits the static_casts further down.
int32_t ownerCodeOf(Ostra::IPluginParameter* parameter)
{
    auto* property = dynamic_cast<Ostra::ParameterProperty*>(parameter);
    return property ? property->ownerCode : 0;
}

// Yields an empty string in place of null, so callers can read the first character or copy the
// result without a check. The parameter itself must not be null.
const char* internalNameOf(Ostra::IPluginParameter* parameter)
{
    Core::IString* name = parameter->getInternalName();
    return name && name->get() ? name->get() : "";
}

// The type of the value sets how many bytes are written, hence the explicit int32_t and uint64_t
// at the calls. memcpy makes the access independent of the entry's alignment.
template <typename T>
void put(uint8_t* entry, size_t at, T value)
{
    std::memcpy(entry + at, &value, sizeof(value));
}

template <typename T>
T take(const uint8_t* entry, size_t at)
{
    T value;
    std::memcpy(&value, entry + at, sizeof(value));
    return value;
}

}  // namespace

// Opens a gesture and remembers the start value that undo will restore. Gestures may overlap:
// gestureDepth_ counts the open ones, while gestures_ also keeps the ended ones until the
// outermost ends and they are recorded together.
void CQuorvelEditor::beginEdit(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    // A new gesture reports its first value even when the last one ended on it.
    if (core_)
        core_->forgetLastAutomation();
    Merra::showEditPopUps(pages.envelopePopUp, pages.shaperPopUp, parameter);
    // The preset step parameters reach the host, never the history.
    if (internalNameOf(parameter)[0] == '@') {
        Merra::CMerrabelEditor::beginEdit(parameter);
        return;
    }
    // Comes before the search below, since a new object could sit at the address of a gone
    // effect's parameter and be taken for it.
    dropGesturesOfGoneEffects();
    for (const Gesture& gesture : gestures_)
        if (gesture.parameter == parameter)
            return;
    Gesture gesture;
    gesture.startValue = float(parameter->getNormalized());
    gesture.parameter = parameter;
    // Kept apart from the pointer so that the host's edit can still be closed once the parameter
    // object is gone.
    gesture.hostIndex = parameter->hostIndex;
    if (ownerCodeOf(parameter) == kEffectOwnerCode) {
        CFXManager* effects = core_ ? core_->getFXManager() : nullptr;
        auto* property = static_cast<Ostra::ParameterProperty*>(parameter);
        // Bus, slot, effect id and key together let the parameter be looked up later without
        // reading through its pointer.
        gesture.ofEffect = effects && effects->findEffectParameter(property, &gesture.bus, &gesture.slot,
                                                                   &gesture.effectId);
        gesture.key = internalNameOf(parameter);
    }
    gestures_.push_back(std::move(gesture));
    ++gestureDepth_;
    Merra::CMerrabelEditor::beginEdit(parameter);
}

// Removes gestures whose effect no longer has the same parameter object at the remembered place.
// It must run before anything reads through the pointers in gestures_.
void CQuorvelEditor::dropGesturesOfGoneEffects()
{
    CFXManager* effects = core_ ? core_->getFXManager() : nullptr;
    std::erase_if(gestures_, [&](const Gesture& gesture) {
        if (!gesture.ofEffect)
            return false;
        // Compares addresses only: the old object is not touched.
        if (effects && effects->getEffectParameter(gesture.bus, gesture.slot, gesture.effectId,
                                                   gesture.key.c_str()) == gesture.parameter)
            return false;
        // An ended gesture has already been taken off the depth and only leaves the list. One
        // still open must give back its count and its host edit here.
        if (!gesture.ended) {
            gestureDepth_ = gestureDepth_ > 0 ? gestureDepth_ - 1 : 0;
            endHostEdit(gesture.hostIndex);
        }
        return true;
    });
}

void CQuorvelEditor::finishOpenGestures()
{
    // The close clears the history, so no step is kept; the host's ends come with the close.
    gestures_.clear();
    // An end that arrives after this finds no gestures and leaves the depth at 0, so it records
    // nothing.
    gestureDepth_ = 0;
}

// Forwards a value to the host unless it equals the last one automated for that host index.
// Without a core there is nothing to compare with, and each value goes through.
void CQuorvelEditor::performEdit(Ostra::IPluginParameter* parameter)
{
    if (!parameter || (core_ && core_->wasLastAutomation(parameter->hostIndex, float(parameter->getNormalized()))))
        return;
    Merra::CMerrabelEditor::performEdit(parameter);
}

void CQuorvelEditor::endEdit(Ostra::IPluginParameter* parameter)
{
    if (!parameter)
        return;
    if (auto* own = dynamic_cast<CQuorvelParam*>(parameter)) {
        if (own->getKind() == kParamKindAnalogEnvelope)
            notify(Notify::HideEnvelopePopUp);
        else if (own->getKind() == kParamKindShaper)
            notify(Notify::HideShaperPopUp);
    }
    // The null name lets the step be named after the parameters that changed.
    endParameterGesture(parameter, nullptr);
}

// Fills one entry, reading the end value from the parameter at this moment, so the gesture's
// parameter must still exist. Ordinary parameters are stored by address, effect parameters by
// place and name.
void CQuorvelEditor::writeParameterEntry(uint8_t* entry, const Gesture& gesture)
{
    Ostra::IPluginParameter* parameter = gesture.parameter;
    char name[kNameBytes] = {};
    std::strncpy(name, internalNameOf(parameter), kNameBytes - 1);
    put(entry, kPointerAt, reinterpret_cast<uint64_t>(parameter));
    put(entry, kStartAt, gesture.startValue);
    put(entry, kEndAt, float(parameter->getNormalized()));
    std::memcpy(entry + kNameAt, name, kNameBytes);
    if (ownerCodeOf(parameter) != kEffectOwnerCode)
        return;
    // An effect may be rebuilt before the step is undone: it is found again by its place.
    put(entry, kPointerAt, uint64_t(0));
    int32_t bus = -1, slot = -1, id = -1;
    CFXManager* effects = core_ ? core_->getFXManager() : nullptr;
    if (effects && effects->findEffectParameter(static_cast<Ostra::ParameterProperty*>(parameter), &bus, &slot, &id)) {
        put(entry, kBusAt, bus);
        put(entry, kSlotAt, slot);
        put(entry, kIdAt, id);
        std::memcpy(entry + kNameAt, name, kNameBytes);
    } else {
        put(entry, kBusAt, int32_t(-1));
        put(entry, kSlotAt, int32_t(-1));
        put(entry, kIdAt, int32_t(-1));
    }
}

// Begin A, begin B, end A brings the depth from 2 to 1 and records nothing; end B brings it to 0
// and both go into one step.
void CQuorvelEditor::endParameterGesture(Ostra::IPluginParameter* parameter, const char* stepName)
{
    dropGesturesOfGoneEffects();
    gestureDepth_ = gestureDepth_ > 0 ? gestureDepth_ - 1 : 0;
    for (Gesture& gesture : gestures_)
        if (gesture.parameter == parameter)
            gesture.ended = true;
    if (gestureDepth_ == 0)
        recordGestureStep(stepName);
    Merra::CMerrabelEditor::endEdit(parameter);
}

void CQuorvelEditor::recordGestureStep(const char* stepName)
{
    // Compared in single precision, as the start was kept: a value held in double precision
    // and let go at its start is no change.
    std::erase_if(gestures_, [](const Gesture& gesture) {
        // For example, 0.3 in double precision differs from its float copy, about 0.30000001, so a
        // direct comparison would record a step for an untouched parameter.
        return float(gesture.parameter->getNormalized()) == gesture.startValue;
    });
    if (gestures_.empty())
        return;
    const int32_t count = int32_t(gestures_.size());
    const int32_t size = kParameterStepHeaderBytes + kParameterStepEntryBytes * count;
    auto* block = static_cast<uint8_t*>(CUndoManager::allocBuffer(this, size));
    if (block) {
        put(block, 0, count);
        // Two changed parameters named Cutoff and Drive give "param. change: Cutoff/Drive". A name
        // passed by the caller replaces the whole text.
        std::string name = "param. change: ";
        for (int32_t i = 0; i < count; ++i) {
            writeParameterEntry(block + kParameterStepHeaderBytes + size_t(kParameterStepEntryBytes) * size_t(i),
                                gestures_[size_t(i)]);
            if (i > 0)
                name += "/";
            Core::IString* display = gestures_[size_t(i)].parameter->getName();
            name += display && display->get() ? display->get() : "";
        }
        if (stepName)
            name = stepName;
        if (stepObserver_)
            stepObserver_(stepObserverContext_, block, size, name.c_str());
        CUndoManager::createStep(this, kParameterStepTag, block, size, name.c_str());
    }
    // Cleared even when no buffer was obtained; otherwise the next step would include these
    // gestures with their old start values.
    gestures_.clear();
}

// Looks for the address in both of the core's lists without reading through it, so a pointer to a
// deleted object may be passed. Without a core nothing matches.
bool CQuorvelEditor::isOwnParameter(Ostra::IPluginParameter* parameter) const
{
    if (!parameter || !core_)
        return false;
    for (int32_t i = 0; i < core_->getNumCreatedParameters(); ++i)
        if (core_->getCreatedParameter(i) == parameter)
            return true;
    for (int32_t i = 0; i < core_->getNumParameters(); ++i)
        if (core_->getParameter(i) == parameter)
            return true;
    return false;
}

// Applies the start values on undo and the end values on redo. The block is checked before use,
// and an entry that can't be resolved is skipped while the others are still restored.
void CQuorvelEditor::undoParameters(undo_step_t* step, bool redo)
{
    if (!step || step->kind != kParameterStepTag || !step->data || step->size < kParameterStepHeaderBytes)
        return;
    const uint8_t* block = step->data;
    const int32_t count = take<int32_t>(block, 0);
    // The size is computed in 64 bits because a large count times the entry size could overflow 32
    // bits and pass the test.
    if (count < 1 || int64_t(step->size) < int64_t(kParameterStepHeaderBytes) + int64_t(kParameterStepEntryBytes) * count)
        return;
    CFXManager* effects = core_ ? core_->getFXManager() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = block + kParameterStepHeaderBytes + size_t(kParameterStepEntryBytes) * size_t(i);
        char name[kNameBytes];
        std::memcpy(name, entry + kNameAt, kNameBytes);
        // Guarantees a terminated string whatever the block contains.
        name[kNameBytes - 1] = 0;
        // A stored address is used only when it is one of this instance's parameters.
        auto* stored = reinterpret_cast<Ostra::IPluginParameter*>(take<uint64_t>(entry, kPointerAt));
        Ostra::IPluginParameter* parameter = nullptr;
        if (stored) {
            if (isOwnParameter(stored))
                parameter = stored;
        } else if (name[0] && effects) {
            parameter = effects->getEffectParameter(take<int32_t>(entry, kBusAt), take<int32_t>(entry, kSlotAt),
                                                    take<int32_t>(entry, kIdAt), name);
        }
        const float value = take<float>(entry, redo ? kEndAt : kStartAt);
        // The finite test has to precede the clamp, which would let a NaN through unchanged.
        // Finite values outside the range are limited, so 1.2 becomes 1.0.
        if (!parameter || !std::isfinite(value))
            continue;
        parameter->setNormalized(std::clamp(double(value), 0.0, 1.0), Merra::CControl::kEditorOrigin);
        parameterChanged(parameter, nullptr);
    }
}
