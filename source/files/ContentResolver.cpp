/*
 * Keeps one shared resolver pointer in an atomic, so readers on several threads can fetch it, and
 * returns the plain-path object while it is null.
 */
#include "source/files/ContentResolver.h"

#include <atomic>

#include "source/files/PlainPathResolver.h"

namespace ContentResolver {
namespace {

const PlainPathResolver plainPaths;
std::atomic<const IContentResolver*> installed{nullptr};

}  // namespace

void install(const IContentResolver* resolver) { installed.store(resolver); }

const IContentResolver& get()
{
    const IContentResolver* resolver = installed.load(std::memory_order_acquire);
    return resolver ? *resolver : plainPaths;
}

}  // namespace ContentResolver
