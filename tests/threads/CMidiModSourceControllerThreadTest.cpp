/*
 * Runs two controllers' voice starts and random draws on two threads, while a third edits the
 * key-track notes of the first. Out-of-range values are tallied in an atomic counter, and the
 * editor stops only after both audio loops have ended.
 */
#include "source/modmatrix/CMidiModSourceController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

Ostra::MidiRecord noteOn(int32_t note)
{
    Ostra::MidiRecord r;
    r.kind = Ostra::MidiRecord::kNoteOn;
    r.note = note;
    r.velocity = 1.0f;
    return r;
}

}  // namespace

// Two instances' audio threads draw from the process-wide generators while an editor thread
// moves one instance's key-track notes under its voices: every value stays whole and in its
// range.
TEST(CMidiModSourceControllerThreads, SharedGeneratorsAndKeyTrackEditsStayWhole)
{
    uint64_t counterA = 0;
    uint64_t counterB = 0;
    CMidiModSourceController a(&counterA, nullptr);
    CMidiModSourceController b(&counterB, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int32_t> bad{0};

    auto audio = [&](CMidiModSourceController& sources, int32_t firstNote) {
        for (int32_t i = 0; i < 3000; ++i) {
            // Voices 0 to 79 are reused in turn, so later rounds start voices that already hold a
            // note.
            const int32_t voice = i % 80;
            sources.processMidiEvent(noteOn(firstNote + i % 40));
            sources.startVoice(voice, 0.5f, firstNote + i % 40);
            const float r = sources.getRandom(CMidiModSourceController::kRandomD, voice);
            const float g = sources.getRandom(CMidiModSourceController::kRandomA, CMidiModSourceController::kGlobalSlot);
            const float k = sources.getKeyTrack(voice);
            // The first draw must be a whole multiple of 1/1024: 0.5 gives 512. Scaling by a power
            // of two is exact in a float, so the comparison needs no tolerance. The negated range
            // tests also catch a NaN.
            if (!(r >= 0.0f && r < 1.0f) || r * 1024.0f != std::floor(r * 1024.0f) || !(g >= 0.0f && g <= 1.0f) ||
                !(k >= -1.0f && k <= 1.0f))
                bad.fetch_add(1);
            if (i % 7 == 0)
                sources.setVoiceNote(voice, -1);
        }
    };
    std::thread editor([&] {
        for (uint8_t n = 0; !done.load(); ++n) {
            // Low stays in 0 to 19, center in 20 to 59 and high in 60 to 119, so the three remain
            // in order even when a voice reads between two of the calls.
            a.setKeyTrackCenter(uint8_t(20 + n % 40));
            a.setKeyTrackLow(uint8_t(n % 20));
            a.setKeyTrackHigh(uint8_t(60 + n % 60));
            a.setMappedToModWheel(n % 128, (n & 1) != 0);
        }
    });
    std::thread second([&] { audio(b, 30); });
    audio(a, 40);
    second.join();
    done.store(true);
    editor.join();
    EXPECT_EQ(bad.load(), 0);
    for (int32_t s = 0; s < CMidiModSourceController::kNumSlots; ++s) {
        EXPECT_LE(std::fabs(a.getKeyTrack(s)), 1.0f);
        EXPECT_LE(std::fabs(a.getInverseKeyTrack(s)), 1.0f);
    }
}
