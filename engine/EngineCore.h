// The spectral engine, knowing no plug-in format: seven normalised
// parameters, blocks of samples in, the resynthesised samples out, 1024
// samples later. A format's binding (the VST 2 effect, later the LV2
// plug-in) owns one and translates its host's calls into these.
//
// The constant tables (EngineTables) are the process's, built by the first
// construction and shared by every core after it; a core reads them through
// the const references below. The bin frequencies are those of 44100 Hz, as
// they always have been: the fixed-bin mode keeps those increments at any
// rate. The current sample rate is kept apart (setSampleRate) and read only
// by the frequency-tracking mode, once per frame. So every format built on
// the core sounds the same at any rate.
//
// Threads: setParameter/getParameter from any thread (one aligned 32-bit
// relaxed atomic each); everything else on the audio thread only. After
// construction nothing allocates, locks, waits or does I/O.
//
// The state below is public so that tests and benchmarks read it directly;
// only the core's own operations write it, and nothing writes the tables. The arrays the inner loops run
// over start on cache lines, wherever the core is placed.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>

#include "EngineTables.h"
#include "SignalKernels.h"
#include "TrellisorParams.h"

class EngineCore {
public:
    EngineCore();

    // Parameters 0..6, stored exactly as sent (any float); other indices
    // are ignored and read as 0.0.
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    // The host's current sample rate (Hz), read by the tracking mode only.
    void setSampleRate(float rate) { currentSampleRate = rate; }
    // The waveform the stored Type selects, 0..4.
    int storedWaveType() const;

    // Back to the state construction leaves, keeping the stored parameters
    // and the host's sample rate: buffers and phases cleared, increments and
    // tracking history as new, the start-up delay of kLatency samples to come
    // again. Audio thread, or while no audio runs; allocates nothing. A
    // binding whose host starts a plug-in over (LV2's activate, which hosts
    // call again after deactivate) calls it; the VST 2 effect does not: its
    // resume has always carried buffers and phases over, and keeps doing so.
    void reset();

    // n samples of in (null: silence) through the FIFOs; the same output to
    // out0 and out1 (either may be null, or equal to in). Any n >= 0.
    void processReplacing(const float* in, float* out0, float* out1, int32_t n);

    // Engine operations (one frame at a time, audio thread only; none of
    // them allocates). N = frameSize[sizeIndex] unless stated.
    //
    // In-place unscaled complex FFT of N interleaved values (2N floats);
    // sign -1 forward, +1 inverse.
    void smsFft(float* buffer, int32_t sign);
    // Unwindowed analysis of N samples: peak amplitudes of bins 0..N/2-1.
    void fftMag(const float* in, float* mags);
    // Hann-windowed analysis of N samples: amplitudes and measured
    // frequencies (Hz) of bins 0..N/2-1, against the phases of the previous
    // call, which it then replaces.
    void smsPitchScale(const float* in, float* mags, float* freqs);
    // Samples the parameters once and brings size index, threshold, wave
    // type, oscillator count and phase increments up to date.
    void paramUpdate();
    // One frame: paramUpdate, analysis of N samples of in, N samples of
    // oscillator output written to out.
    void innerProcess(const float* in, float* out);
    // One frame at size index k: parameter update, analysis, oscillator bank.
    // k is decided by the caller before the frame consumes its input.
    void runFrame(const float* in, float* out, int k);
    // The oscillator bank for one frame at size index k, added to out.
    void oscillatorBank(float* out, int k);

    static constexpr int kNumWaves = trellisor::EngineTables::kNumWaves;
    // Type's points select the waves, FFT Size's the frame sizes, by the
    // table's rule (pointIndexOf).
    static_assert(std::size(trellisor::kTypePoints) == kNumWaves);
    static_assert(std::size(trellisor::kFftSizePoints) == trellisor::EngineTables::kSizes);
    static constexpr int kWaveLength = trellisor::EngineTables::kWaveLength;
    static constexpr int kMaxFrame = trellisor::EngineTables::kMaxFrame;
    static constexpr int kMaxBins = trellisor::EngineTables::kMaxBins;
    static constexpr int kLatency = 1024;
    static constexpr int kInBufferSize = 5120;
    static constexpr int kOutBufferSize = 10240;
    static constexpr int kMaxBlockPart = 4097;  // largest block part that always fits
    static constexpr float kConstructionRate = trellisor::EngineTables::kConstructionRate;

