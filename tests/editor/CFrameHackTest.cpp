// The root frame's entry operations on a fixed tick: the highlight table's limit and clean-up,
// highlight rectangles in frame coordinates, the drag filter and its label, the import of
// unclaimed content archives, the tooltip setting, the readout's texts, the shadow list and the
// logos that only the factory skins may hide.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "Controls/Merra_AnimKnob.h"
#include "FrameHackFixtures.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CTimerObject.h"
#include "platform/gui/dnd/DragData.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/CDragView.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CMidiDragContainer.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CoreNotifications.h"
#include "source/modmatrix/ModRecords.h"
#include "support/ContentImportRequestRecorder.h"
#include "support/InEditorWindowFixtures.h"
#include "support/TimerStepper.h"

using framehacktest::DropLoggingView;
using framehacktest::FrameWorld;
using Merra::CPoint;
using Merra::CRect;

namespace {

// Rectangles are compared as text, so a failure prints the four edges of both.
std::string edges(const CRect& r) { return editortest::text(r); }

// Entries marked dead are passed over: a timer that has been stopped may still stand in the list.
// The object is compared by address and not used otherwise, which allows asking about a frame that
// has already been destroyed.
bool timerRegistered(const Merra::CTimerObject* object, int32_t interval)
{
    for (const Merra::TimerEntry& entry : Merra::getTimerEntries())
        if (entry.object == object && !entry.dead && entry.interval == interval)
            return true;
    return false;
}

// A file dropped from another application.
struct FileDrop {
    // drag points at data, so data has to be built first and destroyed last; the order of the two
    // members below takes care of that.
    explicit FileDrop(const std::string& path) : data(withFile(path)) {}
    static gui::MemoryDragData withFile(const std::string& path)
    {
        gui::MemoryDragData files;
        files.addFile(path);
        return files;
    }
    gui::MemoryDragData data;
    Merra::CDragContainer drag{&data};
};

// The frame leaves its modal view to whoever set it: the import dialog a drop opened goes here.
void dismissImportDialog(Merra::CFrame& frame)
{
    // The frame lets go of the dialog before its reference is dropped, so it is not left with a
    // pointer to a view that may be gone. Without a modal view nothing happens.
    if (Merra::CView* modal = frame.getModalView()) {
        frame.setModalView(nullptr);
        modal->forget();
    }
}

}  // namespace

// The table takes 19 entries. Ten are added at 0 ms and nine at 300 ms, so the two groups end at
// different times and the clean-up has something to keep.
TEST(CFrameHack, ATwentiethHighlightIsIgnoredUntilFinishedOnesArePaintedAway)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    for (int i = 0; i < 10; ++i)
        frame->addHighlight(CRect(i, 0, i + 5, 5), nullptr);
    tick.advance(300);
    for (int i = 0; i < 9; ++i)
        frame->addHighlight(CRect(0, i, 5, i + 5), nullptr);
    EXPECT_EQ(frame->getHighlightCount(), 19);
    frame->addHighlight(CRect(1, 1, 2, 2), nullptr);
    EXPECT_EQ(frame->getHighlightCount(), 19);

    // The first ten have run their 500 ms, but only a paint removes them.
    tick.advance(201);
    // At 501 ms ten entries are past their end but still take up their places, so the new one is
    // turned away. The room is made by the paint that follows, not by adding.
    frame->addHighlight(CRect(1, 1, 2, 2), nullptr);
    EXPECT_EQ(frame->getHighlightCount(), 19);
    editortest::paintOnce(*frame);
    ASSERT_EQ(frame->getHighlightCount(), 9);
    // The later ones moved up in their order.
    EXPECT_EQ(edges(frame->getHighlight(0).rect), edges(CRect(0, 0, 5, 5)));
    // Index 8 is the last of the nine later entries, the one added with i = 8. Had the gaps been
    // filled from the end, the order would be another.
    EXPECT_EQ(edges(frame->getHighlight(8).rect), edges(CRect(0, 8, 5, 13)));

    frame->addHighlight(CRect(7, 7, 9, 9), nullptr);
    EXPECT_EQ(frame->getHighlightCount(), 10);
    // The new entry was added at 501 ms. At 1001 ms the nine older ones are 701 ms old and go,
    // while this one is at 500 and stays for one more paint.
    tick.advance(500);
    editortest::paintOnce(*frame);
    EXPECT_EQ(frame->getHighlightCount(), 1) << "the newest is exactly 500 ms old: not past its end";
    tick.advance(1);
    editortest::paintOnce(*frame);
    EXPECT_EQ(frame->getHighlightCount(), 0);
}

