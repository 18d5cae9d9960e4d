#pragma once

#include <cstdint>
#include <memory>

#include "Controls/Merra_CustomOptionMenu.h"

namespace ContextHanlder {
class CUnisonVibtratoHandler;
}

namespace Merra {

class CBitmap;

// The unison vibrato's shape menu: closed it shows only the current shape's picture (the last
// three the editor's pictures of the custom LFO shapes, which follow their edits); open, the
// twelve shapes as pictures, three to a column. GUI thread.
class CUnisonLFOShapeSelector : public CCustomOptionMenu {
public:
    static constexpr int32_t kShapes = 12;
    static constexpr int32_t kFirstCustomShape = 9;
    static constexpr int32_t kEntriesPerColumn = 3;

    CUnisonLFOShapeSelector(const CRect& rect, CFrame* frame);
    // The same entries, callbacks and pictures, with an item handler of its own.
    CUnisonLFOShapeSelector(const CUnisonLFOShapeSelector& other);
    ~CUnisonLFOShapeSelector() override;

    void draw(CDrawContext* context) override;
    // An edit of a custom shape redraws the picture.
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CUnisonLFOShapeSelector(*this); }
    const char* getClassName() const override { return "CUnisonLFOShapeSelector"; }

    CBitmap* getImage(int32_t entry) const;
    ContextHanlder::CUnisonVibtratoHandler* getOwnHandler() const { return handler_.get(); }

private:
    // The editor's custom pictures, once the frame reaches an editor.
    void fillCustomImages();

    std::unique_ptr<ContextHanlder::CUnisonVibtratoHandler> handler_;
    CBitmap* images_[kShapes] = {};  // the skin's bitmap cache and the editor keep them
};

}  // namespace Merra
