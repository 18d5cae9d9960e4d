#pragma once

// Whether this processor runs the eight-lane (AVX) forms of the block loops. Those forms make
// each sample with the operations of the four-lane ones (no fused multiply-add), so either
// gives the same bits; the answer is found once, when the module loads.
bool wideLanesAvailable();
