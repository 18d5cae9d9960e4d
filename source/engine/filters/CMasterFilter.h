#pragma once

#include <cstdint>

#include "source/engine/modules/CBasicModule.h"
#include "source/engine/parameters/param_descriptor_t.h"

// The filter on the summed output. This build passes the main pair unchanged.
class CMasterFilter : public CBasicModule {
public:
    static constexpr int32_t kNumParams = 8;

    explicit CMasterFilter(float* parameters);

    // The eight host parameters of the master filter, in parameter order.
    static const param_descriptor_t* descriptorTable();

    void loadState(Core::CDataStore* /*store*/, int32_t /*index*/, int32_t /*flags*/) override {}
    void process(float** /*channels*/, int32_t /*frames*/) {}
    void updateFilter() {}
    void applyParameter(int32_t /*row*/) {}

private:
    float* parameters_;
};
