// The factory skin's layout of the freeform and resampler page: in each control set every
// control the musician sees lies inside the page and none covers part of another (views
// stacked on purpose share one rectangle).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltFactorySkin.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CInvisibleButton.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "support/EditorFixtures.h"
#include "support/engine/EngineTestHarness.h"

namespace {

using Page = Merra::COscFreeformEditorContainer;

struct PlacedControl {
    std::string name;
    Merra::CRect rect;  // all it draws, its pop-up too
    Merra::CRect reach;  // where it takes the mouse while closed
};

bool partlyOverlap(const Merra::CRect& a, const Merra::CRect& b)
{
    const bool same = a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    return !same && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The page's visible controls of the set on screen, in page coordinates; the label layers,
// which span the page, are left out.
std::vector<PlacedControl> visibleControls(Page& page)
{
    const Merra::CRect whole(0, 0, page.getViewSize().getWidth(), page.getViewSize().getHeight());
    std::vector<PlacedControl> placed;
    for (const Page::Element& element : page.getElements()) {
        Merra::CView* view = element.view;
        if (!view || !view->isVisible() || !(element.mask & page.getShownSet()))
            continue;
        const Merra::CRect& r = view->getViewSize();
        if (r.getWidth() >= whole.getWidth() && r.getHeight() >= whole.getHeight())
            continue;
        // A pop-up curve spans its pop-up; closed, only its button counts.
        const bool popup = dynamic_cast<Merra::CPopupCurveControl*>(view) != nullptr;
        placed.push_back({popup ? "CPopupCurveControl" : view->getClassName(), r, popup ? view->getMouseableArea() : r});
    }
    for (Merra::CView* view : {static_cast<Merra::CView*>(page.getPresetBrowser()),
                               static_cast<Merra::CView*>(page.getWavetableSwitch()),
                               static_cast<Merra::CView*>(page.getFreeformSwitch())})
        if (view && view->isVisible())
            placed.push_back({view->getClassName(), view->getViewSize(), view->getViewSize()});
    return placed;
}

TEST(FactorySkinFreeformPage, EachControlSetLiesInThePageWithNoControlCoveringAnother)
{
    builtskin::FactorySkinModel skin;
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CQuorvelEditor* editor = core.getQuorvelEditor();
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 1743, 1118), nullptr, editor);
        Page* page = CQuorvelEditor::createFreeformEditor(editor, &core, &frame);
        ASSERT_NE(page, nullptr);
        frame.addView(page);
        const Merra::CRect& size = page->getViewSize();
        struct Set {
            int32_t kind;
            int32_t bit;
            size_t atLeast;  // controls of the set, the switch and the preset line
        };
        for (const Set set : {Set{OscillatorKinds::kSourceFreeform, Page::kMaskFreeform, 11},
                              Set{OscillatorKinds::kSourceResample, Page::kMaskResample, 20},
                              Set{OscillatorKinds::kSourceWavetable, Page::kMaskWavetable, 18}}) {
            SCOPED_TRACE(set.kind);
            core.getOscillator(0)->setWaveSourceKind(set.kind);
            page->setVisible(true);
            page->updatePageMode();
            ASSERT_EQ(page->getShownSet(), set.bit);
            const std::vector<PlacedControl> placed = visibleControls(*page);
            EXPECT_GE(placed.size(), set.atLeast);
            for (size_t i = 0; i < placed.size(); ++i) {
                const Merra::CRect& r = placed[i].rect;
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= size.getWidth() && r.bottom <= size.getHeight())
                    << placed[i].name << " " << editortest::text(r) << " lies in the page";
                EXPECT_GT(r.getWidth(), 0) << placed[i].name;
                for (size_t j = i + 1; j < placed.size(); ++j)
                    EXPECT_FALSE(partlyOverlap(placed[i].reach, placed[j].reach))
                        << placed[i].name << " " << editortest::text(placed[i].reach) << " and " << placed[j].name
                        << " " << editortest::text(placed[j].reach);
            }
        }
    }
    editor->pages = CQuorvelEditor::PageViews{};
}

}  // namespace