TEST(CFrameHack, AHighlightForAViewIsPlacedInFrameCoordinates)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    auto* outer = new Merra::CViewContainer(CRect(60, 20, 400, 300));
    auto* panel = new Merra::CViewContainer(CRect(40, 30, 240, 230));
    outer->addView(panel);
    frame->addView(outer);

    // The rectangle is given in the panel's coordinates. The origins of the panel and its parent
    // are added, 60 + 40 = 100 across and 20 + 30 = 50 down, so (0, 0, 20, 10) becomes (100, 50,
    // 120, 60). With a null view the rectangle is taken as it is.
    frame->addHighlight(CRect(0, 0, 20, 10), panel);
    frame->addHighlight(CRect(5, 6, 25, 16), nullptr);
    ASSERT_EQ(frame->getHighlightCount(), 2);
    EXPECT_EQ(edges(frame->getHighlight(0).rect), edges(CRect(100, 50, 120, 60)));
    EXPECT_EQ(edges(frame->getHighlight(1).rect), edges(CRect(5, 6, 25, 16)));
    EXPECT_EQ(frame->getHighlight(0).animation.duration, 500);
}

TEST(CFrameHack, DragsOfOtherTypesReachNoViewAndShowNoLabel)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    auto* target = new DropLoggingView(CRect(0, 0, 600, 400), true);
    frame->addView(target);

    // The same four calls are made as for an accepted drag, so the empty log shows that the filter
    // holds at each stage and not just on entering.
    FileDrop text("/home/u/notes.txt");
    frame->onDragEnter(&text.drag, CPoint(50, 60));
    frame->onDragMove(&text.drag, CPoint(55, 60));
    EXPECT_EQ(frame->getDragView(), nullptr);
    EXPECT_FALSE(frame->onDrop(&text.drag, CPoint(55, 60)));
    frame->onDragLeave(&text.drag, CPoint(55, 60));
    EXPECT_TRUE(target->log.empty());

    FileDrop sample("/home/u/Kick.WAV");
    frame->onDragEnter(&sample.drag, CPoint(50, 60));
    ASSERT_NE(frame->getDragView(), nullptr);
    // The extension is matched without regard to case, and the label is the file name without its
    // folder and extension.
    EXPECT_EQ(frame->getDragView()->getLabel(), "Kick");
    EXPECT_FALSE(frame->getDragView()->isLineMode());
    frame->onDragMove(&sample.drag, CPoint(70, 80));
    EXPECT_EQ(frame->getDragView()->getCurrentPoint().x, 70);
    // The shown point moves on when the frame is painted, and no paint has taken place here.
    EXPECT_EQ(frame->getDragView()->getShownPoint().x, 50) << "eased from the first point";
    EXPECT_TRUE(frame->onDrop(&sample.drag, CPoint(70, 80)));
    EXPECT_EQ(frame->getDragView(), nullptr);
    // The drop is followed by a leave, so a view that lights up on entering can clear itself in
    // one place whichever way the drag ends.
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "move", "drop", "leave"}));
    EXPECT_EQ(frame->getNbViews(), 2) << "the readout and the target; the label is gone";
}

