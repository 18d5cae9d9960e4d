#pragma once

#include <cstdint>

namespace Core {

// Counts what starts something for the displays to show, in every engine of the process: a voice
// start, a preview that starts, moves or stops. Display timers rest while nothing sounds and wake
// as soon as something starts.
//
// Any thread, lock-free. countSoundStart runs on the audio thread: an atomic increment and, when
// a waker is armed, that one call.
uint32_t getSoundStartCount();
void countSoundStart();

// Called once, on the thread that counts the next start; it must neither block nor allocate.
// Arming again replaces a waker that has not run yet.
using SoundStartWaker = void (*)();
void armSoundStartWaker(SoundStartWaker waker);

}  // namespace Core
