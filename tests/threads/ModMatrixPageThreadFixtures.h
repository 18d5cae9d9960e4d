#pragma once

// The modulation-matrix page built in the frame of a real core's open editor, over a matrix the
// test sets up first, for the thread tests of its list.

#include <gtest/gtest.h>

#include <memory>

#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/editor/modmatrix/CreateModMatrixGUIModule.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "support/EditorFixtures.h"
#include "support/ScratchConfig.h"

namespace mmxthreadtest {

inline ModMatrix::CModPageListView* findMatrixList(Merra::CViewContainer* container)
{
    for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
        if (auto* list = dynamic_cast<ModMatrix::CModPageListView*>(container->getView(i)))
            return list;
        if (auto* list = findMatrixList(dynamic_cast<Merra::CViewContainer*>(container->getView(i))))
            return list;
    }
    return nullptr;
}

// Holds the core with an emptied matrix; open() builds the page in the opened editor's frame,
// or in a bare frame of the editor's size that holds nothing else.
class MatrixPageOnCore {
public:
    MatrixPageOnCore() { matrix.clearAllSlots(); }
    ~MatrixPageOnCore()
    {
        if (editor)
            editor->close();
    }
    void open(bool inTheEditor = true)
    {
        matrix.rebuildRouteTable();
        if (inTheEditor) {
            editor = core->getQuorvelEditor();
            editor->open(&parent);
            frame = editor->getFrame();
        } else {
            bareFrame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 1743, 1118), nullptr, &bareEditor);
            frame = bareFrame.get();
        }
        page = CreateModMatrixGUIModule(frame, core.get());
        ASSERT_NE(page, nullptr);
        list = findMatrixList(page);
        ASSERT_NE(list, nullptr);
        model = list->getModel();
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    std::unique_ptr<CQuorvel> core = std::make_unique<CQuorvel>(nullptr);
    CModHandler& matrix = *core->getModHandler();
    CQuorvelEditor* editor = nullptr;
    int parent = 0;
    editortest::RecordingEditor bareEditor{nullptr, 1743, 1118};
    std::unique_ptr<Merra::CFrame> bareFrame;
    Merra::CFrame* frame = nullptr;
    CDynamicTabView* page = nullptr;
    ModMatrix::CModPageListView* list = nullptr;
    ModMatrix::CModMatrixDB* model = nullptr;
};

}  // namespace mmxthreadtest
