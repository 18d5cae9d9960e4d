#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

// The editors of the vintage chorus, flanger and phaser over the generic effect editor
// (headless here).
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

}  // namespace Merra
