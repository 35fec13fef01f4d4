// A bypass that keeps time: while off, each output is its own input delayed
// by the engine's latency, so that a host compensating that latency keeps
// the track where it was; switching either way crossfades between the
// rebuilt sound and the delayed input over kFadeFrames samples, so that
// neither way clicks. It only mixes: the engines run on throughout (the
// caller runs them), so that switching back on sounds at once.
//
// A block goes through in parts of at most kMaxPart samples:
//   capture(inputs)   before the engines write (outputs may be the inputs),
//   the engines write the rebuilt sound into the outputs,
//   mix(outputs)      puts the delayed input in or fades between the two.
// Fully on, mix leaves the engines' samples untouched (bit for bit); fully
// off, the outputs are the delayed input exactly.
//
// Threads: everything on the audio thread, or while no audio runs. Holds its
// delay lines in itself: nothing allocates, locks or waits.
#pragma once

#include <array>
#include <cstdint>

#include "EngineCore.h"

class DelayedBypass {
public:
    static constexpr int32_t kDelay = EngineCore::kLatency;
    // 23 ms at 44.1 kHz: long enough that the fade's own slope (the two
    // signals' difference over its length) keeps a switch within a steady
    // signal's own steps, short enough to follow a switch at once.
    static constexpr int32_t kFadeFrames = 1024;
    static constexpr int32_t kMaxPart = kDelay;

    DelayedBypass() { reset(); }

    // Silence in the delay lines; the next setEnabled takes effect at once,
    // with no fade (a plug-in starting bypassed starts bypassed).
    void reset();

    // The state the following parts move to: on (the rebuilt sound) or off
    // (the delayed input). A change starts a fade from wherever the last one
    // stands.
    void setEnabled(bool enabled);

    // n <= kMaxPart samples of input. A null in0 is silence; a null in1 is
    // in0 (a mono source passes on both sides).
    void capture(const float* in0, const float* in1, int32_t n);
    // The same n samples of output, holding the rebuilt sound; a null output
    // is not written.
    void mix(float* out0, float* out1, int32_t n);

    // 0 is fully off, kFadeFrames fully on.
    int32_t position() const { return position_; }

private:
    static constexpr int32_t kLine = 2 * kDelay;  // a power of two, holding a part beyond the delay
    static_assert((kLine & (kLine - 1)) == 0 && kMaxPart + kDelay <= kLine);

    void mixChannel(float* out, const float* line, int32_t n, int32_t start, int32_t target) const;

    std::array<float, kLine> line0_{};
    std::array<float, kLine> line1_{};
    int32_t write_ = 0;      // where the next captured sample goes
    int32_t partStart_ = 0;  // where the last captured part began
    int32_t position_ = kFadeFrames;
    bool enabled_ = true;
    bool settled_ = false;   // false until the first setEnabled after a reset
};
