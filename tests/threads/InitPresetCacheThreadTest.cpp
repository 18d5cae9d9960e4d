/*
 * Runs four requesters against one clock thread to check that a cached preset file can expire
 * while others are copying it. The test writes a patterned file, names it as the default preset
 * and replaces the tick source with a counter it moves itself. Each requester compares its copy
 * with the file's bytes and counts mismatches, which are checked once all threads have joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "CORE/TickCount.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ScratchConfig.h"

namespace {

std::atomic<uint32_t> g_ticks{1000};
uint32_t ticks() { return g_ticks.load(); }

// Requests on several threads while the clock keeps expiring the cache: every copy is whole,
// never data that another thread freed meanwhile.
TEST(InitPresetCacheThreads, RequestsAndExpiriesOnSeveralThreadsNeverShareFreedData)
{
    testsupport::ScratchConfig config;
    std::vector<uint8_t> bytes(4096);
    // The values repeat only every 256 bytes (3, 10, 17, and 6 at index 37 after wrapping), so a
    // slightly shifted copy fails too.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::filesystem::path file = config.root() / "init.qrvl";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    CConfigStore::registerSetting("DefaultPreset", "", "Init Preset", 7, nullptr);
    CConfigStore::getValue("DefaultPreset") = file.string();
    CQuorvelPreset::releaseInitPresetCache();
    Merra::installTickCountSource(&ticks);

    std::atomic<bool> stop{false};
    std::atomic<int32_t> wrong{0};
    std::thread clock([&] {
        while (!stop) {
            g_ticks += 6000;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> requesters;
    for (int32_t t = 0; t < 4; ++t) {
        requesters.emplace_back([&] {
            for (int32_t k = 0; k < 200; ++k) {
                uint64_t size = 0;
                uint8_t* data = CQuorvelPreset::buildInitPresetData(&size, false);
                // Size goes first, so memcmp never reads past a shorter copy.
                if (size != bytes.size() || !data || std::memcmp(data, bytes.data(), bytes.size()) != 0)
                    ++wrong;
                delete[] data;
            }
        });
    }
    for (std::thread& requester : requesters)
        requester.join();
    // Stopped only after the requesters finish, so time keeps moving under every request.
    stop = true;
    clock.join();
    Merra::installTickCountSource(nullptr);
    CQuorvelPreset::releaseInitPresetCache();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
