#include "framework/HostNotices.h"

namespace Ostra {

void HostNotices::bindToThisThread()
{
    if (bound_.load(std::memory_order_acquire))
        return;
    thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    bound_.store(true, std::memory_order_release);
}

bool HostNotices::onHostThread() const
{
    return bound_.load(std::memory_order_acquire) &&
           thread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

HostNotices::HostCall::HostCall(HostNotices& notices) : notices_(notices), counted_(notices.onHostThread())
{
    if (counted_)
        ++notices_.depth_;
}

HostNotices::HostCall::~HostCall()
{
    if (counted_)
        --notices_.depth_;
}

}  // namespace Ostra
