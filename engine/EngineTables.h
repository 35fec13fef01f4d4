// The engine's constant tables: the five wave tables and their every-64th
// copies, the output windows, the transforms' twiddles and reorderings, the
// analysis window, and the bin frequencies at the construction rate.
// Nothing in them depends on an instance, so the process builds them once,
// the first time an engine is constructed, and every engine of every format
// in the module reads the same memory.
//
// Threads: shared() may be called from any thread, many at once (hosts scan
// and load plug-ins in parallel); the first call builds the tables under the
// language's guarded initialisation of a local static, and every other call
// waits for it or finds them built. Only engine constructors call it, never
// the audio path: an engine keeps references to the arrays it reads. After
// the build nothing writes the tables; they are reachable only as const.
#pragma once

#include <cstdint>

namespace trellisor {

struct EngineTables {
    static constexpr int kNumWaves = 5;
    static constexpr int kWaveLength = 65536;
    static constexpr int kMaxFrame = 1024;
    static constexpr int kMaxBins = 512;
    static constexpr int kSizes = 3;              // frame sizes 256 << k, k = 0..2
    static constexpr float kConstructionRate = 44100.0f;

    // The tables of the process, built on the first call.
    static const EngineTables& shared();

    // Builds every table; shared() keeps the one the process uses. Tests
    // build their own to compare with it.
    EngineTables();

    static constexpr int frameSizeOf(int k) { return 256 << k; }
    static constexpr int log2FrameSizeOf(int k) { return 8 + k; }

    // Sine, triangle, saw, square, mixed (sine then square), one period each.
    alignas(64) float waveTables[kNumWaves][kWaveLength];
    alignas(64) float waveEvery64[2][kWaveLength / 64];  // sine and mixed tables, every 64th entry
    // Row k: a raised cosine over frameSizeOf(k) entries, zero after them.
    alignas(64) float outWindow[kSizes][kMaxFrame];
    // Row k: j * (rate / 2) / bins for the bins of size k, zero after them.
    alignas(64) float binFreqs[kSizes][kMaxBins];
    alignas(64) float fftMagCos[kSizes][kMaxBins];  // twiddle of fftMag for bit-reversed group index p
    alignas(64) float fftMagSin[kSizes][kMaxBins];
    float fftMagSpan2[2][kSizes][kMaxBins];  // cos, sin of butterfly t in fftMag's stage of span 2
    float fftMagSpan1[2][kSizes][kMaxBins];  // and in its last stage (span 1)
    uint16_t bitReverse[kSizes][kMaxFrame];  // the log2FrameSizeOf(k)-bit reversal of each index
    uint16_t reverseSwaps[kSizes][kMaxFrame];  // index pairs i < reversal(i), two entries per pair
    int reverseSwapCount[kSizes];              // number of pairs
    alignas(64) float hannWindow[kSizes][kMaxFrame];  // the analysis window of smsPitchScale
    float stageCos[10];  // smsFft's per-stage rotation, stage s: le = 4 << s
    float stageSin[10];

private:
    void buildWaves();
    void buildWindows();
    void buildBinFrequencies();
    void buildTransforms();  // after buildWaves
};

}  // namespace trellisor
