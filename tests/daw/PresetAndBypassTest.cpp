// The LV2 plug-ins' factory presets and bypass switch in a real host:
// headless Ardour 7 lists the presets of both plug-ins, loads one by its
// label and moves its controls to the preset table's values, and exports
// what trellisor-render makes of the same input with that preset; switched
// off with Ardour's bypass button, the plug-in is saved with its enabled
// port at 0 while its processor stays active, and the export is the input,
// in time, sample for sample (the plug-in delays the input by the latency it
// reports, which Ardour compensates).
//
// Every render plays exactInput(), whose samples reach the plug-in through
// ardour-render's take as they are (DawRenders.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DawRenders.h"
#include "RequiredTools.h"
#include "SignalHelpers.h"
#include "StereoInput.h"
#include "TrellisorParams.h"
#include "TrellisorPresets.h"
#include "TrellisorVariants.h"

namespace {

class Lv2InArdour : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef DAW_SANITIZED
        GTEST_SKIP() << "Ardour cannot load a sanitizer-instrumented plug-in";
#endif
        TRELLISOR_REQUIRE_TOOLS("ardour7-lua", "ardour7-export", "sox", "soxi");
    }
    // The caller asserts `ok` and shows `problem` when the render failed.
    static const daw::Lv2Render& rendered(const std::string& job) { return daw::render(daw::lv2Job(job)); }
};

// The LV2 port of the control of parameter index i (after the four audio
// ports), and of the enabled port (after the latency port).
constexpr int kFirstControlPort = 4;
constexpr int kEnabledPort = 12;

// What ardour-render --report wrote, read back.
struct Report {
    struct Control {
        float value = NAN;
        std::string toggled, label;
    };
    int latency = -1;
    std::map<int, Control> controls;                         // by port
    std::vector<std::pair<std::string, std::string>> presets;  // URI, label, as Ardour lists them
    std::string lastPreset, state;                          // "URI LABEL", "ACTIVE ENABLED"
};

Report readReport(const std::string& text) {
    Report r;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "latency") {
            fields >> r.latency;
        } else if (word == "control") {
            int port = -1;
            Report::Control c;
            std::string enumeration, integer;
            fields >> port >> c.value >> c.toggled >> enumeration >> integer;
            std::getline(fields >> std::ws, c.label);
            r.controls[port] = c;
        } else if (word == "preset") {
            std::string uri, label;
            fields >> uri;
            std::getline(fields >> std::ws, label);
            r.presets.emplace_back(uri, label);
        } else if (word == "last-preset") {
            std::getline(fields >> std::ws, r.lastPreset);
        } else if (word == "state") {
            std::getline(fields >> std::ws, r.state);
        }
    }
    return r;
}

std::string caseName(const char* job) {
    std::string name = job;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The samples where two signals of one length differ (bit for bit): how
// many, the first and the last.
struct Difference {
    size_t count = 0, first = 0, last = 0;
};

Difference bitDifference(const std::vector<float>& a, const std::vector<float>& b) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) == 0) continue;
        if (d.count++ == 0) d.first = i;
        d.last = i;
    }
    return d;
}

double worstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return HUGE_VAL;
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(double(a[i]) - double(b[i])));
    return worst;
}

// ---------------------------------------------------------------------------
// The list: what Ardour offers for each plug-in is the preset table, every
// preset once, by the URI it stores and the name the table gives.

struct ListCase {
    const char* job;
    const char* uri;  // the plug-in the job inserted
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.job; }

class Lv2PresetList : public Lv2InArdour, public ::testing::WithParamInterface<ListCase> {};

TEST_P(Lv2PresetList, ArdourListsEveryFactoryPresetByTheTablesNameAndUri) {
    const daw::Lv2Render& r = rendered(GetParam().job);
    ASSERT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(daw::lv2Job(GetParam().job).lv2Uri, GetParam().uri);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const trellisor::Preset& p : trellisor::kPresets) expected.emplace_back(trellisor::presetUri(p), p.name);
    std::vector<std::pair<std::string, std::string>> listed = readReport(r.report).presets;
    // Ardour lists presets by label, not in the bundle's order.
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected) << r.report;
}

INSTANTIATE_TEST_SUITE_P(Plugins, Lv2PresetList,
                         ::testing::Values(ListCase{"mono-first-preset", trellisor::kMono.lv2Uri},
                                           ListCase{"stereo-last-preset", trellisor::kStereo.lv2Uri}),
                         [](const auto& info) { return caseName(info.param.job); });

// ---------------------------------------------------------------------------
// Loading a preset by its label, as a user picks it from Ardour's list, sets
// each of the seven controls to the table's value, as Ardour shows it in a
// session reopened in a new process, and leaves the plug-in switched on.

// A job and the preset it loads, by its place in the table: the first or
// the last.
struct PresetCase {
    const char* job;
    int preset;
    const trellisor::Preset& table() const { return trellisor::kPresets[preset]; }
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.job << " (" << c.table().name << ")"; }

