// The drum sample editor page as the open editor built it, in a fake window over the built factory
// skin: the slot it shows by the drum-kit messages, its title and voice-mode menu, the marker
// drags and the gain field's steps by window events, and the waveform's delay line on pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EditorResponseFixtures.h"
#include "TopBarFixtures.h"
#include "Controls/Merra_CDragContainer.h"
#include "framework/IPluginParameter.h"
#include "platform/gui/dnd/DragData.h"
#include "source/files/WavWriter.h"
#include "support/MessageRecorderView.h"
#include "support/TestSupport.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CWaveRenderer.h"
#include "source/editor/drumkit/CDrumKitContainer.h"
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/editor/drumkit/CDrumKitSlotView.h"
#include "source/editor/drumkit/DrumKitNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "support/DisplayCanvas.h"
#include "support/FakeWindowInput.h"
#include "support/ScratchConfig.h"
#include "support/engine/DrumKitSamples.h"

namespace {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// A view that announces a drum slot, as the drum-kit panel's slot views do.
class DrumSampleEditorSlotSender : public Merra::CView, public Merra::CDrumKitNotificationSender {
public:
    explicit DrumSampleEditorSlotSender(int32_t slot) : CView(CRect(0, 0, 1, 1)), slot_(slot) {}
    int32_t getSlotIndex() const override { return slot_; }

private:
    int32_t slot_;
};

class DrumSampleEditorPage : public testing::Test {
protected:
    static constexpr int32_t kFrames = 44100;

    void SetUp() override
    {
        topbartest::loadBuiltFactorySkin(skin);
        windows = std::make_unique<testsupport::FakeWindowInput>();
        fake = windows->system();
        world = std::make_unique<editorresponsetest::EditorWorld>(fake);
        ASSERT_NE(world->native(), nullptr);
        showPage();
    }
    void TearDown() override
    {
        world.reset();
        windows.reset();
    }
    // The page the editor built, shown on the "EDITOR" tab with nothing over it.
    void showPage()
    {
        for (int32_t i = 0; i < frame()->getNbViews(); ++i)
            if (auto* guide = dynamic_cast<Merra::CContentInstallationGuide*>(frame()->getView(i)))
                guide->setVisible(false);
        if (CDynamicTabView* centre = world->editor()->pages.centerTabs)
            centre->selectTab(0);
        page = world->editor()->pages.drumKitSampleEditor;
        ASSERT_NE(page, nullptr);
        page->setVisible(true);
    }

    CQuorvel& core() { return world->core(); }
    Merra::CFrame* frame() { return world->frame(); }
    CDrumKitModule& kit() { return *core().getDrumKitModule(); }
    Merra::CDrumKitSampleDisplay* display() { return page->getSampleDisplay(); }
    Ostra::IPluginParameter* parameter(int32_t slot, int32_t k) { return core().getModuleParameter(4, slot, k); }
    static void setPlain(Ostra::IPluginParameter* p, double plain) { p->setNormalized(p->toNormalized(plain), 2); }
    void loadSine(int32_t slot) { kit().setSlotSample(slot, enginetest::sineDrumSample(0.5f, kFrames)); }
    // The editor's idle pass delivers parameter changes to the views bound to them.
    void idle() { world->editor()->idle(); }

