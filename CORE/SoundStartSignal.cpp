#include "CORE/SoundStartSignal.h"

#include <atomic>

namespace Core {

namespace {

std::atomic<uint32_t> soundStarts{0};
std::atomic<SoundStartWaker> armedWaker{nullptr};

}  // namespace

uint32_t getSoundStartCount() { return soundStarts.load(); }

void countSoundStart()
{
    // The count first, both in one total order with the arming: whoever arms and then reads the
    // count either sees this start or is woken by it.
    soundStarts.fetch_add(1);
    if (armedWaker.load() == nullptr)
        return;
    if (const SoundStartWaker waker = armedWaker.exchange(nullptr))
        waker();
}

void armSoundStartWaker(SoundStartWaker waker) { armedWaker.store(waker); }

}  // namespace Core
