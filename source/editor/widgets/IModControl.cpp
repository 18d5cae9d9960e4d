/*
 * Works out the position a control shows for a modulated parameter. A binding call stores the
 * parameter, its core and its target; each idle message then runs calcModulatedValue, which reads
 * the target's amounts through one of two readers and folds them into the parameter's own value.
 * The amounts found are kept in the control, because a per-voice target posts only now and then
 * and the next poll starts from what the last one left.
 */
#include "source/editor/widgets/IModControl.h"

#include <algorithm>

#include "framework/IPluginParameter.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/ModRecords.h"
#include "source/modmatrix/ModRelaxed.h"

namespace Merra {

namespace {

// Nothing posted since the last read, or a value consumed.
constexpr float kNothingPosted = -100.0f;
// Lies below kNothingPosted, so a consumed slot fails the "greater than" tests until a new amount
// is written into it.
constexpr float kConsumed = -1000.0f;

float clamp01(double value)
{
    // The negated test also sends NaN to 0, since a comparison with NaN is false.
    if (!(value > 0.0))
        return 0.0f;
    return value >= 1.0 ? 1.0f : float(value);
}

}  // namespace

IModControl::IModControl(CQuorvelParam* hostParameter)
{
    if (hostParameter)
        setParameter(hostParameter);
}

IModControl::IModControl(mod_target_t* modTarget, Ostra::IPluginParameter* parameterObject)
{
    if (modTarget && parameterObject)
        setModTarget(modTarget, parameterObject);
}

void IModControl::setModTarget(mod_target_t* modTarget, Ostra::IPluginParameter* parameterObject)
{
    // hostParam stays as it is, and boundParameter still prefers it over the parameter object
    // stored here.
    target = modTarget;
    paramObject = parameterObject;
    core = modTarget ? modTarget->core : nullptr;
}

void IModControl::setParameter(CQuorvelParam* hostParameter)
{
    // Cleared first, so a null parameter leaves no target and calcModulatedValue returns false;
    // core then keeps its earlier value.
    target = nullptr;
    hostParam = hostParameter;
    if (hostParameter) {
        core = hostParameter->getCore();
        target = findModTargetOfParameter(hostParameter);
    }
}

void IModControl::setVoiceValueSource(float* values, bool additive)
{
    voiceValues = values;
    voiceValuesAdditive = additive;
}

void IModControl::handleNotify(const char* message)
{
    if (message == Notify::BeginSetPreset)
        presetLoading = true;
    else if (message == Notify::EndSetPreset)
        presetLoading = false;
    else if (message == Notify::kOnEditorIdle && !presetLoading)
        calcModulatedValue(0);
}

Ostra::IPluginParameter* IModControl::boundParameter() const
{
    if (hostParam)
        return hostParam;
    return paramObject;
}

void IModControl::resetModulatedValue()
{
    Ostra::IPluginParameter* parameter = boundParameter();
    baseValue = modulatedValue = parameter ? clamp01(parameter->getNormalized()) : 0.0f;
    // A per-voice poll starts from these two amounts, so without the reset old modulation would
    // come back at the next poll.
    additiveAmount = scaledAmount = 0.0f;
}

bool IModControl::hasModulationChanged()
{
    // Both sides are cut to whole thousandths first: 0.5004 and 0.5006 count as equal (500), while
    // 0.4999 and 0.5001 differ (499 against 500).
    return int32_t(baseValue * 1000.0f) != int32_t(modulatedValue * 1000.0f);
}

void IModControl::readPerVoiceTarget(float& additive, float& scaled)
{
    CBasicModule* module = target->owner;
    int32_t voice = module->getNewestVoice();
    if (voice < 0) {
        voice = 0;
        module->refreshIdleDisplay();
    }
    // Keeps the index inside the 80 entries of voiceValues; a voice of 80 or more reads entry 79.
    voice = std::min(voice, kVoices - 1);
    if (voiceValues) {
        const float v = loadRelaxed(voiceValues[voice]);
        if (v > kNothingPosted) {
            storeRelaxed(voiceValues[voice], kConsumed);
            // The array stands for one amount only, so the other is set to zero instead of being
            // kept.
            additive = voiceValuesAdditive ? v : 0.0f;
            scaled = voiceValuesAdditive ? 0.0f : v;
        }
        return;
    }
    const bool separateOffsets = target->offsets && target->offsets != target->values;
    const float postedScaled = loadRelaxed(target->shownPeakValue);
    const float postedAdditive = separateOffsets ? loadRelaxed(target->shownPeakOffset) : kConsumed;
    if (postedScaled <= kNothingPosted && postedAdditive <= kNothingPosted)
        return;
    if (postedScaled > kNothingPosted)
        scaled = postedScaled;
    if (postedAdditive > kNothingPosted)
        additive = postedAdditive;
    storeRelaxed(target->shownPeakValue, kConsumed);
    storeRelaxed(target->shownPeakOffset, kConsumed);
    // Kept on the target, because the posted peaks are now consumed and a kUseLastShown call could
    // not read them again.
    target->lastShownOffset = additive;
    target->lastShownValue = scaled;
}

void IModControl::readGlobalTarget(float& additive, float& scaled)
{
    const int32_t voices = core->getActiveVoiceCount();
    // With no voice active and idleMode at its default of -1, both amounts stay at the 0 that
    // calcModulatedValue passed in.
    if (voices <= 0 && idleMode < 0)
        return;
    if (voices == 0 && target->owner)
        target->owner->refreshIdleDisplay();
    scaled = target->values ? loadRelaxed(target->values[0]) : 0.0f;
    // When offsets and values are one array, reading both would count the same modulation twice.
    additive = target->offsets && target->offsets != target->values ? loadRelaxed(target->offsets[0]) : 0.0f;
}

bool IModControl::calcModulatedValue(int32_t flags)
{
    if (!target)
        return false;
    Ostra::IPluginParameter* parameter = boundParameter();
    if (!parameter || !core || presetLoading)
        return false;
    const float base = clamp01(parameter->getNormalized());
    float additive = 0.0f;
    float scaled = 0.0f;
    // The newest voice comes from the owner, so a per-voice target without one is read like a
    // global one.
    if (target->perVoice && target->owner) {
        // Amounts not read anew stay as the previous call left them.
        additive = additiveAmount;
        scaled = scaledAmount;
        readPerVoiceTarget(additive, scaled);
    } else {
        readGlobalTarget(additive, scaled);
    }
    if (flags & kUseLastShown) {
        additive = target->lastShownOffset;
        scaled = target->lastShownValue;
    }
    baseValue = base;
    additiveAmount = additive;
    scaledAmount = scaled;
    // A positive amount moves through the room above the base, a negative one through the room
    // below it: base 0.25 gives 0.625 at 0.5 (0.25 + 0.5 * 0.75) and 0.125 at -0.5. The additive
    // amount is not scaled this way, so the clamp at the end bounds it.
    float m = scaled > 0.0f ? base + scaled * (1.0f - base) : base + scaled * base;
    m += additive;
    modulatedValue = clamp01(m);
    return true;
}

}  // namespace Merra
