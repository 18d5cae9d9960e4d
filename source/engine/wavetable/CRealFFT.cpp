#include "source/engine/wavetable/CRealFFT.h"

#include <bit>
#include <new>

#include "CORE/VectorOps.h"
#include "platform/ipp/IppFFT.h"

namespace {

int orderOfSize(int size) { return static_cast<int>(std::bit_width(static_cast<unsigned>(size))) - 1; }

}  // namespace

CRealFFT::CRealFFT(int size) : size_(size)
{
    const int order = orderOfSize(size);
    // A size between powers of two transforms the power below it.
    size_ = order >= 1 ? 1 << order : size;
    int specSize = 0;
    int initSize = 0;
    int workSize = 0;
    if (ipp::ippsFFTGetSize_R_32f(order, ipp::IPP_FFT_DIV_FWD_BY_N, ipp::ippFFTHintFast, &specSize, &initSize,
                                  &workSize) != ipp::ippStsNoErr)
        throw std::bad_alloc();
    specMemory_ = ipp::ippsMalloc_8u(specSize);
    uint8_t* initBuffer = initSize > 0 ? ipp::ippsMalloc_8u(initSize) : nullptr;
    if (!specMemory_ || (initSize > 0 && !initBuffer)) {
        ipp::ippsFree(initBuffer);
        ipp::ippsFree(specMemory_);
        throw std::bad_alloc();
    }
    if (workSize > 0) {
        try {
            workMemory_ = os::ZeroPageArray<uint8_t>(size_t(workSize));
        } catch (const std::bad_alloc&) {
            ipp::ippsFree(initBuffer);
            ipp::ippsFree(specMemory_);
            throw;
        }
        workBuffer_ = workMemory_.get();
    }
    const ipp::IppStatus status = ipp::ippsFFTInit_R_32f(&spec_, order, ipp::IPP_FFT_DIV_FWD_BY_N,
                                                         ipp::ippFFTHintFast, specMemory_, initBuffer);
    ipp::ippsFree(initBuffer);
    if (status != ipp::ippStsNoErr) {
        ipp::ippsFree(specMemory_);
        throw std::bad_alloc();
    }
}

CRealFFT::~CRealFFT()
{
    ipp::ippsFree(specMemory_);
}

void CRealFFT::forward(const float* in, float* out) { ipp::ippsFFTFwd_RToCCS_32f(in, out, spec_, workBuffer_); }

void CRealFFT::inverse(const float* in, float* out) { ipp::ippsFFTInv_CCSToR_32f(in, out, spec_, workBuffer_); }
