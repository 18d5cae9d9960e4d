/*
 * Builds a stereo effect's editor from a table that ties each dial and its text box to one
 * parameter id. The constructor and applySkinLayout() both go through build(), and no pointers to
 * the created views are kept, so there is nothing to reset when they are removed.
 */
#include "source/editor/fx/CKDR_StereoExpander_Editor.h"

#include <cstring>
#include <iterator>

#include "source/editor/fx/FXMixPair.h"
#include "source/fx/effects/CKDR_StereoExpander.h"

namespace {

// Each row pairs two skin keys with an id; build() takes the count from the array, so a new row
// needs no other change here.
const Merra::FXDialRow kExpanderDials[] = {
    {"fx.insertfx.klx_expander.dial.split_freq", "fx.insertfx.klx_expander.textbox.split_freq",
     CKDR_StereoExpander::kSplitFrequency},
    {"fx.insertfx.klx_expander.dial.time", "fx.insertfx.klx_expander.textbox.time", CKDR_StereoExpander::kDelay},
    {"fx.insertfx.klx_expander.dial.color", "fx.insertfx.klx_expander.textbox.color", CKDR_StereoExpander::kColour},
    {"fx.insertfx.klx_expander.dial.mix", "fx.insertfx.klx_expander.textbox.mix", CKDR_StereoExpander::kMix},
    {"fx.insertfx.klx_expander.dial.gain", "fx.insertfx.klx_expander.textbox.gain", CKDR_StereoExpander::kPostGain},
};

}  // namespace

CKDR_StereoExpander_Editor::CKDR_StereoExpander_Editor(CKDR_StereoExpander* effect)
    : CFXGenericEditor(effect), expander_(effect)
{
    build();
}

void CKDR_StereoExpander_Editor::build()
{
    addLabelLayer("fx.insertfx.klx_expander.labels");
    Merra::addFXDialRows(*this, kExpanderDials, int32_t(std::size(kExpanderDials)));
    addPresetBrowser();
}

void CKDR_StereoExpander_Editor::applySkinLayout()
{
    // The base lays itself out first; build() then adds this editor's controls again.
    CFXGenericEditor::applySkinLayout();
    build();
}

bool CKDR_StereoExpander_Editor::isTypeOf(const char* className) const
{
    return (className && std::strcmp(className, "CKDR_StereoExpander_Editor") == 0) ||
           CFXGenericEditor::isTypeOf(className);
}
