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
    // The point's position in the queue goes to index.
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;

    static constexpr FUID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};

protected:
    ~IParamValueQueue() = default;
};

// The parameter changes of one block: one queue per changed parameter.
class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    // Null outside the list.
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    // The queue of the parameter, added when there is none; its position goes to index.
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;

    static constexpr FUID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};

protected:
    ~IParameterChanges() = default;
};

}  // namespace vst3
