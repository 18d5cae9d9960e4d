#pragma once

#include <cstdint>
#include <new>

#include "source/modmatrix/ModRecords.h"

class CModMatrixShapeEnv;

constexpr int32_t kModNumSlots = 256;
constexpr int32_t kModNumVoices = 80;
constexpr int32_t kModGlobalSlot = 80;  // the global entry of a per-voice source

// One slot of the matrix: routes one source to one target with a strength, a mode, an inertia
// and a response shape. The evaluation reads the lag factor and the effective strengths through
// references while the slot's table is published, and a strength callback recomputes the
// effective strengths from the strength on the audio thread: those fields are accessed as relaxed
// atomics (ModRelaxed.h). Everything else only the editing thread touches, and only while no
// table is published.
struct mod_slot_t {
    int32_t state;  // 0 off
    float strength;  // -1..1
    int32_t curve;   // stored with the slot, unread
    float inertia;   // 0..1
    float lagFactor;  // (1 - 0.8 inertia)^4
    int32_t mode;     // 0 writes the target's values, 1 its offsets
    mod_source_t* source;
    mod_target_t* target;
    mod_target_t* strengthTarget;  // the slot-strength target the slot holds
    CModMatrixShapeEnv* shape;
    float strengthModulation[kModNumVoices];
    float strengthOffset[kModNumVoices];
    float effectiveStrength[kModNumVoices];  // -1..1
};

// What the preset reader hands to CModHandler::assignSlotFromRecord.
struct mod_slot_description_t {
    int32_t state;
    float strength;
    int32_t curve;
    float inertia;
    int32_t mode;
    mod_source_t* source;
    mod_target_t* target;
};

// One compiled slot. Kind: 0 global source to global target, 1 per-voice source to global
// target, 2 global source to per-voice target, 3 per-voice to per-voice.
struct mod_route_t {
    int32_t kind;
    uint8_t sourcePerVoice;
    uint8_t targetPerVoice;
    int32_t mode;
    mod_source_t* source;
    mod_target_t* target;
    float* lagFactor;  // the slot's, read relaxed
    float* effectiveStrength;
    float* nodeAccumulator;
    float smoothing[kModNumVoices + 1];  // per voice slot, then the global slot
    CModMatrixShapeEnv* shape;
};

// Where every route into one target value adds up, so each target is written and told once.
struct mod_target_node_t {
    uint8_t laterNode;  // an earlier node has the same target
    mod_target_t* target;
    int32_t mode;
    float accumulator[kModNumVoices];
};

// One rebuild's compiled routes; after publication only the evaluation writes into it (its
// smoothing states and accumulators).
struct mod_route_table_t {
    static constexpr int32_t kRouteRoom = kModNumSlots + 1;

    mod_route_t routes[kRouteRoom];
    mod_source_t* routedSources[kRouteRoom];  // those with a per-block callback, null-ended
    mod_target_node_t nodes[kRouteRoom];
    mod_target_node_t* nodeList[kRouteRoom + 1];  // null-ended
    int32_t routeCount;

    // In zero pages of its own (189 KiB): a new table is all zeros without being written, so
    // only the routes and nodes a rebuild fills become resident. Make it default-initialised.
    static void* operator new(size_t bytes);
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, size_t bytes);
    // Zeroes what a rebuild and the evaluation wrote (the first routeCount routes and nodes and
    // the lists' ends): the table is then as new.
    void clearUsed();
};
