#include "tools/quorvel-bench/OutputRecorder.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace quorvelbench {

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

OutputRecorder::OutputRecorder(const std::string& path, int32_t blockSize)
{
    if (path.empty())
        return;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        failed_ = true;
        return;
    }
    // Sized and touched here, so that no page of it faults in during the render.
    buffer_.assign(size_t(2 * std::max(blockSize, 1)) * kBlocksPerWrite, 0.0f);
}

OutputRecorder::~OutputRecorder()
{
    if (file_)
        std::fclose(file_);
}

void OutputRecorder::add(const float* left, const float* right, int32_t frames)
{
    if (!file_)
        return;
    while (frames > 0) {
        const auto room = int32_t((buffer_.size() - filled_) / 2);
        const int32_t n = std::min(frames, room);
        float* to = buffer_.data() + filled_;
        for (int32_t i = 0; i < n; ++i) {
            to[2 * i] = left[i];
            to[2 * i + 1] = right[i];
        }
        filled_ += size_t(2 * n);
        left += n;
        right += n;
        frames -= n;
        if (filled_ == buffer_.size())
            write();
    }
}

void OutputRecorder::write()
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    if (filled_ > 0 && std::fwrite(buffer_.data(), sizeof(float), filled_, file_) != filled_)
        failed_ = true;
    filled_ = 0;
    writeCpuSeconds_ += processCpuSeconds() - cpuStart;
    writeWallSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
}

bool OutputRecorder::finish()
{
    if (!file_)
        return !failed_;
    write();
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    return !failed_;
}

int64_t OutputRecorder::bufferKiB() const { return int64_t(buffer_.capacity() * sizeof(float) / 1024); }

}  // namespace quorvelbench
