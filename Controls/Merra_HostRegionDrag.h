#pragma once

#include <cstdint>
#include <string>

namespace Merra {

// Reads the audio region a host application drags over the editor as XML text: the root
// "vst-xml" holds a "region" with "filename", "start" and "end" (sample positions). True when
// the region names a file (the name may be empty). Each position is written when its element
// exists and its pointer is given, even when the answer is false; a position's text is read
// like atoi, clamped to 32 bits.
bool parseHostRegionDrag(const char* xml, std::string& fileName, int32_t* start, int32_t* end);

}  // namespace Merra