constexpr int kLastPreset = trellisor::kNumPresets - 1;

class Lv2PresetLoad : public Lv2InArdour, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Lv2PresetLoad, MovesEveryControlToThePresetsValueAndLeavesThePluginOn) {
    const daw::Lv2Render& r = rendered(GetParam().job);
    ASSERT_TRUE(r.ok) << r.problem;
    const trellisor::Preset& p = GetParam().table();
    const Report report = readReport(r.report);
    for (const trellisor::ParamInfo& param : trellisor::kParams) {
        SCOPED_TRACE(std::string(param.symbol));
        const auto control = report.controls.find(kFirstControlPort + param.index);
        ASSERT_NE(control, report.controls.end()) << r.report;
        EXPECT_EQ(control->second.value, p.ports[param.index]) << "control " << control->second.label;
    }
    EXPECT_EQ(report.lastPreset, trellisor::presetUri(p) + " " + std::string(p.name));
    // A preset never touches the bypass switch.
    const auto enabled = report.controls.find(kEnabledPort);
    ASSERT_NE(enabled, report.controls.end()) << r.report;
    EXPECT_EQ(enabled->second.value, 1.0f);
    EXPECT_EQ(report.state, "true true") << "processor active, plug-in enabled";
    EXPECT_EQ(report.latency, 1024);
}

INSTANTIATE_TEST_SUITE_P(Presets, Lv2PresetLoad,
                         ::testing::Values(PresetCase{"mono-first-preset", 0}, PresetCase{"mono-last-preset", kLastPreset},
                                           PresetCase{"stereo-last-preset", kLastPreset}),
                         [](const auto& info) { return caseName(info.param.job); });

// ---------------------------------------------------------------------------
// The export of the track through the mono effect with a preset is
// trellisor-render's render of the same input with that preset (VST 2 and
// LV2 run one core with one conversion of the preset's values), bit for bit,
// on the frame grid Ardour ran the plug-in on. Its frames need not fall where
// the renderer's do: the exporting instance has run, before the track
// starts, a number of samples that may be no multiple of the frame hop (at
// frames of 256 mostly none, once in some 40 renders 240: DawTest.cpp's
// stereo tests; with the presets here, in every render looked at, 256 samples
// off frames of 512 and 768 off frames of 1024). The grid is the one offset,
// of all within a frame, whose render the export follows within float
// rounding (the multiples of 256 are tried first), and on it the export must
// be equal to the bit. The input's half second of silence makes the silence
// Ardour sometimes hands a plug-in in place of a track's first 1280 samples
// sound the same.

constexpr double kRounding = 1e-6;

// Every offset within a frame of `hop` samples, the multiples of 256 first.
std::vector<size_t> gridsToTry(size_t hop) {
    std::vector<size_t> offsets;
    for (size_t offset = 0; offset < hop; offset += 256) offsets.push_back(offset);
    for (size_t offset = 0; offset < hop; ++offset)
        if (offset % 256 != 0) offsets.push_back(offset);
    return offsets;
}

class Lv2PresetExport : public Lv2InArdour, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Lv2PresetExport, IsTheRenderersRenderOfThePresetBitForBit) {
    const daw::Lv2Render& r = rendered(GetParam().job);
    ASSERT_TRUE(r.ok) << r.problem;
    const std::vector<float>& input = daw::exactInput();
    ASSERT_EQ(r.out.rate, daw::kRate);
    ASSERT_EQ(r.out.frames(), input.size());
    const Difference channels = bitDifference(r.out.left, r.out.right);
    EXPECT_EQ(channels.count, 0u) << "samples where the two channels differ, from " << channels.first << " to "
                                  << channels.last;

    const trellisor::Preset& p = GetParam().table();
    const std::vector<std::string> options = {"--preset", std::string(p.name)};
    const size_t hop = static_cast<size_t>(p.ports[kFftSize]);  // frames follow each other, a frame apart
    size_t grid = hop;
    for (size_t offset : gridsToTry(hop)) {
        const daw::GridRender& g = daw::exactRenderOnGrid(options, offset);
        ASSERT_TRUE(g.ok) << g.problem;
        if (worstDifference(r.out.left, g.samples) <= kRounding) {
            grid = offset;
            break;
        }
    }
    ASSERT_LT(grid, hop) << "on no grid of 0 to " << hop - 1 << " samples is the export the renderer's render of "
                         << p.name << "; on the renderer's own it is up to "
                         << worstDifference(r.out.left, daw::exactRenderOnGrid(options, 0).samples) << " apart";
    const daw::GridRender& same = daw::exactRenderOnGrid(options, grid);
    const Difference left = bitDifference(r.out.left, same.samples), right = bitDifference(r.out.right, same.samples);
    std::printf("%s: grid %zu; %zu + %zu samples not bit-equal to trellisor-render --preset %s\n", GetParam().job, grid,
                left.count, right.count, std::string(p.name).c_str());
    if (grid != 0) RecordProperty("grid", std::to_string(grid));
    EXPECT_EQ(left.count, 0u) << "left: samples that differ from the renderer's, from " << left.first << " to "
                              << left.last;
    EXPECT_EQ(right.count, 0u) << "right: samples that differ from the renderer's, from " << right.first << " to "
                               << right.last;
    // The comparison tells the preset from the defaults: the export is the preset's sound.
    const daw::GridRender& defaults = daw::exactRenderOnGrid({}, grid);
    ASSERT_TRUE(defaults.ok) << defaults.problem;
    EXPECT_GT(worstDifference(same.samples, defaults.samples), 0.1) << p.name << " renders (nearly) as the defaults";
}