// The left half of the frame refuses drops and the right half takes them. The import dialog is for
// an archive that no view took: a refused sample opens nothing, and neither does an archive the
// right half accepts.
TEST(CFrameHack, AnUnclaimedContentArchiveOpensTheImportDialog)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    auto* refusing = new DropLoggingView(CRect(0, 0, 300, 400), false);
    auto* taking = new DropLoggingView(CRect(300, 0, 600, 400), true);
    frame->addView(refusing);
    frame->addView(taking);
    testsupport::ContentImportRequestRecorder imports;

    struct Row {
        std::string path;
        CPoint where;
        bool handled;
        // The path must arrive as it was dropped: ".ZIP" is recognised as an archive but not
        // rewritten in lower case.
        std::string imported;  // empty: no dialog
    } const rows[] = {
        {"/dl/Expansion.ZIP", CPoint(100, 100), false, "/dl/Expansion.ZIP"},
        {"/dl/Pack.quorvelcontent", CPoint(100, 100), false, "/dl/Pack.quorvelcontent"},
        {"/dl/kick.wav", CPoint(100, 100), false, ""},
        {"/dl/Expansion.zip", CPoint(400, 100), true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        imports.clear();
        FileDrop drop(row.path);
        frame->onDragEnter(&drop.drag, row.where);
        // Opening the dialog does not turn the answer into true: the return value tells whether a
        // view took the drop.
        EXPECT_EQ(frame->onDrop(&drop.drag, row.where), row.handled);
        const auto& requests = imports.requests();
        if (row.imported.empty()) {
            EXPECT_TRUE(requests.empty());
            EXPECT_EQ(frame->getModalView(), nullptr);
        } else {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].path, row.imported);
            EXPECT_EQ(requests[0].frame, frame.get());
            // The cast gives null for a null pointer as well as for another type, so this checks
            // both that a modal view is set and that it is the import dialog.
            EXPECT_NE(dynamic_cast<Merra::CContentImportDlg*>(frame->getModalView()), nullptr);
        }
        // The dialog has to go before the next row, which may expect the frame to have no modal
        // view.
        dismissImportDialog(*frame);
    }

    // A host's region naming an archive imports that file, not the XML that named it.
    imports.clear();
    // The drag carries text and no file entry, so both the label and the import path have to be
    // taken from the filename element. The space in the name must survive.
    const std::string xml = "<vst-xml><region><filename>/dl/Region Pack.zip</filename></region></vst-xml>";
    gui::MemoryDragData data;
    data.setText(xml.data(), xml.size());
    Merra::CDragContainer region(&data);
    frame->onDragEnter(&region, CPoint(100, 100));
    ASSERT_NE(frame->getDragView(), nullptr);
    EXPECT_EQ(frame->getDragView()->getLabel(), "Region Pack");
    EXPECT_FALSE(frame->onDrop(&region, CPoint(100, 100)));
    ASSERT_EQ(imports.requests().size(), 1u);
    EXPECT_EQ(imports.requests()[0].path, "/dl/Region Pack.zip");
    dismissImportDialog(*frame);
}

// A controller assignment is drawn as a line from its starting point and carries a label, but its
// drop is not the frame's business: onDrop answers false, and the view below hears of no drop.
TEST(CFrameHack, AMidiAssignmentDragShowsItsNumberAndLineButTheFrameDoesNotDropIt)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    auto* target = new DropLoggingView(CRect(0, 0, 600, 400), true);
    frame->addView(target);
    Merra::CMidiDragContainer midi(74, CPoint(12, 34));

    // No onDragEnter comes first. The frame makes the label on the first move, and the target gets
    // an enter for it, not a move, as its log shows at the end.
    frame->onDragMove(&midi, CPoint(200, 150));
    ASSERT_NE(frame->getDragView(), nullptr);
    EXPECT_EQ(frame->getDragView()->getLabel(), "CC 74");
    EXPECT_TRUE(frame->getDragView()->isLineMode());
    EXPECT_EQ(frame->getDragView()->getLineOrigin().x, 12);
    EXPECT_EQ(frame->getDragView()->getLineOrigin().y, 34);
    EXPECT_FALSE(frame->onDrop(&midi, CPoint(200, 150)));
    EXPECT_NE(frame->getDragView(), nullptr) << "its source view ends the drag";
    frame->onDragLeave(&midi, CPoint(200, 150));
    EXPECT_EQ(frame->getDragView(), nullptr);
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "leave"}));
}

TEST(CFrameHack, AModulationSourceDragIsLabelledWithTheNameAMusicianKnows)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    // The braces set the records to zero, so the second source has an empty displayName and its
    // plain name is shown instead. The first has both, and there displayName wins.
    mod_source_t velocity{};
    std::strcpy(velocity.name, "MMX_MIDI_VELO");
    std::strcpy(velocity.displayName, "Midi Velocity");
    mod_source_t unnamed{};
    std::strcpy(unnamed.name, "MMX_PLAIN");
    for (const auto& [source, expected] : {std::pair{&velocity, "Midi Velocity"}, std::pair{&unnamed, "MMX_PLAIN"}}) {
        SCOPED_TRACE(expected);
        Merra::CModDragContainer* drag = Merra::CModDragContainer::create(source, CPoint(12, 34));
        // As with the MIDI drag, the move alone is enough to make the label.
        frame->onDragMove(drag, CPoint(200, 150));
        ASSERT_NE(frame->getDragView(), nullptr);
        EXPECT_EQ(frame->getDragView()->getLabel(), expected);
        EXPECT_TRUE(frame->getDragView()->isLineMode());
        // Leaving removes the label, so the next source starts with a fresh one. The container
        // comes from create and is dropped by hand after the frame has finished with it.
        frame->onDragLeave(drag, CPoint(200, 150));
        drag->forget();
    }
}

