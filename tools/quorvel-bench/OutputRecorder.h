#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvelbench {

// Writes the main pair of a render to a raw float file for the comparison, without counting
// the writing as the module's cost: blocks gather in a buffer made before the module loads,
// and each write of the buffer is timed on the process's CPU clock so that the render's figure
// can leave it out. The clock is a system call that costs more than an idle block, so it is
// read once per write of many blocks, not per block.
class OutputRecorder {
public:
    static constexpr int32_t kBlocksPerWrite = 64;

    // An empty path records nothing.
    OutputRecorder(const std::string& path, int32_t blockSize);
    ~OutputRecorder();
    OutputRecorder(const OutputRecorder&) = delete;
    OutputRecorder& operator=(const OutputRecorder&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    bool failed() const { return failed_; }
    // Interleaves frames of left and right into the buffer, writing it out when full.
    void add(const float* left, const float* right, int32_t frames);
    // Writes what is left; false when any write failed.
    bool finish();
    // The process CPU and the wall clock spent writing so far.
    double writeCpuSeconds() const { return writeCpuSeconds_; }
    double writeWallSeconds() const { return writeWallSeconds_; }
    // The buffer's memory, resident from construction on.
    int64_t bufferKiB() const;

private:
    void write();

    std::FILE* file_ = nullptr;
    std::vector<float> buffer_;
    size_t filled_ = 0;
    bool failed_ = false;
    double writeCpuSeconds_ = 0.0;
    double writeWallSeconds_ = 0.0;
};

}  // namespace quorvelbench
