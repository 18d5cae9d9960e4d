#include "lib/Merra_ViewThreadCheck.h"

#include <cstdio>
#include <cstdlib>

#include "lib/Merra_CFrame.h"
#include "platform/gui/window/ActiveGuiThread.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" void __sanitizer_print_stack_trace();
#endif

namespace Merra {

bool onViewThreadOf(const CFrame* frame)
{
    if (!frame)
        return true;
    // Asks without a lock: a lock here would order every thread that checks, and hide races
    // from the thread checker.
    if (const std::thread::id guiThread = gui::activeGuiThread(); guiThread != std::thread::id())
        return guiThread == std::this_thread::get_id();
    return frame->getMadeOnThread() == std::this_thread::get_id();
}

void expectViewThread(const CFrame* frame, const char* call)
{
    if (onViewThreadOf(frame))
        return;
    std::fprintf(stderr, "%s: a view of the editor changed off the GUI thread\n", call);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    __sanitizer_print_stack_trace();
#endif
    std::abort();
}

}  // namespace Merra
