#include "platform/gui/textfield/TextFieldTiming.h"

#include <cstdlib>

#include "platform/gui/window/InputTranslator.h"

namespace gui {

bool CaretBlink::visible(int64_t now) const
{
    if (now < start_)
        return true;
    return ((now - start_) / kHalfPeriodMs) % 2 == 0;
}

int64_t CaretBlink::untilChange(int64_t now) const
{
    if (now < start_)
        return start_ - now + kHalfPeriodMs;
    return kHalfPeriodMs - (now - start_) % kHalfPeriodMs;
}

int ClickCounter::press(uint64_t timeMs, int x, int y)
{
    // The same time and distance as the window's own double clicks.
    const bool quick = count_ > 0 && timeMs >= lastTime_ && timeMs - lastTime_ <= InputTranslator::kDoubleClickMs &&
                       std::abs(x - lastX_) <= InputTranslator::kDoubleClickDistance &&
                       std::abs(y - lastY_) <= InputTranslator::kDoubleClickDistance;
    count_ = quick && count_ < 3 ? count_ + 1 : 1;
    lastTime_ = timeMs, lastX_ = x, lastY_ = y;
    return count_;
}

}  // namespace gui
