// The frame and editor tests read what the frame asked of its window from the headless window;
// frames made in this executable get it unless a test installs another factory.
#include "lib/Merra_CHeadlessFrame.h"

namespace {

const bool headlessFrames = (Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame), true);

}  // namespace
