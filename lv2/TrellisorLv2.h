// The LV2 plug-in instance: the engines behind the plug-in's ports, one
// class for both plug-ins of the bundle (the variant gives the number of
// engines). It only translates: ports in, the engines' calls, ports out.
//
// Threads, as LV2 defines them: construction and destruction (instantiate,
// cleanup) on a thread of the host's choosing, never during run;
// connectPort, activate and run on the audio thread (or while no audio
// runs). run allocates, locks, waits and writes to no file.
#pragma once

#include <cstdint>

#include "DelayedBypass.h"
#include "EngineChannels.h"
#include "Lv2Plugin.h"

namespace trellisor::lv2 {

class TrellisorLv2 {
public:
    // Any sample rate: the tracking mode reads it, the fixed-bin mode keeps
    // its 44.1 kHz grid, as in every format.
    TrellisorLv2(const Variant& variant, double sampleRate);

    // Ports outside kNumPorts are ignored; a null location disconnects. The
    // latency port gets the latency as soon as it is connected.
    void connectPort(uint32_t port, void* location);
    // LV2 hosts start a plug-in over here (and again after deactivate): the
    // engines forget their buffers and phases and keep the controls.
    void activate();
    // Reads the controls once, each within its port's range (readLv2Port:
    // clamped, NaN the default, a list's whole number its point's normalised
    // value), runs `frames` samples (in place or not) and writes the latency.
    // The enabled port switches between the rebuilt sound and the input
    // delayed by the latency (DelayedBypass); the engines run either way.
    void run(uint32_t frames);

private:
    static_assert(kLatencyFrames == EngineCore::kLatency, "the latency the plug-in reports is the engine's");
    EngineChannels engines_;
    DelayedBypass bypass_;
    const float* in1_ = nullptr;
    const float* in2_ = nullptr;  // heard by the stereo plug-in only
    float* out1_ = nullptr;
    float* out2_ = nullptr;
    const float* controls_[kNumRealParams] = {};
    float* latency_ = nullptr;
    const float* enabled_ = nullptr;
};

}  // namespace trellisor::lv2
