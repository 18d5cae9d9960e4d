// The granular page as the open editor builds it: the envelope's scale, loop grid, band and
// recording display on CPU pixels, the reset as one named undo step, the marker tick, the
// controls following the shown oscillator, the speed mode, the root note, envelope presets in a
// scratch content location and the record button with an engine-ended recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../CenterAreaFixtures.h"
#include "CORE/FileSystem.h"
#include "CORE/PathUtils.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CSkinFile.h"
#include "libFX/CNPointEnvelope.h"
#include "libFX/CValueRecorder.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/granular/CGranularEnvelopeContainer.h"
#include "source/editor/granular/CGranularEnvelopeDisplay.h"
#include "source/editor/granular/CGranularEnvelopeOptionBar.h"
#include "source/content/soundbrowser/CLambdaButton.h"
#include "source/editor/modmatrix/CTriggerModeContext.h"
#include "source/editor/views/CMidiKeySelector.h"
#include "source/editor/widgets/CMiniSlider.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"

namespace granularpagetest {

// Fixture for the tests below. The accessors look the page, display, oscillators and parameters up
// through the open editor on each call, and the draw helpers turn the display into pixels that
// brightness() and inkIn() can measure.
class GranularPage : public centerareatest::CenterAreaTest {
protected:
    Merra::CGranularEditorContainer* page() { return editor()->pages.granularEditor; }
    Merra::CGranularEnvelopeDisplay* display() { return page()->getEnvelopeEditor()->getDisplay(); }
    COscillator* oscillator(int32_t i) { return core().getOscillator(i); }
    CQuorvelParam* parameter(int32_t osc, int32_t number)
    {
        return core().getModuleParam(kParamKindOscillator, osc, number);
    }
    // Takes the value in the parameter's own units and lets toNormalized do the scaling, so a test
    // can write 0.5 or 0.6 without knowing the parameter's range.
    static void setPlain(CQuorvelParam* p, double plain) { p->setNormalized(p->toNormalized(plain), 2); }
    // The assertion here ends only this helper when it fails: the failure is recorded, but the
    // calling test runs on.
    void makeGranular(int32_t i, int32_t loop)
    {
        oscillator(i)->setGeneratorMode(2);
        oscillator(i)->setGranularLoop(loop);
        ASSERT_EQ(oscillator(i)->getGranularLoop(), loop) << "the engines take the loop switch";
    }

