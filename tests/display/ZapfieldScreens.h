#pragma once

// The mini game on a real display as a musician opens it: the editor at 70 % in a host's
// top-level window, the factory library and the built game expansion installed, the built
// preset loaded to open the game. The GUI timer runs pass by pass, MIDI enters as the host's
// events, and each capture of the host's window is written to game-screens/<name>.png.

#include <memory>
#include <string>

#include "platform/gui/window/HostTopLevel.h"
#include "source/engine/CQuorvel.h"
#include "support/ContentLocation.h"
#include "support/EditorFixtures.h"
#include "support/PngFile.h"
#include "support/TimerStepper.h"

namespace displaytest {

class ZapfieldScreens {
public:
    static constexpr double kZoom = 0.7;
    // Where the game view's (0, 0) lies in the frame.
    static constexpr int kGameLeft = 482;
    static constexpr int kGameTop = 497;

    // False (with the reason) when no display opens or the editor does not show.
    bool open(std::string& error);
    ~ZapfieldScreens();

    // Loads the built preset and pumps until the game's window has come or gone.
    bool loadGamePreset(bool expectOpen);
    // Timer passes, then the window whole; written as game-screens/<name>.png.
    testsupport::RgbaImage capture(const std::string& name, int timerPasses = 4);
    // The colour of game pixel (x, y) in a capture.
    static const uint8_t* gamePixel(const testsupport::RgbaImage& image, int x, int y);
    void noteOn(int note, int velocity = 100);
    void pitchBend(int value14);
    // The game's clock moved on by ms in timer passes of at most stepMs each, without waiting:
    // the game sees the time pass, MIDI sent before reaches it in the first pass.
    void runGame(int ms, int stepMs = 50);

    CQuorvel& core() { return *core_; }
    testsupport::TimerStepper& timer() { return timer_; }

private:
    void injectMidi(uint8_t status, uint8_t data1, uint8_t data2);

    testsupport::ContentLocation location_;
    testsupport::TimerStepper timer_;
    editortest::RecordingHostCallback host_;
    std::unique_ptr<gui::HostTopLevel> window_;
    std::unique_ptr<CQuorvel> core_;
};

}  // namespace displaytest
