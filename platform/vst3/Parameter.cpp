/*
 * Implements plug-in parameters that hold a normalized value from 0 to 1 and convert it to plain
 * values and text, plus a container that owns them. Text conversion goes through toPlain and
 * toNormalized, where stepCount decides between continuous and stepped behaviour.
 * StringListParameter reuses that stepping to index its strings. The container keeps insertion
 * order in a list and looks up ids in a map, both sharing one reference per parameter.
 */
#include "platform/vst3/Parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/vst3/Vst3String.h"

namespace vst3 {

namespace {

bool sameText(const TChar* a, const TChar* b)
{
    // Stops at the first terminator; the final comparison then succeeds only if both texts ended
    // together, so "ab" and "abc" differ.
    for (; *a && *b; ++a, ++b)
        if (*a != *b)
            return false;
    return *a == *b;
}

}  // namespace

Parameter::Parameter() = default;

Parameter::Parameter(const ParameterInfo& newInfo) : info(newInfo)
{
    valueNormalized.store(info.defaultNormalizedValue, std::memory_order_relaxed);
}

Parameter::Parameter(const TChar* title, ParamID id, const TChar* units, ParamValue defaultNormalized,
                     int32_t stepCount, int32_t flags, UnitID unit, const TChar* shortTitle)
{
    info.id = id;
    copyToString128(info.title, title);
    copyToString128(info.shortTitle, shortTitle ? shortTitle : title);
    copyToString128(info.units, units);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultNormalized;
    info.unitId = unit;
    info.flags = flags;
    valueNormalized.store(defaultNormalized, std::memory_order_relaxed);
}

bool Parameter::setNormalized(ParamValue value)
{
    const ParamValue clamped = std::clamp(value, 0.0, 1.0);
    // Exchange stores and fetches the old value in one atomic step, so the result tells whether
    // this call changed it. With 1.0 stored, setting 1.5 clamps to 1.0 and returns false.
    return valueNormalized.exchange(clamped, std::memory_order_relaxed) != clamped;
}

void Parameter::toString(ParamValue normalized, String128 text) const
{
    char narrow[64];
    if (info.stepCount > 0)
        std::snprintf(narrow, sizeof narrow, "%d", static_cast<int>(toPlain(normalized)));
    else
        std::snprintf(narrow, sizeof narrow, "%.*f", std::clamp(precision, 0, 16), toPlain(normalized));
    copyToString128(text, narrow);
}

bool Parameter::fromString(const TChar* text, ParamValue& normalized) const
{
    double plain = 0.0;
    // Infinities and NaN are refused here because clamp would let NaN through; normalized stays
    // untouched on failure.
    if (!scanDouble(text, plain) || !std::isfinite(plain))
        return false;
    normalized = std::clamp(toNormalized(plain), 0.0, 1.0);
    return true;
}

ParamValue Parameter::toPlain(ParamValue normalized) const
{
    if (info.stepCount <= 0)
        return normalized;
    const double steps = info.stepCount;
    // Splits 0 to 1 into stepCount + 1 equal ranges. With 3 steps, 0.5 gives floor(2.0) = 2, while
    // 1.0 gives 4, which min brings back to 3.
    return std::min(steps, std::floor(std::clamp(normalized, 0.0, 1.0) * (steps + 1.0)));
}

ParamValue Parameter::toNormalized(ParamValue plain) const
{
    if (info.stepCount <= 0)
        return plain;
    // Returns an exact step to itself through toPlain: 1 of 3 steps is 0.333, and floor(0.333 * 4)
    // = 1.
    return plain / info.stepCount;
}

// ---------------------------------------------------------------------------------------------

StringListParameter::StringListParameter(const TChar* title, ParamID id, const TChar* units, int32_t flags,
                                         UnitID unit, const TChar* shortTitle)
    : Parameter(title, id, units, 0.0, 0, flags, unit, shortTitle)
{
}

void StringListParameter::appendString(const TChar* text)
{
    strings.emplace_back();
    copyToString128(strings.back().text, text);
    // Each append rescales earlier entries: the second string is at 1.0 in a list of two but at
    // 0.5 in a list of three.
    info.stepCount = static_cast<int32_t>(strings.size()) - 1;
}

void StringListParameter::toString(ParamValue normalized, String128 text) const
{
    const auto index = static_cast<size_t>(toPlain(normalized));
    copyToString128(text, index < strings.size() ? strings[index].text : nullptr);
}

bool StringListParameter::fromString(const TChar* text, ParamValue& normalized) const
{
    if (!text)
        return false;
    for (size_t i = 0; i < strings.size(); ++i) {
        // Match is exact, and among duplicates the first wins.
        if (sameText(strings[i].text, text)) {
            normalized = toNormalized(static_cast<ParamValue>(i));
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

ParameterContainer::~ParameterContainer() { removeAll(); }

Parameter* ParameterContainer::addParameter(Parameter* parameter)
{
    if (!parameter || byId.count(parameter->getInfo().id))
        return nullptr;
    // One reference covers both list and map. A null or an id already present returned above
    // without taking any.
    parameter->addRef();
    list.push_back(parameter);
    byId.emplace(parameter->getInfo().id, parameter);
    return parameter;
}

Parameter* ParameterContainer::getParameter(ParamID id) const
{
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
}

Parameter* ParameterContainer::getParameterByIndex(int32_t index) const
{
    // The sign is checked before the cast, which would turn a negative index into a huge one. The
    // pointer is lent without an added reference.
    return index >= 0 && index < getParameterCount() ? list[static_cast<size_t>(index)] : nullptr;
}

void ParameterContainer::removeAll()
{
    // The map goes first so that it never holds pointers to released parameters; the list then
    // gives back the one reference taken per entry.
    byId.clear();
    for (Parameter* parameter : list)
        parameter->release();
    list.clear();
}

}  // namespace vst3
