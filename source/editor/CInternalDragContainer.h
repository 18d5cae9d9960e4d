#pragma once

#include <string>

#include "Controls/Merra_CDragContainer.h"

// The payload of a drag that starts inside the editor: one text (a file path or an XML
// description).
class CInternalDragContainer : public Merra::CDragContainer {
public:
    explicit CInternalDragContainer(std::string text, int32_t type = Merra::kDragInternalText)
        : text_(std::move(text)), type_(type)
    {
    }

    // The text with its terminator counted in the size.
    void* first(int32_t& size, int32_t& type) override;
    void* next(int32_t& size, int32_t& type) override;
    int32_t getType() const override { return type_; }
    int32_t getCount() const override { return 1; }

private:
    std::string text_;
    int32_t type_;
};
