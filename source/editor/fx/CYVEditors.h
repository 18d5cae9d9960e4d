#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

// The editors of the six vintage effects over the generic effect editor (headless here).
class CYVChorusEditor : public CFXGenericEditor {
public:
    explicit CYVChorusEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

class CYVFlangerEditor : public CFXGenericEditor {
public:
    explicit CYVFlangerEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

class CYVPhaserEditor : public CFXGenericEditor {
public:
    explicit CYVPhaserEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

class CYVEnsembleEditor : public CFXGenericEditor {
public:
    explicit CYVEnsembleEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

class CYVEnsembleEditor2 : public CFXGenericEditor {
public:
    explicit CYVEnsembleEditor2(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

class CYVRotaryEditor : public CFXGenericEditor {
public:
    explicit CYVRotaryEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

}  // namespace Merra
