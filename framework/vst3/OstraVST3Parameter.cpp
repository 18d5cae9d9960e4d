#include "framework/vst3/OstraVST3Parameter.h"

#include <cmath>

#include "CORE/CString.h"
#include "platform/vst3/Vst3String.h"

OstraVST3Parameter::OstraVST3Parameter(Ostra::IPluginParameter* frameworkParameter, vst3::ParamID id,
                                       int32_t stepCount, bool bypass)
    : parameter(frameworkParameter)
{
    Core::IString* name = parameter->getName();
    const char* title = name ? name->get() : nullptr;
    info.id = id;
    vst3::copyToString128(info.title, title);
    vst3::copyToString128(info.shortTitle, title);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = bypass ? 0.0 : parameter->getDefaultNormalized();
    info.unitId = vst3::kRootUnitId;
    info.flags = (parameter->getFlags() & Ostra::IPluginParameter::kFlagAutomatable) ? vst3::ParameterInfo::kCanAutomate
                                                                                     : vst3::ParameterInfo::kNoFlags;
    if (bypass)
        info.flags |= vst3::ParameterInfo::kIsBypass;
}

bool OstraVST3Parameter::setNormalized(vst3::ParamValue normalized)
{
    if (isEditing())
        return true;
    parameter->setNormalized(normalized, kOriginHost);
    // The host reads back what the parameter takes: a stepped one holds its step. Asked of the
    // parameter rather than read from it, as a set during a block waits for the next one.
    storeValue(parameter->valueAfterSet(normalized));
    lastHostValue.store(normalized, std::memory_order_relaxed);
    return true;
}

bool OstraVST3Parameter::isRepeatedHostValue(vst3::ParamValue normalized) const
{
    return normalized == lastHostValue.load(std::memory_order_relaxed) &&
           getFrameworkValue() == getNormalized();
}

void OstraVST3Parameter::toString(vst3::ParamValue normalized, vst3::String128 text) const
{
    Core::CStringBufferd<128> display;
    parameter->getDisplayTextEx(normalized, &display, kDisplayFlags);
    vst3::copyToString128(text, display.c_str());
}

bool OstraVST3Parameter::fromString(const vst3::TChar* text, vst3::ParamValue& normalized) const
{
    double plain = 0.0;
    if (!vst3::scanDouble(text, plain) || !std::isfinite(plain))
        return false;
    // "nan" and "inf" scan as numbers, and a framework conversion may not survive them either.
    const double converted = parameter->toNormalized(plain);
    if (!std::isfinite(converted))
        return false;
    normalized = converted;
    parameter->setNormalized(normalized, kOriginHost);
    return true;
}

vst3::ParamValue OstraVST3Parameter::toPlain(vst3::ParamValue normalized) const
{
    return parameter->fromNormalized(normalized);
}

vst3::ParamValue OstraVST3Parameter::toNormalized(vst3::ParamValue plain) const
{
    return parameter->toNormalized(plain);
}
