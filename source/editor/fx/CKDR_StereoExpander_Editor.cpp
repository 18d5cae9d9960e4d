#include "source/editor/fx/CKDR_StereoExpander_Editor.h"

#include "source/fx/effects/CKDR_StereoExpander.h"

CKDR_StereoExpander_Editor::CKDR_StereoExpander_Editor(CKDR_StereoExpander* effect) : CFXGenericEditor(effect) {}