    // GUI units in, window pixels out (the editor's zoom).
    void send(gui::RawInput::Type type, double guiX, double guiY, uint32_t state, uint32_t button)
    {
        windows->sendInFrame(*frame(), type, Merra::CPoint(guiX, guiY), button, state);
    }
    // A left drag through the points, released at the last.
    void drag(const std::vector<CPoint>& points)
    {
        send(gui::RawInput::kButtonPress, points.front().x, points.front().y, 0, 1);
        for (size_t i = 1; i < points.size(); ++i)
            send(gui::RawInput::kMotion, points[i].x, points[i].y, gui::kXButton1Mask, 0);
        send(gui::RawInput::kButtonRelease, points.back().x, points.back().y, gui::kXButton1Mask, 1);
    }
    // A point of a view's parent's coordinates, in the frame.
    static CPoint inFrame(const Merra::CView* view, CPoint p)
    {
        CRect r(p.x, p.y, p.x + 1, p.y + 1);
        Merra::convertRectToAncestor(nullptr, view, r);
        return CPoint(r.left, r.top);
    }
    // A point at the marker's x, in the middle of the display's height.
    CPoint markerPoint(double x)
    {
        const CRect& r = display()->getViewSize();
        return inFrame(display(), CPoint(x, std::floor((r.top + r.bottom) / 2)));
    }

    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    std::unique_ptr<testsupport::FakeWindowInput> windows;
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<editorresponsetest::EditorWorld> world;
    Merra::CDrumKitSampleEditorContainer* page = nullptr;
};

TEST_F(DrumSampleEditorPage, ShowsSlotZeroAfterConstructionAndFollowsDrumKitSenders)
{
    EXPECT_EQ(std::string(page->getTitle()), "Drum-Kit Sample Editor: Bassdrum");
    EXPECT_EQ(page->getSlot(), 0);
    // Every bound control shows its parameter of slot 0.
    for (const Merra::CDrumKitSampleEditorContainer::BoundControl& entry : page->getBoundControls()) {
        Merra::CControl* control = page->getControlFor(entry.index);
        ASSERT_NE(control, nullptr) << entry.index;
        EXPECT_EQ(control->getParameter(), parameter(0, entry.index)) << entry.index;
    }
    EXPECT_EQ(page->getBoundControls().size(), 10u) << "seven dials and three fields";

    DrumSampleEditorSlotSender slot7(7);
    frame()->notify(&slot7, Notify::ShowDrumKitSampleEditor);
    EXPECT_EQ(page->getSlot(), 7);
    EXPECT_EQ(std::string(page->getTitle()),
              std::string("Drum-Kit Sample Editor: ") + CDrumKitModule::getDrumSlotName(7));
    EXPECT_EQ(page->getControlFor(1)->getParameter(), parameter(7, 1));
    EXPECT_EQ(display()->getSlot(), 7);

    // A sender that stands for no slot changes nothing.
    Merra::CView plain(CRect(0, 0, 1, 1));
    frame()->notify(&plain, Notify::ShowDrumKitSampleEditor);
    frame()->notify(&plain, Notify::DrumKitSlotChanged);
    EXPECT_EQ(page->getSlot(), 7);

    DrumSampleEditorSlotSender slot2(2);
    frame()->notify(&slot2, Notify::DrumKitSlotChanged);
    EXPECT_EQ(page->getSlot(), 2);
}

TEST_F(DrumSampleEditorPage, TheVoiceModeMenuShowsTheSlotsModeAndSetsIt)
{
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        kit().setSlotVoiceMode(0, mode);
        world->reopen();
        showPage();
        Merra::CDisplayOptionMenu* menu = page->getVoiceModeMenu();
        EXPECT_EQ(menu->getCurrentIndex(), mode);
        EXPECT_EQ(std::string(menu->getDisplayText()), mode ? "POLYPHONE" : "MONOPHONE");
    }

    // Choosing an entry sets the shown slot's mode and tells the panel.
    DrumSampleEditorSlotSender slot4(4);
    frame()->notify(&slot4, Notify::ShowDrumKitSampleEditor);
    Merra::CDisplayOptionMenu* menu = page->getVoiceModeMenu();
    EXPECT_EQ(menu->getCurrentIndex(), kit().getSlotVoiceMode(4) != 0 ? 1 : 0);
    menu->choose(1, menu->getListener());
    EXPECT_EQ(kit().getSlotVoiceMode(4), 1);
    menu->choose(0, menu->getListener());
    EXPECT_EQ(kit().getSlotVoiceMode(4), 0);
}

