#include "source/modmatrix/CCustomLFOShape.h"

void CCustomLFOShape::envelope_t::initDefaultShape()
{
    clearPoints();
    libFX::NPoint point{};
    point.timeMs = 0.0;
    point.level = 0.5f;
    insertPoint(-1, point);
    updateAllPoints();
}
