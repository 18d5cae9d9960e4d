// The captions of every page and panel of the open editor over the factory skin, on each tab of
// each tab view and for each kind of oscillator page: a caption's ink (its text's width centred on
// its x, one font height below its y) stays inside its panel and crosses no other caption, no
// control and no knob's modulation ring or handle of that panel, at zoom 1 and 0.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CenterAreaFixtures.h"
#include "Controls/Merra_ActionButton.h"
#include "EditorTabWalk.h"
#include "lib/Merra_CControl.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/GUI_Mixer/CMixerPageController.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/fx/CFXBusEditorContainer.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/editor/osc/CChorderModule.h"
#include "source/editor/osc/COscContainer.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/osc/CUnisonContainer.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/editor/resampler/CControlOverlay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "lib/Merra_CScrollView.h"
#include "lib/Merra_CTextLabel.h"
#include "source/editor/widgets/CEnvelopeOptionBar.h"
#include "source/editor/wtenv/CWavetableEnvelopeContainer.h"
#include "source/editor/widgets/CLabelLayer.h"
#include "source/editor/widgets/CLoopModeControl.h"
#include "source/editor/widgets/CMakroDial.h"
#include "source/editor/widgets/DialGeometry.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/editor/widgets/CModulateValueGauge.h"
#include "source/editor/widgets/CModulationController.h"
#include "source/engine/CoreNotifications.h"
#include "source/skin/CSkinReader.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorKinds.h"
#include "source/fx/CFXManager.h"
#include "source/fx/EffectTable.h"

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

// The shown views of one class.
template <class View>
void collectShown(Merra::CView* view, std::vector<View*>& found)
{
    if (!view || !view->isVisible())
        return;
    if (auto* match = dynamic_cast<View*>(view))
        found.push_back(match);
    if (auto* container = dynamic_cast<Merra::CViewContainer*>(view))
        for (int32_t i = 0; i < container->getNbViews(); ++i)
            collectShown(container->getView(i), found);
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

// Where a knob's modulation ring draws: round its centre, open at the bottom, where its 270-degree
// track ends 45 degrees below the middle; the track is drawn thicker than the arcs on it.
CRect ringInk(const Merra::CModulateValueGauge& gauge, const CRect& inFrame)
{
    const double cx = (inFrame.left + inFrame.right) / 2, cy = (inFrame.top + inFrame.bottom) / 2;
    const double halfLine = (gauge.lineWidth + 1.5) / 2;
    const double outer = gauge.radius + halfLine;
    return CRect(cx - outer, cy - outer, cx + outer, cy + gauge.radius * std::sqrt(0.5) + halfLine);
}

// A knob's modulation handle shows beside its dial as soon as a route leads to the knob's
// parameter, so it takes its place whenever the knob can be modulated, shown or not.
bool isModulationHandle(const Merra::CView* view)
{
    if (!dynamic_cast<const Merra::CModulationController*>(view))
        return false;
    const auto* knob = dynamic_cast<const Merra::CModableKnob*>(view->getParentView());
    return knob && knob->getController() == view && knob->getModTarget();
}

// A view that draws on the page: shown, or a modulation handle that shows once its knob is
// modulated.
bool takesItsPlace(Merra::CView* view) { return view && (view->isVisible() || isModulationHandle(view)); }

// Where a control draws, in frame coordinates: a knob's modulation ring round its centre, a macro
// dial's bezel inside its ring inset, a knob's modulation handle its rectangle (a triangle along
// its top and left edges), any other control its rectangle; empty for a view that is none of these.
CRect controlInk(Merra::CView* view)
{
    const CRect r = centerareatest::rectInFrame(view);
    if (isModulationHandle(view))
        return r;
    if (auto* ring = dynamic_cast<Merra::CModulateValueGauge*>(view))
        return ringInk(*ring, r);
    // A macro dial takes the mouse round its face; it draws its bezel inside its ring inset.
    if (auto* dial = dynamic_cast<Merra::CMakroDial*>(view))
        return Merra::insetRect(r, dial->getRingInset() + 2.0);
    if (dynamic_cast<Merra::CControl*>(view))
        return r;
    return CRect();
}

// The shown controls and knobs' modulation rings and handles inside a panel, smaller than the
// panel, in frame coordinates. A ring and a handle reach past their dial, round and over the
// dial's top where a caption sits.
void collectControls(Merra::CView* view, const CRect& panel, std::vector<std::pair<CRect, std::string>>& controls)
{
    auto* container = dynamic_cast<Merra::CViewContainer*>(view);
    for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
        Merra::CView* child = container->getView(i);
        if (!takesItsPlace(child))
            continue;
        const CRect r = controlInk(child);
        if (r.getWidth() < panel.getWidth() && r.getHeight() < panel.getHeight() && r.getWidth() > 0 &&
            r.getHeight() > 0)
            controls.emplace_back(r, child->getClassName());
        else if (dynamic_cast<Merra::CViewContainer*>(child))
            collectControls(child, panel, controls);
    }
}

