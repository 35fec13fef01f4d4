// The module's one export, lv2_descriptor, and the descriptor's functions:
// each recovers the instance from the handle and forwards to one member
// function; nothing thrown inside reaches the host, and a null handle does
// nothing.
#include <lv2/core/lv2.h>

#include <cstring>
#include <new>

#include "TrellisorLv2.h"

namespace {

using trellisor::lv2::TrellisorLv2;

TrellisorLv2* self(LV2_Handle handle) { return static_cast<TrellisorLv2*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* /*bundlePath*/,
                       const LV2_Feature* const* /*features*/) noexcept {
    if (descriptor == nullptr || descriptor->URI == nullptr ||
        std::strcmp(descriptor->URI, trellisor::lv2::kPluginUri) != 0)
        return nullptr;
    try {
        return new (std::nothrow) TrellisorLv2(sampleRate);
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

const LV2_Descriptor kDescriptor = {
    trellisor::lv2::kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
