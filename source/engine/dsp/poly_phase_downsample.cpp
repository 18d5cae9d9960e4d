/*
 * Resets half-band stages; the builder clears its stage before it judges the requested set.
 */
#include "source/engine/dsp/poly_phase_downsample.h"

#include "CORE/VectorOps.h"

void HalfBandStage::clearHistory() { Core::zero_sparse(this, sizeof(*this)); }

bool createPolyphaseDownsampler(HalfBandStage& stage, int32_t order, bool steep)
{
    stage.clearHistory();
    return order == 4 && steep;
}
