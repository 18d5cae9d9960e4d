#pragma once

// The modulation-matrix page as the editor builds it, in a frame of the editor's size on the fake
// window system, over the built factory skin and a real core; the matrix is set up slot by slot
// through the handler, and the page is drawn on the CPU vector canvas at any zoom.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "platform/gui/popup/PopupMenu.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/modmatrix/CModMatrixDB.h"
#include "source/editor/modmatrix/CModPageListView.h"
#include "source/editor/modmatrix/CreateModMatrixGUIModule.h"
#include "source/engine/CQuorvel.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "source/skin/SkinOpening.h"
#include "support/EditorFixtures.h"
#include "support/FakeFrameWindow.h"
#include "support/PngFile.h"
#include "support/ViewPicture.h"
#include "support/engine/EngineTestHarness.h"

namespace mmxpagetest {

// The factory skin as the active one, for as long as the object lives.
class MatrixFactorySkin {
public:
    MatrixFactorySkin() { installed.loadBuiltIn("internal@skins/factory.zip"); }
    skinmodeltest::InstalledModel installed{"", skinmodeltest::keptFromCaseToCase};
};

using Picture = testsupport::RgbaImage;

using testsupport::pixelOf;

inline std::string colourText(const Merra::CColor& c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

inline std::string popupText(const gui::PopupItem& item) { return std::string(item.text.begin(), item.text.end()); }

// Walks the titles from the top level down and chooses the entry the last one names (none when
// a title is missing or the path is empty); writes down every menu shown.
class PathPopupChooser : public gui::PopupPresenter {
public:
    int32_t present(const gui::PopupRequest& request) override
    {
        shown.push_back(*request.menu);
        const std::vector<gui::PopupItem>* items = &request.menu->items;
        const gui::PopupItem* found = nullptr;
        for (const std::string& title : path) {
            found = nullptr;
            for (const gui::PopupItem& item : *items)
                if (popupText(item) == title) {
                    found = &item;
                    break;
                }
            if (!found)
                return gui::kNoChoice;
            items = &found->subItems;
        }
        return found ? found->id : gui::kNoChoice;
    }
    // The entry at the titles in the last menu shown; null when missing.
    const gui::PopupItem* find(const std::vector<std::string>& titles) const
    {
        if (shown.empty())
            return nullptr;
        const std::vector<gui::PopupItem>* items = &shown.back().items;
        const gui::PopupItem* found = nullptr;
        for (const std::string& title : titles) {
            found = nullptr;
            for (const gui::PopupItem& item : *items)
                if (popupText(item) == title)
                    found = &item;
            if (!found)
                return nullptr;
            items = &found->subItems;
        }
        return found;
    }

    std::vector<std::string> path;
    std::vector<gui::PopupMenu> shown;
};

// The chooser installed for the object's life.
class InstalledPathChooser {
public:
    InstalledPathChooser()
    {
        auto owned = std::make_unique<PathPopupChooser>();
        chooser = owned.get();
        gui::installPopupPresenter(std::move(owned));
    }
    ~InstalledPathChooser() { gui::installPopupPresenter(nullptr); }
    InstalledPathChooser(const InstalledPathChooser&) = delete;
    InstalledPathChooser& operator=(const InstalledPathChooser&) = delete;
    PathPopupChooser* chooser = nullptr;
};

// A slot to set up: source name (null: none), target name (null: none).
struct SlotSpec {
    int32_t slot;
    const char* source;
    const char* target;
};

class MatrixPage : public testing::Test {
public:
    static constexpr int kWidth = 1743, kHeight = 1118;

    void SetUp() override
    {
        matrix().clearAllSlots();
        matrix().rebuildRouteTable();
        window.open(Merra::CRect(0, 0, kWidth, kHeight), &editor);
    }
    void TearDown() override { editortest::paintOnce(*frame); }

    CQuorvel& core() { return engine.core(); }
    CModHandler& matrix() { return engine.matrix(); }
    ModMatrix::CModMatrixDB& model() { return *list()->getModel(); }
    ModMatrix::CModPageListView* list() { return model_list; }

    void build()
    {
        page = CreateModMatrixGUIModule(frame.get(), &core());
        ASSERT_NE(page, nullptr);
        model_list = findList(page);
        ASSERT_NE(model_list, nullptr);
    }
    static ModMatrix::CModPageListView* findList(Merra::CViewContainer* container)
    {
        for (int32_t i = 0; i < container->getNbViews(); ++i) {
            Merra::CView* v = container->getView(i);
            if (auto* l = dynamic_cast<ModMatrix::CModPageListView*>(v))
                return l;
            if (auto* c = dynamic_cast<Merra::CViewContainer*>(v))
                if (auto* found = findList(c))
                    return found;
        }
        return nullptr;
    }
    int32_t sourceIndex(const char* name) { return matrix().findSourceIndexByName(name); }
    int32_t targetIndex(const char* name) { return matrix().findTargetIndexByName(name); }
    mod_source_t* source(const char* name) { return matrix().findSourceByName(name); }
    // Empty slots up to the highest index, then each slot's ends.
    void setSlots(const std::vector<SlotSpec>& slots)
    {
        int32_t highest = -1;
        for (const SlotSpec& s : slots)
            highest = std::max(highest, s.slot);
        while (matrix().getNumSlots() <= highest)
            matrix().setSlotSource(matrix().getNumSlots(), -1);
        for (const SlotSpec& s : slots) {
            ASSERT_TRUE(!s.source || sourceIndex(s.source) >= 0) << s.source;
            ASSERT_TRUE(!s.target || targetIndex(s.target) >= 0) << s.target;
            matrix().setSlotSource(s.slot, s.source ? sourceIndex(s.source) : -1);
            matrix().setSlotTarget(s.slot, s.target ? targetIndex(s.target) : -1);
        }
        matrix().rebuildRouteTable();
    }
    // "A" for a source row of the source named A; "A7" for slot 7 of it.
    static std::string rowsText(const std::vector<mmx_row_t>& rows)
    {
        std::string text;
        for (const mmx_row_t& r : rows) {
            if (!text.empty())
                text += ", ";
            text += r.source ? r.source->name : "?";
            if (r.kind == kMMXSlotRow)
                text += "#" + std::to_string(r.slotIndex);
        }
        return text;
    }
    std::string rows() { return rowsText(model().rowModel.rows); }

    // The page alone, its own rectangle at the picture's origin, at the zoom.
    Picture draw(float zoom = 1.0f) { return drawView(page, zoom); }
    // Any view of the frame alone, its own rectangle at the picture's origin.
    Picture drawView(Merra::CView* view, float zoom = 1.0f)
    {
        editortest::paintOnce(*frame);
        view->setDirty(true);
        return testsupport::drawViewAlone(*view, zoom, Merra::CColor(30, 33, 38, 255));
    }
    static void keep(const Picture& picture, const std::string& name)
    {
        EXPECT_TRUE(testsupport::writePng(testing::TempDir() + name, picture)) << name;
    }

    MatrixFactorySkin skin;
    enginetest::EngineTestHarness engine;
    InstalledPathChooser popups;
    editortest::RecordingHostCallback host;
    editortest::RecordingEditor editor{&host, kWidth, kHeight};
    testsupport::FakeFrameWindow window;
    std::unique_ptr<Merra::CFrame>& frame = window.frame;
    CDynamicTabView* page = nullptr;
    ModMatrix::CModPageListView* model_list = nullptr;
};

}  // namespace mmxpagetest
