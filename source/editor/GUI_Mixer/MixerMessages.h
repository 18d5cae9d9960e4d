#pragma once

// The mixer page's own messages, told apart by address like every editor message.
namespace Notify {

// From a page's meter timer to its strips: read the meters and feed the faders.
extern const char UpdateVU[];
// From the drum page's master-target menu, through the frame, back to the drum page.
extern const char MasterTargetChanged[];

}  // namespace Notify
