/*
 * Runs a published route table in three ways: per audio block, at the start of a voice and at its
 * end. In a block the routed sources refresh their values first, then each route shapes, lags and
 * scales its source into its node's accumulator, and the nodes finally copy those sums to their
 * targets. Routes can share an accumulator, so clearing must finish before any route adds to it.
 * The accumulators and smoothing states live on between calls: a voice start recomputes only its
 * own slot and relies on the last block's sums for the others. Without a table nothing happens.
 */
#include "source/modmatrix/CModHandler.h"

#include <algorithm>

#include "CORE/VectorOps.h"
#include "source/modmatrix/ModRelaxed.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/voices/voice_t.h"

namespace {

constexpr int32_t kVoices = CModHandler::kNumVoices;

float shaped(const mod_route_t& route, float x) { return route.shape->lookup(x); }

// Picks the slot of a per-voice source that feeds a single-valued target. The clamp keeps a stray
// index inside the array, so -1 reads slot 0; kModGlobalSlot itself is a legal result, which means
// the smoothing state needs that slot too.
int32_t globalVoiceOf(const mod_source_t* source)
{
    if (!source->voiceIndex)
        return 0;
    return std::clamp(*source->voiceIndex, 0, kModGlobalSlot);
}

void evaluateRoute(mod_route_t& route)
{
    const float* values = route.source->values;
    const float lag = loadRelaxed(*route.lagFactor);
    float* sm = route.smoothing;
    float* acc = route.nodeAccumulator;
    switch (route.kind) {
    case 0: {
        const float y = shaped(route, values[0]);
        // One-pole lag: with lag 0.25 and a shaped input of 1, the state goes 0, 0.25, 0.4375. A
        // factor of 1 follows the input at once. The strength is applied after it, so a strength
        // change is not smoothed here.
        sm[0] += (y - sm[0]) * lag;
        acc[0] += loadRelaxed(route.effectiveStrength[0]) * sm[0];
        break;
    }
    case 1: {
        const int32_t v = globalVoiceOf(route.source);
        const float y = shaped(route, values[v]);
        // Each slot has its own lag state, so when the voice index moves, smoothing continues from
        // what that slot last held and not from the previous voice's value.
        sm[v] += (y - sm[v]) * lag;
        acc[0] += loadRelaxed(route.effectiveStrength[0]) * sm[v];
        break;
    }
    case 2: {
        const float y = shaped(route, values[0]);
        sm[0] += (y - sm[0]) * lag;
        const float c = sm[0] * loadRelaxed(route.effectiveStrength[0]);
        float constant[kVoices];
        // One lagged value serves all voices, so it is spread over a block and added to every slot
        // of the sum.
        Core::vec_set(c, constant, kVoices);
        Core::vec_add(acc, constant, acc, kVoices);
        break;
    }
    default: {
        // Here the strength comes before the lag.
        float st[kVoices];
        loadRelaxed(route.effectiveStrength, st, kVoices);
        float t[kVoices];
        // A straight line counts as the identity, so the lookup is skipped and the source is
        // multiplied by the strengths directly.
        if (route.shape->isLinear())
            Core::vec_mul(values, st, t, kVoices);
        else {
            route.shape->lookupBlock(values, t, kVoices);
            Core::vec_mul(t, st, t, kVoices);
        }
        // t becomes the distance from the state to the new product, and the state moves by lag
        // times that. Because the state already contains the strength, a strength change glides in
        // as well.
        Core::vec_sub(t, sm, t, kVoices);
        Core::vec_mul_const(t, lag, t, kVoices);
        Core::vec_add(sm, t, sm, kVoices);
        Core::vec_add(acc, sm, acc, kVoices);
        break;
    }
    }
}

// Where a node writes: the target's value array for mode 0, its offsets for mode 1 (none
// without an offset array).
float* destinationOf(const mod_target_node_t& node)
{
    return node.mode == 1 ? node.target->offsets : node.target->values;
}

void writeNodeWithPeak(mod_target_node_t& node)
{
    mod_target_t* target = node.target;
    float* destination = destinationOf(node);
    float shown = node.accumulator[0];
    if (target->perVoice) {
        if (destination)
            storeRelaxed(node.accumulator, destination, kVoices);
        // A per-voice target shows the voice its owner reports as newest, clamped into range;
        // without an owner it shows 0.
        const int32_t newest = target->owner ? std::clamp(target->owner->getNewestVoice(), 0, kVoices - 1) : -1;
        shown = newest < 0 ? 0.0f : node.accumulator[newest];
    } else if (destination) {
        storeRelaxed(destination[0], node.accumulator[0]);
    }
    const bool offsetPeak = node.mode == 1 && (target->perVoice || target->offsets);
    // The editor reads and consumes the peak on its own thread.
    float& peak = offsetPeak ? target->shownPeakOffset : target->shownPeakValue;
    const float held = loadRelaxed(peak);
    // A held value of -100 or lower counts as no peak, so the next value replaces it, even a 0.
    const float p = held > -100.0f ? held : 0.0f;
    // Squares compare magnitude while the stored peak keeps its sign: against a held -0.5, 0.3 is
    // dropped (0.09 < 0.25) and 0.6 is stored.
    if (shown * shown >= p * p)
        storeRelaxed(peak, shown);
    if (!node.laterNode && target->changeCallback)
        target->changeCallback(target);
}

}  // namespace

