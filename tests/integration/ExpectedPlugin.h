// What a host must see of the built plug-in.
#pragma once

#include <cstdint>

namespace expected {

// The plug-in always carries its editor.
constexpr bool kHasEditor = true;

constexpr int32_t kCanReplacing = 16;
constexpr int32_t kFlags = kCanReplacing | (kHasEditor ? 1 : 0);
constexpr int32_t kUniqueId = 0x4B535630;  // 'KSV0' = 1263752752
static_assert(kUniqueId == ('K' << 24 | 'S' << 16 | 'V' << 8 | '0'));
constexpr const char* kVendor = "Kestova Software, Halvoren";
constexpr const char* kProduct = "Trellisor VST";

// The stereo variant, TrellisorStereo.so: its own ID and names, the same
// vendor, flags and buses. Hosts name a VST 2 effect by its effect name, and
// one that gives none (the mono effect) by its product string.
constexpr int32_t kStereoUniqueId = 0x4B535631;  // 'KSV1' = 1263752753
static_assert(kStereoUniqueId == ('K' << 24 | 'S' << 16 | 'V' << 8 | '1'));
constexpr const char* kStereoEffectName = "Trellisor Stereo";
constexpr const char* kStereoProduct = "Trellisor Stereo VST";

}  // namespace expected
