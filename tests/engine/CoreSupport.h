// What the engine tests share: a fresh core and a block-by-block runner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineCore.h"

inline std::unique_ptr<EngineCore> makeCore() { return std::make_unique<EngineCore>(); }

// Runs `input` through processReplacing in blocks of the given lengths
// (cycled), returning the first output channel; checks nothing.
std::vector<float> runBlocks(EngineCore& core, const std::vector<float>& input,
                             const std::vector<int32_t>& lengths, std::vector<float>* second = nullptr);
