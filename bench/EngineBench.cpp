// Throughput of the effect's engine beside the literal reference engine, in
// one run. Every case is measured for both ("opt" and "ref"); the table at
// the end gives each one's multiple of real time at 44.1 kHz and the ratio
// opt / ref, and the denormal cases' slowdown against normal input. The
// mono effect and its stereo variant run through each format's audio entry
// in the same run, and the closing tables compare the formats and what a
// stereo instance costs against a mono one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "DemoSignal.h"
#include "EngineCore.h"
#include "ReferenceEngine.h"
#include "Trellisor.h"
#include "TrellisorLv2.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// The engine core, its inner loops in a chosen instruction set on demand.
class BenchEffect : public EngineCore {
public:
    void useIsa(trellisor::Isa which) { isa = which; }
};

enum class Input { Demo, Noise, Tiny, Decay };

const std::vector<float>& inputOf(Input kind) {
    static std::map<Input, std::vector<float>> cache;
    auto it = cache.find(kind);
    if (it != cache.end()) return it->second;
    std::vector<float> x;
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    switch (kind) {
        case Input::Demo:
            x = DemoSignal::make().channels[0];
            break;
        case Input::Noise:
            x.resize(1 << 18);
            for (float& v : x) v = 0.5f * u(rng);
            break;
        case Input::Tiny:  // below the normal range throughout
            x.resize(1 << 18);
            for (float& v : x) v = 1e-39f * u(rng);
            break;
        case Input::Decay: {  // noise falling from 0.5 through the subnormal range to zero, once a second
            x.resize(1 << 18);
            for (size_t i = 0; i < x.size(); ++i) {
                const double t = static_cast<double>(i % 44100) / 44100.0;
                x[i] = static_cast<float>(0.5 * std::exp(-110.0 * t) * u(rng));
            }
            break;
        }
    }
    return cache.emplace(kind, std::move(x)).first->second;
}

// The second channel a stereo track hands a plug-in: the same signal from
// half-way through, so that the stereo variant's engines hear different
// material of the same kind (the demo's halves: the glide and the chord
// against the noise burst and the hits; noise against independent noise).
const std::vector<float>& secondChannelOf(Input kind) {
    static std::map<Input, std::vector<float>> cache;
    auto it = cache.find(kind);
    if (it != cache.end()) return it->second;
    std::vector<float> x = inputOf(kind);
    std::rotate(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(x.size() / 2), x.end());
    return cache.emplace(kind, std::move(x)).first->second;
}

const char* isaName(trellisor::Isa isa) {
    switch (isa) {
        case trellisor::Isa::Baseline: return "sse2";
        case trellisor::Isa::Fma: return "fma";
        case trellisor::Isa::Avx2: return "avx2";
        case trellisor::Isa::Avx512: return "avx512";
    }
    return "";
}

