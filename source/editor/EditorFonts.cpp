#include "source/editor/EditorFonts.h"

#include "framework/BuiltinArchives.h"

namespace Merra {

namespace {

constexpr double kEditorFontSize = 12.0;
constexpr const char* kMyriadProBoldFile = "editor/font/MyriadPro-Bold.ttf";

Ostra::BuiltinArchiveData mainArchive()
{
    return Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
}

}  // namespace

const EditorFontFaces kRobotoFaces = {"editor/font/Roboto-Regular.ttf", "editor/font/Roboto-Bold.ttf", 0};
const EditorFontFaces kMyriadProBoldFaces = {kMyriadProBoldFile, kMyriadProBoldFile, 1};
const EditorFontFaces kOswaldFaces = {"editor/font2/Oswald-Regular.ttf", "editor/font2/Oswald-Bold.ttf", 1};

// Built in this order, from the embedded bytes only, so no other file's statics need to exist
// first; destroyed at exit, which frees the face data.
CFontDesc kFontRoboto(mainArchive().data, mainArchive().size, kRobotoFaces.regular, kRobotoFaces.bold,
                      &kEditorFontSize, kRobotoFaces.kind);
CFontDesc kFontMyriadProBold(mainArchive().data, mainArchive().size, kMyriadProBoldFaces.regular,
                             kMyriadProBoldFaces.bold, &kEditorFontSize, kMyriadProBoldFaces.kind);
CFontDesc condensedFont(mainArchive().data, mainArchive().size, kOswaldFaces.regular, kOswaldFaces.bold,
                        &kEditorFontSize, kOswaldFaces.kind);
CFontDesc& kFontOswald = condensedFont;

}  // namespace Merra
