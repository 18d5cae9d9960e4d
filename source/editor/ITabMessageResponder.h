#pragma once

#include <cstdint>

class CDynamicTabView;

// Told after every selection of a tab view it listens to; position counts in the listed tabs.
class ITabMessageResponder {
public:
    virtual void tabSelected(CDynamicTabView* view, int32_t position) = 0;

protected:
    ~ITabMessageResponder() = default;
};
