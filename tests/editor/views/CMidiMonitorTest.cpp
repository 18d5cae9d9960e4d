/*
 * Drives the status line's MIDI monitor inside a real editor and checks its event text, the chord
 * name behind it, its fade and its position. Records go in through send and become text in
 * idlePass; a chord played as notes also needs a renderBlock between the two. Time comes from a
 * tick the tests set themselves, so fade steps can be checked at exact milliseconds. Brightness
 * and position are read back from a painted frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor/views/MidiViewsFixtures.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CStatsDisplay.h"
#include "source/editor/views/CMidiMonitor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/chords/CChord.h"
#include "source/engine/chords/CChordTracker.h"

namespace {

using Merra::CMidiMonitor;
using midiviewstest::midiBytes;

class MidiMonitorInEditor : public midiviewstest::MidiViewsInEditor {
protected:
    void SetUp() override
    {
        // The base set-up has to run first because it provides the editor asked for its monitor
        // below. A fatal failure here keeps the test body from running with a null pointer.
        MidiViewsInEditor::SetUp();
        // The page building made it.
        monitor = editor()->getMidiMonitor();
        ASSERT_NE(monitor, nullptr);
    }
    // The brightest green of the text's pixels over the monitor's rectangle (the text colour's
    // green scaled by its alpha over the dark bar).
    int brightestInk()
    {
        auto canvas = midiviewstest::paintWholeFrame(*frame());
        const Merra::CRect& r = monitor->getViewSize();
        int brightest = 0;
        // Left of the status line's two columns, which share the rectangle.
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right - 2 * CStatsDisplay::kColumnWidth); ++x)
                brightest = std::max(brightest, int(canvas->at(x, y).green));
        return brightest;
    }

    CMidiMonitor* monitor = nullptr;
};

// Octaves count from -3: note 60 is 60 / 12 - 3 = 2, and note 127 is G of octave 7. A natural note
// has a space where a sharp has its #. Key pressure takes its value from the second data byte,
// channel pressure from the first. Full bend is 16383 - 8192 = 8191 in raw steps yet reads 8192,
// so both ends show the same size.
TEST_F(MidiMonitorInEditor, EachKindOfEventHasItsText)
{
    struct Row {
        const char* name;
        Ostra::MidiRecord record;
        const char* text;
    } const rows[] = {
        {"note 60", midiBytes(0x90, 60, 100), "C 2 vel 100"},
        {"note 0", midiBytes(0x91, 0, 1), "C -3 vel 1"},
        {"note 127", midiBytes(0x90, 127, 127), "G 7 vel 127"},
        {"sharp", midiBytes(0x90, 61, 64), "C#2 vel 64"},
        {"controller 7", midiBytes(0xB0, 7, 64), "CC7=64"},
        {"key pressure", midiBytes(0xA0, 60, 127), "Aftertouch=127"},
        {"channel pressure", midiBytes(0xD0, 32, 0), "Aftertouch=32"},
        {"full bend", midiBytes(0xE0, 0x7F, 0x7F), "PITCHBEND=8192"},
        {"bend at rest", midiBytes(0xE0, 0x00, 0x40), "PITCHBEND=0"},
        {"bend down", midiBytes(0xE0, 0x00, 0x00), "PITCHBEND=-8192"},
        {"all notes off", midiBytes(0xB0, 123, 0), "ALL NOTES OFF"},
        {"all sounds off", midiBytes(0xB0, 120, 0), "ALL SOUNDS OFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        send(row.record);
        idlePass();
        EXPECT_EQ(monitor->getEventText(), row.text);
    }
}

TEST_F(MidiMonitorInEditor, ANoteOffOrAProgramChangeLeavesTextAndFade)
{
    send(midiBytes(0x90, 64, 90));
    idlePass();
    const int64_t started = monitor->fadeTimer.start_;
    // Moves the clock on so that a restarted fade would get a different start time; at the same
    // tick a restart would go unnoticed.
    tick.advance(500);
    // The middle record is a note-on with velocity 0, which MIDI defines as a note-off, so it must
    // not appear as a note.
    for (const Ostra::MidiRecord& ignored : {midiBytes(0x80, 64, 0), midiBytes(0x90, 64, 0), midiBytes(0xC0, 3, 0)}) {
        send(ignored);
        idlePass();
        EXPECT_EQ(monitor->getEventText(), "E 2 vel 90");
        EXPECT_EQ(monitor->fadeTimer.start_, started);
    }
    // Posted together before a pass: the note-off does not push the note out.
    send(midiBytes(0x90, 65, 90));
    send(midiBytes(0x80, 65, 0));
    idlePass();
    EXPECT_EQ(monitor->getEventText(), "F 2 vel 90");
}

TEST_F(MidiMonitorInEditor, ARecognisedChordIsNamedUntilTheNextEvent)
{
    for (const uint8_t key : {60, 64, 67})
        send(midiBytes(0x90, key, 100));
    // The name must be posted after the newest note, since a later event drops it. Rendering
    // before the pass lets the chord be recognised in time for both to show together.
    renderBlock();
    idlePass();
    EXPECT_EQ(monitor->getEventText(), "G 2 vel 100");
    EXPECT_STREQ(monitor->getNameSuffix(), " (Cmaj)");
    send(midiBytes(0xB0, 1, 127));
    idlePass();
    EXPECT_EQ(monitor->getEventText(), "CC1=127");
    EXPECT_STREQ(monitor->getNameSuffix(), "") << "a new event drops the name";

    // A name posted before the newest event in the same pass went with that event.
    const int32_t notes[3] = {65, 68, 72};
    // The suffix shows the first of the two names, Fmin and not Fm. The chord is a local that
    // outlives both passes that use it.
    CChord chord(3, 3, notes, "Fmin", "Fm", 2, nullptr);
    monitor->showName(&chord);
    send(midiBytes(0xB0, 2, 0));
    idlePass();
    EXPECT_EQ(monitor->getEventText(), "CC2=0");
    EXPECT_STREQ(monitor->getNameSuffix(), "");
    monitor->showName(&chord);
    idlePass();
    EXPECT_STREQ(monitor->getNameSuffix(), " (Fmin)");
}

TEST_F(MidiMonitorInEditor, TheTextHoldsTwoSecondsThenFadesToATrace)
{
    // Measured before any event, this is the bar without text and the zero point for the alphas
    // below.
    const int bar = brightestInk();
    send(midiBytes(0x90, 60, 100));
    idlePass();
    const uint32_t start = tick.get();
    // The small text's glyph cores are not quite fully covered: alphas are measured against the
    // ink at full strength.
    const int full = brightestInk();
    EXPECT_GT(full, bar + 120) << "light text on the dark bar";
    struct Step {
        uint32_t ms;
        int alpha;
    } const steps[] = {{1999, 255}, {2500, 157}, {3000, 60}, {9000, 60}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        tick.set(start + step.ms);
        // Scales the ink between bar and full: with a bar of 20 and full ink of 200, alpha 157
        // gives 20 + 180 * 157 / 255 = 130.
        EXPECT_NEAR(brightestInk(), bar + (full - bar) * step.alpha / 255, 3);
    }
}

TEST_F(MidiMonitorInEditor, GoesQuietlyWithTheWindow)
{
    // The fixture's monitor pointer dangles from here on, so the test asks the editor instead.
    editor()->close();
    EXPECT_EQ(editor()->getMidiMonitor(), nullptr);
    // The core no longer calls the monitor that went with the frame (the address checks of the
    // test build would stop here otherwise).
    for (const uint8_t key : {60, 64, 67})
        send(midiBytes(0x90, key, 100));
    renderBlock();
    // Proves that a chord really was recognised after the close, so there was a name to report and
    // the silence means something.
    EXPECT_EQ(core().getChordTracker()->findTracker(0)->getCurrentChord() != nullptr, true);
}

}  // namespace

namespace {

TEST_F(MidiMonitorInEditor, SitsInTheStatusLineLeftAligned)
{
    CStatsDisplay* status = editor()->pages.statusLine;
    ASSERT_NE(status, nullptr);
    status->setVoices(3);
    status->setCPU(0.25f);
    status->setOscillators(2);
    for (const uint8_t key : {60, 64, 67})
        send(midiBytes(0x90, key, 100));
    renderBlock();
    idlePass();
    auto canvas = midiviewstest::paintWholeFrame(*frame());
    const Merra::CRect& r = monitor->getViewSize();
    // Stays -1 when nothing is inked, which the lower bound below turns into a failure. The scan
    // goes column by column from the left and stops at the first bright pixel, so the status
    // columns further right cannot satisfy the six-pixel limit.
    int firstInkedColumn = -1;
    for (int x = int(r.left); x < int(r.right) && firstInkedColumn < 0; ++x)
        for (int y = int(r.top); y < int(r.bottom); ++y)
            if (canvas->at(x, y).green > 120) {
                firstInkedColumn = x;
                break;
            }
    EXPECT_GE(firstInkedColumn, int(r.left));
    EXPECT_LT(firstInkedColumn, int(r.left) + 6);
    const Merra::CRect around(r.left - 120, r.top - 12, r.right + 10, r.bottom + 12);
    for (const double zoom : {1.0, 0.5})
        midiviewstest::writeZoomedPngIfAsked(*frame(), zoom, around, "midimonitor");
}

}  // namespace
