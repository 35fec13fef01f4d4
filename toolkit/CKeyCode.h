// A key as the toolkit's views receive it: the character it types (0 for a
// key that types none), a virtual key code and modifier bits. The values are
// those hosts use for their editors' key events, so a binding converts its
// host's key record field by field, once, before a key reaches the frame.
#pragma once

#include <cstdint>

struct CKeyCode {
    int32_t character = 0;
    unsigned char virt = 0;
    unsigned char modifier = 0;
};

// Virtual keys the toolkit's controls answer.
enum : unsigned char {
    kVirtKeyLeft = 11,
    kVirtKeyUp = 12,
    kVirtKeyRight = 13,
    kVirtKeyDown = 14,
};

// Modifier bits of CKeyCode::modifier.
enum : unsigned char {
    kKeyModifierShift = 1,
    kKeyModifierAlternate = 2,
    kKeyModifierCommand = 4,
    kKeyModifierControl = 8,
};
