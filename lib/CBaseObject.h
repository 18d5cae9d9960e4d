#pragma once

// The GUI library's name for the message-passing root object, which the sound layer shares.
#include "CORE/CBaseObject.h"
