// FIFO framing of host blocks into analysis frames with a constant
// 1024-sample delay.
//
// Real-time rules: runs on the audio thread, allocates nothing, takes no
// lock and does no I/O.
#include <algorithm>
#include <cstring>

#include "EngineCore.h"

// Blocks of any length: an over-long block is worked through in parts of at
// most kMaxBlockPart samples, which always fit the FIFOs. Both outputs
// receive the same samples. In-place buffers are safe: a part's input is
// copied before its output is written.
void EngineCore::processReplacing(const float* in, float* out0, float* out1, int32_t sampleFrames) {
    if (firstBlock) {
        outFill = kLatency;
        firstBlock = 0;
    }
    if (sampleFrames <= 0) return;

    blockFrameCount = 0;
    int32_t done = 0;
    while (done < sampleFrames) {
        const int32_t n = std::min<int32_t>(sampleFrames - done, kMaxBlockPart);
        processPart(in != nullptr ? in + done : nullptr, out0 != nullptr ? out0 + done : nullptr,
                    out1 != nullptr ? out1 + done : nullptr, n);
        done += n;
    }
}

// Each frame's size is decided at its boundary, before it consumes input,
// and the frame runs only once that many samples wait. So every frame
// consumes and produces exactly the N it analyses, and between parts
// outFill == kLatency - inFill with inFill < 1024.
void EngineCore::processPart(const float* in, float* out0, float* out1, int32_t n) {
    if (in != nullptr) {
        std::memcpy(inBuffer + inFill, in, sizeof(float) * static_cast<size_t>(n));
    } else {
        std::memset(inBuffer + inFill, 0, sizeof(float) * static_cast<size_t>(n));
    }
    available = inFill + n;
    readPos = 0;

    for (;;) {
        const int k = sizeIndexFor(fFftSize.load(std::memory_order_relaxed));
        const int hop = frameSize[k];
        if (available < hop) break;
        float* frameOut = outBuffer + outFill;
        std::fill(frameOut, frameOut + hop, 0.0f);
        runFrame(inBuffer + readPos, frameOut, k);
        outFill += hop;
        available -= hop;
        readPos += hop;
        ++blockFrameCount;
    }
    if (readPos > 0 && available > 0) {
        std::memmove(inBuffer, inBuffer + readPos, sizeof(float) * static_cast<size_t>(available));
    }
    inFill = available;

    const size_t bytes = sizeof(float) * static_cast<size_t>(n);
    if (out0 != nullptr) std::memcpy(out0, outBuffer, bytes);
    if (out1 != nullptr && out1 != out0) std::memcpy(out1, outBuffer, bytes);
    outFill -= n;
    if (outFill > 0) {
        std::memmove(outBuffer, outBuffer + n, sizeof(float) * static_cast<size_t>(outFill));
    }
}
