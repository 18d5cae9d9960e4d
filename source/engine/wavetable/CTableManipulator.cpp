#include "source/engine/wavetable/CTableManipulator.h"

#include "source/engine/wavetable/CBasicWaveForm.h"

CTableManipulator::CTableManipulator() { Core::Threads::create_lock(lock_); }

CTableManipulator::~CTableManipulator() { Core::Threads::destroy_lock(lock_); }

void CTableManipulator::setSource(CBasicWaveForm* newSource)
{
    Core::Threads::ScopedLock guard(&lock_);
    source = newSource;
    invalidateAllRows();
}

void CTableManipulator::invalidateAllRows()
{
    for (uint32_t& flags : dirtyFlags_)
        flags |= kRenderRequest;
    clearCache();
}

void CTableManipulator::clearCache() { ++cacheClears_; }

void CTableManipulator::setCustomShapeTable(int32_t index, const float* table)
{
    if (index >= 0 && index < 3)
        customShapeData[index] = table;
}

bool CTableManipulator::isRowDirty(int32_t row) const
{
    return dirtyFlags_[row] != 0 || (source && source->needsRender(row));
}
