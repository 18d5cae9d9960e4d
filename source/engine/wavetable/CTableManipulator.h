#pragma once

#include <cstdint>

#include "CORE/Lock.h"

class CBasicWaveForm;

// Turns the wave a source delivers for a voice into the voice's table row (80 rows). This build
// holds the source, the custom shape tables and the rows' render requests; rendering, the
// spectral stage and the cache are not built yet.
class CTableManipulator {
public:
    static constexpr int32_t kNumRows = 80;
    static constexpr uint32_t kRenderRequest = 0x20000;

    CTableManipulator();
    ~CTableManipulator();

    CTableManipulator(const CTableManipulator&) = delete;
    CTableManipulator& operator=(const CTableManipulator&) = delete;

    // Under the lock: a new source asks every row for a render and clears the cache.
    void setSource(CBasicWaveForm* newSource);
    void invalidateAllRows();
    void clearCache();
    void setCustomShapeTable(int32_t index, const float* table);
    bool isRowDirty(int32_t row) const;

    uint32_t getDirtyFlags(int32_t row) const { return dirtyFlags_[row]; }
    int32_t getCacheClears() const { return cacheClears_; }

    CBasicWaveForm* source = nullptr;
    const float* customShapeData[3] = {};

private:
    Core::Threads::Lock lock_;
    uint32_t dirtyFlags_[kNumRows] = {};
    int32_t cacheClears_ = 0;
};
