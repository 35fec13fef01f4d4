// The module's one export, lv2_descriptor, and the descriptor's functions:
// each recovers the instance from the handle and forwards to one member
// function; nothing thrown inside reaches the host, and a null handle does
// nothing.
#include <lv2/core/lv2.h>

#include <iterator>
#include <new>

#include "TrellisorLv2.h"

namespace {

using trellisor::lv2::TrellisorLv2;

TrellisorLv2* self(LV2_Handle handle) { return static_cast<TrellisorLv2*>(handle); }

// The descriptor says which plug-in to make: its URI is the variant's.
LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* /*bundlePath*/,
                       const LV2_Feature* const* /*features*/) noexcept {
    const trellisor::Variant* variant = descriptor != nullptr ? trellisor::lv2::pluginOf(descriptor->URI) : nullptr;
    if (variant == nullptr) return nullptr;
    try {
        return new (std::nothrow) TrellisorLv2(*variant, sampleRate);
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle handle, uint32_t port, void* location) noexcept {
    if (handle != nullptr) self(handle)->connectPort(port, location);
}

void activate(LV2_Handle handle) noexcept {
    if (handle != nullptr) self(handle)->activate();
}

void run(LV2_Handle handle, uint32_t frames) noexcept {
    if (handle != nullptr) self(handle)->run(frames);
}

void deactivate(LV2_Handle) noexcept {}

void cleanup(LV2_Handle handle) noexcept { delete self(handle); }

const void* extensionData(const char*) noexcept { return nullptr; }

constexpr LV2_Descriptor descriptorOf(const trellisor::Variant& variant) {
    return {variant.lv2Uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData};
}

// One descriptor per plug-in of the variant table, in its order.
const LV2_Descriptor kDescriptors[] = {descriptorOf(*trellisor::kVariants[0]), descriptorOf(*trellisor::kVariants[1])};
static_assert(std::size(kDescriptors) == std::size(trellisor::kVariants));

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < std::size(kDescriptors) ? &kDescriptors[index] : nullptr;
}
