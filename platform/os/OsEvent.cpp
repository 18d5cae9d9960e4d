#include "platform/os/OsEvent.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace os {

struct EventObject {
    std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    int handles = 1;  // guarded by the registry's mutex
    std::u16string name;
};

namespace {

// Named events of the process, so that a second handle can be opened by name.
struct Registry {
    std::mutex mutex;
    std::map<std::u16string, EventObject*> named;
};

Registry& registry()
{
    // Never destroyed: objects torn down at exit may still call in.
    static Registry* instance = new Registry;
    return *instance;
}

}  // namespace

EventHandle createEvent(bool initiallySet, const char16_t* name)
{
    Registry& events = registry();
    std::lock_guard<std::mutex> lock(events.mutex);
    if (name && *name) {
        auto found = events.named.find(name);
        if (found != events.named.end()) {
            ++found->second->handles;
            return found->second;
        }
    }
    auto* event = new EventObject;
    event->set = initiallySet;
    if (name && *name) {
        event->name = name;
        events.named[event->name] = event;
    }
    return event;
}

EventHandle openEvent(const char16_t* name)
{
    if (!name || !*name)
        return nullptr;
    Registry& events = registry();
    std::lock_guard<std::mutex> lock(events.mutex);
    auto found = events.named.find(name);
    if (found == events.named.end())
        return nullptr;
    ++found->second->handles;
    return found->second;
}

bool closeEvent(EventHandle event)
{
    if (!event)
        return false;
    Registry& events = registry();
    std::lock_guard<std::mutex> lock(events.mutex);
    if (--event->handles > 0)
        return true;
    if (!event->name.empty())
        events.named.erase(event->name);
    delete event;
    return true;
}

bool setEvent(EventHandle event)
{
    if (!event)
        return false;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->set = true;
    event->changed.notify_all();
    return true;
}

bool resetEvent(EventHandle event)
{
    if (!event)
        return false;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->set = false;
    return true;
}

uint32_t waitEvent(EventHandle event, uint32_t timeoutMs)
{
    if (!event)
        return kWaitFailed;
    std::unique_lock<std::mutex> lock(event->mutex);
    const auto isSet = [event] { return event->set; };
    if (timeoutMs == kInfinite) {
        event->changed.wait(lock, isSet);
        return kWaitObject0;
    }
    return event->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet) ? kWaitObject0 : kWaitTimeout;
}

}  // namespace os
