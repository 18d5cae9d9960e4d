#pragma once

#include <cstdint>

#include "source/engine/modules/CBasicModule.h"

namespace enginetest {

// A module of any type with one setting that copyFrom carries over, a switch for canRemove and
// a count of its resets.
class TestModule : public CBasicModule {
public:
    TestModule(const char* nameFormat, int32_t type, int32_t index, int32_t setting = 0)
        : CBasicModule(nameFormat, type, index), setting(setting)
    {
    }

    void loadState(Core::CDataStore* /*store*/, int32_t /*index*/, int32_t /*flags*/) override {}
    bool canRemove() override { return removable; }
    void copyFrom(CBasicModule* other) override { setting = static_cast<TestModule*>(other)->setting; }
    void resetToDefaults() override
    {
        CBasicModule::resetToDefaults();
        ++resets;
    }

    int32_t setting;
    bool removable = true;
    int32_t resets = 0;
};

}  // namespace enginetest
