#include "source/engine/parameters/CQuorvelParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/HostParameterStore.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Identifiers and names are cut at 63 characters, as their fields of 64 bytes held them.
constexpr size_t kPrintedCapacity = 64;

void printFormat(char (&out)[kPrintedCapacity], const char* format, int32_t number, const char* text)
{
    std::snprintf(out, sizeof out, format ? format : "", number, text);
}

// A format that takes the text alone: one "%s" and no other conversion, else printed bare, so a
// table can never make printf read a number as a text.
void printTextFormat(char (&out)[kPrintedCapacity], const char* format, const char* text)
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
    if (textOnly && texts <= 1)
        std::snprintf(out, sizeof out, f, text ? text : "");
    else
        std::snprintf(out, sizeof out, "%s", f);
}
#pragma GCC diagnostic pop

}  // namespace

static_assert(sizeof(CQuorvelParam) <= 96, "a core's 2,009 records side by side");

char ParamText::noRoom_[2] = {0, 0};

void ParamText::place(char* at, const char* text, size_t length)
{
    at[0] = char(uint8_t(length));
    std::memcpy(at + 1, text, length);
    at[length + 1] = 0;
    text_ = at + 1;
}

void ParamText::set(const char* text)
{
    const size_t room = uint8_t(text_[-1]);
    if (room == 0)
        return;
    const size_t length = text ? strnlen(text, room) : 0;
    if (length)
        std::memmove(text_, text, length);
    std::memset(text_ + length, 0, room + 1 - length);
}

char* ParamTextPool::take(size_t bytes)
{
    if (bytes > kBlockBytes)
        return nullptr;
    if (kBlockBytes - used_ < bytes) {
        blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    used_ += bytes;
    return at;
}

CQuorvelParam::CQuorvelParam(const param_descriptor_t* descriptor, int32_t kind, int32_t instance, int32_t index,
                             CQuorvel* core, const char* text, bool initialise, float* valueCell)
    : CQuorvelParam(static_cast<ParamTextPool*>(nullptr), descriptor, kind, instance, index, core, text, initialise,
                    valueCell)
{
}

CQuorvelParam::CQuorvelParam(ParamTextPool& texts, const param_descriptor_t* descriptor, int32_t kind,
                             int32_t instance, int32_t index, CQuorvel* core, const char* text, bool initialise)
    : CQuorvelParam(&texts, descriptor, kind, instance, index, core, text, initialise, nullptr)
{
}

CQuorvelParam::CQuorvelParam(FromText, ParamTextPool& texts, const param_descriptor_t* descriptor, int32_t kind,
                             int32_t instance, int32_t index, CQuorvel* core, const char* text)
    : CQuorvelParam(FromText{}, &texts, descriptor, kind, instance, index, core, text)
{
}

CQuorvelParam::CQuorvelParam(ParamTextPool* texts, const param_descriptor_t* descriptor, int32_t kind,
                             int32_t instance, int32_t index, CQuorvel* core, const char* text, bool initialise,
                             float* valueCell)
    : flags_(descriptor->lawFlags | (descriptor->isAutomatable ? kFlagAutomatable : 0)),
      descriptor_(descriptor),
      core_(core),
      cell_(valueCell ? valueCell : (core ? core->getParameterValueCell(kind, instance, index) : &ownCell_)),
      kind_(int16_t(kind)),
      instance_(int16_t(instance)),
      index_(int16_t(index))
{
    const char* piece = text ? text : "";
    char identifier[kPrintedCapacity];
    char name[kPrintedCapacity];
    printFormat(identifier, descriptor->idFormat, instance, piece);
    printFormat(name, descriptor->nameFormat, instance + 1, piece);
    placeTexts(texts, identifier, name);
    if (initialise)
        *cell_ = static_cast<float>(toNormalized(descriptor->initialValue));
}

CQuorvelParam::CQuorvelParam(FromText, ParamTextPool* texts, const param_descriptor_t* descriptor, int32_t kind,
                             int32_t instance, int32_t index, CQuorvel* core, const char* text)
    : flags_(descriptor->lawFlags | (descriptor->isAutomatable ? kFlagAutomatable : 0)),
      descriptor_(descriptor),
      core_(core),
      cell_(core ? core->getParameterValueCell(kind, 0, index) : &ownCell_),
      kind_(int16_t(kind)),
      instance_(int16_t(instance)),
      index_(int16_t(index))
{
    char identifier[kPrintedCapacity];
    char name[kPrintedCapacity];
    printTextFormat(identifier, descriptor->idFormat, text);
    printTextFormat(name, descriptor->nameFormat, text);
    placeTexts(texts, identifier, name);
    *cell_ = static_cast<float>(toNormalized(descriptor->initialValue));
}

CQuorvelParam::~CQuorvelParam()
{
    if (ownsTexts_)
        delete[] (identifier_.get() - 1);
}

void CQuorvelParam::placeTexts(ParamTextPool* pool, const char* identifier, const char* name)
{
    const size_t identifierLength = std::strlen(identifier);
    const size_t nameLength = std::strlen(name);
    const size_t bytes = ParamText::bytesFor(identifierLength) + ParamText::bytesFor(nameLength);
    char* at = pool ? pool->take(bytes) : nullptr;
    if (!at) {
        at = new char[bytes];
        ownsTexts_ = true;
    }
    identifier_.place(at, identifier, identifierLength);
    name_.place(at + ParamText::bytesFor(identifierLength), name, nameLength);
}

CQuorvelParam* CQuorvelParam::CQuorvelParamFromDescriptor(const param_descriptor_t* descriptor, int32_t kind,
                                                          int32_t instance, const char* text, int32_t index,
                                                          CQuorvel* core)
{
    return new CQuorvelParam(FromText{}, static_cast<ParamTextPool*>(nullptr), descriptor, kind, instance, index, core,
                             text);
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

// The store's two functions live here, not in a unit of their own: a unit more in the folder would
// move its neighbours into other batches of the Release build, and the render's code with them.
HostParameterStore::~HostParameterStore()
{
    for (int32_t i = size_; i-- > 0;)
        (*this)[i]->~CQuorvelParam();
    delete[] records_;
}

void HostParameterStore::reserve(int32_t capacity)
{
    if (records_ || capacity <= 0)
        return;
    records_ = new Record[size_t(capacity)];
    capacity_ = capacity;
}