// A shown control with the containers it lies in, outermost first.
struct PlacedControl {
    CRect ink;
    Merra::CView* view = nullptr;
    std::vector<Merra::CView*> containers;
};

// Every shown control under the view; a control's own parts belong to it and are not listed. A
// text label's ink is its text, which the caption checks look at; a scroll view's content is
// meant to reach past it.
void collectPlacedControls(Merra::CView* view, std::vector<Merra::CView*>& containers, std::vector<PlacedControl>& found)
{
    if (!takesItsPlace(view) || dynamic_cast<Merra::CTextLabel*>(view))
        return;
    const CRect ink = controlInk(view);
    if (!containers.empty() && ink.getWidth() > 0 && ink.getHeight() > 0) {
        found.push_back({ink, view, containers});
        return;
    }
    auto* container = dynamic_cast<Merra::CViewContainer*>(view);
    if (!container || dynamic_cast<Merra::CScrollView*>(view))
        return;
    containers.push_back(view);
    for (int32_t i = 0; i < container->getNbViews(); ++i)
        collectPlacedControls(container->getView(i), containers, found);
    containers.pop_back();
}

bool isWithin(const CRect& inner, const CRect& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool liesIn(const Merra::CView* view, const Merra::CView* ancestor)
{
    for (const Merra::CView* v = view; v; v = v->getParentView())
        if (v == ancestor)
            return true;
    return false;
}

// A frame line a page's background draws round one of its sections or under a field, in frame
// coordinates.
struct FrameLine {
    CRect rect;
    std::string key;
    const Merra::CView* page = nullptr;
    bool well = false;  // a field's well: the field may fill it up to its line
};

// The pages whose backgrounds the skin tool draws with section frames and field wells, and the
// skin keys those rectangles come from, in the page's own coordinates.
struct FramedPage {
    bool (*shows)(Merra::CView*);
    std::vector<const char*> prefixes;
};

template <class Page>
bool isPage(Merra::CView* view)
{
    return dynamic_cast<Page*>(view) != nullptr;
}

const FramedPage kFramedPages[] = {
    {&isPage<Merra::COscContainer>, {"osc.sections."}},
    {&isPage<Merra::CUnisonContainer>, {"osc.bsaw.sections.", "osc.bsaw.wells."}},
    {&isPage<Merra::CChorderModule>, {"osc.chorder.sections.", "osc.chorder.wells."}},
};

void collectFrameLines(Merra::CView* view, std::vector<FrameLine>& lines)
{
    if (!view || !view->isVisible())
        return;
    auto* container = dynamic_cast<Merra::CViewContainer*>(view);
    if (!container)
        return;
    Merra::CSkinReader* reader = Merra::getSkinFile()->getActiveReader();
    for (const FramedPage& page : kFramedPages) {
        if (!page.shows(view) || !reader)
            continue;
        for (const char* prefix : page.prefixes)
            for (const Merra::CSkinReader::entry_t& entry : reader->collectEntries(prefix)) {
                if (entry.key.size() < 4 || entry.key.compare(entry.key.size() - 4, 4, ".pos") != 0)
                    continue;
                const CRect local = reader->rectValue(entry.key.c_str());
                Merra::CPoint topLeft(local.left, local.top);
                container->localToFrame(topLeft);
                lines.push_back({CRect(topLeft.x, topLeft.y, topLeft.x + local.getWidth(), topLeft.y + local.getHeight()),
                                 entry.key, view, entry.key.find(".wells.") != std::string::npos});
            }
    }
    for (int32_t i = 0; i < container->getNbViews(); ++i)
        collectFrameLines(container->getView(i), lines);
}

// Ink crosses a frame's 1-px line unless it keeps inside the line (a field inside its well), stays
// outside the frame, or holds the whole frame (a field over its own well).
bool crossesLine(const CRect& ink, const FrameLine& line)
{
    const CRect& frame = line.rect;
    const double clear = line.well ? 0.0 : 1.0;
    const CRect inside(frame.left + clear, frame.top + clear, frame.right - clear, frame.bottom - clear);
    return crosses(ink, frame) && !isWithin(ink, inside) && !isWithin(frame, ink);
}

class LabelLayoutTest : public centerareatest::CenterAreaTest {
protected:
    // The ink of each shown horizontal caption of the layer, measured in the label font. Text
    // scales with the zoom, but its anti-aliased edge spreads half a window pixel round it, which
    // is twice as wide in editor units at zoom 0.5.
    std::vector<Ink> inkOf(Merra::CLabelLayer* layer, Merra::CDrawContext& context, double zoom)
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
            const double edge = 0.5 / zoom;
            inks.push_back(
                {CRect(left - edge, top - edge, left + width + edge, top + height * 0.6 + edge), label.text, layer});
        }
        return inks;
    }
    void checkShownCaptions(const std::string& where, double zoom)
    {
        std::vector<Merra::CLabelLayer*> layers;
        collectLayers(frame(), layers);
        std::vector<FrameLine> lines;
        collectFrameLines(frame(), lines);
        Merra::CDrawContext_GL context(frame(), nullptr, nullptr);
        context.attachNVGContext(nvg);
        for (Merra::CLabelLayer* layer : layers) {
            if (!layer->isVisibleInHierarchy())
                continue;
            Merra::CView* panelView = layer->getParentView();
            const CRect panel = panelView ? centerareatest::rectInFrame(panelView) : centerareatest::rectInFrame(layer);
            std::vector<std::pair<CRect, std::string>> controls;
            collectControls(panelView, panel, controls);
            const std::vector<Ink> inks = inkOf(layer, context, zoom);
            for (size_t i = 0; i < inks.size(); ++i) {
                const Ink& ink = inks[i];
                // A caption that stays on screen over several tabs is checked once.
                const std::string key = ink.text + rectText(ink.rect) + std::to_string(zoom);
                if (!checkedCaptions.insert(key).second)
                    continue;
                ++captionsChecked;
                SCOPED_TRACE("\"" + ink.text + "\" " + rectText(ink.rect) + " on " + where + " at zoom " +
                             std::to_string(zoom));
                EXPECT_TRUE(ink.rect.left >= panel.left && ink.rect.right <= panel.right && ink.rect.top >= panel.top &&
                            ink.rect.bottom <= panel.bottom)
                    << "leaves its panel " << rectText(panel);
                for (size_t j = i + 1; j < inks.size(); ++j)
                    EXPECT_FALSE(crosses(ink.rect, inks[j].rect)) << "crosses \"" << inks[j].text << "\"";
                for (const auto& [rect, name] : controls)
                    EXPECT_FALSE(crosses(ink.rect, rect)) << "lies over " << name << " " << rectText(rect);
                for (const FrameLine& line : lines) {
                    if (liesIn(layer, line.page)) {
                        EXPECT_FALSE(crossesLine(ink.rect, line)) << "crosses the frame " << line.key;
                    }
                }
            }
        }
    }
    // Every shown control, knob rings and handles included, lies whole inside each container round
    // it (one wholly outside a container is clipped away, not shown), and crosses no frame line of
    // its page's background.
    void checkShownControls(const std::string& where)
    {
        std::vector<PlacedControl> controls;
        std::vector<Merra::CView*> containers;
        collectPlacedControls(frame(), containers, controls);
        std::vector<FrameLine> lines;
        collectFrameLines(frame(), lines);
        for (const PlacedControl& control : controls) {
            const std::string name = control.view->getClassName();
            if (!checkedControls.insert(name + rectText(control.ink)).second)
                continue;
            SCOPED_TRACE(name + " " + rectText(control.ink) + " on " + where);
            const Merra::CView* cutBy = nullptr;
            bool clippedAway = false;
            for (const Merra::CView* container : control.containers) {
                const CRect box = centerareatest::rectInFrame(container);
                clippedAway = clippedAway || !crosses(control.ink, box);
                if (!cutBy && !isWithin(control.ink, box))
                    cutBy = container;
            }
            if (clippedAway)
                continue;
            ++controlsChecked;
            if (cutBy)
                ADD_FAILURE() << "cut by " << cutBy->getClassName() << " " << rectText(centerareatest::rectInFrame(cutBy));
            for (const FrameLine& line : lines) {
                if (liesIn(control.view, line.page)) {
                    EXPECT_FALSE(crossesLine(control.ink, line)) << "crosses the frame " << line.key << " " << rectText(line.rect);
                }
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
    std::set<std::string> checkedControls;
    int captionsChecked = 0;
    int controlsChecked = 0;

    // Each page walked, numbered in turn, to be looked at with QUORVEL_TEST_PNG_DIR set.
    void writePagePngIfAsked(const char* kind, double zoom)
    {
        const std::string name = std::string("layout-") + kind + "-" + std::to_string(int(zoom * 100)) + "-" +
                                 std::to_string(pagesWalked++);
        centerareatest::writeFramePngIfAsked(frame(), name.c_str(), zoom);
    }
    int pagesWalked = 0;

    // The first oscillator as a page of the kind shows it: its panel and its editor page.
    void showOscillatorKind(int32_t generatorMode, int32_t sourceKind)
    {
        COscillator* oscillator = core().getOscillator(0);
        oscillator->setGeneratorMode(generatorMode);
        oscillator->setWaveSourceKind(sourceKind);
        editor()->pages.oscillatorTabs->selectTab(0);
        frame()->notify(nullptr, Notify::PresetChanged);
        editor()->updateOscillatorEditorPages(frame());
        fake->pump();
    }
};

TEST_F(LabelLayoutTest, EveryCaptionOfEveryPageHasItsRoomAtEitherZoom)
{
    struct OscillatorKind {
        const char* name;
        int32_t generatorMode;
        int32_t sourceKind;
    };
    const OscillatorKind kinds[] = {
        {"shape", OscillatorKinds::kTableGenerator, OscillatorKinds::kSourceShape},
        {"freeform", OscillatorKinds::kTableGenerator, OscillatorKinds::kSourceFreeform},
        {"resampler", OscillatorKinds::kTableGenerator, OscillatorKinds::kSourceResample},
        {"sample", OscillatorKinds::kSamplePlayer, OscillatorKinds::kSourceShape},
        {"granular", OscillatorKinds::kGranular, OscillatorKinds::kSourceShape},
    };
    for (const OscillatorKind& kind : kinds) {
        showOscillatorKind(kind.generatorMode, kind.sourceKind);
        for (const double zoom : {1.0, 0.5})
            editortabwalk::TabWalk([this] { fake->pump(); },
                                   [&](const std::string& where) {
                                       checkShownCaptions(where + " with a " + kind.name + " oscillator", zoom);
                                       checkShownControls(where + " with a " + kind.name + " oscillator");
                                       writePagePngIfAsked(kind.name, zoom);
                                   })
                .run(frame());
    }
    EXPECT_GT(captionsChecked, 400);
    EXPECT_GT(controlsChecked, 400);
}

}  // namespace labellayouttest

namespace labellayouttest {

// The sample overlays lie over the oscillator display, brought to the front; the wave name and
// its arrows at the display's bottom stay in view below them and their switch rows.
TEST_F(LabelLayoutTest, TheSampleOverlaysAndTheirSwitchRowsLeaveTheWaveNameRowInView)
{
    const auto waveNameRow = [this] {
        std::vector<::CWaveTableBrowser*> rows;
        collectShown(frame(), rows);
        return rows.size() == 1 ? centerareatest::rectInFrame(rows[0]) : CRect();
    };
    const auto checkClear = [](const CRect& row, Merra::CView* view, const char* what) {
        ASSERT_NE(view, nullptr) << what;
        EXPECT_TRUE(view->isVisibleInHierarchy()) << what;
        const CRect r = centerareatest::rectInFrame(view);
        EXPECT_FALSE(crosses(r, row)) << what << " " << rectText(r) << " over the wave name " << rectText(row);
    };

    showOscillatorKind(OscillatorKinds::kGranular, OscillatorKinds::kSourceShape);
    CRect row = waveNameRow();
    ASSERT_FALSE(row.isEmpty()) << "one wave-name row shows";
    Merra::CGranularSampleOverlay* granular = editor()->pages.granularOverlay;
    checkClear(row, granular, "the granular overlay");
    checkClear(row, granular->getController(), "the loop, cloud and transient row");

    showOscillatorKind(OscillatorKinds::kTableGenerator, OscillatorKinds::kSourceResample);
    row = waveNameRow();
    ASSERT_FALSE(row.isEmpty()) << "one wave-name row shows";
    Merra::CWavetableSampleOverlay* resampler = editor()->pages.resamplerOverlay;
    checkClear(row, resampler, "the resampler overlay");
    checkClear(row, resampler->getControlOverlay(), "the normalise, reverse and resample row");
}

}  // namespace labellayouttest

namespace labellayouttest {

int greyOf(const uint8_t* p) { return (int(p[0]) + int(p[1]) + int(p[2])) / 3; }

// How far the strongest ink of a column of the box stands above the box's darkest pixel.
int columnInk(const testsupport::RgbaImage& image, int x, int top, int bottom, int ground)
{
    int strongest = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
        strongest = std::max(strongest, greyOf(image.at(x, y)) - ground);
    return strongest;
}

// An envelope option bar's captions sit in fixed boxes: each is drawn whole, its ink clear of its
// box's outer columns where a cut text would end, at zoom 1 and 0.5, on every page that shows one.
TEST_F(LabelLayoutTest, EveryOptionBarCaptionIsDrawnWholeInItsBox)
{
    std::set<Merra::CView*> seen;
    int checked = 0;
    const auto checkShownBars = [&](const std::string& where) {
        std::vector<Merra::CEnvelopeOptionBarBase*> envelopeBars;
        collectShown(frame(), envelopeBars);
        std::vector<Merra::CViewContainer*> bars(envelopeBars.begin(), envelopeBars.end());
        std::vector<Merra::CWavetableEnvelopeContainer*> wavetableEnvelopes;
        collectShown(frame(), wavetableEnvelopes);
        for (Merra::CWavetableEnvelopeContainer* page : wavetableEnvelopes)
            bars.push_back(page->getOptionBar());
        // The loop-mode selector draws its "MODE:" caption at its own left edge.
        struct Caption {
            Merra::CView* view;
            std::string text;
            bool endsInTheBox;
        };
        std::vector<Caption> captions;
        for (Merra::CViewContainer* bar : bars) {
            std::vector<Merra::CTextLabel*> labels;
            collectShown(bar, labels);
            for (Merra::CTextLabel* label : labels)
                if (label->isVisibleInHierarchy() && label->getText() && *label->getText() && seen.insert(label).second)
                    captions.push_back({label, label->getText(), true});
            std::vector<Merra::CEnvelopeOptionBar::CLoopModeControl*> modes;
            collectShown(bar, modes);
            for (Merra::CEnvelopeOptionBar::CLoopModeControl* mode : modes)
                if (mode->isVisibleInHierarchy() && seen.insert(mode).second)
                    captions.push_back({mode, "MODE:", false});
        }
        if (captions.empty())
            return;
        for (const double zoom : {1.0, 0.5}) {
            const testsupport::RgbaImage image = centerareatest::drawFrameOnCanvas(frame(), zoom);
            for (const Caption& caption : captions) {
                const CRect r = centerareatest::rectInFrame(caption.view);
                SCOPED_TRACE("\"" + caption.text + "\" " + rectText(r) + " on " + where + " at zoom " +
                             std::to_string(zoom));
                const int left = int(std::floor(r.left * zoom)), right = int(std::ceil(r.right * zoom)) - 1;
                const int top = int(std::floor(r.top * zoom)), bottom = int(std::ceil(r.bottom * zoom));
                int ground = 255, peak = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x <= right; ++x)
                        ground = std::min(ground, greyOf(image.at(x, y)));
                for (int x = left; x <= right; ++x)
                    peak = std::max(peak, columnInk(image, x, top, bottom, ground));
                ASSERT_GT(peak, 40) << "the caption is drawn";
                EXPECT_LT(columnInk(image, left, top, bottom, ground), peak / 2) << "cut at its left";
                if (caption.endsInTheBox) {
                    EXPECT_LT(columnInk(image, right, top, bottom, ground), peak / 2) << "cut at its right";
                }
                ++checked;
            }
        }
    };
    const std::pair<int32_t, int32_t> kinds[] = {
        {OscillatorKinds::kTableGenerator, OscillatorKinds::kSourceShape},
        {OscillatorKinds::kGranular, OscillatorKinds::kSourceShape},
    };
    for (const auto& [generatorMode, sourceKind] : kinds) {
        showOscillatorKind(generatorMode, sourceKind);
        editortabwalk::TabWalk([this] { fake->pump(); }, checkShownBars).run(frame());
    }
    EXPECT_GE(checked, 8) << "the granular, pitch and modulation envelope bars were not found";
}

}  // namespace labellayouttest

