#pragma once

#include <cstdint>

class CModuleDispatcher;
struct voice_t;

// Hears what each module dispatcher of the process did: its parameter setters, the routing
// rebuilds, the stored state applied after a load, module activations and the voices it
// finished, each under the operation's name (a constant text) with up to two numbers. Told on the thread that did it, the audio thread too,
// so it must neither allocate nor wait.
class IDispatcherOperationListener {
public:
    virtual void operationDone(const CModuleDispatcher& dispatcher, const char* operation, int32_t a, int32_t b) = 0;
    // An oscillator row about to be applied, with the voices the oscillator carries (none: the
    // row reaches its settings alone), in the order the rows are applied.
    virtual void oscillatorRowApplied(const CModuleDispatcher& dispatcher, int32_t oscillator, int32_t row,
                                      voice_t* const* voices, int32_t count) = 0;
    // The dispatcher is being destroyed; nothing more is told of it.
    virtual void dispatcherGone(const CModuleDispatcher& dispatcher) = 0;

protected:
    ~IDispatcherOperationListener() = default;
};