    // The display drawn into a canvas of its size: the scale alone, or the whole display.
    std::unique_ptr<displaytest::Canvas> drawScale()
    {
        const Merra::CRect size = display()->getViewSize();
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(size.getWidth()),
                                              int(size.getHeight()));
        // Opaque black first, so that a brightness of 0 later means nothing was drawn at that
        // pixel.
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        // Calls the grid routine directly instead of draw(), which keeps the curve and the point
        // handles out of the pixels being probed. The canvas has the view's size, so positions
        // from getArea() serve as canvas pixels.
        display()->drawLevelGrid(canvas->context(), display()->getArea());
        canvas->finish();
        return canvas;
    }
    // Runs the display's whole draw. It has a side effect that the snapping test relies on:
    // painting takes in changes made to the envelope, so that test calls it and drops the canvas.
    std::unique_ptr<displaytest::Canvas> drawDisplay()
    {
        const Merra::CRect size = display()->getViewSize();
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, int(size.getWidth()),
                                              int(size.getHeight()));
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        display()->setDirty(true);
        display()->draw(canvas->context());
        canvas->finish();
        return canvas;
    }
    // The sum of the three colour channels, 0 for black to 765 for white, with alpha left out.
    // Fractional positions are cut down to the pixel that contains them.
    static int brightness(const displaytest::Canvas& canvas, double x, double y)
    {
        const Merra::CColor c = canvas.at(int(x), int(y));
        return c.red + c.green + c.blue;
    }
    // True when at least one pixel of the rectangle is brighter than 60, which is 20 per channel
    // for a grey; fainter traces do not count. Right and bottom are exclusive, so a rectangle from
    // y - 1 to y + 2 covers three rows.
    static bool inkIn(const displaytest::Canvas& canvas, const Merra::CRect& r)
    {
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                if (brightness(canvas, x, y) > 60)
                    return true;
        return false;
    }
    // Finds the tab by name because its index depends on the current tab order. A name that
    // matches nothing leaves the selection alone without an error, so callers check afterwards
    // that the page is visible.
    void showCentreTab(const char* name)
    {
        CDynamicTabView* centre = editor()->pages.centerTabs;
        const auto& order = centre->getOrder();
        for (size_t i = 0; i < order.size(); ++i)
            if (std::string(order[i]->name) == name)
                centre->selectTab(int32_t(i));
    }
    // The granular page shown for the oscillator, as the editor shows it.
    void showGranularPage(int32_t i)
    {
        // The oscillator is made granular before the pages are updated, and its tab is selected in
        // between, so the update already finds the state it has to show. The two assertions
        // confirm that it chose this page and this oscillator.
        makeGranular(i, 0);
        showCentreTab("EDITOR");
        editor()->pages.oscillatorTabs->selectTab(i);
        editor()->updateOscillatorEditorPages(frame());
        ASSERT_TRUE(page()->isVisibleInHierarchy());
        ASSERT_EQ(page()->getOscIndex(), i);
    }
    Merra::CPoint inFrame(Merra::CView* view, Merra::CPoint local)
    {
        // The point is in the coordinates of the view's parent, the same ones the view's own
        // rectangle uses, so the conversion starts at the parent. Without a container as parent
        // the point comes back unchanged.
        if (auto* parent = dynamic_cast<Merra::CViewContainer*>(view->getParentView()))
            parent->localToFrame(local);
        return local;
    }
    // Positions are cut to whole pixels, and the event queue is pumped before returning, so a
    // caller can check the result at once. The state is what held before the event: a press comes
    // without the button mask, a drag and a release with it.
    void send(gui::RawInput::Type type, const Merra::CPoint& at, uint32_t state, uint32_t button = 1)
    {
        world->send(type, int(at.x), int(at.y), state, button);
        fake->pump();
    }
    double gridRow(int32_t i, int32_t n)
    {
        const Merra::CRect& a = display()->getArea();
        return std::floor(a.bottom - double(i) * a.getHeight() / double(n));
    }
};

TEST_F(GranularPage, TheLoopGridNumbersItsMajorLinesAndThinsTheOthers)
{
    makeGranular(0, 1);
    CQuorvelPreset* holder = core().getPresetHolder();
    // Index 0 is the oscillator the display shows. The size is written straight into the preset
    // holder, and the next drawScale() picks it up.
    holder->granularGridSize[0] = 16;
    auto canvas = drawScale();
    const Merra::CRect& a = display()->getArea();
    // Probed near the right edge, far from the labels on the left, so that only the line itself is
    // measured.
    const double probeX = a.right - 30.0;
    // i = 0 lies on the area's bottom edge; the others are measured at their own rows.
    for (int32_t i = 1; i < 16; ++i) {
        SCOPED_TRACE(i);
        const double y = gridRow(i, 16);
        const int ink = brightness(*canvas, probeX, y);
        EXPECT_GT(ink, 0) << "a line at every division";
        // The rows at the text's middle: a neighbour's label is more than a slice away.
        const bool labelled = inkIn(*canvas, Merra::CRect(a.left, y - 1, a.left + 10, y + 2));
        // Of the sixteen divisions, 4, 8 and 12 must carry a label and the others none. The strip
        // is 10 pixels wide and the lines start further in, so ink found there is text.
        EXPECT_EQ(labelled, i % 4 == 0);
        if (i % 4 != 0) {
            EXPECT_LT(ink, brightness(*canvas, probeX, gridRow(4, 16))) << "minor lines 0.57, major 1.0";
        }
    }
    // "13" is wider than "5": both digits show.
    const double y12 = gridRow(12, 16), y4 = gridRow(4, 16);
    EXPECT_TRUE(inkIn(*canvas, Merra::CRect(a.left + 6, y12 - 4, a.left + 10, y12 + 4)));
    EXPECT_FALSE(inkIn(*canvas, Merra::CRect(a.left + 7, y4 - 4, a.left + 10, y4 + 4)));

    holder->granularGridSize[0] = 32;
    canvas = drawScale();
    // Each i is paired with a neighbour of the other parity: 3 compares rows 3 and 4, while 4
    // compares rows 5 and 4. Row 8 is the highest one read.
    for (int32_t i = 1; i < 8; ++i) {
        SCOPED_TRACE(i);
        const int odd = brightness(*canvas, probeX, gridRow(i % 2 ? i : i + 1, 32));
        const int even = brightness(*canvas, probeX, gridRow(i % 2 ? i + 1 : i, 32));
        EXPECT_GT(odd, 0);
        EXPECT_LT(odd, even) << "odd minor lines 0.38, even ones 0.57";
    }

    holder->granularGridSize[0] = 0;
    canvas = drawScale();
    // The rectangle begins to the right of the label strip and leaves out two rows at the top and
    // bottom, so the area's edges cannot be taken for grid lines.
    EXPECT_FALSE(inkIn(*canvas, Merra::CRect(a.left + 12, a.top + 2, a.right, a.bottom - 2))) << "no grid at size 0";
}

