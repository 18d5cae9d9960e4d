#include "platform/gui/dnd/DragData.h"

namespace gui {

bool resolveShortcut(const char*, std::string&) { return false; }

}  // namespace gui
