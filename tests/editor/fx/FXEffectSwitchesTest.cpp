// Every effect chosen into a slot one after another, its editor drawn on the CPU canvas at zoom 1
// and 0.5 as the opened editor draws it, and on the software context: each on/off switch writes
// its label in both states, its face tells on from off and shows the pointer over it, no caption
// above repeats the face's word, and the slot shows the effect's name whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FXPageFixtures.h"
#include "source/editor/fx/CCommonFXButton.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/editor/fx/CYVEditors.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/EffectTable.h"
#include "support/FXEditorOf.h"
#include "support/PngFile.h"

namespace fxswitchestest {

using fxpagetest::FXPageTest;
using Merra::CPoint;
using Merra::CRect;

struct Rgb {
    int r, g, b;
    bool operator<(const Rgb& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};

int distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// What a switch's face shows inside its border: the commonest colour (the face) and how many
// pixels stand out from it (the label's ink).
struct FaceReading {
    Rgb face{0, 0, 0};
    int ink = 0;
};

FaceReading readFace(const testsupport::RgbaImage& image, const CRect& inFrame, double zoom)
{
    const double inset = std::max(2.0, 3.0 * zoom);
    const int left = int(inFrame.left * zoom + inset), right = int(inFrame.right * zoom - inset);
    const int top = int(inFrame.top * zoom + inset), bottom = int(inFrame.bottom * zoom - inset);
    std::map<Rgb, int> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = image.at(x, y);
            ++counts[Rgb{p[0], p[1], p[2]}];
        }
    FaceReading reading;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            reading.face = colour;
        }
    constexpr int kInkDistance = 120;
    for (const auto& [colour, count] : counts)
        if (distance(colour, reading.face) > kInkDistance)
            reading.ink += count;
    return reading;
}

void collectSwitches(Merra::CViewContainer* container, std::vector<Merra::CCommonFXButton*>& out)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i) {
        Merra::CView* view = container->getView(i);
        if (auto* inner = dynamic_cast<Merra::CViewContainer*>(view))
            collectSwitches(inner, out);
        auto* button = dynamic_cast<Merra::CCommonFXButton*>(view);
        // The phase buttons draw the phase sign, the equaliser's "Open" its own caption.
        if (button && button->isVisibleInHierarchy() && !dynamic_cast<Merra::CPhaseButton*>(button) &&
            !button->isTypeOf("CSoftButton"))
            out.push_back(button);
    }
}

// Pixels of the caption colour in the band just above a switch, where a caption of its own
// would stand.
int captionInkAbove(const testsupport::RgbaImage& image, const CRect& inFrame, double zoom)
{
    const Rgb captionColour{190, 194, 204};
    int ink = 0;
    for (int y = int((inFrame.top - 30) * zoom); y < int((inFrame.top - 3) * zoom); ++y)
        for (int x = int((inFrame.left + 2) * zoom); x < int((inFrame.right - 2) * zoom); ++x) {
            const uint8_t* p = image.at(x, y);
            if (distance(Rgb{p[0], p[1], p[2]}, captionColour) < 60)
                ++ink;
        }
    return ink;
}

// The columns of a slot name's ink: pixels near the name's colour inside its box, in window
// pixels at the zoom; {-1, -1} without ink.
std::pair<int, int> nameInkColumns(const testsupport::RgbaImage& image, const CRect& box, double zoom)
{
    const Rgb nameColour{220, 224, 235};
    std::pair<int, int> columns{-1, -1};
    for (int x = int(box.left * zoom); x < int(box.right * zoom); ++x)
        for (int y = int(box.top * zoom); y < int(box.bottom * zoom); ++y) {
            const uint8_t* p = image.at(x, y);
            if (distance(Rgb{p[0], p[1], p[2]}, nameColour) < 150) {
                columns.first = columns.first < 0 ? x : columns.first;
                columns.second = x;
                break;
            }
        }
    return columns;
}