TEST_F(GranularPage, WithTheLoopOffTheBandCoversWhereStrengthAndPositionOverlap)
{
    makeGranular(0, 0);
    setPlain(parameter(0, 154), 1.0);
    setPlain(parameter(0, 139), 0.5);
    // Binding oscillator 0 again after both values are set makes the display take them in before
    // the band is read.
    page()->switchParameters(0);
    EXPECT_FLOAT_EQ(display()->getBandFraction(), 0.5f);
    auto canvas = drawScale();
    const Merra::CRect& a = display()->getArea();
    // Left of the lines (which start 15 pixels in) only the band is drawn.
    const double x = a.left + 8.0;
    // The band hangs from the top of the area. At fraction 0.5 the pixels just below the top and
    // just above the middle are lit, and those just below the middle and near the bottom stay
    // black.
    EXPECT_GT(brightness(*canvas, x, a.top + 2), 30);
    EXPECT_GT(brightness(*canvas, x, a.top + a.getHeight() / 2 - 2), 30);
    EXPECT_EQ(brightness(*canvas, x, a.top + a.getHeight() / 2 + 2), 0);
    EXPECT_EQ(brightness(*canvas, x, a.bottom - 2), 0);
    // The percent lines: 0 in the middle drawn wider than 20.
    EXPECT_GT(brightness(*canvas, a.right - 30, std::floor(a.bottom - a.getHeight() * 0.2)), 0);

    // Both cases agree with strength plus position minus 1, held at 0: 1.0 + 0.5 - 1 gives the 0.5
    // above, while 0.4 + 0.5 - 1 falls below zero and leaves no band.
    setPlain(parameter(0, 154), 0.4);
    page()->switchParameters(0);
    EXPECT_FLOAT_EQ(display()->getBandFraction(), 0.0f);
    canvas = drawScale();
    EXPECT_EQ(brightness(*canvas, x, a.top + 2), 0) << "no band at fraction 0";
}

