#include "platform/zplane/FFTKitSelector.h"

#include <mutex>

namespace zplane {

namespace {

std::mutex& recordLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<int32_t>& record()
{
    static std::vector<int32_t> calls;
    return calls;
}

}  // namespace

void selectImplementation(int32_t choice)
{
    std::lock_guard<std::mutex> guard(recordLock());
    record().push_back(choice);
}

std::vector<int32_t> recordedSelections()
{
    std::lock_guard<std::mutex> guard(recordLock());
    return record();
}

}  // namespace zplane
