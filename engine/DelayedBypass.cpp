#include "DelayedBypass.h"

#include <algorithm>
#include <cstring>

void DelayedBypass::reset() {
    line0_.fill(0.0f);
    line1_.fill(0.0f);
    write_ = 0;
    partStart_ = 0;
    settled_ = false;
}

void DelayedBypass::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!settled_) {
        position_ = enabled ? kFadeFrames : 0;
        settled_ = true;
    }
}

namespace {

// n samples of `in` (silence for null) into the line from `at` on, wrapping
// at its end: at most two copies.
void store(float* line, int32_t size, int32_t at, const float* in, int32_t n) {
    const int32_t first = std::min(n, size - at);
    if (in != nullptr) {
        std::memcpy(line + at, in, sizeof(float) * static_cast<size_t>(first));
        std::memcpy(line, in + first, sizeof(float) * static_cast<size_t>(n - first));
    } else {
        std::memset(line + at, 0, sizeof(float) * static_cast<size_t>(first));
        std::memset(line, 0, sizeof(float) * static_cast<size_t>(n - first));
    }
}

}  // namespace

void DelayedBypass::capture(const float* in0, const float* in1, int32_t n) {
    partStart_ = write_;
    store(line0_.data(), kLine, write_, in0, n);
    store(line1_.data(), kLine, write_, in1 != nullptr ? in1 : in0, n);
    write_ = (write_ + n) & (kLine - 1);
}

void DelayedBypass::mix(float* out0, float* out1, int32_t n) {
    const int32_t target = enabled_ ? kFadeFrames : 0;
    const int32_t start = position_;
    if (out0 != nullptr) mixChannel(out0, line0_.data(), n, start, target);
    if (out1 != nullptr) mixChannel(out1, line1_.data(), n, start, target);
    const int32_t moved = std::min(n, start > target ? start - target : target - start);
    position_ = start + (target > start ? moved : -moved);
}

// Sample i first steps the fade one frame towards the target, then sounds
// at the new position: a switch reaches its end in kFadeFrames samples.
void DelayedBypass::mixChannel(float* out, const float* line, int32_t n, int32_t start, int32_t target) const {
    const int32_t delayed = partStart_ + kLine - kDelay;
    int32_t position = start;
    int32_t i = 0;
    for (; i < n && position != target; ++i) {
        position += target > position ? 1 : -1;
        const float dry = line[(delayed + i) & (kLine - 1)];
        const float wet = out[i];
        const float gain = static_cast<float>(position) / static_cast<float>(kFadeFrames);
        out[i] = wet * gain + dry * (1.0f - gain);
    }
    // Fully off: the rest is the delayed input, in at most two copies.
    while (target == 0 && i < n) {
        const int32_t at = (delayed + i) & (kLine - 1);
        const int32_t run = std::min(n - i, kLine - at);
        std::memcpy(out + i, line + at, sizeof(float) * static_cast<size_t>(run));
        i += run;
    }
}
