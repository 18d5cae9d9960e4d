#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IBStream.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"

namespace vst3 {

using ProgramListID = int32_t;

// One unit: a named group of parameters, with the program list it shows.
struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

// The plug-in's units and program lists as the host browses them.
class IUnitInfo : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t index, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t index, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID list, int32_t program, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID list, int32_t program, const char* attribute, String128 value) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID list, int32_t program) = 0;
    virtual tresult getProgramPitchName(ProgramListID list, int32_t program, int16_t pitch, String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID id) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection direction, int32_t busIndex, int32_t channel,
                                 UnitID& unit) = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnit, int32_t program, IBStream* data) = 0;

    static constexpr FUID iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};

protected:
    ~IUnitInfo() = default;
};

// Program data exchanged with the host as streams.
class IProgramListData : public FUnknown {
public:
    virtual tresult programDataSupported(ProgramListID list) = 0;
    virtual tresult getProgramData(ProgramListID list, int32_t program, IBStream* data) = 0;
    virtual tresult setProgramData(ProgramListID list, int32_t program, IBStream* data) = 0;

    static constexpr FUID iid{0x8683B01F, 0x7B354F70, 0xA2651DEC, 0x353AF4FF};

protected:
    ~IProgramListData() = default;
};

// The host's end of the units: told when the selection or a program list changed.
class IUnitHandler : public FUnknown {
public:
    virtual tresult notifyUnitSelection(UnitID unit) = 0;
    // program -1: every program of the list may have changed.
    virtual tresult notifyProgramListChange(ProgramListID list, int32_t program) = 0;

    static constexpr FUID iid{0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56};

protected:
    ~IUnitHandler() = default;
};

}  // namespace vst3
