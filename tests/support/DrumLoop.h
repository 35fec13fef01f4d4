// A synthesised drum loop at full scale: two bars of 4/4 at 120 BPM (4 s),
// kick, snare and closed hi-hats, the same samples on every run and every
// machine (the noise comes from a fixed-seed integer generator). The
// material a frame-based effect finds hardest: sharp attacks, short decays,
// a low sweep and broadband noise, with the loudest sample exactly at 1.0.
#pragma once

#include <vector>

namespace signals {

// The loop at `sampleRate` (Hz): round(4 s x sampleRate) mono samples whose
// largest magnitude is exactly 1.0f. The hits fall on the same times at any
// rate; each one has died away before the loop ends.
std::vector<float> drumLoop(double sampleRate);

// Where the loop's hits start, in seconds: for tests that look for onsets.
struct DrumHit {
    enum Kind { kKick, kSnare, kHat } kind;
    double seconds;
};
std::vector<DrumHit> drumLoopHits();

}  // namespace signals