// The setting is compared letter by letter: "True" and "TRUE" both count as off. The 50 ms timer
// is checked next to the flag, since the polling has to start and stop with it.
TEST(CFrameHack, TooltipsAreOnOnlyForExactlyTrue)
{
    testsupport::TimerStepper stepper;
    FrameWorld world;
    // The value is written before the frame is made, because the frame takes the setting in when
    // it is built.
    framehacktest::setShowToolTip("True");
    auto frame = world.makeFrame();
    EXPECT_FALSE(frame->areToolTipsEnabled());
    EXPECT_FALSE(timerRegistered(frame.get(), 50));

    CConfigStore::getValue("ShowToolTip") = "true";
    // The frame reads the setting again on this message. That is how a change in the store reaches
    // a frame that is already open.
    frame->notify(nullptr, Notify::ConfigChanged);
    EXPECT_TRUE(frame->areToolTipsEnabled());
    EXPECT_TRUE(timerRegistered(frame.get(), 50));

    CConfigStore::getValue("ShowToolTip") = "TRUE";
    frame->notify(nullptr, Notify::ConfigChanged);
    EXPECT_FALSE(frame->areToolTipsEnabled());
    EXPECT_FALSE(timerRegistered(frame.get(), 50));

    // A frame built while the setting is on starts polling at once.
    CConfigStore::getValue("ShowToolTip") = "true";
    auto second = world.makeFrame();
    // The address is kept to search the timer list once the frame is gone. It must not be used for
    // more than that comparison, as the object behind it no longer exists.
    const CFrameHack* secondFrame = second.get();
    EXPECT_TRUE(timerRegistered(secondFrame, 50));
    second.reset();
    // A timer left behind here would call into a destroyed frame.
    EXPECT_FALSE(timerRegistered(secondFrame, 50));
}

// The readout is followed through its life: its settings, a hint, clearing by an empty and by a
// null text, a new hint, and hints that come after the editor has begun to close.
TEST(CFrameHack, AnEmptyHintClearsTheReadoutAndItStopsWhenTheEditorCloses)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    CFadingReadout* readout = frame->getReadout();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(edges(readout->getViewSize()), edges(CRect(10, 370, 210, 390)));
    EXPECT_EQ(readout->getFontSize(), 11);
    EXPECT_EQ(readout->getTextFace(), 1);
    EXPECT_TRUE(readout->getTransparency());
    EXPECT_FALSE(readout->getMouseEnabled());
    EXPECT_STREQ(readout->getClassName(), "CFadingReadout");
    for (const char* type : {"CFadingReadout", "Merra_TextEdit", "CTextEdit", "CParamDisplay", "CControl", "CView"})
        EXPECT_TRUE(readout->isTypeOf(type)) << type;

    frame->setHintText("Cutoff 50 %");
    EXPECT_STREQ(readout->getText(), "Cutoff 50 %");
    // The start time is kept so that the checks below can tell a restarted fade from one that was
    // left alone.
    const int64_t started = readout->fadeTimer.start_;
    tick.advance(1500);
    // The mark is taken away first, so that finding the readout dirty afterwards can be put down
    // to the clearing.
    readout->setDirty(false);
    frame->setHintText("");
    EXPECT_STREQ(readout->getText(), "") << "a cleared hint does not linger";
    EXPECT_TRUE(readout->isDirty()) << "drawn again without it";
    frame->setHintText(nullptr);
    EXPECT_STREQ(readout->getText(), "");
    EXPECT_EQ(readout->fadeTimer.start_, started) << "clearing starts no fade";
    frame->setHintText("Resonance 10 %");
    EXPECT_STREQ(readout->getText(), "Resonance 10 %");
    // A real text starts the fade at the present tick, 1500 ms after the first, even though the
    // earlier one was still running.
    EXPECT_EQ(readout->fadeTimer.start_, started + 1500);
    EXPECT_TRUE(world.editor.hints.empty()) << "the readout takes the hints, not the editor";

    // From this message on hints are dropped: the readout keeps its old text, and the later one is
    // neither shown nor stored there.
    frame->notify(nullptr, Notify::EditorWillBeClosed);
    EXPECT_TRUE(frame->isEditorClosing());
    frame->setHintText("Import done!");
    EXPECT_STREQ(readout->getText(), "Resonance 10 %");
    frame->removeAll(true);
    EXPECT_EQ(frame->getReadout(), nullptr);
    // There is no readout left to write to, and nothing is checked after the call: getting past it
    // is the test.
    frame->setHintText("after the views went");
}