TEST_F(DrumSampleEditorPage, PolyphoneWithTwoSlotsSelectedInThePanelSetsBoth)
{
    Merra::CDrumKitContainer* panel = nullptr;
    CDynamicTabView* tabs = world->editor()->pages.oscillatorTabs;
    ASSERT_NE(tabs, nullptr);
    for (int32_t index = 0; index < 32 && !panel; ++index)
        if (Merra::CViewContainer* tab = tabs->getTabPage(index))
            for (int32_t i = 0; i < tab->getNbViews() && !panel; ++i)
                panel = dynamic_cast<Merra::CDrumKitContainer*>(tab->getView(i));
    ASSERT_NE(panel, nullptr);
    for (int32_t slot = 0; slot < 12; ++slot)
        kit().setSlotVoiceMode(slot, 0);
    panel->getSelection() = {panel->getSlotView(2), panel->getSlotView(9)};
    DrumSampleEditorSlotSender slot2(2);
    frame()->notify(&slot2, Notify::ShowDrumKitSampleEditor);
    Merra::CDisplayOptionMenu* menu = page->getVoiceModeMenu();
    menu->choose(1, menu->getListener());
    EXPECT_EQ(kit().getSlotVoiceMode(2), 1);
    EXPECT_EQ(kit().getSlotVoiceMode(9), 1);
    EXPECT_EQ(kit().getSlotVoiceMode(5), 0);
    menu->choose(0, menu->getListener());
    EXPECT_EQ(kit().getSlotVoiceMode(9), 0);
}

TEST_F(DrumSampleEditorPage, ADroppedSampleLoadsIntoTheShownSlotAndOthersAreLeftToTheBase)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-drum-sample-editor");
    const std::string wav = (folder / "Tom.WAV").string();
    std::vector<float> left(2205, 0.25f), right(2205, 0.25f);
    float* channels[2] = {left.data(), right.data()};
    Core::writeWavStereo16(wav.c_str(), channels, 2205, 44100.0f, nullptr, 0);
    auto* recorder = new testsupport::MessageRecorderView();
    frame()->addView(recorder);
    DrumSampleEditorSlotSender slot4(4);
    frame()->notify(&slot4, Notify::ShowDrumKitSampleEditor);
    ASSERT_FALSE(kit().hasSample(4));
    // The editor shows the page while the drum kit is the chosen module; here it is shown directly.
    page->setVisible(true);
    ASSERT_TRUE(page->isVisibleInHierarchy());

    gui::MemoryDragData data;
    data.addFile(wav);
    Merra::CDragContainer drag(&data);
    EXPECT_TRUE(page->onDrop(&drag, CPoint(100, 100)));
    EXPECT_TRUE(kit().hasSample(4));
    EXPECT_EQ(kit().getSlotSampleLength(4), 2205);
    EXPECT_EQ(display()->getFrames(), 2205) << "the page re-read its slot on its own message";
    EXPECT_EQ(recorder->count(Notify::OscSampleChanged), 1);

    gui::MemoryDragData other;
    other.addFile((folder / "notes.txt").string());
    Merra::CDragContainer otherDrag(&other);
    EXPECT_FALSE(page->onDrop(&otherDrag, CPoint(100, 100)));
    EXPECT_EQ(recorder->count(Notify::OscSampleChanged), 1);
    frame()->removeView(recorder, true);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(DrumSampleEditorPage, AnotherSlotsDelayAndPitchNoLongerMoveTheWaveform)
{
    loadSine(3);
    loadSine(5);
    setPlain(parameter(3, 4), 100.0);
    // Delays whose normalised values a float holds exactly.
    setPlain(parameter(5, 4), 250.0);
    page->setDrumSlot(3);
    EXPECT_EQ(display()->getRenderer()->getOffsetMs(), 100);

    page->setDrumSlot(5);
    EXPECT_EQ(display()->getRenderer()->getOffsetMs(), 250);
    setPlain(parameter(3, 4), 750.0);
    setPlain(parameter(3, 0), 12.0);
    idle();
    EXPECT_EQ(display()->getRenderer()->getOffsetMs(), 250);
    EXPECT_DOUBLE_EQ(display()->getPitch(), parameter(5, 0)->fromNormalized(parameter(5, 0)->getNormalized()));

    // The shown slot's own delay still moves it, through the editor's parameter updates.
    setPlain(parameter(5, 4), 500.0);
    idle();
    EXPECT_EQ(display()->getRenderer()->getOffsetMs(), 500);
}

