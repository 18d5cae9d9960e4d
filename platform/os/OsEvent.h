#pragma once

#include <cstdint>

#include "platform/os/OsWait.h"

namespace os {

struct EventObject;

// A manual-reset event: once set it stays set, releasing every waiter, until it is reset.
using EventHandle = EventObject*;

// A name already in use in this process opens that event instead. The name may be null.
EventHandle createEvent(bool initiallySet, const char16_t* name);
// Null when no event of this process has the name.
EventHandle openEvent(const char16_t* name);
// The event goes when its last handle is closed.
bool closeEvent(EventHandle event);

bool setEvent(EventHandle event);
bool resetEvent(EventHandle event);
// kWaitObject0 when set, kWaitTimeout, or kWaitFailed on a null handle.
uint32_t waitEvent(EventHandle event, uint32_t timeoutMs);

}  // namespace os
