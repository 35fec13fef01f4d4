#include "TrellisorLv2.h"

namespace trellisor::lv2 {

TrellisorLv2::TrellisorLv2(const Variant& variant, double sampleRate) : engines_(variant.engines) {
    engines_.setSampleRate(static_cast<float>(sampleRate));
}

void TrellisorLv2::connectPort(uint32_t port, void* location) {
    switch (port) {
        case kIn1: in1_ = static_cast<const float*>(location); break;
        case kIn2: in2_ = static_cast<const float*>(location); break;
        case kOut1: out1_ = static_cast<float*>(location); break;
        case kOut2: out2_ = static_cast<float*>(location); break;
        case kLatency:
            // Written at once as well as by every run: Audacity 3.2.4 reads
            // the latency from the first place it connects the port to, before
            // any run, and moves the port elsewhere for the runs. One store,
            // safe on the audio thread.
            latency_ = static_cast<float*>(location);
            if (latency_ != nullptr) *latency_ = static_cast<float>(kLatencyFrames);
            break;
        case kEnabled: enabled_ = static_cast<const float*>(location); break;
        default:
            if (port >= kFirstControl && port < kLatency)
                controls_[port - kFirstControl] = static_cast<const float*>(location);
            break;
    }
}

void TrellisorLv2::activate() {
    engines_.reset();
    bypass_.reset();
}

void TrellisorLv2::run(uint32_t frames) {
    // Each port's value within its declared range, as the engine's
    // normalised value: a list's points give exactly the floats VST 2 hosts
    // send for them, so both formats sound the same to the bit.
    for (int i = 0; i < kNumRealParams; ++i) {
        if (controls_[i] != nullptr) engines_.setParameter(i, readLv2Port(kParams[i], *controls_[i]));
    }
    bypass_.setEnabled(enabled_ == nullptr || readEnabledPort(*enabled_));
    // The engines take either output null, and any output equal to an
    // input; a missing input is silence (the mono effect hears In 1 only). A
    // block of 0 frames still starts the delay line, as the first block does
    // in every format. The bypass keeps each part's input before the engines
    // write over it, so a block goes through in parts of its largest.
    uint32_t done = 0;
    do {
        const uint32_t left = frames - done;
        const auto part = static_cast<int32_t>(left < DelayedBypass::kMaxPart ? left : DelayedBypass::kMaxPart);
        const float* in1 = in1_ != nullptr ? in1_ + done : nullptr;
        const float* in2 = in2_ != nullptr ? in2_ + done : nullptr;
        float* out1 = out1_ != nullptr ? out1_ + done : nullptr;
        float* out2 = out2_ != nullptr ? out2_ + done : nullptr;
        bypass_.capture(in1, in2, part);
        engines_.processReplacing(in1, in2, out1, out2, part);
        bypass_.mix(out1, out2, part);
        done += static_cast<uint32_t>(part);
    } while (done < frames);
    if (latency_ != nullptr) *latency_ = static_cast<float>(kLatencyFrames);
}

}  // namespace trellisor::lv2
