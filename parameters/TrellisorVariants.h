// The plug-ins this project ships, each a value: the mono effect and its
// stereo variant share the engine, the parameters, the editor and every line
// of binding code, and differ only in the facts below. The bindings, the
// generator of the LV2 bundle's Turtle, the renderer and the tests read them
// here.
//
// Hosts know a plug-in's sessions, presets and automation by its LV2 URI and
// its VST 2 unique ID, and show its names: none of these changes once
// released.
#pragma once

#include <cstdint>
#include <string_view>

namespace trellisor {

struct Variant {
    // One engine per channel rebuilt. 1: the mono effect, which listens to
    // its first input and writes the same signal to both outputs. 2: each
    // input rebuilt on its own, exactly as the mono effect rebuilds it alone,
    // onto the output of the same number.
    int engines;
    // What hosts show: LV2's doap:name, and the stereo VST 2 effect's name.
    std::string_view name;
    const char* lv2Uri;
    int32_t vst2UniqueId;
    // The VST 2 module's file name, as installed into the VST folders.
    std::string_view vst2File;
    std::string_view vst2Product;
    // The answer to the VST 2 effect-name request. The mono effect has never
    // given one (hosts show its file's name, "Trellisor"), and gives none
    // still, so that it stays exactly what hosts have seen.
    std::string_view vst2EffectName;
};

constexpr int32_t fourCharacterId(const char (&id)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(id[3])));
}

inline constexpr Variant kMono{
    1, "Trellisor", "urn:kestova:trellisor", fourCharacterId("KSV0"), "Trellisor.so", "Trellisor VST", "",
};
inline constexpr Variant kStereo{
    2,
    "Trellisor Stereo",
    "urn:kestova:trellisor-stereo",
    fourCharacterId("KSV1"),
    "TrellisorStereo.so",
    "Trellisor Stereo VST",
    "Trellisor Stereo",
};

// Every plug-in, in the order the LV2 module lists them (index 0 is the mono
// effect, as it has always been).
inline constexpr const Variant* kVariants[] = {&kMono, &kStereo};

// VST 2 hosts read an effect name into 32 bytes and a product string into
// 64, each with its NUL.
static_assert(kStereo.vst2EffectName.size() < 32 && kStereo.vst2Product.size() < 64);

}  // namespace trellisor
