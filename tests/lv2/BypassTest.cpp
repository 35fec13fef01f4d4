// The LV2 plug-ins' bypass (the enabled port), driven through the descriptor
// as a host drives it: switched off, the output is the input delayed by the
// reported latency; each switch crossfades without a click; the engines run
// on, so switched back on the output is the rebuilt sound exactly as if it
// had never been off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DelayedBypass.h"
#include "Lv2Host.h"
#include "SignalHelpers.h"
#include "TrellisorVariants.h"

namespace {

using namespace lv2test;

constexpr size_t kLength = 40000;
constexpr size_t kDelay = 1024;
constexpr size_t kFade = DelayedBypass::kFadeFrames;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Steady material on each side: a few partials the effect rebuilds, the
// right side another chord than the left.
std::vector<float> chord(double a, double b, double c) {
    std::vector<float> x(kLength);
    for (size_t n = 0; n < kLength; ++n) {
        const double t = static_cast<double>(n) / signals::kRate;
        x[n] = static_cast<float>(0.3 * std::sin(2 * M_PI * a * t) + 0.2 * std::sin(2 * M_PI * b * t) +
                                  0.15 * std::sin(2 * M_PI * c * t));
    }
    return x;
}

std::vector<float> delayed(const std::vector<float>& x) {
    std::vector<float> y(x.size(), 0.0f);
    std::copy(x.begin(), x.end() - static_cast<long>(kDelay), y.begin() + static_cast<long>(kDelay));
    return y;
}

double largestStep(const std::vector<float>& x, size_t from, size_t to) {
    double step = 0.0;
    for (size_t n = std::max<size_t>(from, 1); n < std::min(to, x.size()); ++n)
        step = std::max(step, std::fabs(static_cast<double>(x[n]) - x[n - 1]));
    return step;
}

// A switch of the enabled port at a sample, to the value given.
struct Switch {
    size_t at;
    float value;
};

struct Output {
    std::vector<float> left, right;
};

// Runs both inputs through in blocks of `block` samples, cut at every switch
// so that each lands on a block's first sample, where hosts change controls.
// `connectEnabled` false leaves the port unconnected; `inPlace` hands each
// output its own input's buffer.
Output run(const LV2_Descriptor* d, const std::vector<float>& left, const std::vector<float>* right,
           const std::vector<Switch>& switches, size_t block, float first = 1.0f, bool inPlace = false) {
    Lv2Instance p(d, signals::kRate, 4096);
    EXPECT_NE(p.handle(), nullptr);
    float enabled = first;
    p.connect(kEnabled, &enabled);
    if (right == nullptr) p.connect(kIn2, nullptr);
    float* out1 = inPlace ? p.in1.data() : p.out1.data();
    float* out2 = inPlace && right != nullptr ? p.in2.data() : p.out2.data();
    p.connect(kOut1, out1);
    p.connect(kOut2, out2);
    Output out{std::vector<float>(kLength), std::vector<float>(kLength)};
    size_t pos = 0, next = 0;
    while (pos < kLength) {
        while (next < switches.size() && switches[next].at <= pos) enabled = switches[next++].value;
        size_t n = std::min(block, kLength - pos);
        if (next < switches.size()) n = std::min(n, switches[next].at - pos);
        std::copy_n(left.begin() + static_cast<long>(pos), n, p.in1.begin());
        if (right != nullptr) std::copy_n(right->begin() + static_cast<long>(pos), n, p.in2.begin());
        p.run(static_cast<uint32_t>(n));
        std::copy_n(out1, n, out.left.begin() + static_cast<long>(pos));
        std::copy_n(out2, n, out.right.begin() + static_cast<long>(pos));
        pos += n;
    }
    EXPECT_EQ(p.latency, 1024.0f);
    return out;
}

bool on(float value) { return std::isnan(value) || value > 0.0f; }

struct BypassCase {
    const char* name;
    std::vector<Switch> switches;
    size_t block;
};

class Lv2Bypass : public testing::TestWithParam<BypassCase> {};

// Every sample of both outputs of both plug-ins against the two signals it
// may be: the rebuilt sound (the plug-in never switched) before a switch and
// once a switch to on has faded in, the delayed input once a switch to off
// has faded out, and a mix lying between the two while a fade runs, with no
// step between neighbouring samples larger than the steady signals' own.
TEST_P(Lv2Bypass, OffIsTheDelayedInputOnIsTheRebuiltSoundAndNoSwitchClicks) {
    const BypassCase& c = GetParam();
    Lv2Module module;
    const std::vector<float> left = chord(220.0, 330.0, 550.0), right = chord(261.6, 392.0, 659.3);
    for (const trellisor::Variant* v : trellisor::kVariants) {
        const LV2_Descriptor* d = module.descriptorOf(v->lv2Uri);
        ASSERT_NE(d, nullptr) << module.error();
        const Output wet = run(d, left, &right, {}, 512);
        const Output out = run(d, left, &right, c.switches, c.block);
        const std::vector<float> dry[2] = {delayed(left), delayed(right)};
        const std::vector<float>* wets[2] = {&wet.left, &wet.right};
        const std::vector<float>* outs[2] = {&out.left, &out.right};
        ASSERT_GT(signals::rms(wet.left, 4096), 0.02) << "the rebuilt sound must sound";
        for (int ch = 0; ch < 2; ++ch) {
            const auto& w = *wets[ch];
            const auto& o = *outs[ch];
            const auto& x = dry[ch];
            const double steady = std::max(largestStep(w, kDelay, kLength), largestStep(x, kDelay, kLength));
            const std::string where = std::string(v->name) + ", out " + std::to_string(ch + 1) + ", ";
            size_t s = 0;
            // A switch's fade has ended kFade samples after it, at the
            // latest (a later switch before then turns it round).
            for (size_t n = 0; n < kLength; ++n) {
                while (s < c.switches.size() && c.switches[s].at <= n) ++s;
                const bool settled = s == 0 || n >= c.switches[s - 1].at + kFade;
                const bool target = s == 0 || on(c.switches[s - 1].value);
                if (settled && target) {
                    ASSERT_EQ(o[n], w[n]) << where << "sample " << n << ": on, the rebuilt sound";
                } else if (settled) {
                    ASSERT_EQ(o[n], x[n]) << where << "sample " << n << ": off, the input 1024 samples late";
                } else {
                    const float lo = std::min(w[n], x[n]), hi = std::max(w[n], x[n]);
                    const float slack = 1e-6f * std::max(1.0f, std::fabs(hi));
                    ASSERT_TRUE(o[n] >= lo - slack && o[n] <= hi + slack)
                        << where << "sample " << n << ": " << o[n] << " outside the fade's ends " << lo << ", " << hi;
                }
            }
            // A switch that fades all the way steps no further than the
            // steady signals do. Switches closer together than a fade turn
            // it round before its end, again and again: there the fade's own
            // slope, the two signals' difference over its length, may add
            // to the signals' steps (a host flicking the switch on every
            // block of 64 samples hears that much more, no click).
            for (size_t k = 0; k < c.switches.size(); ++k) {
                const size_t from = c.switches[k].at > 64 ? c.switches[k].at - 64 : 0;
                const size_t to = c.switches[k].at + kFade + 64;
                const bool crowded = (k > 0 && c.switches[k].at - c.switches[k - 1].at < kFade) ||
                                     (k + 1 < c.switches.size() && c.switches[k + 1].at - c.switches[k].at < kFade);
                double slope = 0.0;
                if (crowded)
                    for (size_t n = from; n < std::min(to, kLength); ++n)
                        slope = std::max(slope, std::fabs(static_cast<double>(w[n]) - x[n]) / kFade);
                EXPECT_LE(largestStep(o, from, to), steady + slope)
                    << where << "a click at the switch at " << c.switches[k].at;
            }
        }
    }
}

// Frames are 256 samples at the defaults, from the first sample on.
INSTANTIATE_TEST_SUITE_P(
    Switches, Lv2Bypass,
    testing::Values(BypassCase{"OffMidFrameAndOnAgain", {{10000 + 77, 0.0f}, {20000 + 13, 1.0f}}, 512},
                    BypassCase{"OffAtAFrameBoundaryAndOnAtOne", {{256 * 40, 0.0f}, {256 * 80, 1.0f}}, 256},
                    BypassCase{"SwitchedOffInTheFirstBlocks", {{0, 0.0f}}, 64},
                    BypassCase{"OffWhileTheFirstOutputIsStillSilent", {{300, 0.0f}, {3000, 1.0f}}, 100},
                    BypassCase{"EveryBlockTurnedRound",
                               [] {
                                   std::vector<Switch> s;
                                   for (size_t at = 8192; at < 8192 + 64 * 40; at += 64)
                                       s.push_back({at, s.size() % 2 == 0 ? 0.0f : 1.0f});
                                   return s;
                               }(),
                               64},
                    BypassCase{"TurnedRoundMidFadeInLongBlocks", {{12000, 0.0f}, {12300, 1.0f}, {12400, 0.0f}}, 4096},
                    BypassCase{"OffAndOnWithinABlockOfOne", {{15000, 0.0f}, {15001, 1.0f}}, 1},
                    BypassCase{"ValuesOtherThanZeroAndOne",
                               {{9000, -1.0f}, {14000, kNaN}, {19000, -0.0f}, {24000, 0.5f}, {29000, 0.0f}},
                               700}),
    [](const testing::TestParamInfo<BypassCase>& info) { return std::string(info.param.name); });

// A plug-in whose host restores it bypassed starts bypassed: no fade from
// the rebuilt sound.
TEST(Lv2BypassPort, StartedOffIsTheDelayedInputFromTheFirstSample) {
    Lv2Module module;
    const std::vector<float> left = chord(220.0, 330.0, 550.0), right = chord(261.6, 392.0, 659.3);
    for (const trellisor::Variant* v : trellisor::kVariants) {
        const Output out = run(module.descriptorOf(v->lv2Uri), left, &right, {}, 512, 0.0f);
        EXPECT_EQ(out.left, delayed(left)) << v->name;
        EXPECT_EQ(out.right, delayed(right)) << v->name;
    }
}

// Each output passes its own input: the mono effect, which rebuilds In 1
// alone on both sides, passes a stereo track unchanged, and its left input
// on both sides when In 2 is left unconnected. In place as well.
TEST(Lv2BypassPort, EachOutputPassesItsOwnInputInPlaceOrNot) {
    Lv2Module module;
    const std::vector<float> left = chord(220.0, 330.0, 550.0), right = chord(261.6, 392.0, 659.3);
    for (const trellisor::Variant* v : trellisor::kVariants) {
        const LV2_Descriptor* d = module.descriptorOf(v->lv2Uri);
        for (bool inPlace : {false, true}) {
            const Output both = run(d, left, &right, {}, 333, 0.0f, inPlace);
            EXPECT_EQ(both.left, delayed(left)) << v->name << (inPlace ? ", in place" : "");
            EXPECT_EQ(both.right, delayed(right)) << v->name << (inPlace ? ", in place" : "");
        }
        const Output one = run(d, left, nullptr, {}, 333, 0.0f);
        EXPECT_EQ(one.left, delayed(left)) << v->name;
        EXPECT_EQ(one.right, delayed(left)) << v->name << ": In 2 unconnected";
    }
}

// Activation starts over: nothing of the audio before it comes out of the
// delay line after it.
TEST(Lv2BypassPort, ActivateEmptiesTheDelayLine) {
    Lv2Module module;
    const LV2_Descriptor* d = module.descriptorOf(trellisor::kMono.lv2Uri);
    Lv2Instance p(d, signals::kRate, 4096);
    float enabled = 0.0f;
    p.connect(kEnabled, &enabled);
    std::fill(p.in1.begin(), p.in1.end(), 0.5f);
    std::fill(p.in2.begin(), p.in2.end(), 0.5f);
    p.run(2000);
    p.activate();
    std::fill(p.in1.begin(), p.in1.end(), 0.0f);
    std::fill(p.in2.begin(), p.in2.end(), 0.0f);
    p.run(1024);
    EXPECT_TRUE(std::all_of(p.out1.begin(), p.out1.begin() + 1024, [](float s) { return s == 0.0f; }));
    EXPECT_TRUE(std::all_of(p.out2.begin(), p.out2.begin() + 1024, [](float s) { return s == 0.0f; }));
}

}  // namespace