namespace labellayouttest {

// Each module preset browser shown on any tab, granular page included, gives its name a field
// between its menu button and its arrows that holds a name of a dozen letters.
TEST_F(LabelLayoutTest, EveryPresetBrowserGivesItsNameAFieldBetweenItsButtons)
{
    std::set<CPresetBrowser*> checked;
    const auto checkShown = [&](const std::string& where) {
        std::vector<CPresetBrowser*> browsers;
        collectShown(frame(), browsers);
        for (CPresetBrowser* browser : browsers) {
            Merra::Merra_TextEdit* name = browser->getNameField();
            if (!name || !browser->isVisibleInHierarchy() || !checked.insert(browser).second)
                continue;
            SCOPED_TRACE(rectText(centerareatest::rectInFrame(browser)) + " on " + where);
            const CRect field = name->getViewSize();
            EXPECT_GE(field.getWidth(), 80.0);
            if (auto* menu = browser->getMenuButton(); menu && menu->getViewSize().left < field.left) {
                EXPECT_GE(field.left, menu->getViewSize().right);
            }
            if (auto* previous = browser->getPrevButton()) {
                EXPECT_LE(field.right, previous->getViewSize().left);
            }
            if (auto* next = browser->getNextButton()) {
                EXPECT_LE(next->getViewSize().right, browser->getViewSize().getWidth());
            }
        }
    };
    for (const int32_t mode : {OscillatorKinds::kTableGenerator, OscillatorKinds::kGranular}) {
        showOscillatorKind(mode, OscillatorKinds::kSourceShape);
        editortabwalk::TabWalk([this] { fake->pump(); }, checkShown).run(frame());
    }
    EXPECT_GE(checked.size(), 6u) << "the pages' preset browsers were not found";
}

}  // namespace labellayouttest