void CModHandler::processBlock(int32_t frames)
{
    mod_route_table_t* table = routeTable_.load(std::memory_order_acquire);
    if (!table || getBypass())
        return;
    // With no frames the sources are not advanced, but the routes are still evaluated from the
    // values they hold.
    if (frames > 0)
        for (mod_source_t** source = table->routedSources; *source; ++source)
            (*source)->blockCallback(frames, (*source)->callbackArgument);
    for (int32_t r = 0; r < table->routeCount; ++r) {
        mod_route_t& route = table->routes[r];
        if (route.targetPerVoice)
            Core::vec_zero(route.nodeAccumulator, kVoices);
        else
            route.nodeAccumulator[0] = 0.0f;
    }
    for (int32_t r = 0; r < table->routeCount; ++r)
        evaluateRoute(table->routes[r]);
    for (mod_target_node_t** node = table->nodeList; *node; ++node)
        writeNodeWithPeak(**node);
}

void CModHandler::processVoice(voice_t* voice, int32_t triggerArgument)
{
    mod_route_table_t* table = routeTable_.load(std::memory_order_acquire);
    if (!table || !voice || voice->poolPosition < 0 || voice->poolPosition >= kVoices)
        return;
    const int32_t v = voice->poolPosition;
    if (getBypass()) {
        for (mod_target_node_t** node = table->nodeList; *node; ++node) {
            mod_target_t* target = (*node)->target;
            const int32_t i = target->perVoice ? v : 0;
            if (target->offsets)
                storeRelaxed(target->offsets[i], 0.0f);
            storeRelaxed(target->values[i], 0.0f);
        }
        return;
    }
    // Clearing and start hooks run for all routes before the next loop reads any source: a hook
    // may change the source's values, and clearing later would erase what another route had added
    // to the same node.
    for (int32_t r = 0; r < table->routeCount; ++r) {
        mod_route_t& route = table->routes[r];
        if (route.targetPerVoice) {
            route.nodeAccumulator[v] = 0.0f;
            route.smoothing[v] = 0.0f;
        }
        if (route.source->voiceStartHook)
            route.source->voiceStartHook(route.source, v, triggerArgument);
    }
    for (int32_t r = 0; r < table->routeCount; ++r) {
        mod_route_t& route = table->routes[r];
        // Kinds 0 and 1 feed single-valued targets, whose sum from the last block stays as it is.
        if (route.kind < 2)
            continue;
        const float x = route.sourcePerVoice ? route.source->values[v] : route.source->values[0];
        // No lag: the voice starts at its full value, and its smoothing state starts there.
        const float c = shaped(route, x) * loadRelaxed(route.effectiveStrength[v]);
        route.nodeAccumulator[v] += c;
        route.smoothing[v] = c;
    }
    for (mod_target_node_t** node = table->nodeList; *node; ++node) {
        mod_target_t* target = (*node)->target;
        if (float* destination = destinationOf(**node)) {
            // The whole array is stored although only slot v was recomputed; the other slots still
            // hold their last sums.
            if (target->perVoice)
                storeRelaxed((*node)->accumulator, destination, kVoices);
            else
                storeRelaxed(destination[0], (*node)->accumulator[0]);
        }
        if (!(*node)->laterNode && target->changeCallback)
            target->changeCallback(target);
    }
}

// Bypass is not checked here, so a voice that ends while bypassed is still removed from its owners
// and its slots are cleared. Targets that are not per voice keep their value, since it does not
// belong to this voice.
void CModHandler::onVoiceEnd(voice_t* voice)
{
    mod_route_table_t* table = routeTable_.load(std::memory_order_acquire);
    if (!table || !voice || voice->poolPosition < 0 || voice->poolPosition >= kVoices)
        return;
    const int32_t v = voice->poolPosition;
    for (mod_source_t** source = table->routedSources; *source; ++source)
        if ((*source)->voiceEndHook)
            (*source)->voiceEndHook(*source, v);
    // Each target once: its first node.
    for (mod_target_node_t** node = table->nodeList; *node; ++node) {
        if ((*node)->laterNode)
            continue;
        mod_target_t* target = (*node)->target;
        if (target->owner)
            target->owner->removeActiveVoice(v);
        if (target->perVoice) {
            storeRelaxed(target->values[v], 0.0f);
            if (target->offsets)
                storeRelaxed(target->offsets[v], 0.0f);
        }
    }
}
