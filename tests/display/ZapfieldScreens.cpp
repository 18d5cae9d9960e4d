#include "ZapfieldScreens.h"

#include <algorithm>
#include <filesystem>

#include "DisplayTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CTimerObject.h"
#include "lib/Merra_IFrame.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/BuildPaths.h"

namespace displaytest {

bool ZapfieldScreens::open(std::string& error)
{
    location_.installFactoryLibrary();
    std::error_code failed;
    std::filesystem::copy_file(buildpaths::kZapfieldExpansion, location_.expansions() / "Zapfield.qvxp", failed);
    if (failed) {
        error = "cannot install " + std::string(buildpaths::kZapfieldExpansion);
        return false;
    }
    location_.scan();
    core_ = std::make_unique<CQuorvel>(&host_);
    CQuorvelEditor* editor = core_->getQuorvelEditor();
    editor->setZoomFactor(kZoom);
    window_ = gui::HostTopLevel::open(int(CQuorvelEditor::kEditorWidth * kZoom),
                                      int(CQuorvelEditor::kEditorHeight * kZoom), "Zapfield", error);
    if (!window_)
        return false;
    editor->open(reinterpret_cast<void*>(window_->id()));
    gui::keepLoadedGlDrivers();
    Window frameWindow = 0;
    if (!editor->getFrame() ||
        !showFrameWindow(editor->getFrame()->getPlatformFrame()->getWindowHandle(), frameWindow)) {
        error = "the editor's window did not show";
        return false;
    }
    return true;
}

ZapfieldScreens::~ZapfieldScreens()
{
    if (core_ && core_->getQuorvelEditor()->isOpen())
        core_->getQuorvelEditor()->close();
    core_.reset();
    window_.reset();
}

bool ZapfieldScreens::loadGamePreset(bool expectOpen)
{
    if (!core_->getPresetHolder()->loadPresetFile(buildpaths::kZapfieldPreset))
        return false;
    // The load's job sends the toggle, which the GUI thread then carries out; under the
    // sanitizers a whole preset load with the editor open takes seconds, and more than a minute
    // on a loaded machine; the wait ends as soon as the window has come or gone.
    return pumpUntil(gui::activeWindowSystem(),
                     [&] {
                         timer_.pass();
                         return (CQuorvelEditor::getZapfieldWindow() != nullptr) == expectOpen;
                     }, 200000);
}

testsupport::RgbaImage ZapfieldScreens::capture(const std::string& name, int timerPasses)
{
    gui::WindowSystem& system = gui::activeWindowSystem();
    CQuorvelEditor* editor = core_->getQuorvelEditor();
    for (int i = 0; i < timerPasses; ++i) {
        timer_.pass();
        system.pumpWaiting(5);
    }
    // What the passes marked is painted by a later pump of the window, not by the idle call:
    // pump until a paint has taken it (one paint takes every area collected).
    Merra::CFrame* frame = editor->getFrame();
    const int64_t paintsBefore = frame->getDrawCount();
    editor->idle();
    Merra::CRect unpainted;
    if (frame->getDirtyArea(unpainted))
        pumpUntil(system, [&] { return frame->getDrawCount() != paintsBefore; }, 10000);
    window_->sync();
    testsupport::RgbaImage image;
    if (!window_->capture(image.width, image.height, image.pixels))
        return {};
    std::filesystem::create_directories(buildpaths::kGameScreensDir);
    testsupport::writePng(std::string(buildpaths::kGameScreensDir) + "/" + name + ".png", image);
    return image;
}

const uint8_t* ZapfieldScreens::gamePixel(const testsupport::RgbaImage& image, int x, int y)
{
    return image.at(int(kZoom * (kGameLeft + x)), int(kZoom * (kGameTop + y)));
}

void ZapfieldScreens::runGame(int ms, int stepMs)
{
    // Each pass sleeps one tick, so the clock is moved on by the rest of the step beforehand.
    const uint32_t end = timer_.now() + uint32_t(ms);
    while (int32_t(end - timer_.now()) > 0) {
        const int32_t tick = Merra::getTimerTick();
        const int32_t step = std::min(stepMs, int(int32_t(end - timer_.now())));
        if (step > tick)
            timer_.advance(uint32_t(step - tick));
        if (!timer_.pass())
            return;
    }
}

void ZapfieldScreens::injectMidi(uint8_t status, uint8_t data1, uint8_t data2)
{
    Ostra::MidiRecord record;
    record.bytes[0] = status;
    record.bytes[1] = data1;
    record.bytes[2] = data2;
    record.kind = status & 0xF0;
    record.note = data1;
    record.velocity = float(data2) / 127.0f;
    core_->injectMidiEvent(record);
}

void ZapfieldScreens::noteOn(int note, int velocity) { injectMidi(0x90, uint8_t(note), uint8_t(velocity)); }

void ZapfieldScreens::pitchBend(int value14) { injectMidi(0xE0, uint8_t(value14 & 0x7F), uint8_t(value14 >> 7)); }

}  // namespace displaytest
