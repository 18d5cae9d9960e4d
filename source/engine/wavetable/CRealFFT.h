#pragma once

#include <cstdint>
#include "platform/os/OsVirtualMemory.h"

namespace ipp {
struct IppsFFTSpec_R_32f;
}

// A real FFT of one power-of-two size in the packed CCS layout: the forward transform writes bins
// 0..size/2 as (real, imaginary) pairs, divided by size (a sine of amplitude 1 at harmonic k gives
// magnitude 0.5 in bin k); the inverse reads them back without dividing. Each object transforms
// in buffers of its own, so one object serves one thread at a time and objects on different
// threads never meet. Construct off the audio thread: it allocates and may make the shared plan.
class CRealFFT {
public:
    static constexpr int kTableSize = 2048;

    explicit CRealFFT(int size = kTableSize);
    ~CRealFFT();
    CRealFFT(const CRealFFT&) = delete;
    CRealFFT& operator=(const CRealFFT&) = delete;

    // in: size samples; out: size + 2 floats (bins 0..size/2).
    void forward(const float* in, float* out);
    // in: size + 2 floats; out: size samples. Bins above size/2 are not read.
    void inverse(const float* in, float* out);

    int getSize() const { return size_; }

private:
    // Fresh zero pages: an oscillator holds 160 transforms, and a buffer's pages stay
    // uncommitted until a transform uses them.
    os::ZeroPageArray<uint8_t> workMemory_;
    uint8_t* workBuffer_ = nullptr;
    int32_t size_ = 0;
    ipp::IppsFFTSpec_R_32f* spec_ = nullptr;
    uint8_t* specMemory_ = nullptr;
};
