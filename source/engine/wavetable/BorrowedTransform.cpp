#include "source/engine/wavetable/BorrowedTransform.h"

BorrowedTransform::BorrowedTransform(TransformLender& lender, CRealFFT& own) : fft_(&own)
{
    for (int32_t i = 0; i < TransformLender::kTransforms; ++i) {
        std::atomic<bool>& lent = lender.lent_[i];
        if (!lent.load(std::memory_order_relaxed) && !lent.exchange(true, std::memory_order_acquire)) {
            lent_ = &lent;
            fft_ = &lender.transforms_[i];
            return;
        }
    }
}

// Release order: the next borrower's transform follows this one's use of the work buffer.
BorrowedTransform::~BorrowedTransform()
{
    if (lent_)
        lent_->store(false, std::memory_order_release);
}
