#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/aax/AAX_CParameter.h"

// The parameters of one instance's data model, in the order they were added.
class AAX_CParameterManager {
public:
    AAX_CParameter* AddParameter(AAX_CParameter::Description description);
    // The first parameter with the id, or null.
    AAX_CParameter* GetParameterByID(const char* id) const;
    int32_t NumParameters() const { return static_cast<int32_t>(parameters_.size()); }
    // No range check: callers keep 0 <= index < NumParameters().
    AAX_CParameter* GetParameter(int32_t index) const { return parameters_[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<AAX_CParameter>> parameters_;
};
