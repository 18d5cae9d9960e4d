#pragma once

#include <cstdint>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IEditController.h"

namespace vst3 {

// The points of one parameter within a block, in sample order.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IParamValueQueue");

protected:
    ~IParamValueQueue() = default;
};

// The host's parameter changes of one block: one queue per changed parameter.
class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    // Null outside the list.
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IParameterChanges");

protected:
    ~IParameterChanges() = default;
};

}  // namespace vst3
