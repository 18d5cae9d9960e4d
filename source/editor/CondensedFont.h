#pragma once

#include "lib/Merra_CFontDesc.h"

namespace Merra {

// The editor's condensed face pair (menu entries, menu titles, OpenGL button text), size 12,
// from the main built-in archive; built at load time and destroyed at exit. Whoever selects it
// with a size or a face changes this shared description.
extern CFontDesc condensedFont;

}  // namespace Merra