namespace {

// A dial that asks for its shadow as dials do, with its own rectangle and the draw offset.
class ShadowDial : public Merra::Merra_AnimKnob {
public:
    ShadowDial(const CRect& size, Merra::CBitmap* shadow)
        : Merra_AnimKnob(size, nullptr, nullptr, 0, 1, size.getHeight(), nullptr, CPoint(), nullptr), shadow_(shadow)
    {
    }
    void draw(Merra::CDrawContext* context) override
    {
        // The count tells which dials a paint has reached, which the shadow list alone would not
        // show.
        ++draws;
        drawFrameShadow(getViewSize(), shadow_, context->offset, 1.0f);
        // Without this the dial would stay marked as changed and be drawn again by the next paint.
        setDirty(false);
    }

    int draws = 0;

private:
    Merra::CBitmap* shadow_;
};

// A frame on a fixed clock and the 100 x 50 shadow bitmap its dials share.
struct ShadowDialFrame {
    // Giving the bitmap a size is enough, as these tests look at the shadow's rectangle and not at
    // its pixels.
    ShadowDialFrame() { shadow.setSize(100, 50); }
    windowtest::FixedTick tick;
    FrameWorld world;
    // The initialiser calls into world, so world has to stay declared above it; the tick comes
    // first so that the frame is built on the fixed clock.
    std::unique_ptr<CFrameHack> frame = world.makeFrame();
    Merra::CBitmap shadow;
};

}  // namespace

// Two dials share one rectangle and a third stands 100 to the right. Identical requests must fall
// together, or a shadow would be laid on twice and come out too dark.
TEST(CFrameHack, DialsAskingForIdenticalShadowsInOnePaintMakeOneEntry)
{
    ShadowDialFrame dials;
    CFrameHack* frame = dials.frame.get();
    Merra::CBitmap& shadow = dials.shadow;
    auto* panel = new Merra::CViewContainer(CRect(10, 20, 400, 300));
    // Width 65: the 100 x 50 bitmap scales to 80 x 40, its centre 12.8 below the dial's.
    for (int i = 0; i < 2; ++i)
        panel->addView(new ShadowDial(CRect(100, 100, 165, 165), &shadow));
    panel->addView(new ShadowDial(CRect(200, 100, 265, 165), &shadow));
    frame->addView(panel);

    editortest::paintOnce(*frame);
    ASSERT_EQ(frame->getShadows().size(), 2u);
    // The first dial's centre is (142.5, 152.5) in the frame, with the panel's (10, 20) added. The
    // shadow's centre is 12.8 lower, at 165.3, which gives 102.5 to 182.5 across and 145.3 to
    // 185.3 down before the edges are put on pixel centres.
    EXPECT_EQ(edges(frame->getShadows()[0].rect), edges(CRect(102.5, 145.5, 181.5, 184.5)));
    EXPECT_EQ(frame->getShadows()[0].bitmap, &shadow);
    EXPECT_EQ(frame->getShadows()[0].intensity, 1.0f);
    EXPECT_EQ(edges(frame->getShadows()[1].rect), edges(CRect(202.5, 145.5, 281.5, 184.5)));
    // Each paint starts the list afresh.
    frame->setDirty(true);
    editortest::paintOnce(*frame);
    EXPECT_EQ(frame->getShadows().size(), 2u);

    // Without a draw offset the rectangle is carried up from the view.
    frame->addShadow(panel->getView(0), CRect(100, 100, 165, 165), &shadow, CPoint(-1, -1), 0.5f);
    EXPECT_EQ(frame->getShadows().size(), 2u) << "the same edges as the first dial's";
    // An x of -1 is enough to mean that there is no offset. Taken as a real offset, (-1, 0) would
    // give other edges and a third entry.
    frame->addShadow(panel->getView(0), CRect(100, 100, 165, 165), &shadow, CPoint(-1, 0), 0.5f);
    EXPECT_EQ(frame->getShadows().size(), 2u);
    frame->addShadow(panel, CRect(100, 100, 165, 165), &shadow, CPoint(-1, 0), 0.5f);
    ASSERT_EQ(frame->getShadows().size(), 3u) << "a container's own rectangle is already in its parent's";
    // These are the first entry's edges less the panel's origin: 102.5 - 10 = 92.5 and 145.5 - 20
    // = 125.5. Adding the container's own origin would have led back to the first entry.
    EXPECT_EQ(edges(frame->getShadows()[2].rect), edges(CRect(92.5, 125.5, 171.5, 164.5)));

    // Under a plain frame the request goes nowhere.
    Merra::CFrame plain(CRect(0, 0, 300, 300));
    auto* dial = new ShadowDial(CRect(10, 10, 75, 75), &shadow);
    plain.addView(dial);
    editortest::paintOnce(plain);
    // The call is made outside a paint too. With a plain CFrame above the dial there is no shadow
    // list to add to, and the call has to return quietly.
    dial->drawFrameShadow(CRect(10, 10, 75, 75), &shadow, CPoint(), 1.0f);
}

