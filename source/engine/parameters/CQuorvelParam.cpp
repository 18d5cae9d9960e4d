#include "source/engine/parameters/CQuorvelParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "source/engine/CQuorvel.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void printFormat(Core::CString& out, const char* format, int32_t number, const char* text)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format ? format : "", number, text);
    out.set(buffer);
}

// A format that takes the text alone: one "%s" and no other conversion, else printed bare, so a
// table can never make printf read a number as a text.
void printTextFormat(Core::CString& out, const char* format, const char* text)
{
    const char* f = format ? format : "";
    bool textOnly = true;
    int32_t texts = 0;
    for (const char* c = f; *c; ++c) {
        if (*c != '%')
            continue;
        if (c[1] == '%') {
            ++c;
        } else if (c[1] == 's') {
            ++texts;
            ++c;
        } else {
            textOnly = false;
        }
    }
    char buffer[64];
    if (textOnly && texts <= 1)
        std::snprintf(buffer, sizeof buffer, f, text ? text : "");
    else
        std::snprintf(buffer, sizeof buffer, "%s", f);
    out.set(buffer);
}
#pragma GCC diagnostic pop

}  // namespace

CQuorvelParam::CQuorvelParam(const param_descriptor_t* descriptor, int32_t kind, int32_t instance, int32_t index,
                             CQuorvel* core, const char* text, bool initialise, float* valueCell)
    : descriptor_(descriptor),
      kind_(kind),
      instance_(instance),
      index_(index),
      core_(core),
      cell_(valueCell ? valueCell : (core ? core->getParameterValueCell(kind, instance, index) : &ownCell_)),
      flags_(descriptor->lawFlags | (descriptor->isAutomatable ? kFlagAutomatable : 0))
{
    const char* piece = text ? text : "";
    printFormat(identifier_, descriptor->idFormat, instance, piece);
    printFormat(name_, descriptor->nameFormat, instance + 1, piece);
    if (initialise)
        *cell_ = static_cast<float>(toNormalized(descriptor->initialValue));
}

CQuorvelParam::CQuorvelParam(FromTextOnly, const param_descriptor_t* descriptor, int32_t kind, int32_t instance,
                             int32_t index, CQuorvel* core, const char* text)
    : descriptor_(descriptor),
      kind_(kind),
      instance_(instance),
      index_(index),
      core_(core),
      cell_(core ? core->getParameterValueCell(kind, 0, index) : &ownCell_),
      flags_(descriptor->lawFlags | (descriptor->isAutomatable ? kFlagAutomatable : 0))
{
    printTextFormat(identifier_, descriptor->idFormat, text);
    printTextFormat(name_, descriptor->nameFormat, text);
    *cell_ = static_cast<float>(toNormalized(descriptor->initialValue));
}

CQuorvelParam* CQuorvelParam::CQuorvelParamFromDescriptor(const param_descriptor_t* descriptor, int32_t kind,
                                                          int32_t instance, const char* text, int32_t index,
                                                          CQuorvel* core)
{
    return new CQuorvelParam(FromTextOnly{}, descriptor, kind, instance, index, core, text);
}

Core::IString* CQuorvelParam::getUnit()
{
    static char shared[1] = {0};
    static Core::CString empty(shared, 1);
    return &empty;
}

double CQuorvelParam::valueAfterSet(double normalized)
{
    return descriptor_->steppedNormalized(static_cast<float>(normalized));
}

void CQuorvelParam::setNormalized(double normalized, int32_t origin)
{
    // A stepped value is kept at the step the engine plays, so that the host, the editor and the
    // saved state all see the value in use.
    const float value = descriptor_->steppedNormalized(static_cast<float>(normalized));
    lastOrigin_.store(origin, std::memory_order_relaxed);
    // The core writes the cell when the render may read it.
    if (core_)
        core_->setParameterNormalized(this, value);
    else
        storeRelaxed(*cell_, value);
}

void CQuorvelParam::getDisplayText(double normalized, Core::IString* out) { getDisplayTextEx(normalized, out, 16); }

void CQuorvelParam::getDisplayTextEx(double normalized, Core::IString* out, int32_t flags)
{
    char buffer[kParamTextCapacity] = {};
    const float plain = static_cast<float>(fromNormalized(normalized));
    if (descriptor_->displayCallback)
        descriptor_->displayCallback(buffer, this, plain, flags);
    if (out)
        out->set(buffer);
}

void CQuorvelParam::setFromText(Core::IString* text)
{
    if (!text || !descriptor_->parseCallback)
        return;
    const float plain = descriptor_->parseCallback(text->get(), this, descriptor_);
    setNormalized(toNormalized(plain), 0);
}

double CQuorvelParam::toNormalized(double plain)
{
    const double span = static_cast<double>(descriptor_->maxValue) - descriptor_->minValue;
    if (span == 0.0 || !(plain == plain))
        return 0.0;
    const double x = std::clamp((plain - descriptor_->minValue) / span, 0.0, 1.0);
    if (flags_ & kFlagSquareLaw)
        return std::sqrt(x);
    if (flags_ & kFlagCubicLaw)
        return std::cbrt(x);
    return x;
}

double CQuorvelParam::fromNormalized(double normalized)
{
    double x = normalized;
    if (flags_ & kFlagSquareLaw)
        x = x * x;
    if (flags_ & kFlagCubicLaw)
        x = x * x * x;
    return descriptor_->minValue + x * (static_cast<double>(descriptor_->maxValue) - descriptor_->minValue);
}

double CQuorvelParam::getDefaultNormalized() { return toNormalized(descriptor_->defaultValue); }
