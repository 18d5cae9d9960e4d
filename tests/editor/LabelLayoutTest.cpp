// The captions of every page and panel of the open editor over the factory skin, on each tab of
// each tab view: a caption's ink (its text's width centred on its x, one font height below its y)
// stays inside its panel and crosses no other caption and no control of that panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CenterAreaFixtures.h"
#include "EditorTabWalk.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/widgets/CLabelLayer.h"

namespace labellayouttest {

using Merra::CRect;

struct Ink {
    CRect rect;  // frame coordinates
    std::string text;
    const Merra::CLabelLayer* layer = nullptr;
};

std::string rectText(const CRect& r)
{
    char out[80];
    std::snprintf(out, sizeof out, "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
    return out;
}

bool crosses(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void collectLayers(Merra::CView* view, std::vector<Merra::CLabelLayer*>& layers)
{
    if (!view || !view->isVisible())
        return;
    if (auto* layer = dynamic_cast<Merra::CLabelLayer*>(view))
        layers.push_back(layer);
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectLayers(container->getView(i), layers);
}

// The shown controls inside a panel, smaller than the panel, in frame coordinates.
void collectControls(Merra::CView* view, const CRect& panel, std::vector<std::pair<CRect, std::string>>& controls)
{
    auto* container = dynamic_cast<Merra::CViewContainer*>(view);
    for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
        Merra::CView* child = container->getView(i);
        if (!child || !child->isVisible())
            continue;
        const CRect r = centerareatest::rectInFrame(child);
        if (dynamic_cast<Merra::CControl*>(child) && r.getWidth() < panel.getWidth() &&
            r.getHeight() < panel.getHeight() && r.getWidth() > 0 && r.getHeight() > 0)
            controls.emplace_back(r, child->getClassName());
        else if (dynamic_cast<Merra::CViewContainer*>(child))
            collectControls(child, panel, controls);
    }
}

class LabelLayoutTest : public centerareatest::CenterAreaTest {
protected:
    // The ink of each shown horizontal caption of the layer, measured in the label font.
    std::vector<Ink> inkOf(Merra::CLabelLayer* layer, Merra::CDrawContext& context)
    {
        std::vector<Ink> inks;
        const Merra::CSkinFile* skin = Merra::getSkinFile();
        context.setFont(&Merra::kFontOswald, double(skin->labelFontSize), 1);
        const double height = context.getFontSize();
        const CRect layerRect = centerareatest::rectInFrame(layer);
        for (const Merra::CLabelLayer::label_t& label : layer->getLabels()) {
            if ((label.flags & layer->getMask()) == 0 || label.flags >= Merra::CLabelLayer::kVerticalFlags ||
                label.text.empty())
                continue;
            const double width = context.getStringWidth(label.text.c_str());
            const double left = layerRect.left + label.x - width / 2;
            // The font's height holds room for descenders and accents: the caps take its middle.
            const double top = layerRect.top + label.y + height * 0.2;
            inks.push_back({CRect(left, top, left + width, top + height * 0.6), label.text, layer});
        }
        return inks;
    }
    void checkShownCaptions(const std::string& where)
    {
        std::vector<Merra::CLabelLayer*> layers;
        collectLayers(frame(), layers);
        Merra::CDrawContext_GL context(frame(), nullptr, nullptr);
        context.attachNVGContext(nvg);
        for (Merra::CLabelLayer* layer : layers) {
            if (!layer->isVisibleInHierarchy())
                continue;
            Merra::CView* panelView = layer->getParentView();
            const CRect panel = panelView ? centerareatest::rectInFrame(panelView) : centerareatest::rectInFrame(layer);
            std::vector<std::pair<CRect, std::string>> controls;
            collectControls(panelView, panel, controls);
            const std::vector<Ink> inks = inkOf(layer, context);
            for (size_t i = 0; i < inks.size(); ++i) {
                const Ink& ink = inks[i];
                // A caption that stays on screen over several tabs is checked once.
                const std::string key = ink.text + rectText(ink.rect);
                if (!checkedCaptions.insert(key).second)
                    continue;
                ++captionsChecked;
                SCOPED_TRACE("\"" + ink.text + "\" " + rectText(ink.rect) + " on " + where);
                EXPECT_TRUE(ink.rect.left >= panel.left && ink.rect.right <= panel.right && ink.rect.top >= panel.top &&
                            ink.rect.bottom <= panel.bottom)
                    << "leaves its panel " << rectText(panel);
                for (size_t j = i + 1; j < inks.size(); ++j)
                    EXPECT_FALSE(crosses(ink.rect, inks[j].rect)) << "crosses \"" << inks[j].text << "\"";
                for (const auto& [rect, name] : controls)
                    EXPECT_FALSE(crosses(ink.rect, rect)) << "lies over " << name << " " << rectText(rect);
            }
        }
    }
    void SetUp() override
    {
        CenterAreaTest::SetUp();
        nvg = nvg::nvgCreateCPU(nvg::NVG_ANTIALIAS);
    }
    void TearDown() override
    {
        nvg::nvgDeleteCPU(nvg);
        CenterAreaTest::TearDown();
    }

    nvg::NVGcontext* nvg = nullptr;
    std::set<std::string> checkedCaptions;
    int captionsChecked = 0;
};

TEST_F(LabelLayoutTest, EveryCaptionOfEveryPageHasItsRoom)
{
    editortabwalk::TabWalk([this] { fake->pump(); }, [this](const std::string& where) { checkShownCaptions(where); })
        .run(frame());
    EXPECT_GT(captionsChecked, 100);
}

}  // namespace labellayouttest
