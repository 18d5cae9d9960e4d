#include "source/editor/fx/CFXVinylSimulatorEditor.h"

#include "source/fx/effects/CFXVinylSimulator.h"

namespace Merra {

CFXVinylSimulatorEditor::CFXVinylSimulatorEditor(CFXVinylSimulator* effect) : CFXGenericEditor(effect) {}

void CFXVinylSimulatorEditor::setDirty(bool dirty)
{
    record(dirty ? "setDirty:1" : "setDirty:0");
    CFXGenericEditor::setDirty(dirty);
}

}  // namespace Merra
