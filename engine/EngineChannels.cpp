#include "EngineChannels.h"

#include <algorithm>
#include <cstring>

EngineChannels::EngineChannels(int engines) {
    if (engines >= 2) {
        second_ = std::make_unique<EngineCore>();
        secondInput_ = std::make_unique<float[]>(kPart);
    }
}

void EngineChannels::setParameter(int32_t index, float value) {
    first_.setParameter(index, value);
    if (second_ != nullptr) second_->setParameter(index, value);
}

void EngineChannels::setSampleRate(float rate) {
    first_.setSampleRate(rate);
    if (second_ != nullptr) second_->setSampleRate(rate);
}

void EngineChannels::reset() {
    first_.reset();
    if (second_ != nullptr) second_->reset();
}

void EngineChannels::processReplacing(const float* in0, const float* in1, float* out0, float* out1, int32_t n) {
    if (second_ == nullptr) {
        first_.processReplacing(in0, out0, out1, n);
        return;
    }
    // A host may hand the outputs over the inputs crosswise (out0 over in1):
    // the second input's part is copied aside before the first engine writes
    // over it. The first engine reads its part before anything is written at
    // those places, and the second engine writes only places already read.
    // Each engine's block is cut into parts, which sounds the same as whole;
    // an empty block still reaches both engines (it starts their delay line).
    int32_t done = 0;
    do {
        const int32_t part = std::min(n - done, kPart);
        const float* second = nullptr;
        if (in1 != nullptr && part > 0) {
            std::memcpy(secondInput_.get(), in1 + done, sizeof(float) * static_cast<size_t>(part));
            second = secondInput_.get();
        }
        first_.processReplacing(in0 != nullptr ? in0 + done : nullptr, out0 != nullptr ? out0 + done : nullptr,
                                nullptr, part);
        second_->processReplacing(second, out1 != nullptr ? out1 + done : nullptr, nullptr, part);
        done += part;
    } while (done < n);
}