TEST_F(GranularPage, WhileRecordingTheMarkersAreRedAndTheRecordedCurveIsFilled)
{
    makeGranular(0, 0);
    COscillator* osc = oscillator(0);
    libFX::CNPointEnvelope& envelope = osc->granularEnvelope->envelope;
    osc->setRecording(true, false);
    // The first value fills the whole length.
    osc->valueRecorder->record(0, envelope, 0.5f);
    // Makes sure the recorder holds something; with no entries the checks of the fill would say
    // nothing about how a recording is drawn.
    ASSERT_FALSE(osc->valueRecorder->copyEntries().empty());
    auto canvas = drawDisplay();
    const Merra::CRect& a = display()->getArea();
    const double x = a.left + 20.0;
    // The recorded level of 0.5 puts the curve halfway down the area.
    const double lineY = a.top + a.getHeight() * 0.5;
    EXPECT_GT(brightness(*canvas, x, lineY + 10), 0) << "filled under the recorded level";
    // The two spots are compared with each other and not with black, because a full draw also
    // paints the scale behind the curve.
    EXPECT_GT(brightness(*canvas, x, a.bottom - 4), brightness(*canvas, x, a.top + 10)) << "nothing above it";

    // A marker: a red line through the whole area and a red centre.
    auto markerCanvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 400, 200);
    markerCanvas->paint(Merra::CColor(0, 0, 0, 255));
    display()->drawPlayMarker(markerCanvas->context(), Merra::CPoint(100, 60));
    markerCanvas->finish();
    const Merra::CColor centre = markerCanvas->at(100, 60);
    // Red alone would not tell the colours apart, since a white marker is just as strong in red.
    // The low green value is what excludes white.
    EXPECT_GT(centre.red, 200);
    EXPECT_LT(centre.green, 100);
    // This pixel is in the marker's column but far below its centre at y = 60, so the colour there
    // comes from the line. The line's extent follows the display's area, not the height of this
    // separate canvas.
    const Merra::CColor far = markerCanvas->at(100, int(a.bottom) - 3);
    EXPECT_GT(far.red, 100) << "the red line reaches down the area";
    EXPECT_LT(far.green, 100);

    osc->setRecording(false, true);
    // Painted black again because the canvas is reused: the red line from the first pass would
    // otherwise still be there and fail the last check.
    markerCanvas->paint(Merra::CColor(0, 0, 0, 255));
    display()->drawPlayMarker(markerCanvas->context(), Merra::CPoint(100, 60));
    markerCanvas->finish();
    EXPECT_GT(markerCanvas->at(100, 60).green, 200) << "white when not recording";
    EXPECT_EQ(brightness(*markerCanvas, 100, a.bottom - 3), 0) << "no line when not recording";
}

TEST_F(GranularPage, ResetIsOneNamedUndoStepThatUndoReverts)
{
    makeGranular(0, 0);
    libFX::CNPointEnvelope& envelope = oscillator(0)->granularEnvelope->envelope;
    envelope.clearPoints();
    for (const auto& [time, level] : std::vector<std::pair<double, float>>{{100.0, 0.3f}, {200.0, 0.7f}, {300.0, 0.2f}}) {
        libFX::NPoint point;
        point.timeMs = time;
        point.level = level;
        // Index -1 appends, so the points keep the order of the list and getPoint(1) is the one
        // with level 0.7.
        envelope.insertPoint(-1, point);
    }
    envelope.updateAllPoints();
    CUndoManager* undo = core().getUndoManager();
    // Counted after the points were put in directly, so the difference measured below belongs to
    // the reset alone.
    const int32_t before = undo->getStepCount();

    page()->getPresetInterface().loadDefaultSettings();
    EXPECT_EQ(envelope.numPoints, 1) << "the default envelope";
    ASSERT_EQ(undo->getStepCount(), before + 1);
    const char* name = nullptr;
    undo->getStepName(undo->getCurrentIndex(), &name);
    EXPECT_STREQ(name, "Edit Granular Envelope points");

    // Undoing to the current index takes back that step itself, which is the reset, and the three
    // points return.
    undo->undoToStep(undo->getCurrentIndex());
    // Must hold before the next line, which reads through the pointer to the second point.
    ASSERT_EQ(envelope.numPoints, 3);
    EXPECT_FLOAT_EQ(envelope.getPoint(1)->level, 0.7f);
}

TEST_F(GranularPage, TheMarkerTickClearsTheMarkerOnlyWithoutVoices)
{
    showCentreTab("EDITOR");
    makeGranular(0, 0);
    Merra::CGranularEnvelopeContainer* container = page()->getEnvelopeEditor();
    page()->setVisible(true);
    // The page is shown by hand here, so this confirms that the whole chain of parents is visible
    // before the timer is tried.
    ASSERT_TRUE(container->isVisibleInHierarchy());
    COscillator* osc = oscillator(0);

    display()->setPlayPosition(1, 0.5f);
    osc->clearActiveVoices();
    // The timer callback is called directly, so the test needs no waiting and decides exactly when
    // the tick happens.
    container->onTimer(15);
    EXPECT_EQ(display()->playIndex, -1) << "no voice";

    display()->setPlayPosition(1, 0.5f);
    osc->addActiveVoice(0);
    // Voice 0 is chosen on purpose: it is a valid voice number, and a check that treats 0 as
    // "none" would wrongly clear the marker.
    ASSERT_EQ(osc->getNewestVoiceOrNone(), 0);
    container->onTimer(15);
    EXPECT_EQ(display()->playIndex, 1) << "voice 0 keeps the marker";
    // The voice was only registered and no note was started for it, so the entry is removed again
    // before the fixture is torn down.
    osc->clearActiveVoices();
}

