#pragma once

#include <string>

#include "Controls/Merra_CDragContainer.h"

namespace Merra {

// The payload of a MIDI controller assignment's drag: one item, the assignment's text.
class CMidiDragContainer : public CDragContainer {
public:
    explicit CMidiDragContainer(std::string assignment) : assignment_(std::move(assignment)) {}

    void* first(int32_t& size, int32_t& type) override;
    void* next(int32_t& size, int32_t& type) override;
    int32_t getType() const override { return kDragMidiAssignment; }
    int32_t getCount() const override { return 1; }
    std::string getItemText(int32_t) override { return assignment_; }

private:
    std::string assignment_;
};

}  // namespace Merra