TEST_F(DrumSampleEditorPage, MarkerDragsStopAtTheOtherMarkerAndTheStartWinsWhereBothApply)
{
    loadSine(1);
    parameter(1, 7)->setNormalized(0.1, 2);
    parameter(1, 8)->setNormalized(0.5, 2);
    page->setDrumSlot(1);
    ASSERT_EQ(display()->getFrames(), kFrames);

    // The start dragged far past the end stops at the end value.
    const double start = display()->startX(), end = display()->endX();
    drag({markerPoint(start), markerPoint(start + 40), markerPoint(end + 120)});
    EXPECT_DOUBLE_EQ(parameter(1, 7)->getNormalized(), parameter(1, 8)->getNormalized());
    EXPECT_NEAR(parameter(1, 8)->getNormalized(), 0.5, 1e-6) << "the end stays";

    // The end dragged below the start stops at the start value.
    parameter(1, 7)->setNormalized(0.3, 2);
    page->setDrumSlot(1);
    drag({markerPoint(display()->endX()), markerPoint(display()->startX() - 150)});
    EXPECT_NEAR(parameter(1, 8)->getNormalized(), 0.3, 1e-6);
    EXPECT_NEAR(parameter(1, 7)->getNormalized(), 0.3, 1e-6);

    // Both lines at one x: a press 3 pixels off takes the start, which then moves left.
    ASSERT_EQ(display()->startX(), display()->endX());
    const double both = display()->startX();
    drag({markerPoint(both + 3), markerPoint(both - 60)});
    EXPECT_LT(parameter(1, 7)->getNormalized(), 0.29);
    EXPECT_NEAR(parameter(1, 8)->getNormalized(), 0.3, 1e-6);
    EXPECT_EQ(display()->getGrabbed(), Merra::kDrumMarkerNone) << "released";
    // Whole frames only.
    const double frames = parameter(1, 7)->getNormalized() * kFrames;
    EXPECT_NEAR(frames, std::round(frames), 1e-3);
}

TEST_F(DrumSampleEditorPage, TheGainFieldTruncatesToHalfUnitsAndTheHostSeesTheValue)
{
    Ostra::IPluginParameter* gain = parameter(0, Merra::CDrumKitSampleEditorContainer::kParamGain);
    Merra::CControl* field = page->getControlFor(Merra::CDrumKitSampleEditorContainer::kParamGain);
    ASSERT_NE(field, nullptr);
    const CRect& r = field->getViewSize();
    const CPoint centre = inFrame(field, CPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2)));
    // 400 pixels for the whole range: 8 up from 0.5 reach 0.52 (plain 0.96), 4 up reach 0.51 (0.48).
    struct Row {
        int pixels;
        double plain;
    };
    for (const Row row : {Row{8, 0.5}, Row{4, 0.0}}) {
        SCOPED_TRACE(row.pixels);
        gain->setNormalized(0.5, 2);
        idle();
        world->host.calls.clear();
        drag({centre, CPoint(centre.x, centre.y - row.pixels)});
        EXPECT_NEAR(gain->fromNormalized(gain->getNormalized()), row.plain, 1e-4);
        bool automated = false;
        for (const auto& call : world->host.calls)
            if (call.kind == "automate" && call.index == gain->hostIndex)
                automated = std::fabs(gain->fromNormalized(call.value) - row.plain) < 1e-4;
        EXPECT_TRUE(automated) << "the host's last automation of the gain is the stepped value";
    }
}