TEST_F(GranularPage, SwitchingOscillatorsRebindsTheControlsWithoutASecondTriggerMenu)
{
    Merra::CGranularEnvelopeOptionBar* bar = page()->getEnvelopeEditor()->getOptionBar();
    Merra::CTriggerModeContext* trigger = bar->getTriggerMenu();
    ASSERT_NE(trigger, nullptr);
    // Together with the menu's address, the number of child views shows whether rebinding reuses
    // the section or adds another one.
    const int32_t views = bar->getNbViews();
    page()->switchParameters(2);
    EXPECT_EQ(bar->getTriggerMenu(), trigger);
    EXPECT_EQ(bar->getNbViews(), views) << "no second trigger section";
    EXPECT_EQ(trigger->getModeParameter(), parameter(2, 153));
    // The cast gives the envelope's address as a CTriggerHandler, the type the menu holds, so both
    // sides compare the same base pointer.
    EXPECT_EQ(trigger->getTriggerHandler(), static_cast<CTriggerHandler*>(oscillator(2)->granularEnvelope.get()));
    EXPECT_EQ(display()->getEnvelope(), &oscillator(2)->granularEnvelope->envelope);
    EXPECT_EQ(display()->getSpeedParameter(), parameter(2, 151));
    EXPECT_EQ(display()->undoIndex, 2);

    EXPECT_EQ(page()->getVelocitySlider()->getParameter(), parameter(2, 155));
    EXPECT_EQ(page()->getShapeMenu()->getParameter(), parameter(2, 148));
    for (int32_t number : {139, 141, 142, 143, 144, 145, 146, 147, 151, 154, 157}) {
        SCOPED_TRACE(number);
        ASSERT_NE(page()->getKnob(number), nullptr);
        EXPECT_EQ(page()->getKnob(number)->getKnobParameter(), parameter(2, number));
    }

    // An edit through the shape menu reaches oscillator 2 alone, as one host gesture.
    const double before0 = parameter(0, 148)->getNormalized();
    // Drops what the host was told during the rebinding, so the list compared at the end holds
    // this one edit.
    world->host.calls.clear();
    page()->getShapeMenu()->setCurrent(3);
    page()->getShapeMenu()->beginEdit();
    page()->getShapeMenu()->valueChanged();
    page()->getShapeMenu()->endEdit();
    // The conversion back from the normalized value may land slightly under the whole number. The
    // small addition keeps the cut to an integer from turning 2.999 into 2.
    EXPECT_EQ(int32_t(parameter(2, 148)->fromNormalized(parameter(2, 148)->getNormalized()) + 0.02), 3);
    EXPECT_EQ(parameter(0, 148)->getNormalized(), before0);
    std::vector<std::string> kinds;
    for (const auto& call : world->host.calls)
        kinds.push_back(call.kind);
    // The order matters as much as the content: the value must arrive between the begin and the
    // end for a host to see one gesture.
    EXPECT_EQ(kinds, (std::vector<std::string>{"beginEdit", "automate", "endEdit"}));
}

