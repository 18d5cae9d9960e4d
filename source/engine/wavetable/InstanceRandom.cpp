/*
 * Keeps one generator pointer per thread; nested bindings must end in reverse order, as each
 * restores the pointer it replaced.
 */
#include "source/engine/wavetable/InstanceRandom.h"

namespace {

thread_local InstanceRandom* bound = nullptr;

}  // namespace

InstanceRandom* boundInstanceRandom() { return bound; }

InstanceRandomBinding::InstanceRandomBinding(InstanceRandom& generators) : previous_(bound) { bound = &generators; }

InstanceRandomBinding::~InstanceRandomBinding() { bound = previous_; }
