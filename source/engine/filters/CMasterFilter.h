#pragma once

#include <cstdint>

#include "source/engine/modules/CBasicModule.h"

// The filter on the summed output. This build passes the main pair unchanged.
class CMasterFilter : public CBasicModule {
public:
    explicit CMasterFilter(float* parameters);

    void loadState(Core::CDataStore* /*store*/, int32_t /*index*/, int32_t /*flags*/) override {}
    void process(float** /*channels*/, int32_t /*frames*/) {}
    void updateFilter() {}
    void applyParameter(int32_t /*row*/) {}

private:
    float* parameters_;
};