namespace labellayouttest {

// Every effect's editor, shown from the first slot of the effect page's first bus: its captions
// and controls have their room at zoom 1 and 0.5, as on the other pages.
TEST_F(LabelLayoutTest, EveryEffectEditorGivesItsCaptionsAndControlsTheirRoom)
{
    const CQuorvelEditor::PageViews& pages = editor()->pages;
    ASSERT_NE(pages.centerTabs, nullptr);
    pages.centerTabs->selectTab(pages.effectsTab);
    fake->pump();
    std::vector<CFXBusEditorContainer*> shownBuses;
    collectShown(frame(), shownBuses);
    ASSERT_EQ(shownBuses.size(), 1u) << "the effect page shows one bus";
    const int32_t bus = shownBuses[0]->getBus();

    CFXManager& effects = *core().getFXManager();
    std::set<int32_t> shownIds;
    for (const EffectTableRow& row : effects.getEffectTableCopy()) {
        if (!shownIds.insert(row.id).second)
            continue;
        effects.assignEffect(bus, 0, row.id);
        if (!effects.getEffect(bus, 0))
            continue;
        effects.selectEditorSlotWithView(bus, 0, effects.getListView(bus));
        fake->pump();
        const std::string where = std::string("the ") + row.menuName + " editor";
        for (const double zoom : {1.0, 0.5}) {
            checkShownCaptions(where, zoom);
            writePagePngIfAsked("fx", zoom);
        }
        checkShownControls(where);
    }
    EXPECT_GT(shownIds.size(), 20u) << "the effect table was not walked";
}

}  // namespace labellayouttest