// The display alone on a software canvas, 441 pixels wide, over a 44,100-frame sample.
class DrumSampleDisplayPixels : public DrumSampleEditorPage {
protected:
    static constexpr double kLeft = 20.0, kTop = 10.0;
    void SetUp() override
    {
        DrumSampleEditorPage::SetUp();
        view = std::make_unique<Merra::CDrumKitSampleDisplay>(CRect(kLeft, kTop, kLeft + 441, kTop + 100), nullptr,
                                                              &core(), page, 0, 0, CColor(214, 145, 70, 255));
        loadSine(6);
        loadSine(7);
        // Silence in slot 8 keeps the waveform on its centre line.
        kit().setSlotSample(8, enginetest::constantDrumSample(0.0f, kFrames));
        kit().setSlotSample(9, enginetest::constantDrumSample(0.0f, kFrames));
    }
    void TearDown() override
    {
        view.reset();
        DrumSampleEditorPage::TearDown();
    }
    CColor pixelAt(int x, int y)
    {
        displaytest::AggCanvas canvas(500, 130);
        canvas.paint(CColor(0, 0, 0, 255));
        view->draw(canvas.context());
        return canvas.at(x, y);
    }
    static bool green(const CColor& c) { return c.green > 200 && c.red < 60 && c.blue < 60; }

    std::unique_ptr<Merra::CDrumKitSampleDisplay> view;
};

TEST_F(DrumSampleDisplayPixels, ANegativeDelayDrawsTheGreenLineAtItsOwnPitchsOffset)
{
    setPlain(parameter(8, 4), -10.0);
    setPlain(parameter(8, 0), 0.0);
    setPlain(parameter(9, 4), -10.0);
    setPlain(parameter(9, 0), 12.0);
    const int y = int(kTop) + 40;  // below the label boxes, above the centre line

    // X = 441 x int(10 x 44.1) / 44100 = 4.41: the line at L + 4.5.
    view->setSlot(8);
    EXPECT_TRUE(green(pixelAt(int(kLeft) + 4, y)));
    EXPECT_FALSE(green(pixelAt(int(kLeft) + 8, y)));

    // An octave up doubles the distance: L + 8.5.
    view->setSlot(9);
    EXPECT_TRUE(green(pixelAt(int(kLeft) + 8, y)));
    EXPECT_FALSE(green(pixelAt(int(kLeft) + 4, y)));

    // Shown after the octave slot, slot 8 draws at its own offset again.
    view->setSlot(8);
    EXPECT_TRUE(green(pixelAt(int(kLeft) + 4, y)));
    EXPECT_FALSE(green(pixelAt(int(kLeft) + 8, y)));

    // No negative delay, no line.
    setPlain(parameter(8, 4), 0.0);
    view->setSlot(8);
    for (int x = int(kLeft) + 2; x < int(kLeft) + 12; ++x)
        EXPECT_FALSE(green(pixelAt(x, y))) << x;
}

TEST_F(DrumSampleDisplayPixels, APositiveDelayShiftsTheWaveformByTheShownSlotsOwnPitch)
{
    setPlain(parameter(6, 4), 100.0);
    setPlain(parameter(6, 0), 0.0);
    setPlain(parameter(7, 4), 100.0);
    setPlain(parameter(7, 0), 12.0);
    // A fresh display's pitch would be 1 semitone (105 ms) if the delay came first.
    view->setSlot(6);
    EXPECT_EQ(view->getRenderer()->getOffsetMs(), 100);
    view->setSlot(7);
    EXPECT_EQ(view->getRenderer()->getOffsetMs(), 200);
    view->setSlot(6);
    EXPECT_EQ(view->getRenderer()->getOffsetMs(), 100);

    // A pitch change alone does not move it until the delay changes again.
    setPlain(parameter(6, 0), 12.0);
    view->updateFromParameter(parameter(6, 0));
    EXPECT_EQ(view->getRenderer()->getOffsetMs(), 100);
    view->updateFromParameter(parameter(6, 4));
    EXPECT_EQ(view->getRenderer()->getOffsetMs(), 200);
}

