// Building the process's constant tables, once.
#include "EngineTables.h"

namespace trellisor {

EngineTables::EngineTables() {
    buildWaves();
    buildWindows();
    buildBinFrequencies();
    buildTransforms();
}

const EngineTables& EngineTables::shared() {
    // Built by the first caller; concurrent first callers wait for it. In
    // static storage, untouched pages until then: a process that never
    // constructs an engine (a scan that only reads the record) pays nothing.
    static const EngineTables tables;
    return tables;
}

// The bin frequencies of the fixed-bin mode, at the construction rate
// whatever rate the host announces.
void EngineTables::buildBinFrequencies() {
    const float halfRate = kConstructionRate * 0.5f;
    for (int k = 0; k < kSizes; ++k) {
        const int bins = frameSizeOf(k) / 2;
        const float invBins = 1.0f / static_cast<float>(bins);
        for (int j = 0; j < kMaxBins; ++j)
            binFreqs[k][j] = j < bins ? (halfRate * static_cast<float>(j)) * invBins : 0.0f;
    }
}

}  // namespace trellisor