TEST_F(GranularPage, TheSpeedModeStepsTheSpeedDialAndAPresetChangeReadsItBack)
{
    auto* speed = dynamic_cast<Merra::Merra_AnimKnob*>(page()->getSpeedDial());
    ASSERT_NE(speed, nullptr);
    EXPECT_FLOAT_EQ(speed->getDragRange(), 500.0f);
    Merra::CCustomOptionMenu* menu = page()->getSpeedModeMenu();
    ASSERT_EQ(menu->getNbEntries(), 2);
    // The open list shows the first line, the closed menu the second, ending in one backslash.
    EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "SPEED SMOOTH");
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "SPEED /\\");
    EXPECT_STREQ(menu->getEntry(1)->getTitle(), "SPEED _|");

    // Runs the callback that a choice in the open list would run, without opening the list.
    menu->getSelectCallback()(menu->getEntry(1));
    EXPECT_TRUE(oscillator(0)->getEnvelopeSpeedMode());
    EXPECT_TRUE(speed->isStepped());
    EXPECT_EQ(speed->getStepCount(), 19);
    EXPECT_EQ(menu->getCurrentIndex(), 1);

    // Changes the oscillator behind the editor's back, as loading a preset does; the dial and the
    // menu are checked only after the notification that makes them read it.
    oscillator(0)->setEnvelopeSpeedMode(false);
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_FALSE(speed->isStepped());
    EXPECT_EQ(menu->getCurrentIndex(), 0);
}

TEST_F(GranularPage, TheRootNoteIsOnlyEditableOnAGranularOscillator)
{
    oscillator(1)->setGeneratorMode(0);
    page()->switchParameters(1);
    EXPECT_FALSE(page()->getRootNote()->getEnabled());
    oscillator(1)->setGeneratorMode(2);
    // The mode was changed directly on the oscillator, so the page is told about it here and can
    // enable the key selector.
    frame()->notify(nullptr, Notify::OSCModeChangedToSample);
    EXPECT_TRUE(page()->getRootNote()->getEnabled());
    oscillator(1)->granularRootNote = 48;
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(page()->getRootNote()->getNote(), 48);
    // Without a sample nothing changes.
    page()->getRootNote()->chooseKey(62);
    // The selector was given 62, yet the stored root note keeps the 48 set above.
    EXPECT_EQ(oscillator(1)->granularRootNote, 48);
}

TEST_F(GranularPage, AnEnvelopePresetIsSavedInItsFolderAndItsNameFollowsTheOscillator)
{
    CGerneralPresetInterface& kind = page()->getPresetInterface();
    const std::string folder = CQuorvel::getContentPath(12);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the preset folder lies under the content path.
    EXPECT_EQ(std::string(kind.getPresetFolder()).rfind(folder, 0), 0u) << kind.getPresetFolder();
    EXPECT_EQ(kind.getMenuFlags(), 28);
    EXPECT_STREQ(kind.getFileType()->getExtension(0), "granularEnv");

    ASSERT_TRUE(kind.savePreset("Swell", true));
    const std::string path = std::string(kind.getPresetFolder()) + "Swell.granularEnv";
    EXPECT_TRUE(Core::file_exists(path.c_str())) << path;
    kind.rescanPresets();
    // Exactly one preset is expected, because the content location starts out empty. That is why
    // index 0 below can stand for "Swell".
    ASSERT_EQ(kind.getNumPresets(), 1);

    page()->switchParameters(2);
    kind.loadPreset(0);
    // Loading stores the full path under the shown oscillator, number 2, while the name displayed
    // later is only "Swell".
    EXPECT_EQ(core().getPresetHolder()->granularEnvelopePresetName[2], path);
    page()->switchParameters(1);
    // The name is cleared while oscillator 1 is shown. When "Swell" appears after the switch back,
    // it must have come from what is stored for oscillator 2.
    kind.setCurrentPresetName("");
    page()->switchParameters(2);
    EXPECT_STREQ(kind.getCurrentPresetName(), "Swell");
    EXPECT_EQ(kind.getCurrentIndex(), 0);
}

TEST_F(GranularPage, RecordingStartsAndEndsWithTheButtonAndAnEngineEndTurnsTheButtonOff)
{
    makeGranular(0, 0);
    CLambdaButton_Bitmap* record = page()->getRecordButton();
    COscillator* osc = oscillator(0);
    // A position other than 0, so that the return to 0 at the end of the recording can be seen.
    setPlain(parameter(0, 139), 0.6);
    Merra::CPoint at(2, 2);
    record->onMouseDown(at, Merra::kLButton);
    EXPECT_TRUE(record->on);
    EXPECT_EQ(osc->recording, 1);
    record->onMouseDown(at, Merra::kLButton);
    EXPECT_FALSE(record->on);
    EXPECT_EQ(osc->recording, 0);
    EXPECT_DOUBLE_EQ(parameter(0, 139)->getNormalized(), 0.0) << "the grain position goes back to 0";

    record->onMouseDown(at, Merra::kLButton);
    // The recording must really be running again, or the button being off at the end would prove
    // nothing.
    ASSERT_EQ(osc->recording, 1);
    // The engine ends the recording by itself.
    osc->setRecording(false, false);
    record->notify(nullptr, Notify::StopEnvelopeRecorder);
    EXPECT_FALSE(record->on);
}

