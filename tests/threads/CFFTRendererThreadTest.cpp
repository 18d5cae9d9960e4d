// Samples pushed from an audio-like thread while the GUI thread draws: the hand-over of the
// analysis frame must be race-free and the GUI side must still see the tone.
#include "Controls/Merra_CFFTRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "lib/Merra_CBitmap.h"

TEST(CFFTRendererThread, PushWhileDrawing)
{
    Merra::CFFTRenderer renderer(22, 22050);
    std::vector<float> block(1024);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = float(0.25 * std::sin(2.0 * std::numbers::pi * 46.0 * double(i) / 2048.0));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int n = 0; n < 400; ++n)
            renderer.pushSamples(block.data(), int(block.size()), nullptr);
        done = true;
    });
    Merra::CBitmap bitmap;
    bitmap.setSize(120, 60);
    int draws = 0;
    while (!done.load() || draws < 3) {
        renderer.draw(&bitmap.ctx, Merra::CRect(0, 0, 120, 60));
        ++draws;
    }
    audio.join();
    renderer.draw(&bitmap.ctx, Merra::CRect(0, 0, 120, 60));
    // 0.25 x 0.42 / 2 at bin 46: about 14.4 dB after the +40 offset.
    EXPECT_NEAR(renderer.currentSpectrum()[46], 14.4f, 0.2f);
    EXPECT_LT(renderer.currentSpectrum()[200], -60.0f);
}
