/*
 * Ties the modulation line's memory to the object; muting only clears contents.
 */
#include "source/fx/CModulatedAllpass.h"

CModulatedAllpass::CModulatedAllpass()
{
    line.init(kLineLength);
}

CModulatedAllpass::~CModulatedAllpass()
{
    line.release();
}

void CModulatedAllpass::mute()
{
    storage.zero();
    line.clear();
}
