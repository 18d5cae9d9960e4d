// The product's default text-field look lives with the editor fonts, not with the control.
#include "Controls/Merra_TextEdit.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

namespace {

constexpr int32_t kDefaultTextEditFontSize = 9;
const CColor kDefaultTextEditColour(250, 200, 60, 255);

}  // namespace

void Merra_TextEdit::applyDefaultStyle(Merra_TextEdit* edit)
{
    if (!edit)
        return;
    edit->setTransparency(true);
    edit->setFont(&kFontOswald, kDefaultTextEditFontSize);
    edit->setFontColor(kDefaultTextEditColour);
}

}  // namespace Merra
