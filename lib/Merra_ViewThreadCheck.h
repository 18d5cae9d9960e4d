#pragma once

#include <thread>

namespace Merra {

class CFrame;

// Whether the calling thread may change the frame's views: the thread that pumps the window
// system, or, until one pumps, the thread that made the frame (a host that builds the editor
// before its first idle, a test that drives views without a window loop). A view outside any
// frame is seen by no other thread yet, so any thread may change it.
bool onViewThreadOf(const CFrame* frame);

// Debug builds stop here, with a line naming the call, when a frame's views change on another
// thread; release builds check nothing.
void expectViewThread(const CFrame* frame, const char* call);

}  // namespace Merra

#ifdef NDEBUG
#define QV_EXPECT_VIEW_THREAD(frame, call) ((void)0)
#else
#define QV_EXPECT_VIEW_THREAD(frame, call) ::Merra::expectViewThread(frame, call)
#endif
