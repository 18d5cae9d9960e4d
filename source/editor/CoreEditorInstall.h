#pragma once

// Fills CoreEditorRegistry with the makers of the product editor and its undo handler. Runs by
// itself when the editor layer is loaded (the module, or a program linking the whole system),
// before any core is made; calling it again does nothing more.
void installCoreEditor();
