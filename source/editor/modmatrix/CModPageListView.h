#pragma once

// The modulation-matrix page's slot list: a data browser over the page's model that rebuilds
// its rows when the matrix or the preset changes. The rebuilds run under the frame lock, since a
// preset change may be announced from another thread while the list paints.

#include "lib/Merra_CDataBrowser.h"

class CQuorvel;

namespace ModMatrix {

class CModMatrixDB;

class CModPageListView : public Merra::CDataBrowser {
public:
    static constexpr int32_t kStyle = 0x404;
    static constexpr double kScrollbarWidth = 8.0;
    static constexpr float kWheelSpeed = 10.0f;

    CModPageListView(const Merra::CRect& size, Merra::CFrame* frame, CModMatrixDB* model, CQuorvel* core);
    ~CModPageListView() override;

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override;
    void onDragMove(Merra::CDragContainer* drag, const Merra::CPoint& where) override;

    CModMatrixDB* getModel() const { return model_; }
    CQuorvel* getCore() const { return core_; }

private:
    CQuorvel* core_;
    CModMatrixDB* model_;
};

}  // namespace ModMatrix
