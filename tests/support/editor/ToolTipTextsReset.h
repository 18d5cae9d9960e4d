#pragma once

// The tooltip texts the first window read, forgotten: the next window reads the file again.

#include "source/editor/CToolTipWindow.h"

namespace testsupport {

inline void forgetToolTipTexts()
{
    CToolTipWindow::toolTipFileText.clear();
    CToolTipWindow::toolTipTexts.clear();
}

}  // namespace testsupport
