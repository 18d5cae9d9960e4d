#pragma once

// The equaliser's small editor counting the full analyser buffers its effect hands it on the
// audio thread, and the scope in which the effect host's registry makes such editors.

#include <atomic>
#include <cstdint>

#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/IFXEditor.h"
#include "source/fx/effects/CFXMasterEQ.h"

namespace testsupport {

class CountingSmallEqEditor : public Merra::CFXSmallEqEditor {
public:
    using Merra::CFXSmallEqEditor::CFXSmallEqEditor;

    void refreshCurve() override
    {
        curveRefreshes_.fetch_add(1, std::memory_order_relaxed);
        Merra::CFXSmallEqEditor::refreshCurve();
    }
    int32_t curveRefreshes() const { return curveRefreshes_.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> curveRefreshes_{0};
};

// While it lives, equalisers that create their editor get a counting one; afterwards the plain
// editor again, as the editor layer registers it. Made before any thread renders.
class CountingSmallEqEditors {
public:
    CountingSmallEqEditors() { FXEditorRegistry::add(kKind, &make<CountingSmallEqEditor>); }
    ~CountingSmallEqEditors() { FXEditorRegistry::add(kKind, &make<Merra::CFXSmallEqEditor>); }

    CountingSmallEqEditors(const CountingSmallEqEditors&) = delete;
    CountingSmallEqEditors& operator=(const CountingSmallEqEditors&) = delete;

private:
    static constexpr const char* kKind = "Master EQ";

    template <typename Editor>
    static IFXEditor* make(CInsertFX& effect)
    {
        auto* eq = dynamic_cast<CFXMasterEQ*>(&effect);
        return eq ? new Editor(eq) : nullptr;
    }
};

}  // namespace testsupport
