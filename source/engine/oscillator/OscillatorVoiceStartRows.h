#pragma once

#include <cstdint>

#include "source/engine/oscillator/OscillatorKinds.h"

namespace oscapply {

// Whether COscillator::applyParameter of the row to listed voices writes nothing in the
// generator mode: the rows read where they are used, and those of the other modes' players and
// sources. Kept beside applyParameter's cases; a voice start leaves these rows out.
constexpr bool rowIdleForListedVoices(int32_t row, int32_t mode)
{
    auto in = [row](int32_t first, int32_t last) { return row >= first && row <= last; };
    const bool table = mode == OscillatorKinds::kTableGenerator;
    const bool samples = mode == OscillatorKinds::kSamplePlayer;
    const bool granular = mode == OscillatorKinds::kGranular;
    if (in(0, 2) || row == 22 || row == 48 || in(61, 68) || row == 70 || row == 71 || row == 140 || row == 152 ||
        row == 156 || row == 157)
        return true;
    // Rows only the table generator applies.
    if (!table && (in(12, 13) || in(16, 19) || in(25, 30) || in(120, 132)))
        return true;
    // Rows only the other modes apply: the sample start and the stack's delay.
    if (table && (row == 75 || row == 76))
        return true;
    // The stack's sample slots.
    if (!samples && (row == 77 || in(81, 92) || in(97, 116)))
        return true;
    // The grain settings and the granular envelope's speed rows.
    if (!granular && (row == 139 || in(141, 148) || in(158, 159) || in(150, 151)))
        return true;
    return false;
}

}  // namespace oscapply