namespace labellayouttest {

// The mixer's drum and amplifier pages, which its own buttons show rather than a tab.
TEST_F(LabelLayoutTest, TheMixersDrumAndAmplifierPagesGiveTheirCaptionsAndControlsTheirRoom)
{
    std::set<Merra::CMixerPageController*> mixers;
    const auto showEachPage = [&](const std::string& where) {
        std::vector<Merra::CMixerPageController*> shown;
        collectShown(frame(), shown);
        for (Merra::CMixerPageController* mixer : shown) {
            if (!mixer->isVisibleInHierarchy() || !mixers.insert(mixer).second)
                continue;
            for (const int32_t page : {Merra::CMixerPageController::kDrumPage, Merra::CMixerPageController::kAmpPage,
                                       Merra::CMixerPageController::kOscillatorPage}) {
                const CRect button = centerareatest::rectInFrame(mixer->getButton(page));
                click(Merra::CPoint(button.left + 10, button.top + 8));
                const std::string name = where + ", mixer page " + std::to_string(page);
                for (const double zoom : {1.0, 0.5}) {
                    checkShownCaptions(name, zoom);
                    writePagePngIfAsked("mixer", zoom);
                }
                checkShownControls(name);
            }
        }
    };
    editortabwalk::TabWalk([this] { fake->pump(); }, showEachPage).run(frame());
    EXPECT_EQ(mixers.size(), 1u) << "the mixer page was not found";
}

}  // namespace labellayouttest
