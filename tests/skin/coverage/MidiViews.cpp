// The two MIDI views of the top bar as the editor builds them: the learn display showing a
// controller, the status line's monitor showing a note.
#include "KeyCoverage.h"
#include "framework/MidiRecord.h"
#include "lib/Merra_CDrawContext.h"
#include "source/editor/views/CMidiControlerDisplay.h"
#include "source/editor/views/CMidiMonitor.h"
#include "support/engine/EngineTestHarness.h"

namespace {

Ostra::MidiRecord coverageMidiRecord(uint8_t status, uint8_t data1, uint8_t data2)
{
    Ostra::MidiRecord record;
    record.bytes[0] = status, record.bytes[1] = data1, record.bytes[2] = data2;
    Ostra::MidiRecord* position = &record;
    Ostra::decodeMidiEvent(&position);
    return record;
}

void buildMidiLearnDisplay(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    auto* display = new Merra::CMidiControlerDisplay("main.midilearn", nullptr, &engine.core());
    display->onMidiEvent(coverageMidiRecord(0xB0, 74, 64));
    display->draw(&canvas);
    display->forget();
}

void buildMidiMonitor(Merra::CDrawContext& canvas)
{
    enginetest::EngineTestHarness engine;
    Merra::CMidiMonitor* monitor = CreateMidiMonitor(nullptr, &engine.core());
    monitor->onMidiEvent(coverageMidiRecord(0x90, 60, 100));
    monitor->draw(&canvas);
    monitor->forget();
}

}  // namespace

QV_COVERAGE_PAGE("MIDI learn display", buildMidiLearnDisplay);
QV_COVERAGE_PAGE("MIDI monitor", buildMidiMonitor);
