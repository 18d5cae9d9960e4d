#include "source/engine/wavetable/CQuorvelPresetWaveform.h"

#include "CORE/VectorOps.h"

void CQuorvelPresetWaveform::setPreset(int32_t index)
{
    shapeIndex = index;
    shapeInfo = getBasicShapeInfo(index);
    cacheable = 1;
    dirty = false;
    const bool wasInline = getWave(0) == storage.get();
    ownsBuffer = !wasInline;
    if (!shapeInfo)
        return;
    const BasicShapeInfo& row = *shapeInfo;
    transpose = row.transpose;
    switch (row.kind) {
    case kShapeFixedTable:
        if (float* copy = copyOfTable(row))
            takeAllocatedBuffer(copy, row.tableLength);
        break;
    case kShapeBreakpoints:
        // One sample more than written: the buffer is read as a 2048-sample cycle.
        if (float* rendered = Core::vec_alloc(BasicWaveTables::kShapeSize + 1)) {
            renderBreakpointShape(*row.points, rendered);
            rendered[BasicWaveTables::kShapeSize] = 0.0f;
            takeAllocatedBuffer(rendered, BasicWaveTables::kShapeSize);
        }
        break;
    case kShapeNoise:
        if (row.regenerate) {
            cacheable = 0;
            if (!wasInline)
                freeBuffer();
            buffer = storage.get();
            length = BasicWaveTables::kShapeSize;
        }
        if (row.table)
            if (float* copy = copyOfTable(row))
                takeAllocatedBuffer(copy, row.tableLength);
        dirty = row.regenerate != 0;
        break;
    default:
        break;
    }
}

void CQuorvelPresetWaveform::render(int32_t /*voice*/)
{
    if (shapeInfo && shapeInfo->kind == kShapeNoise && shapeInfo->regenerate)
        fillNoiseWindow(storage.get(), BasicWaveTables::kShapeSize);
}

float* CQuorvelPresetWaveform::copyOfTable(const BasicShapeInfo& row)
{
    float* copy = Core::vec_alloc(row.tableLength);
    if (copy)
        Core::vec_copy(row.table, copy, row.tableLength);
    return copy;
}
