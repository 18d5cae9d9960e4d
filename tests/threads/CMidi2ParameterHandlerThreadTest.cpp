/*
 * Loads the controller map and rebuilds its assignment table on one thread, while a second sends
 * controller messages through the engine and the main thread samples table rows. An atomic flag,
 * set after the loader's last rebuild, ends the other two loops. The exact checks wait until both
 * threads are joined.
 */
#include "source/engine/CMidi2ParameterHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;

// A background preset load rebuilds the assignment table while the editor reads its rows, and
// the audio thread plays controllers while the lists are loaded anew: every row read is whole
// and the thread sanitizer sees no race.
TEST(CMidi2ParameterHandlerThreads, RowsStayWholeWhileTheTableAndListsChange)
{
    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CMidi2ParameterHandler& map = *core.getMidiControllerMap();
    // Controller cc drives parameter 1 of filter cc % 4, so controller 127 lands on filter 3, the
    // name expected of the last row.
    for (int32_t cc = 0; cc < 128; ++cc)
        map.assignQuorvelParam(uint8_t(cc), core.getModuleParam(kParamKindFilter, cc % 4, 1));
    const std::string text = map.buildMapXml();
    map.rebuildAssignmentTable();

    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int32_t i = 0; i < 40; ++i) {
            map.loadMapXml(i % 2 ? text : std::string());
            map.rebuildAssignmentTable();
        }
        // Ends on the full text whatever the loop loaded last, so the closing checks can expect
        // 128 rows.
        map.loadMapXml(text);
        map.rebuildAssignmentTable();
        done.store(true);
    });
    std::thread audio([&] {
        Ostra::MidiList events(8);
        while (!done.load()) {
            for (int32_t i = 0; i < 8; ++i) {
                events[size_t(i)] = Ostra::MidiRecord();
                events[size_t(i)].bytes[0] = 0xB0;
                events[size_t(i)].bytes[1] = uint8_t(i * 16);
                events[size_t(i)].bytes[2] = uint8_t(i * 8);
            }
            core.processMidi(events);
        }
    });
    int32_t broken = 0;
    while (!done.load()) {
        const int32_t count = map.getAssignmentCount();
        // The count may be out of date by the time a row is read. With a count of 0 only row 0 is
        // visited, and its name is not judged, because the table may have filled since.
        for (int32_t row = 0; row < count + 2; row += 17) {
            const std::string name = map.getAssignmentName(row);
            const int32_t controller = map.getAssignmentController(row);
            if (controller < 0 || controller > 127 || (row >= count + 1 && !name.empty()))
                ++broken;
        }
    }
    loader.join();
    audio.join();
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(map.getAssignmentCount(), 128);
    EXPECT_EQ(map.getAssignmentName(127), core.getModuleParam(kParamKindFilter, 3, 1)->getName()->get());
}