TEST_F(GranularPage, ADraggedPointSnapsToTheLoopGridUnlessShiftIsHeldOrTheLoopIsOff)
{
    showGranularPage(0);
    core().getPresetHolder()->granularGridSize[0] = 16;
    centerareatest::writeFramePngIfAsked(frame(), "granular-page", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "granular-page-half", 0.5);
    libFX::CNPointEnvelope& envelope = oscillator(0)->granularEnvelope->envelope;
    struct Case {
        const char* name;
        int32_t loop;
        uint32_t modifiers;
        bool snaps;
    };
    const Case cases[] = {{"loop on", 1, 0, true}, {"shift held", 1, gui::kXShiftMask, false}, {"loop off", 0, 0, false}};
    double time = 400.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case presses elsewhere: the same spot twice would be a double click.
        time += 300.0;
        oscillator(0)->setGranularLoop(c.loop);
        const Merra::CRect& a = display()->getArea();
        // One pixel of height expressed as a level. In an area 200 pixels high that is 0.005, so
        // the point below starts at 0.2575.
        const float pixel = 1.0f / float(a.getHeight());
        // A point 1.5 pixels above the line of a quarter (i = 4 of 16), moved a pixel down:
        // within the snap distance all along. Shift makes the drag a fine one (0.2 pixel).
        envelope.clearPoints();
        envelope.startLevel = 0.0f;
        libFX::NPoint point;
        point.timeMs = time;
        point.level = 0.25f + 1.5f * pixel;
        envelope.insertPoint(-1, point);
        envelope.updateAllPoints();
        display()->syncFromEnvelope();
        // Pressed where the painted display shows it: a paint takes in the envelope's change.
        drawDisplay();
        // Handle 1 belongs to the envelope's point 0; the assertion on handle->point guards this
        // offset by one.
        Merra::EnvelopePointView* handle = display()->handleAt(1);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(handle->point, envelope.getPoint(0));
        Merra::CPoint centre;
        handle->handleRect.getCenter(centre);
        const Merra::CPoint from = inFrame(display(), centre);
        // A larger y is further down, so this lowers the level by one pixel, towards the grid
        // line.
        const Merra::CPoint to(from.x, from.y + 1.0);
        send(gui::RawInput::kButtonPress, from, c.modifiers);
        // The pointer as the window system reports it while the drag runs.
        fake->setPointer(int(to.x), int(to.y), gui::kXButton1Mask | c.modifiers);
        send(gui::RawInput::kMotion, to, gui::kXButton1Mask | c.modifiers, 0);
        // The button is already up in the reported pointer state when the release event arrives.
        fake->setPointer(int(to.x), int(to.y), 0);
        send(gui::RawInput::kButtonRelease, to, gui::kXButton1Mask | c.modifiers);
        const float level = envelope.getPoint(0)->level;
        if (c.snaps) {
            EXPECT_FLOAT_EQ(level, 0.25f);
        } else {
            // With the loop off the point ends about 0.5 pixel above the line, and with shift,
            // where only 0.2 pixel of the move counts, about 1.3. Both lie between these bounds,
            // while a snapped point would be at 0.
            EXPECT_GT(std::fabs(level - 0.25f), 0.1f * pixel) << level;
            EXPECT_LT(std::fabs(level - 0.25f), 2.0f * pixel) << level;
        }
    }
}

