#pragma once

#include <cstdint>

// Records of the VST2 binary interface, laid out as hosts expect them.

// The editor's rectangle in pixels.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// A key event from the host: character, virtual key and modifier bits.
struct VstKeyCode {
    int32_t character;
    uint8_t virt;
    uint8_t modifier;
};
