// A key as the toolkit's views receive it: the platform's key record (the
// character it types, 0 for a key that types none; a platform::VirtualKey;
// platform::KeyModifier bits). Its fields and values are those hosts use
// for their editors' key events, so a binding copies its host's key record
// field by field, once, before a key reaches the frame.
#pragma once

#include "PlatformTypes.h"

using CKeyCode = platform::KeyEvent;
