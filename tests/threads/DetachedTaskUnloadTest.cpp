// A host may unload the module while a task nobody waits for (a score request, a folder scan)
// still runs its code: the module must stay mapped until that thread has ended.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using StartDetachedTask = void (*)(std::atomic<bool>*, std::atomic<bool>*, std::atomic<pid_t>*);

// Whether the module's code is still mapped: its executable segment, not any other mapping
// of its file.
bool moduleCodeMapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(path) != std::string::npos && line.find(" r-xp ") != std::string::npos)
            return true;
    return false;
}

bool threadHasEnded(pid_t threadId)
{
    return !std::filesystem::exists("/proc/self/task/" + std::to_string(threadId));
}

template <typename Condition>
bool becomesTrueWithinSeconds(Condition condition, int seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct LoadedTaskModule {
    std::string path = std::filesystem::canonical(QV_DETACHED_TASK_MODULE).string();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    StartDetachedTask start = handle ? reinterpret_cast<StartDetachedTask>(dlsym(handle, "startDetachedTask")) : nullptr;
};

}  // namespace

TEST(DetachedTaskUnload, ATaskStillRunningKeepsTheModuleMappedUntilItHasEnded)
{
    LoadedTaskModule module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    ASSERT_NE(module.start, nullptr);
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    std::atomic<pid_t> taskThread{0};
    module.start(&release, &ended, &taskThread);

    EXPECT_EQ(dlclose(module.handle), 0);
    EXPECT_TRUE(moduleCodeMapped(module.path)) << "unloaded under a running task";

    release = true;
    ASSERT_TRUE(becomesTrueWithinSeconds([&] { return ended.load(); }, 10));
    // The task returns through the module's code; an unmapped module ends the process here.
    EXPECT_TRUE(becomesTrueWithinSeconds([&] { return threadHasEnded(taskThread.load()); }, 10));
    EXPECT_TRUE(moduleCodeMapped(module.path));
}

TEST(DetachedTaskUnload, AModuleWhoseTasksHaveEndedUnloads)
{
    LoadedTaskModule module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    std::atomic<bool> release{true};
    std::atomic<bool> ended{false};
    std::atomic<pid_t> taskThread{0};
    module.start(&release, &ended, &taskThread);
    ASSERT_TRUE(becomesTrueWithinSeconds([&] { return ended.load(); }, 10));
    ASSERT_TRUE(becomesTrueWithinSeconds([&] { return threadHasEnded(taskThread.load()); }, 10));

    EXPECT_EQ(dlclose(module.handle), 0);
    EXPECT_FALSE(moduleCodeMapped(module.path));
}