INSTANTIATE_TEST_SUITE_P(Presets, Lv2PresetExport,
                         ::testing::Values(PresetCase{"mono-first-preset", 0}, PresetCase{"mono-last-preset", kLastPreset}),
                         [](const auto& info) { return caseName(info.param.job); });

// ---------------------------------------------------------------------------
// Ardour's bypass button on the mono effect, which declares its enabled port
// (lv2:enabled): Ardour sets the port to 0 and keeps running the plug-in
// (it bypasses nothing itself), and keeps compensating the 1024 samples of
// latency the plug-in still reports. So the plug-in, off, must pass its
// input delayed by exactly that latency for the export to be the input in
// time: one passed undelayed exports it 1024 samples early.

TEST_F(Lv2InArdour, BypassButtonSavesTheEnabledPortAtZeroWithTheProcessorActive) {
    const daw::Lv2Render& r = rendered("mono-disabled");
    ASSERT_TRUE(r.ok) << r.problem;
    // The plug-in's processor and what it holds.
    const std::string opening = "type=\"lv2\" unique-id=\"" + std::string(trellisor::kMono.lv2Uri) + "\"";
    const size_t at = r.session.find(opening);
    ASSERT_NE(at, std::string::npos) << "the saved session holds no processor of the mono effect";
    const size_t start = r.session.rfind("<Processor ", at), end = r.session.find("</Processor>", at);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string processor = r.session.substr(start, end - start);
    const std::string head = processor.substr(0, processor.find('>'));
    EXPECT_NE(head.find(" active=\"1\""), std::string::npos) << "not active: " << head;
    EXPECT_NE(processor.find("<Port symbol=\"enabled\" value=\"0\"/>"), std::string::npos) << processor;

    const Report report = readReport(r.report);
    EXPECT_EQ(report.state, "true false") << "processor active, plug-in enabled";
    const auto enabled = report.controls.find(kEnabledPort);
    ASSERT_NE(enabled, report.controls.end()) << r.report;
    EXPECT_EQ(enabled->second.value, 0.0f);
    EXPECT_EQ(enabled->second.toggled, "true");
    EXPECT_EQ(enabled->second.label, "Enabled");
    EXPECT_EQ(report.latency, 1024) << "off, the plug-in still reports its latency";
}

// The best whole-sample lag of `out` against `in` (out[i] = in[i - lag]) within
// +-2048 over a stretch where the input sounds, for telling how a wrong
// export is wrong.
long bestLag(const std::vector<float>& out, const std::vector<float>& in) {
    const size_t from = daw::kStereoLeadIn + 8192, span = 8192;
    long best = 0;
    double bestError = HUGE_VAL;
    for (long lag = -2048; lag <= 2048; ++lag) {
        double error = 0.0;
        for (size_t i = from; i < from + span; ++i) {
            const double d = double(out[i]) - double(in[static_cast<size_t>(static_cast<long>(i) - lag)]);
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best = lag;
        }
    }
    return best;
}

TEST_F(Lv2InArdour, BypassedExportIsTheInputInTimeSampleForSample) {
    const daw::Lv2Render& r = rendered("mono-disabled");
    ASSERT_TRUE(r.ok) << r.problem;
    const std::vector<float>& input = daw::exactInput();
    ASSERT_EQ(r.out.frames(), input.size());
    ASSERT_GT(signals::rms(input, daw::kStereoLeadIn), 0.05) << "the input is (nearly) silent";
    for (const std::vector<float>* channel : {&r.out.left, &r.out.right}) {
        const char* side = channel == &r.out.left ? "left" : "right";
        const Difference d = bitDifference(*channel, input);
        std::printf("bypassed, %s: %zu samples differ from the input\n", side, d.count);
        EXPECT_EQ(d.count, 0u) << side << ": samples that differ from the input, from " << d.first << " to " << d.last
                               << "; it follows the input best delayed by " << bestLag(*channel, input)
                               << " samples, at most " << worstDifference(*channel, input) << " apart at lag 0";
    }
}

}  // namespace
