#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/wavetable/CRealFFT.h"

// A few 2048-point transforms that callers on any thread borrow for one transform at a time
// instead of each using one of its own: only the lent transforms' work buffers become resident.
// A caller that finds all of them lent uses its own, so nobody waits. Every transform of one size
// gives the same bits for the same input, whichever object runs it.
class TransformLender {
public:
    // One for each thread that transforms at once: the render and the worker.
    static constexpr int32_t kTransforms = 2;

    TransformLender() = default;
    TransformLender(const TransformLender&) = delete;
    TransformLender& operator=(const TransformLender&) = delete;

private:
    friend class BorrowedTransform;

    CRealFFT transforms_[kTransforms];
    std::atomic<bool> lent_[kTransforms] = {};
};

// For the scope of one transform: a lent one of the lender's, else the caller's own.
class BorrowedTransform {
public:
    BorrowedTransform(TransformLender& lender, CRealFFT& own);
    ~BorrowedTransform();
    BorrowedTransform(const BorrowedTransform&) = delete;
    BorrowedTransform& operator=(const BorrowedTransform&) = delete;

    CRealFFT& fft() const { return *fft_; }

private:
    std::atomic<bool>* lent_ = nullptr;
    CRealFFT* fft_;
};
