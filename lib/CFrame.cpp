#include "lib/CFrame.h"

namespace Merra {

// The children go while the frame, and so their lock, still exists.
CFrame::~CFrame() { removeAll(true); }

}  // namespace Merra