class FXEffectSwitches : public FXPageTest {
protected:
    static constexpr double kSoftware = 0.0;
    // A name cut by its box leaves ink up to the box's edges; a whole one stops short of both.
    CRect nameBoxInFrame(int32_t bus)
    {
        CRect box = list(bus)->getRow(0).name;
        Merra::CPoint topLeft(box.left, box.top);
        list(bus)->localToFrame(topLeft);
        box.moveTo(topLeft);
        return box;
    }
    void expectWholeName(const testsupport::RgbaImage& image, int32_t bus, double zoom)
    {
        const CRect box = nameBoxInFrame(bus);
        const std::pair<int, int> ink = nameInkColumns(image, box, zoom);
        ASSERT_GE(ink.first, 0) << "the slot shows its name";
        EXPECT_GT(ink.first, int(box.left * zoom) + 1) << "name cut at the left, zoom " << zoom;
        EXPECT_LT(ink.second, int(box.right * zoom) - 2) << "name cut at the right, zoom " << zoom;
    }
    // Chosen from the slot's effect menu, as a musician does.
    void chooseEffect(int32_t bus, int32_t row, int32_t id)
    {
        press(nameOf(bus, row), 3);
        release(nameOf(bus, row), 3);
        Merra::CCustomOptionMenu* menu = list(bus)->getEffectMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr);
        menu->closePopup();
        const int32_t position = fxpagetest::positionOfTag(menu, id);
        ASSERT_GE(position, 0) << "effect " << id;
        menu->choose(position, nullptr);
        fake->pump();
    }
    // What the checks read, in frame coordinates: the slot's name box and each switch with the
    // caption band above it, with a margin for the rounding at half zoom.
    CRect checkedArea(const std::vector<Merra::CCommonFXButton*>& switches, int32_t bus)
    {
        CRect area = nameBoxInFrame(bus);
        for (Merra::CCommonFXButton* button : switches) {
            CRect place = centerareatest::rectInFrame(button);
            place.top -= 30;
            area.unite(place);
        }
        return CRect(area.left - 4, area.top - 4, area.right + 4, area.bottom + 4);
    }
    // The checked area of the frame drawn with every switch of the list in the state, the states
    // put back after; at zoom 0 on the software context. The area goes through the frame's paint
    // of a changed area, as the window's next paint would draw it; the rest stays blank. Drawn
    // into the picture given, whose pixels are reused.
    void drawWithSwitches(const std::vector<Merra::CCommonFXButton*>& switches, bool on, double zoom, const CRect& area,
                          testsupport::RgbaImage& image)
    {
        std::vector<float> kept;
        for (Merra::CCommonFXButton* button : switches) {
            kept.push_back(button->getValue());
            button->setValue(on ? 1.0f : 0.0f);
        }
        const auto paintArea = [this, &area](Merra::CDrawContext& context) { frame()->drawRect(&context, area); };
        if (zoom == kSoftware)
            centerareatest::drawOnSoftware(frame(), paintArea, image);
        else
            centerareatest::drawOnCanvas(frame(), zoom, paintArea, image);
        for (size_t i = 0; i < switches.size(); ++i)
            switches[i]->setValue(kept[i]);
    }
};

