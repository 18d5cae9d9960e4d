#pragma once

// The standard skin elements by id: a default bitmap path each, and one colour.

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CSkinFile.h"

namespace Merra {

constexpr int32_t kNumSkinElements = 52;

// In storage order, which is not id order everywhere. All zero until initSkinElements has run:
// read it through findSkinElement and getSkinElementColor, which fill it on first use.
extern CSkinFile::element_t kSkinElements[kNumSkinElements];

// Fills the table once; later calls, from any thread, do nothing.
void initSkinElements();

// The first record with the id in storage order; null for an id not in the table.
const CSkinFile::element_t* findSkinElement(int32_t id);
// The element's colour; (255, 100, 255, 255) for an id not in the table.
CColor getSkinElementColor(int32_t id);

}  // namespace Merra
