#pragma once

#include <cstdint>

#include "platform/aax/AAX_Types.h"

// The host's view in which the plug-in's GUI lives.
class AAX_IViewContainer {
public:
    virtual ~AAX_IViewContainer() = default;
    // One of AAX_ViewContainerType, or a foreign kind.
    virtual int32_t GetType() const = 0;
    // The native view of that kind.
    virtual void* GetPtr() const = 0;
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
};
