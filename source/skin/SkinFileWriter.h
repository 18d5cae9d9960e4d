#pragma once

#include "CORE/CResult.h"

namespace Merra {

// Turns a zip archive into a product skin file: the same bytes, XOR-scrambled. The destination
// is replaced only once the whole file is written; until then an existing one stays as it was.
// Failures: sub-code 1 not a zip archive, 2 the destination cannot be written, 3 the source
// cannot be read.
[[nodiscard]] Core::CResult ConvertZipToSkinFile(const char* sourcePath, const char* destinationPath);

}  // namespace Merra