namespace {

// A memory skin whose container counts as one of the built-in factory skins, or not.
class FactoryLikeSkin : public skintest::MemorySkinContainer {
public:
    FactoryLikeSkin(std::map<std::string, std::string> files_, bool internal)
        : MemorySkinContainer(std::move(files_)), internal_(internal)
    {
    }
    bool isInternal() const override { return internal_; }

private:
    bool internal_;
};

}  // namespace

TEST(CFrameHack, APaintDrawsOnlyWhatChangedAndTheShadowsLyingInIt)
{
    ShadowDialFrame dials;
    CFrameHack* frame = dials.frame.get();
    Merra::CBitmap& shadow = dials.shadow;
    // The left dial's shadow reaches from 92.5 to 171.5 and so lies over the first pixels of the
    // dial beside it, which begins at 170. The right dial is clear of both.
    auto* left = new ShadowDial(CRect(100, 100, 165, 165), &shadow);
    auto* right = new ShadowDial(CRect(300, 100, 365, 165), &shadow);
    // Beside the left dial, within the reach of its shadow (7.5 past its right edge).
    auto* beside = new ShadowDial(CRect(170, 100, 235, 165), &shadow);
    frame->addView(left);
    frame->addView(right);
    frame->addView(beside);
    editortest::paintOnce(*frame);
    ASSERT_EQ(left->draws, 1);
    ASSERT_EQ(right->draws, 1);
    ASSERT_EQ(frame->getShadows().size(), 3u);

    // Nothing changed: nothing is drawn, and the shadows stay as the picture has them.
    editortest::paintOnce(*frame);
    // The sum stays at the 3 of the first paint, one for each dial.
    EXPECT_EQ(left->draws + right->draws + beside->draws, 3);

    // One dial changed: it is drawn again with its shadow, the other one is not.
    right->setDirty(true);
    editortest::paintOnce(*frame);
    EXPECT_EQ(right->draws, 2);
    EXPECT_EQ(left->draws, 1);
    // The list now holds what this paint cast, not what the frame shows: the shadows of the two
    // dials that were not drawn are missing from it although they are still in the picture.
    ASSERT_EQ(frame->getShadows().size(), 1u);
    EXPECT_EQ(edges(frame->getShadows()[0].rect), edges(CRect(292.5, 125.5, 371.5, 164.5)));

    // The dial beside lies in the left one's shadow: when it changes, the left one is drawn
    // again too, so that its shadow over the dial beside is cast again.
    beside->setDirty(true);
    editortest::paintOnce(*frame);
    EXPECT_EQ(beside->draws, 2);
    // This dial was not marked dirty itself. It is drawn for the sake of its shadow, and the right
    // one, which shares no area with the change, keeps its count of 2.
    EXPECT_EQ(left->draws, 2);
    EXPECT_EQ(right->draws, 2);
}

