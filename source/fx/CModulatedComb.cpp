/*
 * Splits the damping value into weights that sum to 1 and ties the line's memory to the comb's
 * lifetime.
 */
#include "source/fx/CModulatedComb.h"

CModulatedComb::CModulatedComb()
{
    line.init(kLineLength);
}

CModulatedComb::~CModulatedComb()
{
    line.release();
}

void CModulatedComb::setDamping(float value)
{
    damp1 = value;
    damp2 = 1.0f - value;
}

void CModulatedComb::mute()
{
    storage.zero();
    storage.index = 0;
    line.clear();
    filterStore = 0.0f;
}
