#pragma once

#include <cstdint>

// Values and small records of our AAX layer: results, four-character codes, stem formats,
// property ids, categories, update sources, view geometry and the plug-in chunk record.

using AAX_Result = int32_t;

constexpr AAX_Result kAAX_Success = 0;
// A required object is missing (no descriptor, no core).
constexpr AAX_Result kAAX_ErrorNullObject = -20004;
// A chunk was asked for while there is no data to give.
constexpr AAX_Result kAAX_ErrorNoChunkData = -20008;
constexpr AAX_Result kAAX_ErrorInvalidArgument = -20100;
constexpr AAX_Result kAAX_ErrorUnknownParameter = -20101;
constexpr AAX_Result kAAX_ErrorUnknownChunk = -20102;
constexpr AAX_Result kAAX_ErrorInUse = -20103;
constexpr AAX_Result kAAX_ErrorNotRegistered = -20104;

// Revision of this layer's shapes, reported by the module.
constexpr uint64_t kAAX_LayerVersion = 1;

constexpr uint32_t AAX_FourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Stem formats: a format index in the upper 16 bits, the channel count in the lower.
constexpr uint32_t kAAX_StemFormat_Mono = 0x1;
constexpr uint32_t kAAX_StemFormat_Stereo = 0x10002;
constexpr int32_t AAX_StemChannelCount(uint32_t format) { return static_cast<int32_t>(format & 0xFFFF); }

constexpr uint32_t kAAX_Category_None = 0;
constexpr uint32_t kAAX_Category_SoftwareGenerator = 0x800;

// Property ids of a component's property map.
enum AAX_PropertyID : int32_t {
    kAAX_Property_ManufacturerID = 11,
    kAAX_Property_ProductID = 12,
    kAAX_Property_PlugInID_Native = 13,
    kAAX_Property_InputStemFormat = 51,
    kAAX_Property_OutputStemFormat = 52,
    kAAX_Property_CanBypass = 60,
    kAAX_Property_SupportsSideChainInput = 116,
};

enum AAX_MIDINodeType : int32_t {
    kAAX_MIDINode_LocalInput = 1,
    kAAX_MIDINode_Transport = 2,
};

// Who changed a parameter value.
enum AAX_UpdateSource : int32_t {
    kAAX_UpdateSource_Unspecified = 0,
    kAAX_UpdateSource_Parameter = 1,
    kAAX_UpdateSource_Chunk = 2,
};

// What a host's view container holds. Our window layer's handle (os::WindowHandle) takes the
// place Windows hosts give their window handle; other kinds are foreign views.
enum AAX_ViewContainerType : int32_t {
    kAAX_ViewContainer_Null = 0,
    kAAX_ViewContainer_Window = 3,
};

// The parameter id a host bypasses with when the plug-in names none of its own.
constexpr const char* kAAX_MasterBypassID = "MasterBypassID";

struct AAX_Point {
    float vert = 0.0f;
    float horz = 0.0f;
};

struct AAX_Rect {
    float top = 0.0f;
    float left = 0.0f;
    float height = 0.0f;
    float width = 0.0f;
};

constexpr int32_t kAAX_ChunkNameLength = 32;

// One chunk as the host stores it: the header, then size bytes of data. The host allocates
// kAAX_ChunkHeaderSize + size bytes for a chunk whose size it asked for.
struct AAX_SPlugInChunk {
    int32_t size;
    int32_t version;
    char name[kAAX_ChunkNameLength];
    uint8_t data[];
};

constexpr uint32_t kAAX_ChunkHeaderSize = sizeof(AAX_SPlugInChunk);
static_assert(kAAX_ChunkHeaderSize == 40, "the chunk header is size, version and a 32-byte name");