// Two conditions have to meet before the logos go: the skin is internal and the value is not zero.
// The row with 7 shows that other numbers hide them just as 1 does, and a missing key leaves them
// shown.
TEST(CFrameHack, OnlyAFactorySkinMayHideTheLogos)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    const std::string logo = skinmodeltest::flatPng(Merra::CColor(200, 40, 40, 255), 198, 50);
    struct Row {
        const char* hide;  // null: the key is missing
        bool internal;
        bool shown;
    } const rows[] = {
        {"1", true, false}, {"1", false, true}, {"0", true, true}, {nullptr, true, true}, {"7", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.hide ? row.hide : "missing") + (row.internal ? " internal" : " on disk"));
        std::map<std::string, std::string> files = {{"editor/main/main.logo1.png", logo},
                                                    {"editor/main/main.logo2.png", logo}};
        files["editor/skin.txt"] = row.hide ? std::string("main.hide_logos=") + row.hide + "\n" : "other=1\n";
        auto* skin = new FactoryLikeSkin(files, row.internal);
        world.skin.model.loadSkin(skin);
        // The reference taken by new is given up once the model has loaded the skin; from here on
        // the model's hold keeps it alive.
        skin->release();
        // Each round uses the same picture names, so bitmaps cached from an earlier skin could be
        // served for this one. The cache is emptied before the frame looks for its logos.
        Merra::clearBitmapCache();
        auto frame = world.makeFrame();
        EXPECT_EQ(frame->getLogo(0) != nullptr, row.shown);
        EXPECT_EQ(frame->getLogo(1) != nullptr, row.shown);
    }

    // Pictures the skin lacks stay null.
    auto* bare = new FactoryLikeSkin({{"editor/skin.txt", "main.hide_logos=0\n"}}, false);
    world.skin.model.loadSkin(bare);
    bare->release();
    Merra::clearBitmapCache();
    auto frame = world.makeFrame();
    EXPECT_EQ(frame->getLogo(0), nullptr);
}

TEST(CFrameHack, SampleEditorMessagesReachTheEditorAndEveryMessageTheTree)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    EXPECT_STREQ(frame->getClassName(), "CFrameHack");
    for (const char* type : {"CFrameHack", "CFrame", "CViewContainer", "CView"})
        EXPECT_TRUE(frame->isTypeOf(type)) << type;
    // Messages sent while the frame was being made are cleared away, so the list below holds
    // exactly the two sent here, in their order.
    world.editor.notified.clear();
    // The sender argument carries the number 3 in place of an object, so whatever receives this
    // message must not follow the pointer.
    frame->notify(reinterpret_cast<Merra::CBaseObject*>(intptr_t(3)), Notify::ShowOSCSampleEditor);
    frame->notify(nullptr, Notify::ForceHideToolTip);
    EXPECT_EQ(world.editor.notified,
              (std::vector<std::string>{"Notify:ShowOSCSampleEditor", "Notify:ForceHideToolTip"}));
}

// Highlights are copied as values, while the readout is a view and needs an instance of its own:
// one view cannot be a child of two frames.
TEST(CFrameHack, ACopyKeepsTheHighlightsAndHasAReadoutOfItsOwn)
{
    windowtest::FixedTick tick;
    FrameWorld world;
    auto frame = world.makeFrame();
    frame->addHighlight(CRect(1, 2, 3, 4), nullptr);
    frame->setHintText("Gain");
    auto* copy = static_cast<CFrameHack*>(frame->newCopy());
    ASSERT_TRUE(copy->isTypeOf("CFrameHack"));
    EXPECT_EQ(copy->getHighlightCount(), 1);
    EXPECT_EQ(edges(copy->getHighlight(0).rect), edges(CRect(1, 2, 3, 4)));
    ASSERT_NE(copy->getReadout(), nullptr);
    EXPECT_NE(copy->getReadout(), frame->getReadout());
    // The copy's readout must sit in the copy's own view tree, or it would be neither drawn nor
    // released with it.
    EXPECT_TRUE(copy->isChild(copy->getReadout()));
    EXPECT_STREQ(copy->getReadout()->getText(), "Gain");
    // Changing one frame's hint leaves the other's text as it was, so the text too is held
    // separately after the copy.
    copy->setHintText("Pan");
    EXPECT_STREQ(frame->getReadout()->getText(), "Gain");
    // As the editor lets go of a frame: its views and its window hold it too.
    copy->removeAll(true);
    copy->closePlatformFrame();
    copy->forget();
}