TEST_F(GranularPage, AnEngineEndedRecordingReleasesAHeldPositionDrag)
{
    showGranularPage(0);
    Merra::CModableKnob* knob = page()->getKnob(139);
    ASSERT_NE(knob, nullptr);
    Merra::CPoint centre;
    knob->getDialRect().getCenter(centre);
    const Merra::CPoint at = inFrame(knob->dial, centre);
    Merra::CPoint local = at;
    CLambdaButton_Bitmap* record = page()->getRecordButton();
    // The recording has to run before the knob is grabbed, since the test is about its end
    // arriving in the middle of a drag.
    record->onMouseDown(local, Merra::kLButton);
    ASSERT_EQ(oscillator(0)->recording, 1);

    world->host.calls.clear();
    send(gui::RawInput::kButtonPress, at, 0);
    send(gui::RawInput::kMotion, Merra::CPoint(at.x, at.y - 10), gui::kXButton1Mask, 0);
    const int32_t hostIndex = parameter(0, 139)->hostIndex;
    ASSERT_FALSE(world->host.calls.empty());
    EXPECT_EQ(world->host.calls.front().kind, "beginEdit");
    EXPECT_EQ(world->host.calls.front().index, hostIndex);

    // The engine ends the recording by itself and tells the editor.
    // The pointer as the window system reports it: the left button still down.
    fake->setPointer(int(at.x), int(at.y - 10), gui::kXButton1Mask);
    // Confirms that the frame sees the left button as held. Otherwise the drag could end because
    // the button looks released, and not because of the notification.
    ASSERT_TRUE(frame()->getMouseButtons() & Merra::kLButton);
    oscillator(0)->setRecording(false, false);
    frame()->notify(nullptr, Notify::StopEnvelopeRecorder);
    fake->pump();
    EXPECT_FALSE(record->on);
    ASSERT_FALSE(world->host.calls.empty());
    EXPECT_EQ(world->host.calls.back().kind, "endEdit") << "the drag ended";
    EXPECT_EQ(world->host.calls.back().index, hostIndex);
    fake->setPointer(int(at.x), int(at.y - 30), 0);
    // Counted after the forced end, so that a second endEdit or a late value from the leftover
    // motion and release would show.
    const size_t calls = world->host.calls.size();
    send(gui::RawInput::kMotion, Merra::CPoint(at.x, at.y - 30), gui::kXButton1Mask, 0);
    send(gui::RawInput::kButtonRelease, Merra::CPoint(at.x, at.y - 30), gui::kXButton1Mask);
    EXPECT_EQ(world->host.calls.size(), calls) << "the real release finds no drag";
}

TEST_F(GranularPage, ACopiedEnvelopeEditorHasItsOwnDisplayBarAndTriggerMenu)
{
    Merra::CGranularEnvelopeContainer* original = page()->getEnvelopeEditor();
    auto* copy = dynamic_cast<Merra::CGranularEnvelopeContainer*>(original->newCopy());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getDisplay(), nullptr);
    ASSERT_NE(copy->getOptionBar(), nullptr);
    ASSERT_NE(copy->getOptionBar()->getTriggerMenu(), nullptr);
    EXPECT_NE(copy->getDisplay(), original->getDisplay());
    EXPECT_NE(copy->getOptionBar(), original->getOptionBar());
    EXPECT_NE(copy->getOptionBar()->getTriggerMenu(), original->getOptionBar()->getTriggerMenu());
    // Both still show oscillator 0, so they share its envelope: the copy has views of its own, but
    // the data belongs to the oscillator.
    EXPECT_EQ(copy->getDisplay()->getEnvelope(), original->getDisplay()->getEnvelope());
    // Rebinding the copy leaves the original where it was.
    copy->setOscillator(3);
    EXPECT_EQ(copy->getDisplay()->getOscIndex(), 3);
    EXPECT_EQ(original->getDisplay()->getOscIndex(), 0);
    EXPECT_EQ(original->getOptionBar()->getTriggerMenu()->getModeParameter(), parameter(0, 153));
    EXPECT_EQ(copy->getOptionBar()->getTriggerMenu()->getModeParameter(), parameter(3, 153));
    // The copy was never added to a parent view, so the reference that newCopy() handed out is
    // given up here.
    copy->forget();
}

}  // namespace granularpagetest
