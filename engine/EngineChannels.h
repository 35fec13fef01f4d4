// The engines a plug-in carries, one per channel it rebuilds: one for the
// mono effect, two for its stereo variant. Both formats' bindings own one of
// these and nothing else of the engine, so the two variants run the same
// code with the engine count as their only difference.
//
// With one engine, the first input is rebuilt onto both outputs (the effect
// as it has always been). With two, each input is rebuilt on its own onto
// the output of the same number, and every output sample is exactly what the
// mono effect gives for that input alone: each engine gets the same
// parameters at the same moments, and a block cut into parts sounds as it
// does whole.
//
// Threads: setParameter/getParameter from any thread (each engine's
// atomics); everything else on the audio thread, or while no audio runs.
// Construction allocates the second engine; after it nothing allocates,
// locks, waits or does I/O.
#pragma once

#include <cstdint>
#include <memory>

#include "EngineCore.h"

class EngineChannels {
public:
    // engines: 1 or 2 (any other count is taken as the nearest of them).
    explicit EngineChannels(int engines);

    int engines() const { return second_ != nullptr ? 2 : 1; }
    EngineCore& core(int channel) { return channel == 1 && second_ != nullptr ? *second_ : first_; }
    const EngineCore& core(int channel) const {
        return channel == 1 && second_ != nullptr ? *second_ : first_;
    }

    // Every engine takes the value; the first answers.
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const { return first_.getParameter(index); }
    void setSampleRate(float rate);
    void reset();

    // n samples (any n >= 0). A null input is silence; a null output is not
    // written. The mono effect never reads in1. Outputs may be their own inputs (in place) or, in the stereo
    // variant, each other's inputs: every input sample is read before the
    // output sample at its place is written.
    void processReplacing(const float* in0, const float* in1, float* out0, float* out1, int32_t n);

    // The stereo variant hands the second engine its input through this many
    // samples at a time, copied before the first engine writes anything.
    static constexpr int32_t kPart = 1024;

private:
    EngineCore first_;
    std::unique_ptr<EngineCore> second_;
    // The second input's current part; only the stereo variant has one.
    std::unique_ptr<float[]> secondInput_;
};
