/*
 * Turns a parameter's rising value into a single call of an action.
 */
#include "source/editor/CPrevNextDummyParameter.h"

#include <utility>

CPrevNextDummyParameter::CPrevNextDummyParameter(const char* internalName, const char* name,
                                                 std::function<void()> action)
    : action_(std::move(action))
{
    hostIndex = -1;
    internalName_.set(internalName);
    name_.set(name);
}

// Values 0, 1, 1 run the action once; a value below 0.5 arms it again, and exactly 0.5 changes
// nothing. The latch is set before the call, so an action that sets 1 again does not start itself
// anew.
void CPrevNextDummyParameter::setNormalized(double normalized, int32_t /*origin*/)
{
    value_ = static_cast<float>(normalized);
    if (normalized < 0.5)
        latch_ = false;
    if (normalized > 0.5 && !latch_) {
        latch_ = true;
        if (action_)
            action_();
    }
}

void CPrevNextDummyParameter::getDisplayText(double /*normalized*/, Core::IString* out)
{
    if (out)
        out->set("");
}

void CPrevNextDummyParameter::getDisplayTextEx(double /*normalized*/, Core::IString* out, int32_t /*flags*/)
{
    if (out)
        out->set("");
}
