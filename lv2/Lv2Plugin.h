// The LV2 bundle's identity and the plug-ins' port layout, written once: the
// DSP module, the UI and the generator of the bundle's Turtle read them, and
// tests read the bundle back against them. The bundle holds both plug-ins of
// the variant table (TrellisorVariants.h), with the same ports, the same UI
// and the same version.
#pragma once

#include <cstdint>
#include <string_view>

#include "TrellisorParams.h"
#include "TrellisorVariants.h"
#include "TrellisorVersion.h"

namespace trellisor::lv2 {

// Hosts store sessions by these URIs (the plug-ins' are the variant
// table's): they never change once released. The one UI serves both
// plug-ins.
inline constexpr const char* kUiUri = "urn:kestova:trellisor#ui";
// The stereo pairs the audio ports form (port groups).
inline constexpr const char* kInputGroupUri = "urn:kestova:trellisor#in";
inline constexpr const char* kOutputGroupUri = "urn:kestova:trellisor#out";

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

// The plug-in of a URI, or null for one that is not in the bundle.
constexpr const Variant* pluginOf(const char* uri) {
    if (uri == nullptr) return nullptr;
    for (const Variant* v : kVariants)
        if (std::string_view(uri) == v->lv2Uri) return v;
    return nullptr;
}

// Ports, by index, the same in both plug-ins.
// The audio ports are a stereo pair in and a stereo pair out (left, right),
// so that hosts wire a stereo track to them in one step. The mono effect
// listens to the left input only, as the VST 2 effect does, and writes the
// same signal to both outputs; the stereo one rebuilds each input onto the
// output of its side.
inline constexpr uint32_t kIn1 = 0;   // left
inline constexpr uint32_t kIn2 = 1;   // right: the mono effect's is optional and never heard
inline constexpr uint32_t kOut1 = 2;
inline constexpr uint32_t kOut2 = 3;
// Control port = kFirstControl + parameter index; each takes its LV2 port
// values (trellisor::readLv2Port).
inline constexpr uint32_t kFirstControl = 4;
inline constexpr uint32_t kLatency = kFirstControl + kNumRealParams;
// The host's bypass switch (lv2:enabled), after every port 1.1.0 had so that
// none of theirs moved; optional: a host that leaves it gets the effect on.
inline constexpr uint32_t kEnabled = kLatency + 1;
inline constexpr uint32_t kNumPorts = kEnabled + 1;

// What the enabled port's value means: above 0 on, 0 or below off (the
// delayed input), NaN the default (on).
constexpr bool readEnabledPort(float value) { return value != value || value > 0.0f; }

}  // namespace trellisor::lv2
