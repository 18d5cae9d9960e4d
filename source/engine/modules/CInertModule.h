#pragma once

#include <cstdint>

#include "source/engine/modules/CBasicModule.h"

// A module of the set whose own classes are not built yet: it has its type, index and name in
// the keeper, is never enabled, holds no sample or source, leaves every block unchanged and
// ignores its messages.
class CInertModule : public CBasicModule {
public:
    CInertModule(const char* nameFormat, int32_t type, int32_t index) : CBasicModule(nameFormat, type, index) {}

    void loadState(Core::CDataStore* /*store*/, int32_t /*index*/, int32_t /*flags*/) override {}
};