TEST_F(FXEffectSwitches, EverySwitchOfEveryEffectWritesItsLabelInBothStatesAndTheSlotShowsTheWholeName)
{
    activateBuses(1);
    showBus(1);
    int32_t count = 0;
    const EffectTableRow* table = getEffectTable(&count);
    std::map<std::string, int> switchesOf;
    testsupport::RgbaImage off, on;
    for (int32_t r = 1; r < count; ++r) {
        const std::string effect = table[r].menuName;
        SCOPED_TRACE(effect);
        chooseEffect(1, 0, table[r].id);
        ASSERT_NE(fx().getEffect(1, 0), nullptr);
        std::vector<Merra::CCommonFXButton*> switches;
        collectSwitches(testsupport::fxEditorOf(fx().getEffect(1, 0)), switches);
        switchesOf[effect] = int(switches.size());
        const CRect area = checkedArea(switches, 1);
        for (const double drawing : {1.0, 0.5, kSoftware}) {
            SCOPED_TRACE(drawing == kSoftware ? "software context" : "OpenGL context");
            drawWithSwitches(switches, false, drawing, area, off);
            drawWithSwitches(switches, true, drawing, area, on);
            const double zoom = drawing == kSoftware ? 1.0 : drawing;
            expectWholeName(off, 1, zoom);
            // Letters at zoom 1 leave dozens of ink pixels; half as high and wide, a quarter.
            const int leastInk = zoom == 1.0 ? 12 : 3;
            for (Merra::CCommonFXButton* button : switches) {
                const CRect place = centerareatest::rectInFrame(button);
                SCOPED_TRACE(testing::Message() << "switch at " << place.left << "," << place.top << " zoom " << zoom);
                const FaceReading offFace = readFace(off, place, zoom);
                const FaceReading onFace = readFace(on, place, zoom);
                EXPECT_GE(offFace.ink, leastInk) << "label ink while off";
                EXPECT_GE(onFace.ink, leastInk) << "label ink while on";
                EXPECT_GT(distance(offFace.face, onFace.face), 60) << "on and off faces alike";
                // The face carries the word: a caption above it would say it twice.
                EXPECT_LT(captionInkAbove(off, place, zoom), leastInk) << "a caption above the switch";
            }
        }
        std::string picture = "fx-switches-" + effect;
        std::replace(picture.begin(), picture.end(), ' ', '_');
        std::replace(picture.begin(), picture.end(), '/', '_');
        centerareatest::writeFramePngIfAsked(frame(), picture.c_str(), 1.0);
        centerareatest::writeFramePngIfAsked(frame(), (picture + "-half").c_str(), 0.5);
        if (const char* folder = std::getenv("QUORVEL_TEST_PNG_DIR"))
            testsupport::writePng(std::string(folder) + "/" + picture + "-software.png",
                                  centerareatest::drawFrameOnSoftware(frame()));
    }
    // The effects the musician found without words, each with its switches found.
    EXPECT_EQ(switchesOf["DELAY"], 3);
    EXPECT_EQ(switchesOf["YV VINTAGE CHORUS"], 4);
    EXPECT_EQ(switchesOf["LIMITER"], 1);
}

TEST_F(FXEffectSwitches, TheSendRacksNarrowerNameBoxShowsTheLongestNamesAndWholeWordsOfALongerOne)
{
    showBus(7);
    for (const int32_t id : {27, 26, 29}) {  // YV VINTAGE FLANGER, YV VINTAGE CHORUS, YV ENSEMBLE ARP
        SCOPED_TRACE(id);
        chooseEffect(7, 0, id);
        ASSERT_NE(fx().getEffect(7, 0), nullptr);
        for (const double zoom : {1.0, 0.5})
            expectWholeName(centerareatest::drawFrameOnCanvas(frame(), zoom), 7, zoom);
        expectWholeName(centerareatest::drawFrameOnSoftware(frame()), 7, 1.0);
    }
    // A preset's name too long at the smallest size shows its first words only.
    char* name = fx().getSlotPresetName(7, 0);
    std::snprintf(name, FXSlotRecord::kPresetNameBytes, "%s", "WARM TAPE ECHO WITH A LONG TAIL");
    for (const double zoom : {1.0, 0.5})
        expectWholeName(centerareatest::drawFrameOnCanvas(frame(), zoom), 7, zoom);
    expectWholeName(centerareatest::drawFrameOnSoftware(frame()), 7, 1.0);
}

TEST_F(FXEffectSwitches, TheSwitchUnderThePointerLightensItsFaceAndKeepsItsLabel)
{
    activateBuses(1);
    showBus(1);
    chooseEffect(1, 0, 0);  // DELAY
    std::vector<Merra::CCommonFXButton*> switches;
    collectSwitches(testsupport::fxEditorOf(fx().getEffect(1, 0)), switches);
    ASSERT_FALSE(switches.empty());
    Merra::CCommonFXButton* sync = switches.front();
    const CRect place = centerareatest::rectInFrame(sync);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        sync->setValue(on ? 1.0f : 0.0f);
        hover(CPoint(place.left - 20, place.top - 20));
        ASSERT_FALSE(sync->isHovered());
        const FaceReading away = readFace(centerareatest::drawFrameOnCanvas(frame(), 1.0), place, 1.0);
        hover(centre(place));
        ASSERT_TRUE(sync->isHovered());
        const FaceReading over = readFace(centerareatest::drawFrameOnCanvas(frame(), 1.0), place, 1.0);
        EXPECT_GT(distance(away.face, over.face), 20) << "the hovered face looks the same";
        EXPECT_GE(over.ink, 12) << "label ink while hovered";
    }
    hover(CPoint(place.left - 20, place.top - 20));
}

}  // namespace fxswitchestest
