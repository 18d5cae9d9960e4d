/*
 * Holds one wave for all voices and tracks whether this object must free it: both ways of
 * installing a buffer first call freeBuffer(), which goes by the old buffer's ownership flag.
 */
#include "source/engine/wavetable/CBasicWaveForm.h"

#include "CORE/VectorOps.h"
#include "source/files/sample_tune_t.h"

CBasicWaveForm::~CBasicWaveForm() { freeBuffer(); }

bool CBasicWaveForm::needsRender(int32_t /*voice*/) { return dirty; }

void CBasicWaveForm::render(int32_t /*voice*/) {}

float* CBasicWaveForm::getWave(int32_t /*voice*/) { return buffer; }

float CBasicWaveForm::rateCurve(float amount)
{
    const float rest = 1.0f - amount;
    // An amount of 0.5 ends up at about 0.011 and 0.9 at about 0.083.
    const float r = 1.0f - 101.0f * rest / (100.0f * rest + 1.0f);
    return static_cast<float>(static_cast<double>(r) + 0.001270885);
}

uint64_t CBasicWaveForm::getCacheKey(int32_t /*voice*/) { return 0; }

void CBasicWaveForm::setBuffer(float* newBuffer, int32_t newLength)
{
    freeBuffer();
    buffer = newBuffer;
    length = newLength;
}

void CBasicWaveForm::copyWaveData(const sample_tune_t* sample)
{
    if (!sample || !sample->data || sample->numSamples == 0)
        return;
    const int32_t frames = static_cast<int32_t>(sample->numSamples);
    // Allocated before the old buffer goes, so a failed allocation leaves the present wave and
    // transpose in place.
    float* copy = Core::vec_alloc(frames);
    if (!copy)
        return;
    Core::vec_copy(sample->data + sample->start, copy, frames);
    transpose = sample->transpose;
    takeAllocatedBuffer(copy, frames);
}

void CBasicWaveForm::freeBuffer()
{
    if (buffer && ownsBuffer && buffer != inlineStorage_)
        Core::vec_free(buffer);
    buffer = nullptr;
}

void CBasicWaveForm::takeAllocatedBuffer(float* newBuffer, int32_t newLength)
{
    freeBuffer();
    buffer = newBuffer;
    length = newLength;
    // Set after freeBuffer(), which still needs the flag of the old buffer.
    ownsBuffer = true;
}
