#pragma once

namespace Merra {

// The one message (compared by address) that view containers pass to their shown children
// only: the editor's idle tick, which would otherwise walk every view of every hidden page.
// Null (the default) passes every message to every child.
void setShownOnlyMessage(const char* message);
const char* getShownOnlyMessage();

}  // namespace Merra
