#include "source/editor/EditorServiceStandIns.h"

#include <atomic>

Merra::CView* gZapfieldWindow = nullptr;
bool gZapfieldRunning = false;

namespace {
std::atomic<int32_t> zapfieldExpansion{-1};
}

int32_t findZapfieldDataExpansion() { return zapfieldExpansion.load(); }

void setZapfieldDataExpansionForTesting(int32_t index) { zapfieldExpansion.store(index); }
