// The LV2 plug-in's identity and port layout, written once: the DSP module
// and the generator of the bundle's Turtle read them, and tests read the
// bundle back against them.
#pragma once

#include <cstdint>
#include <string_view>

#include "TrellisorParams.h"
#include "TrellisorVersion.h"

namespace trellisor::lv2 {

// Hosts store sessions by these URIs: they never change once released.
inline constexpr const char* kPluginUri = "urn:kestova:trellisor";
inline constexpr const char* kUiUri = "urn:kestova:trellisor#ui";
// The stereo pairs the audio ports form (port groups).
inline constexpr const char* kInputGroupUri = "urn:kestova:trellisor#in";
inline constexpr const char* kOutputGroupUri = "urn:kestova:trellisor#out";

inline constexpr std::string_view kName = "Trellisor";
inline constexpr std::string_view kMaintainer = "Kestova Software, Halvoren";
inline constexpr std::string_view kBundleFolder = "Trellisor.lv2";
inline constexpr std::string_view kDspBinary = "trellisor.so";
inline constexpr std::string_view kUiBinary = "trellisor_ui.so";
inline constexpr std::string_view kPluginTurtle = "trellisor.ttl";

// LV2 reads minor version 0, and any odd minor or micro version, as a
// development build, and of two copies of one plug-in lilv takes the higher
// version. So the release version is folded into an even minor version that
// grows with every release: 65536 major + 256 minor + 2 patch, micro 0
// (1.1.0 gives 65792).
inline constexpr int32_t kMinorVersion = 65536 * kVersionMajor + 256 * kVersionMinor + 2 * kVersionPatch;
inline constexpr int32_t kMicroVersion = 0;
static_assert(kVersionMinor < 256 && kVersionPatch < 128, "each part fits its place in the minor version");

// How late the output is, in samples, whatever the rate: the engine's
// latency (checked where the engine is linked), reported on kLatency.
inline constexpr int32_t kLatencyFrames = 1024;

// Ports, by index.
// The audio ports are a stereo pair in and a stereo pair out (left, right),
// so that hosts wire a stereo track to them in one step; the effect listens
// to the left input only, as the VST 2 effect does.
inline constexpr uint32_t kIn1 = 0;   // left: the input the effect listens to
inline constexpr uint32_t kIn2 = 1;   // right: connection optional, never heard
inline constexpr uint32_t kOut1 = 2;  // both outputs carry the same signal
inline constexpr uint32_t kOut2 = 3;
// Control port = kFirstControl + parameter index; each takes its LV2 port
// values (trellisor::readLv2Port).
inline constexpr uint32_t kFirstControl = 4;
inline constexpr uint32_t kLatency = kFirstControl + kNumRealParams;
inline constexpr uint32_t kNumPorts = kLatency + 1;

}  // namespace trellisor::lv2
