/*
 * Builds the stereo matrix's controls from one table in which every row ties a dial key and a text
 * box key to a parameter id. Construction and reskinning share the same build step.
 */
#include "source/editor/fx/CFXStereoMatrixEditor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/FXMixPair.h"
#include "source/fx/effects/CFXStereoMatrix.h"

namespace Merra {

namespace {

// The dial keys join "dial" and the name with an underscore.
const FXDialRow kStereoMatrixDials[] = {
    {"fx.insertfx.stereomx.dial_delayleft", "fx.insertfx.stereomx.textbox.delayleft", CFXStereoMatrix::kDelayLeft},
    {"fx.insertfx.stereomx.dial_delayright", "fx.insertfx.stereomx.textbox.delayright", CFXStereoMatrix::kDelayRight},
    {"fx.insertfx.stereomx.dial_monolevel", "fx.insertfx.stereomx.textbox.monolevel", CFXStereoMatrix::kMonoLevel},
    {"fx.insertfx.stereomx.dial_stereolevel", "fx.insertfx.stereomx.textbox.stereolevel",
     CFXStereoMatrix::kStereoLevel},
    {"fx.insertfx.stereomx.dial_mix", "fx.insertfx.stereomx.textbox.mix", CFXStereoMatrix::kMix},
};

}  // namespace

CFXStereoMatrixEditor::CFXStereoMatrixEditor(CFXStereoMatrix* effect) : CFXGenericEditor(effect), matrix_(effect)
{
    build();
}

// The row count comes from the table itself, so a new row needs no other change here.
void CFXStereoMatrixEditor::build()
{
    addLabelLayer("fx.insertfx.stereomx.labels");
    addFXDialRows(*this, kStereoMatrixDials, int32_t(std::size(kStereoMatrixDials)));
    addPresetBrowser();
}

// The base's pass has to come first, as build adds a complete set of controls.
void CFXStereoMatrixEditor::applySkinLayout()
{
    CFXGenericEditor::applySkinLayout();
    build();
}

// A null name matches nothing here and is left to the base.
bool CFXStereoMatrixEditor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CFXStereoMatrixEditor") == 0) || CFXGenericEditor::isTypeOf(className);
}

}  // namespace Merra
