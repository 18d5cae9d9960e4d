#pragma once

// The threading layer in one include: locks, events, background tasks, the persistent worker.
#include "CORE/CPersistentThread.h"
#include "CORE/CTaskThread.h"
#include "CORE/Lock.h"
#include "CORE/ThreadEvent.h"
#include "CORE/ThreadFunctions.h"
