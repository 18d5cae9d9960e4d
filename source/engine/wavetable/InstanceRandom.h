#pragma once

#include "source/engine/wavetable/CGrainEngine.h"
#include "source/engine/wavetable/CrtRand.h"

// The random generators of one instance: the C runtime state and the grain engines' generators.
// While they are bound to a thread, that thread draws from them instead of its own or the
// process's, so that what an instance plays does not depend on what other instances, or other
// work on the same thread, drew before.
struct InstanceRandom {
    CrtRandSequence crt;
    GrainRandomStates grains;

    // Back to the states a fresh process starts with.
    void restart()
    {
        crt.restart();
        grains.restart();
    }
};

// The generators bound to the calling thread, or nullptr.
InstanceRandom* boundInstanceRandom();

// While it lives, the calling thread draws from the instance's generators; nests.
class InstanceRandomBinding {
public:
    explicit InstanceRandomBinding(InstanceRandom& generators);
    ~InstanceRandomBinding();
    InstanceRandomBinding(const InstanceRandomBinding&) = delete;
    InstanceRandomBinding& operator=(const InstanceRandomBinding&) = delete;

private:
    InstanceRandom* previous_;
};
