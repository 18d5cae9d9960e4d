/*
 * Declares how a host discovers a plug-in's buses, switches them and the whole component on, and
 * saves or restores its state through an IBStream. Buses are addressed by media type, direction
 * and an index below getBusCount for that pair. BusInfo and RoutingInfo cross the binary boundary
 * as plain records, hence the layout checks.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IBStream.h"

namespace vst3 {

using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;

enum MediaTypes : MediaType { kAudio = 0, kEvent = 1 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum BusTypes : BusType { kMain = 0, kAux = 1 };

// What the host learns about one bus.
struct BusInfo {
    enum BusFlags : uint32_t { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };

    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    BusType busType;
    uint32_t flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};

// Three words take 12 bytes, the name 128 * 2 = 256, which puts busType at 268 and flags at 272,
// for 276 in all.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268,
              "a bus record is three words, a name of 128 units, then type and flags");
static_assert(sizeof(RoutingInfo) == 12);

// The processing side of a plug-in as the host sets it up: buses, activation and state.
class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection direction) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& info) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& input, RoutingInfo& output) = 0;
    virtual tresult activateBus(MediaType type, BusDirection direction, int32_t index, bool state) = 0;
    virtual tresult setActive(bool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

    static constexpr FUID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};

protected:
    // Protected and non-virtual: nobody can delete through an interface pointer, and no destructor
    // slot enters the virtual table that hosts rely on.
    ~IComponent() = default;
};

}  // namespace vst3
