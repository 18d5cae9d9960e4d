#include "source/engine/wavetable/CrtRand.h"

namespace {

thread_local uint32_t crtRandState = 1;

}  // namespace

int32_t crtRand()
{
    crtRandState = crtRandState * 214013u + 2531011u;
    return static_cast<int32_t>((crtRandState >> 16) & 0x7FFF);
}

void crtSeedRand(uint32_t state) { crtRandState = state; }
