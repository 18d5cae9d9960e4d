#include "source/editor/CondensedFont.h"

#include "framework/BuiltinArchives.h"

namespace Merra {

namespace {

constexpr double kCondensedSize = 12.0;

Ostra::BuiltinArchiveData mainArchive()
{
    return Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
}

}  // namespace

// Reads only the embedded bytes, so it does not depend on the order of other files' statics.
CFontDesc condensedFont(mainArchive().data, mainArchive().size, "editor/font2/Oswald-Regular.ttf",
                        "editor/font2/Oswald-Bold.ttf", &kCondensedSize, 1);

}  // namespace Merra
