#pragma once

#include <thread>

namespace gui {

// The thread that pumps the active window system; none until one pumps. Any thread, without a
// lock, so that checks on the audio thread and in every view change stay cheap and order nothing.
std::thread::id activeGuiThread();

}  // namespace gui