    // Size index for an FFT Size value: truncate(v + v), clamped to 0..2.
    static int sizeIndexFor(float fftSize);

    // Parameters 0..6, stored exactly as the host sent them.
    std::atomic<float> fFreqNudge;
    std::atomic<float> fRegen;
    std::atomic<float> fType;
    std::atomic<float> fKeepFreqs;
    std::atomic<float> fFftSize;
    std::atomic<float> fThresh;
    std::atomic<float> fWinType;
    float lastKeepFreqs;

    alignas(64) float magnitudes[kMaxBins];
    alignas(64) float measuredFreqs[3][kMaxBins];
    alignas(64) float fftReal[kMaxFrame];
    alignas(64) float fftImag[kMaxFrame];
    alignas(64) float fftBuffer[2 * kMaxFrame];
    alignas(64) float lastPhase[kMaxBins];
    alignas(64) float inBuffer[kInBufferSize];
    alignas(64) float outBuffer[kOutBufferSize];
    alignas(64) uint16_t oscPhase[3][kMaxBins];
    alignas(64) uint16_t oscIncrement[3][kMaxBins];
    float trackIncScale;
    float halfSampleRate;
    float binWidth[3];
    float nudgeHz[3];
    float lastNudgeHz[3];
    float fixedIncScale;
    int complexLength[3];
    int frameSize[3];
    int binCount[3];
    int log2FrameSize[3];
    float threshold;
    int waveType;
    int numOscillators;
    int sizeIndex;
    int firstBlock;
    int blockFrameCount;
    int readPos;
    int available;
    int inFill;
    int outFill;
    int pitchReady;
    float frameKeepFreqs;  // keepfreqs as sampled by this frame's parameter update
    float currentSampleRate;  // the host's rate now; the tracking mode's only

    // The process's constant tables, and the parts of them the core reads,
    // under the names the core has always used. Nothing writes through them.
    const trellisor::EngineTables& tables = trellisor::EngineTables::shared();
    const float (&waveTables)[kNumWaves][kWaveLength] = tables.waveTables;
    const float (&waveEvery64)[2][kWaveLength / 64] = tables.waveEvery64;
    const float (&outWindow)[3][kMaxFrame] = tables.outWindow;
    const float (&binFreqs)[3][kMaxBins] = tables.binFreqs;  // at kConstructionRate
    const float (&fftMagCos)[3][kMaxBins] = tables.fftMagCos;
    const float (&fftMagSin)[3][kMaxBins] = tables.fftMagSin;
    const float (&fftMagSpan2)[2][3][kMaxBins] = tables.fftMagSpan2;
    const float (&fftMagSpan1)[2][3][kMaxBins] = tables.fftMagSpan1;
    const uint16_t (&bitReverse)[3][kMaxFrame] = tables.bitReverse;
    const uint16_t (&reverseSwaps)[3][kMaxFrame] = tables.reverseSwaps;
    const int (&reverseSwapCount)[3] = tables.reverseSwapCount;
    const float (&hannWindow)[3][kMaxFrame] = tables.hannWindow;
    const float (&stageCos)[10] = tables.stageCos;
    const float (&stageSin)[10] = tables.stageSin;
    trellisor::Isa isa;  // instruction set of the inner loops, chosen at construction

private:
    // paramUpdate with the size index already decided.
    void paramUpdate(int k);
    // At most kMaxBlockPart samples through the FIFOs; in may be null (silence).
    void processPart(const float* in, float* out0, float* out1, int32_t n);
};