TEST_F(DrumSampleDisplayPixels, AnEmptySlotKeepsBothMarkersAtTheLeftEdge)
{
    view->setSlot(11);
    ASSERT_EQ(view->getFrames(), 0);
    EXPECT_EQ(view->startX(), kLeft);
    EXPECT_EQ(view->endX(), kLeft);
    EXPECT_EQ(view->hitTest(CPoint(kLeft + 2, kTop + 50)), Merra::kDrumMarkerStart);
    EXPECT_EQ(view->hitTest(CPoint(kLeft + 200, kTop + 50)), Merra::kDrumMarkerNone);
}

}  // namespace

namespace {

// The marker tags' text is drawn in the skin's warm colour; the marker lines are white.
bool tagInk(const CColor& c) { return c.red >= 100 && c.red > c.blue + 60; }

// Each tag sits at its marker as placed for a loaded sample: "Start" right of its line, "End" left
// of its line, both on the top row. Where the two would overlap (markers closer than the two
// tags, or both at the left edge of an empty slot) "End" takes the row below, so each stays
// readable and "Start" is drawn alone.
TEST_F(DrumSampleDisplayPixels, TheStartAndEndTagsAreNeverDrawnOverEachOther)
{
    struct Row {
        const char* name;
        int32_t slot;  // 8 holds a silent sample, 11 none
        double start, end;
        bool endBelow;
    };
    const Row rows[] = {
        {"the whole sample", 8, 0.0, 1.0, false},
        {"an empty slot", 11, 0.0, 1.0, true},
        {"both markers at one point", 8, 0.5, 0.5, false},
        {"markers 9 pixels apart", 8, 0.5, 0.52, true},
    };
    constexpr double kWidth = 441.0, kTag = 35.0, kRow = 13.0;
    // The tag boxes' columns clear of the marker lines and the text's anti-aliased edge.
    const auto inkIn = [](const displaytest::AggCanvas& canvas, double left, double top) {
        int count = 0;
        for (int y = int(top); y < int(top + kRow); ++y)
            for (int x = int(left) + 2; x < int(left + kTag) - 1; ++x)
                count += tagInk(canvas.at(x, y)) ? 1 : 0;
        return count;
    };
    int startAlone = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        parameter(row.slot, 7)->setNormalized(row.start, 2);
        parameter(row.slot, 8)->setNormalized(row.end, 2);
        view->setSlot(row.slot);
        displaytest::AggCanvas canvas(500, 130);
        canvas.paint(CColor(0, 0, 0, 255));
        view->draw(canvas.context());

        const double sx = view->startX(), ex = view->endX();
        const double startLeft = std::min(sx, kLeft + kWidth - kTag);
        const double endLeft = std::max(ex - kTag, kLeft);
        const int start = inkIn(canvas, startLeft, kTop);
        const int endTop = inkIn(canvas, endLeft, kTop), endBelow = inkIn(canvas, endLeft, kTop + kRow);
        EXPECT_GT(start, 10) << "\"Start\" is drawn";
        if (row.endBelow) {
            EXPECT_GT(endBelow, 10) << "\"End\" is drawn in the row below";
        } else {
            EXPECT_GT(endTop, 10) << "\"End\" is drawn on the top row";
            EXPECT_EQ(endBelow, 0) << "and nothing below it";
        }
        // The whole sample's "Start" at the left edge is its text alone.
        if (row.slot == 8 && row.start == 0.0)
            startAlone = start;
        if (row.slot == 11) {
            EXPECT_EQ(start, startAlone) << "nothing is drawn over \"Start\"";
            // A press on the lower tag, away from the lines, takes the end marker.
            EXPECT_EQ(view->hitTest(CPoint(endLeft + kTag - 6, kTop + kRow + 6)), Merra::kDrumMarkerEnd);
        }
    }
}

}  // namespace
