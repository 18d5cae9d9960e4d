#pragma once

// A core with its product editor open on the calling thread, as a host opens it before its
// first idle: a scratch settings folder, the built-in skin model, and a first pump of the
// window loop, which makes the calling thread the GUI thread. The editor closes at the end.

#include <memory>

#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "support/ScratchConfig.h"

namespace testsupport {

class OpenCoreEditor {
public:
    OpenCoreEditor() : core(std::make_unique<CQuorvel>(nullptr)), editor(core->getQuorvelEditor())
    {
        editor->open(&parent);
        windows.pump();
    }
    ~OpenCoreEditor()
    {
        if (editor->isOpen())
            editor->close();
    }
    OpenCoreEditor(const OpenCoreEditor&) = delete;
    OpenCoreEditor& operator=(const OpenCoreEditor&) = delete;

    ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<CQuorvel> core;
    CQuorvelEditor* editor;
    gui::WindowSystem& windows = gui::activeWindowSystem();
    int parent = 0;
};

}  // namespace testsupport
