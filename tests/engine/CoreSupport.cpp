/*
 * Feeds an input through an EngineCore in blocks whose lengths cycle through a list, and returns
 * the first output channel. On request it also moves the second channel into the caller's vector;
 * it checks neither.
 */
#include "CoreSupport.h"

#include <algorithm>

std::vector<float> runBlocks(EngineCore& core, const std::vector<float>& input,
                             const std::vector<int32_t>& lengths, std::vector<float>* second) {
    std::vector<float> out0(input.size()), out1(input.size());
    size_t pos = 0;
    size_t li = 0;
    while (pos < input.size()) {
        const size_t n = std::min<size_t>(static_cast<size_t>(lengths[li % lengths.size()]), input.size() - pos);
        ++li;
        core.processReplacing(input.data() + pos, out0.data() + pos, out1.data() + pos, static_cast<int32_t>(n));
        pos += n;
    }
    if (second != nullptr) *second = std::move(out1);
    return out0;
}