// The oscillator bank alone in each instruction set this processor runs.
void bankIsa(benchmark::State& state, int wave, trellisor::Isa isa, float nudge) {
    auto e = std::make_unique<BenchEffect>();
    e->setParameter(kFftSize, 1.0f);
    e->setParameter(kRegen, 1.0f);
    e->setParameter(kThresh, 1.0f);
    e->setParameter(kType, wave * 0.25f);
    e->setParameter(kFreqNudge, nudge);
    const std::vector<float>& in = inputOf(Input::Noise);
    std::vector<float> out(1024);
    e->runFrame(in.data(), out.data(), 2);
    e->useIsa(isa);
    for (auto _ : state) {
        e->oscillatorBank(out.data(), 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["xRT"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1024 / kRate,
                                               benchmark::Counter::kIsRate);
}

struct Setting {
    const char* name;
    Input input;
    float fftSize, regen, type, keep, thresh, win;
    float nudge = 0.5f;
};

// The cases: defaults, the worst fixed-bin and tracking cases, each waveform
// in the worst case, the output window, and input in the subnormal range.
const Setting kSettings[] = {
    {"defaults", Input::Demo, 0.0f, 0.25f, 0.0f, 0.0f, 0.85f, 0.0f},
    {"defaults_win", Input::Demo, 0.0f, 0.25f, 0.0f, 0.0f, 0.85f, 1.0f},
    {"defaults_noise", Input::Noise, 0.0f, 0.25f, 0.0f, 0.0f, 0.85f, 0.0f},
    {"defaults_tiny", Input::Tiny, 0.0f, 0.25f, 0.0f, 0.0f, 0.85f, 0.0f},
    {"defaults_decay", Input::Decay, 0.0f, 0.25f, 0.0f, 0.0f, 0.85f, 0.0f},
    {"worst_sine", Input::Noise, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    {"worst_tri", Input::Noise, 1.0f, 1.0f, 0.25f, 0.0f, 1.0f, 0.0f},
    {"worst_saw", Input::Noise, 1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f},
    {"worst_square", Input::Noise, 1.0f, 1.0f, 0.75f, 0.0f, 1.0f, 0.0f},
    {"worst_mixed", Input::Noise, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {"worst_sine_win", Input::Noise, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    // With a frequency shift the increments leave the multiples of 64 and
    // the sine is read from the whole table.
    {"worst_sine_shifted", Input::Noise, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.37f},
    {"worst_tri_shifted", Input::Noise, 1.0f, 1.0f, 0.25f, 0.0f, 1.0f, 0.0f, 0.37f},
    {"worst_tracking", Input::Noise, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    {"worst_tracking_tiny", Input::Tiny, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    {"worst_tracking_decay", Input::Decay, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
};

template <class Engine>
void configure(Engine& e, const Setting& s) {
    e.setParameter(kFftSize, s.fftSize);
    e.setParameter(kRegen, s.regen);
    e.setParameter(kType, s.type);
    e.setParameter(kKeepFreqs, s.keep);
    e.setParameter(kThresh, s.thresh);
    e.setParameter(kWinType, s.win);
    e.setParameter(kFreqNudge, s.nudge);
}

void wholeOpt(benchmark::State& state, const Setting* s) {
    auto effect = std::make_unique<BenchEffect>();
    configure(*effect, *s);
    const std::vector<float>& in = inputOf(s->input);
    std::vector<float> out0(kBlock), out1(kBlock);
    size_t pos = 0;
    for (auto _ : state) {
        if (pos + kBlock > in.size()) pos = 0;
        effect->processReplacing(in.data() + pos, out0.data(), out1.data(), kBlock);
        benchmark::DoNotOptimize(out0.data());
        pos += kBlock;
    }
    state.counters["xRT"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                               benchmark::Counter::kIsRate);
}

void wholeRef(benchmark::State& state, const Setting* s) {
    auto engine = std::make_unique<ReferenceEngine>();
    configure(*engine, *s);
    const std::vector<float>& in = inputOf(s->input);
    std::vector<float> out0(kBlock), out1(kBlock);
    size_t pos = 0;
    for (auto _ : state) {
        if (pos + kBlock > in.size()) pos = 0;
        engine->processReplacing(in.data() + pos, out0.data(), out1.data(), kBlock);
        benchmark::DoNotOptimize(out0.data());
        pos += kBlock;
    }
    state.counters["xRT"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                               benchmark::Counter::kIsRate);
}

// The same engine behind each plug-in format's audio entry: the VST 2
// effect's processReplacing and the LV2 instance's run, with its ports
// connected as a host connects them (controls read every run), for the mono
// effect and its stereo variant. Both variants get the same two input
// channels every block, as a stereo track hands them over (the mono effect
// listens to the first only), so that the time per block of the two is what
// a user pays for the one or the other on that track.
intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

void bindingVst2(benchmark::State& state, const Setting* s, const trellisor::Variant* variant) {
    auto effect = std::make_unique<Trellisor>(&silentHost, *variant);
    configure(*effect, *s);
    const std::vector<float>& in0 = inputOf(s->input);
    const std::vector<float>& in1 = secondChannelOf(s->input);
    std::vector<float> left(kBlock), right(kBlock), out0(kBlock), out1(kBlock);
    float* ins[2] = {left.data(), right.data()};
    float* outs[2] = {out0.data(), out1.data()};
    size_t pos = 0;
    for (auto _ : state) {
        if (pos + kBlock > in0.size()) pos = 0;
        std::copy(in0.begin() + pos, in0.begin() + pos + kBlock, left.begin());
        std::copy(in1.begin() + pos, in1.begin() + pos + kBlock, right.begin());
        effect->processReplacing(ins, outs, kBlock);
        benchmark::DoNotOptimize(out0.data());
        benchmark::DoNotOptimize(out1.data());
        pos += kBlock;
    }
    state.counters["xRT"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                               benchmark::Counter::kIsRate);
}

// `enabled`: the enabled port's value; bypassed (0), the engines still run
// and the outputs take the delayed input.
void bindingLv2(benchmark::State& state, const Setting* s, const trellisor::Variant* variant, float enabled) {
    using namespace trellisor::lv2;
    auto plugin = std::make_unique<TrellisorLv2>(*variant, kRate);
    // The ports take a list's whole numbers.
    float controls[kNumRealParams] = {s->nudge,
                                      s->regen,
                                      trellisor::lv2PortValue(trellisor::param(kType), s->type),
                                      s->keep,
                                      trellisor::lv2PortValue(trellisor::param(kFftSize), s->fftSize),
                                      s->thresh,
                                      s->win};
    float latency = 0.0f;
    const std::vector<float>& in0 = inputOf(s->input);
    const std::vector<float>& in1 = secondChannelOf(s->input);
    std::vector<float> left(kBlock), right(kBlock), out0(kBlock), out1(kBlock);
    plugin->connectPort(kIn1, left.data());
    plugin->connectPort(kIn2, right.data());
    plugin->connectPort(kOut1, out0.data());
    plugin->connectPort(kOut2, out1.data());
    for (uint32_t i = 0; i < kNumRealParams; ++i) plugin->connectPort(kFirstControl + i, &controls[i]);
    plugin->connectPort(kLatency, &latency);
    plugin->connectPort(kEnabled, &enabled);
    plugin->activate();
    size_t pos = 0;
    for (auto _ : state) {
        if (pos + kBlock > in0.size()) pos = 0;
        std::copy(in0.begin() + pos, in0.begin() + pos + kBlock, left.begin());
        std::copy(in1.begin() + pos, in1.begin() + pos + kBlock, right.begin());
        plugin->run(kBlock);
        benchmark::DoNotOptimize(out0.data());
        benchmark::DoNotOptimize(out1.data());
        pos += kBlock;
    }
    state.counters["xRT"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                               benchmark::Counter::kIsRate);
}

// Frame-level stages at N = 1024 (and the fixed-bin transform also at 256),
// each iteration one frame of noise.
enum class Stage { FftMag256, FftMag, SmsFft, SmsPitchScale, ParamUpdateTracking, Bank, BankTri };

const char* stageName(Stage s) {
    switch (s) {
        case Stage::FftMag256: return "fftMag_256";
        case Stage::FftMag: return "fftMag_1024";
        case Stage::SmsFft: return "smsFft_1024";
        case Stage::SmsPitchScale: return "smsPitchScale_1024";
        case Stage::ParamUpdateTracking: return "paramUpdate_tracking_1024";
        case Stage::Bank: return "bank_sine_512osc";
        case Stage::BankTri: return "bank_tri_512osc";
    }
    return "";
}

template <class Engine>
void stage(benchmark::State& state, Stage which) {
    auto e = std::make_unique<Engine>();
    const bool small = which == Stage::FftMag256;
    e->setParameter(kFftSize, small ? 0.0f : 1.0f);
    e->setParameter(kRegen, 1.0f);
    e->setParameter(kThresh, 1.0f);
    e->setParameter(kType, which == Stage::BankTri ? 0.25f : 0.0f);
    e->setParameter(kKeepFreqs, which == Stage::ParamUpdateTracking ? 1.0f : 0.0f);
    const int k = small ? 0 : 2;
    const int n = small ? 256 : 1024;
    const std::vector<float>& in = inputOf(Input::Noise);
    std::vector<float> frame(in.begin(), in.begin() + 1024), buffer(2048), out(1024);
    e->runFrame(frame.data(), out.data(), k);  // sizes, magnitudes and increments in force
    for (auto _ : state) {
        switch (which) {
            case Stage::FftMag256:
            case Stage::FftMag:
                e->fftMag(frame.data(), buffer.data());
                break;
            case Stage::SmsFft:
                for (int i = 0; i < 2 * n; ++i) buffer[i] = (i & 1) ? 0.0f : frame[i / 2];
                e->smsFft(buffer.data(), -1);
                break;
            case Stage::SmsPitchScale:
                e->smsPitchScale(frame.data(), buffer.data(), buffer.data() + 1024);
                break;
            case Stage::ParamUpdateTracking:
                if constexpr (std::is_same_v<Engine, ReferenceEngine>) {
                    e->paramUpdate(k);
                } else {
                    e->paramUpdate();
                }
                break;
            case Stage::Bank:
            case Stage::BankTri:
                if constexpr (requires { e->oscillatorBank(out.data(), k); }) {
                    e->oscillatorBank(out.data(), k);
                } else {
                    state.SkipWithError("the oscillator bank is not a separate operation");
                    return;
                }
                break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["xRT"] = benchmark::Counter(static_cast<double>(state.iterations()) * n / kRate,
                                               benchmark::Counter::kIsRate);
}

// Collects each run's multiple of real time for the closing table; with
// --benchmark_repetitions the table gives the median and the spread.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            auto it = r.counters.find("xRT");
            if (it != r.counters.end()) xrt[r.benchmark_name()].push_back(it->second.value);
        }
    }
    std::map<std::string, std::vector<double>> xrt;
};

struct Figure {
    double median = 0.0, low = 0.0, high = 0.0;
    bool present = false;
};

Figure figure(const std::map<std::string, std::vector<double>>& m, const std::string& key) {
    Figure f;
    auto it = m.find(key);
    if (it == m.end() || it->second.empty()) return f;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    f.median = v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    f.low = v.front();
    f.high = v.back();
    f.present = true;
    return f;
}

std::string show(const Figure& f) {
    if (!f.present) return "-";
    char text[64];
    if (f.low == f.high) {
        std::snprintf(text, sizeof text, "%.1f", f.median);
    } else {
        std::snprintf(text, sizeof text, "%.1f (%.0f-%.0f)", f.median, f.low, f.high);
    }
    return text;
}

// One row per case measured as both `/first` and `/second`: the two figures
// and first / second.
void printPairs(const std::map<std::string, std::vector<double>>& xrt, const char* title, const std::string& first,
                const std::string& second, const char* ratioFormat) {
    std::printf("%-36s %22s %22s %8s\n", title, first.c_str(), second.c_str(), (first + "/" + second).c_str());
    const std::string suffix = "/" + first;
    for (const auto& [name, values] : xrt) {
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string base = name.substr(0, name.size() - suffix.size());
        const Figure a = figure(xrt, name);
        const Figure b = figure(xrt, base + "/" + second);
        char ratio[16] = "-";
        if (b.present && b.median > 0.0) std::snprintf(ratio, sizeof ratio, ratioFormat, a.median / b.median);
        std::printf("%-36s %22s %22s %8s\n", base.c_str(), show(a).c_str(), show(b).c_str(), ratio);
    }
}

// What a stereo instance costs against a mono one on the same stereo track,
// per case and format: the stereo variant's time per block over the mono
// effect's (the mono's multiple of real time over the stereo's). The ratio
// of the medians, judged against the limit; in brackets the lowest and
// highest ratio of the two cases' k-th repetitions, how far a single pair
// strays when a neighbour's load slows one of them; and the ratio of the two
// fastest repetitions, the ones a neighbour's load disturbed least.
constexpr const char* kStereoSuffix = "_stereo";
constexpr double kStereoLimit = 2.05;

void printStereo(const std::map<std::string, std::vector<double>>& xrt) {
    std::printf("%-28s %20s %20s %22s %8s  limit %.2f\n", "stereo against mono", "mono", "stereo",
                "stereo/mono: median", "fastest", kStereoLimit);
    const std::string prefix = "binding/";
    for (const auto& [name, mono] : xrt) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const auto it = xrt.find(name + kStereoSuffix);
        if (it == xrt.end() || mono.empty() || it->second.empty()) continue;
        const std::vector<double>& stereo = it->second;
        const Figure m = figure(xrt, name), st = figure(xrt, it->first);
        double low = 0.0, high = 0.0;
        for (size_t k = 0; k < std::min(mono.size(), stereo.size()); ++k) {
            const double r = mono[k] / stereo[k];
            low = k == 0 ? r : std::min(low, r);
            high = k == 0 ? r : std::max(high, r);
        }
        const double ratio = m.median / st.median;
        char text[48];
        std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", ratio, low, high);
        std::printf("%-28s %20s %20s %22s %8.3f  %s\n", name.substr(prefix.size()).c_str(), show(m).c_str(),
                    show(st).c_str(), text, m.high / st.high, ratio <= kStereoLimit ? "kept" : "OVER");
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const Setting& s : kSettings) {
        benchmark::RegisterBenchmark((std::string("whole/") + s.name + "/opt").c_str(), wholeOpt, &s);
        benchmark::RegisterBenchmark((std::string("whole/") + s.name + "/ref").c_str(), wholeRef, &s);
    }
    for (Stage st : {Stage::FftMag256, Stage::FftMag, Stage::SmsFft, Stage::SmsPitchScale,
                     Stage::ParamUpdateTracking, Stage::Bank, Stage::BankTri}) {
        benchmark::RegisterBenchmark((std::string("stage/") + stageName(st) + "/opt").c_str(),
                                     stage<BenchEffect>, st);
        benchmark::RegisterBenchmark((std::string("stage/") + stageName(st) + "/ref").c_str(),
                                     stage<ReferenceEngine>, st);
    }
    for (const Setting& s : kSettings) {
        const std::string name = s.name;
        if (name != "defaults" && name != "worst_sine" && name != "worst_tracking") continue;
        benchmark::RegisterBenchmark(("binding/" + name + "/vst2").c_str(), bindingVst2, &s, &trellisor::kMono);
        benchmark::RegisterBenchmark(("binding/" + name + "/lv2").c_str(), bindingLv2, &s, &trellisor::kMono, 1.0f);
        benchmark::RegisterBenchmark(("binding/" + name + "/lv2_bypassed").c_str(), bindingLv2, &s,
                                     &trellisor::kMono, 0.0f);
        benchmark::RegisterBenchmark(("binding/" + name + "/vst2" + kStereoSuffix).c_str(), bindingVst2, &s,
                                     &trellisor::kStereo);
        benchmark::RegisterBenchmark(("binding/" + name + "/lv2" + kStereoSuffix).c_str(), bindingLv2, &s,
                                     &trellisor::kStereo, 1.0f);
    }
    const char* waves[] = {"sine", "tri", "saw", "square", "mixed"};
    for (trellisor::Isa isa : {trellisor::Isa::Baseline, trellisor::Isa::Fma, trellisor::Isa::Avx2,
                               trellisor::Isa::Avx512}) {
        if (!trellisor::isaSupported(isa)) continue;
        for (int w = 0; w < 5; ++w) {
            benchmark::RegisterBenchmark(
                (std::string("isa/bank_") + waves[w] + "_512osc_" + isaName(isa) + "/opt").c_str(), bankIsa, w, isa,
                0.5f);
        }
        benchmark::RegisterBenchmark((std::string("isa/bank_sine_shifted_512osc_") + isaName(isa) + "/opt").c_str(),
                                     bankIsa, 0, isa, 0.37f);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nmultiple of real time at 44.1 kHz: median (lowest-highest of the repetitions)\n");
    printPairs(reporter.xrt, "case", "opt", "ref", "%.2f");
    std::printf("\n");
    printPairs(reporter.xrt, "the same engine behind each format", "lv2", "vst2", "%.3f");
    std::printf("\n");
    printPairs(reporter.xrt, "the stereo variant behind each format", "lv2_stereo", "vst2_stereo", "%.3f");
    std::printf("\n");
    printPairs(reporter.xrt, "the LV2 plug-in bypassed and on", "lv2_bypassed", "lv2", "%.3f");
    std::printf("\n");
    printStereo(reporter.xrt);
    // Slowdown of subnormal input against normal input of the same setting.
    const std::pair<const char*, const char*> slow[] = {
        {"whole/defaults_tiny", "whole/defaults_noise"},
        {"whole/defaults_decay", "whole/defaults_noise"},
        {"whole/worst_tracking_tiny", "whole/worst_tracking"},
        {"whole/worst_tracking_decay", "whole/worst_tracking"},
    };
    std::printf("\n%-36s %10s %10s\n", "slowdown against normal input", "opt", "ref");
    for (const auto& [tiny, normal] : slow) {
        const std::string t = tiny, n = normal;
        const Figure ot = figure(reporter.xrt, t + "/opt"), rt = figure(reporter.xrt, t + "/ref");
        const Figure on = figure(reporter.xrt, n + "/opt"), rn = figure(reporter.xrt, n + "/ref");
        if (!ot.present || !rt.present || !on.present || !rn.present) continue;
        std::printf("%-36s %10.2f %10.2f\n", tiny, on.median / ot.median, rn.median / rt.median);
    }
    return 0;
}
