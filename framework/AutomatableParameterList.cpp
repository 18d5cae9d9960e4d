#include "framework/AutomatableParameterList.h"

#include <cstring>

#include "CORE/CString.h"

namespace Ostra {

namespace {

// Copies at most length - 1 bytes and terminates.
void copyText(const char* text, char* buffer, int32_t length)
{
    if (!buffer || length < 1)
        return;
    const size_t room = static_cast<size_t>(length) - 1;
    const size_t size = text ? strnlen(text, room) : 0;
    if (size)
        std::memcpy(buffer, text, size);
    buffer[size] = 0;
}

const char* textOf(Core::IString* text) { return text ? text->get() : nullptr; }

}  // namespace

void AutomatableParameterList::build(IPluginBase* newCore)
{
    core = newCore;
    rebuild();
}

void AutomatableParameterList::rebuild()
{
    entries.clear();
    if (!core)
        return;
    const int32_t total = core->getNumParameters();
    for (int32_t i = 0; i < total; ++i) {
        IPluginParameter* parameter = core->getParameter(i);
        if (!parameter || !(parameter->getFlags() & IPluginParameter::kFlagAutomatable))
            continue;
        parameter->hostIndex = count();
        entries.push_back(Entry{0, parameter});
    }
    hostSets = std::vector<HostSet>(entries.size());
}

void AutomatableParameterList::setNormalized(int32_t index, double value)
{
    IPluginParameter* parameter = entries[index].parameter;
    HostSet& set = hostSets[size_t(index)];
    set.waiting.store(false, std::memory_order_relaxed);
    set.parameterBefore.store(parameter->getNormalized(), std::memory_order_relaxed);
    // A stepped parameter holds its step.
    set.value.store(parameter->valueAfterSet(value), std::memory_order_relaxed);
    parameter->setNormalized(value, 2);  // origin 2: the host
    set.waiting.store(true, std::memory_order_release);
}

double AutomatableParameterList::getNormalized(int32_t index) const
{
    const double current = entries[index].parameter->getNormalized();
    HostSet& set = hostSets[size_t(index)];
    if (!set.waiting.load(std::memory_order_acquire))
        return current;
    if (current == set.parameterBefore.load(std::memory_order_relaxed))
        return set.value.load(std::memory_order_relaxed);
    set.waiting.store(false, std::memory_order_relaxed);
    return current;
}

int32_t AutomatableParameterList::indexOf(const IPluginParameter* parameter) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].parameter == parameter)
            return static_cast<int32_t>(i);
    return -1;
}

void AutomatableParameterList::getName(int32_t index, char* buffer, int32_t length) const
{
    copyText(nullptr, buffer, length);
    if (IPluginParameter* parameter = entries[index].parameter)
        copyText(textOf(parameter->getName()), buffer, length);
}

void AutomatableParameterList::getDisplay(int32_t index, double value, char* buffer) const
{
    if (IPluginParameter* parameter = entries[index].parameter) {
        Core::CStringBufferd<kTextLength> text;
        parameter->getDisplayText(value, &text);
        copyText(text.c_str(), buffer, kTextLength);
    }
}

void AutomatableParameterList::getLabel(int32_t index, char* buffer) const
{
    if (IPluginParameter* parameter = entries[index].parameter)
        copyText(textOf(parameter->getUnit()), buffer, kTextLength);
}

}  // namespace Ostra
