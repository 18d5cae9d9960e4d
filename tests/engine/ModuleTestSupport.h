/*
 * Turns each module callback into one line of text appended to a single list, so a test can
 * compare a whole run of events, order included, with plain strings.
 */
#pragma once

// A listener that writes down what the keeper tells it, in the order it hears it.

#include <string>
#include <vector>

#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleListener.h"

namespace enginetest {

class RecordingListener : public CModuleListener {
public:
    explicit RecordingListener(CModuleKeeper* keeper) : CModuleListener(keeper) {}

    void moduleActivated(CBasicModule* module, const char* label) override
    {
        // The text is copied at the time of the call, so the entry stays valid after the module is
        // gone. The label must not be null.
        heard.push_back(std::string("activated ") + module->getName() + " " + label);
    }
    void moduleRemoved(CBasicModule* module, const char* label) override
    {
        heard.push_back(std::string("removed ") + module->getName() + " " + label);
    }
    void moduleDeactivated(CBasicModule* module, const char* label) override
    {
        heard.push_back(std::string("deactivated ") + module->getName() + " " + label);
    }
    void moduleReplaced(CBasicModule* source, CBasicModule* destination, const char* label) override
    {
        heard.push_back(std::string("replaced ") + source->getName() + " into " + destination->getName() + " " +
                        label);
    }

    // Grows until the test clears it.
    std::vector<std::string> heard;
};

}  // namespace enginetest
