#pragma once

// A core with its editor open, and tab views built in the editor's root frame over the core's
// module keeper, for the tab view's tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/ITabMessageResponder.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/ScratchConfig.h"

namespace tabviewtest {

// Writes down every selection it is told of.
class RecordingTabListener : public ITabMessageResponder {
public:
    void tabSelected(CDynamicTabView* view, int32_t position) override { selections.emplace_back(view, position); }
    std::vector<int32_t> positions() const
    {
        std::vector<int32_t> out;
        for (const auto& s : selections)
            out.push_back(s.second);
        return out;
    }
    std::vector<std::pair<CDynamicTabView*, int32_t>> selections;
};

struct TabWorld {
    TabWorld()
        : skin("default_tab_style.default_tab_width=75\n", skinmodeltest::keptFromCaseToCase),
          core(std::make_unique<CQuorvel>(nullptr))
    {
        editor()->open(&parentWindow);
        // The views are tested alone: the editor's refresh on every activation stays out.
        keeper().removeListener(editor());
    }
    ~TabWorld() { editor()->close(); }

    CQuorvelEditor* editor() { return static_cast<CQuorvelEditor*>(core->getEditor()); }
    Merra::CFrame* frame() { return editor()->getFrame(); }
    CModuleKeeper& keeper() { return *core->getModuleKeeper(); }
    CBasicModule* module(int32_t type, int32_t position) { return keeper().getModule(type, position); }
    COscillator* oscillator(int32_t i) { return core->getDispatcher()->getOscillator(i); }
    // Exactly the first `count` modules of the type active.
    void activateFirst(int32_t type, int32_t count)
    {
        for (int32_t i = 0; i < keeper().getModuleCount(type); ++i)
            keeper().setModuleActive(module(type, i), i < count);
    }

    // A 400 x 300 view at the frame's top-left with its bar across the top, owned by the frame.
    CDynamicTabView* makeView(int32_t kind, int32_t flags = 0, double barWidth = 400)
    {
        auto* view = new CDynamicTabView(Merra::CRect(0, 0, 400, 300), Merra::CRect(0, 0, barWidth, 20), frame(),
                                         core.get(), kind, flags);
        frame()->addView(view);
        return view;
    }
    // The named state's 4 bytes; -99 when the name is not stored.
    int32_t stored(const char* name)
    {
        int32_t value = -99;
        return editor()->getEditorState(&value, name) ? value : -99;
    }
    std::vector<std::string> listedNames(const CDynamicTabView& view) const
    {
        std::vector<std::string> names;
        for (const CDynamicTabView::TabEntry* tab : view.getOrder())
            names.emplace_back(tab->name);
        return names;
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin;
    std::unique_ptr<CQuorvel> core;
    int parentWindow = 0;
};

}  // namespace tabviewtest
