// trellisor-render end to end: the built program on small generated files.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RenderRun.h"
#include "RenderTestSupport.h"

namespace {

// The delay fixture's latency, used to index raw output. --info reports the same 1000 samples.
constexpr size_t kFixtureDelay = 1000;

// ---------------------------------------------------------------------------
// Length, alignment and latency compensation, against a plug-in that delays
// by exactly 1000 samples.

class RenderBlockSizes : public RenderTest, public ::testing::WithParamInterface<int> {};

// 10007 frames leaves a partial last block for every block size here except 1. The size 20000 is
// larger than the whole input.
TEST_P(RenderBlockSizes, CompensatedOutputEqualsStereoInputSampleForSample) {
    const size_t frames = 10007;
    std::vector<float> left = signals::noise(frames, 1), right = signals::noise(frames, 2), interleaved;
    // Interleaves frame by frame: left[i] then right[i].
    for (size_t i = 0; i < frames; ++i) interleaved.insert(interleaved.end(), {left[i], right[i]});
    writeAudio(path("in.wav"), 48000, 2, interleaved);

    RenderRun run = render(withPlugin(fixture("delay"), {"--block", std::to_string(GetParam()), "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio out = readAudio(path("out.wav"));
    ASSERT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 48000);
    // With compensation the 1000-sample lead is removed, and the output keeps the input's exact
    // length.
    ASSERT_EQ(out.frames(), frames);
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(out.at(i, 0), left[i]) << "frame " << i;
        ASSERT_EQ(out.at(i, 1), right[i]) << "frame " << i;
    }
}

// The sizes include 999 and 1000 around the fixture's delay, plus 20000, which exceeds the whole
// input.
INSTANTIATE_TEST_SUITE_P(Blocks, RenderBlockSizes, ::testing::Values(1, 64, 999, 1000, 4096, 20000));

TEST_F(RenderTest, RawStreamKeepsThePluginDelay) {
    const size_t frames = 5000;
    std::vector<float> in = signals::noise(frames, 3);
    writeAudio(path("in.wav"), 44100, 1, in);
    RenderRun run = render(withPlugin(fixture("delay"), {"--no-latency-compensation", "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio out = readAudio(path("out.wav"));
    ASSERT_EQ(out.frames(), frames);
    for (size_t i = 0; i < frames; ++i) {
        // Without compensation the first 1000 frames are silence and frame i holds input i − 1000.
        // The output still has the input's 5000 frames, so the last 1000 input samples are not in
        // it.
        float expected = i < kFixtureDelay ? 0.0f : in[i - kFixtureDelay];
        ASSERT_EQ(out.at(i, 0), expected) << "frame " << i;
        ASSERT_EQ(out.at(i, 1), expected) << "frame " << i;  // mono feeds both inputs
    }
}

TEST_F(RenderTest, TailRendersPastTheEndOfTheInput) {
    const size_t frames = 3000;
    std::vector<float> in = signals::noise(frames, 4);
    writeAudio(path("in.wav"), 8000, 1, in);
    // 0.25 s at 8000 Hz: 2000 more frames. Without compensation they carry
    // the last 1000 input samples and then silence.
    RenderRun run = render(withPlugin(fixture("delay"), {"--no-latency-compensation", "--tail", "0.25", "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio raw = readAudio(path("out.wav"));
    ASSERT_EQ(raw.frames(), frames + 2000);
    // In the raw run, frames 1000 to 3999 carry input 0 to 2999 and frames 4000 to 4999 are
    // silence.
    for (size_t i = kFixtureDelay; i < frames + kFixtureDelay; ++i) ASSERT_EQ(raw.at(i, 0), in[i - kFixtureDelay]);
    for (size_t i = frames + kFixtureDelay; i < raw.frames(); ++i) ASSERT_EQ(raw.at(i, 0), 0.0f);

    // With compensation, the input fills frames 0 to 2999 and all 2000 tail frames are silence.
    // This run checks channel 1 where the raw run checked channel 0.
    run = render(withPlugin(fixture("delay"), {"--tail", "0.25", "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio compensated = readAudio(path("out.wav"));
    ASSERT_EQ(compensated.frames(), frames + 2000);
    for (size_t i = 0; i < frames; ++i) ASSERT_EQ(compensated.at(i, 1), in[i]);
    for (size_t i = frames; i < compensated.frames(); ++i) ASSERT_EQ(compensated.at(i, 1), 0.0f);
}

// The macho fixture is reached through main_macho, as --info reports, and its output equals the
// input sample for sample, with no delay.
TEST_F(RenderTest, EntryPointFallsBackToMainMacho) {
    std::vector<float> in = signals::noise(2500, 5);
    writeAudio(path("in.wav"), 44100, 1, in);
    RenderRun run = render(withPlugin(fixture("macho"), {"--info"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("entry point:    main_macho\n"), std::string::npos) << run.out;
    run = render(withPlugin(fixture("macho"), {"in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio out = readAudio(path("out.wav"));
    ASSERT_EQ(out.frames(), in.size());
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out.at(i, 0), in[i]);
}

// ---------------------------------------------------------------------------
// Parameters.

class RenderParameterNames : public RenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RenderParameterNames, SetReachesThePluginBeforeProcessing) {
    std::vector<float> in = signals::noise(3000, 6);
    writeAudio(path("in.wav"), 44100, 1, in);
    // Gain 0.25 halves the signal, which is exact in floating point.
    RenderRun run = render(withPlugin(fixture("delay"), {"--set", GetParam(), "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio out = readAudio(path("out.wav"));
    ASSERT_EQ(out.frames(), in.size());
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out.at(i, 0), in[i] * 0.5f) << "frame " << i;
}

// Names match ignoring case and surrounding spaces, an index may stand in for the name, and the
// value may use exponent form. All five forms set gain to 0.25.
INSTANTIATE_TEST_SUITE_P(Forms, RenderParameterNames,
                         ::testing::Values("gain=0.25", "  GAIN  =0.25", "Gain = 0.25", "0=0.25", "gain=2.5e-1"));

TEST_F(RenderTest, ListParamsShowsThePluginsOwnTexts) {
    RenderRun run = render(withPlugin(fixture("delay"), {"--list-params", "--block", "64", "--set", "gain=0.25"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The texts are shown in quotes exactly as the plug-in gives them, inner spaces included.
    EXPECT_NE(run.out.find("\"  Gain  \""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\" x2 \""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0.250000  \"0.500\""), std::string::npos) << run.out;  // value set, display after it
    EXPECT_NE(run.out.find("\"Echo\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"0%\""), std::string::npos) << run.out;
    // The plug-in asks the host for rate and block size while writing this text.
    EXPECT_NE(run.out.find("\"44100/64\""), std::string::npos) << run.out;
    EXPECT_EQ(lines(run.out), 4u) << run.out;  // heading and three parameters
}

// Each fragment must appear in the --info report. The entry-point fragment includes its newline,
// so the line must end right after the name.
TEST_F(RenderTest, InfoDecodesTheRecord) {
    RenderRun run = render(withPlugin(fixture("delay"), {"--info"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* expected : {"entry point:    VSTPluginMain\n", "vendor:         Fixture Works", "product:        Delay Fixture",
                                 "vendor version: 7", "unique id:      'RfDl' (1382433900, 0x5266446C)",
                                 "inputs:         2", "outputs:        2", "latency:        1000 samples",
                                 "flags:          0x10 (CanReplacing)"}) {
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

// Echo is index 1 of Gain, Echo and HostRate, which the error cases list as indices 0 to 2.
// Setting it leads to an automation call, and that call appears on stderr with --verbose.
TEST_F(RenderTest, VerboseShowsAutomationSentByThePlugin) {
    writeAudio(path("in.wav"), 44100, 1, signals::noise(100, 7));
    RenderRun run = render(withPlugin(fixture("delay"), {"--verbose", "--set", "echo=0.5", "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("audioMasterAutomate index 1 value 0 opt 0.5"), std::string::npos) << run.err;
    run = render(withPlugin(fixture("delay"), {"--set", "echo=0.5", "in.wav", "out.wav"}));
    // Without --verbose the same run writes no automation line.
    EXPECT_EQ(run.err.find("audioMasterAutomate"), std::string::npos) << run.err;
}

// ---------------------------------------------------------------------------
// Errors: one line on stderr naming the problem, a non-zero exit, no output.

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    // exitCode is the expected process status. message only has to appear somewhere in the single
    // stderr line.
    int exitCode;
    const char* message;
};

class RenderErrors : public RenderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(RenderErrors, FailsWithOneLineAndNoOutput) {
    std::vector<float> three(300, 0.1f);
    writeAudio(path("in.wav"), 44100, 1, signals::noise(100, 8));
    // 300 samples over three channels make 100 frames.
    writeAudio(path("three.wav"), 44100, 3, three);
    // text.wav and notelf.so carry names of audio and of a plug-in but hold plain text.
    std::ofstream(path("text.wav")) << "this is not audio\n";
    std::ofstream(path("notelf.so")) << "this is not a shared object\n";
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        // An argument starting with @ names a fixture plug-in and is replaced by its path. rfind
        // from position 0 acts as a prefix test.
        if (arg.rfind("@", 0) == 0) args.push_back(fixture(arg.substr(1)));
        else args.push_back(arg);
    }
    const std::vector<std::string> before = entries();
    RenderRun run = render(args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_EQ(lines(run.err), 1u) << run.err;
    // rfind from position 0 returns 0 only when err begins with the program's prefix.
    EXPECT_EQ(run.err.rfind("trellisor-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(entries(), before) << "files appeared or vanished";
}

// Statuses: 2 for bad arguments, 3 for an input that cannot be read, 4 for a plug-in that cannot
// be loaded or is rejected, and 5 for an output that cannot be created or written. UnknownOption
// passes no --plugin and still gets 2. For PluginNotElf only the start of the line is fixed; it
// names ./notelf.so though the argument was notelf.so.
const ErrorCase kErrorCases[] = {
    {"MissingInput", {"--plugin", "@delay", "missing.wav", "out.wav"}, 3, "cannot read input missing.wav: No such file"},
    {"UnreadableInput", {"--plugin", "@delay", "text.wav", "out.wav"}, 3, "cannot read input text.wav"},
    {"ThreeChannels", {"--plugin", "@delay", "three.wav", "out.wav"}, 3, "has 3 channels"},
    {"OutputExtension", {"--plugin", "@delay", "in.wav", "out.mp3"}, 2, "unsupported output extension .mp3"},
    {"NoOutputExtension", {"--plugin", "@delay", "in.wav", "out"}, 2, "unsupported output extension (none)"},
    {"PluginMissing", {"--plugin", "./nothing.so", "in.wav", "out.wav"}, 4, "cannot load plug-in ./nothing.so: ./nothing.so: cannot open shared object file"},
    {"PluginNotElf", {"--plugin", "notelf.so", "in.wav", "out.wav"}, 4, "cannot load plug-in notelf.so: ./notelf.so: "},
    {"NoEntryPoint", {"--plugin", "@no_entry", "in.wav", "out.wav"}, 4, "has no entry point (VSTPluginMain, main_macho or main)"},
    {"NullEntry", {"--plugin", "@null_entry", "in.wav", "out.wav"}, 4, "entry point returned no effect"},
    {"BadMagic", {"--plugin", "@bad_magic", "in.wav", "out.wav"}, 4, "wrong magic 0x12345678"},
    {"UnknownParameter", {"--plugin", "@delay", "--set", "nope=0.5", "in.wav", "out.wav"}, 2, "unknown parameter 'nope'; valid names: Gain, Echo, HostRate"},
    {"IndexOutOfRange", {"--plugin", "@delay", "--set", "3=0.5", "in.wav", "out.wav"}, 2, "parameter index out of range 0 to 2"},
    {"ValueAboveOne", {"--plugin", "@delay", "--set", "gain=1.5", "in.wav", "out.wav"}, 2, "outside 0 to 1"},
    {"ValueBelowZero", {"--plugin", "@delay", "--set", "gain=-0.1", "in.wav", "out.wav"}, 2, "outside 0 to 1"},
    {"ValueNotNumber", {"--plugin", "@delay", "--set", "gain=loud", "in.wav", "out.wav"}, 2, "value 'loud' is not a number"},
    {"ValueNaN", {"--plugin", "@delay", "--set", "gain=nan", "in.wav", "out.wav"}, 2, "is not a number"},
    {"SetWithoutValue", {"--plugin", "@delay", "--set", "gain", "in.wav", "out.wav"}, 2, "expected NAME=VALUE"},
    {"UnknownOption", {"--frobnicate", "in.wav", "out.wav"}, 2, "--frobnicate"},
    {"BlockZero", {"--plugin", "@delay", "--block", "0", "in.wav", "out.wav"}, 2, "--block"},
    {"NoOutputFile", {"--plugin", "@delay"}, 2, "no output file given"},
    {"TooManyFiles", {"--plugin", "@delay", "in.wav", "out.wav", "more.wav"}, 2, "more.wav"},
    {"SpectrogramNotPng", {"--plugin", "@delay", "--spectrogram", "s.jpg", "in.wav", "out.wav"}, 2, "must be a .png file"},
    {"SpectrogramFolderMissing", {"--plugin", "@delay", "--spectrogram", "no/such/s.png", "in.wav", "out.wav"}, 5, "cannot create a file in no/such/"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// An existing output is replaced only by a complete file.
struct KeepCase {
    const char* name;
    std::vector<std::string> extra;
    // Passed to render(). WriteFailsHalfway uses 1 << 20 = 1048576, below the roughly 3528000
    // bytes of output (10 s × 44100 × 2 channels × 4 bytes).
    long fileSizeLimit;
    int exitCode;
    const char* message;
};

class RenderKeepsOutput : public RenderTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(RenderKeepsOutput, ExistingOutputIsUntouchedOnError) {
    // Ten seconds of stereo float: about 3.5 MB of output.
    writeAudio(path("in.wav"), 44100, 2, signals::noise(2 * 441000, 9));
    const std::string precious = "an earlier render that must survive\n";
    std::ofstream(path("out.wav")) << precious;
    std::vector<std::string> args = withPlugin(fixture("delay"), GetParam().extra);
    args.insert(args.end(), {"in.wav", "out.wav"});
    RenderRun run = render(args, GetParam().fileSizeLimit);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(slurp(path("out.wav")), precious);
    // The listing must hold only the two files, so the failure leaves no partial or temporary
    // output behind.
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav", "out.wav"})) << "temporary file left behind";
}

const KeepCase kKeepCases[] = {
    {"UnknownParameter", {"--set", "nope=1"}, 0, 2, "unknown parameter"},
    {"WriteFailsHalfway", {}, 1 << 20, 5, "cannot write output out.wav"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderKeepsOutput, ::testing::ValuesIn(kKeepCases),
                         [](const ::testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

// A plug-in crash during processing gives status 128 + SIGSEGV. out.wav keeps its earlier bytes,
// and neither a temporary output nor s.png is left.
TEST_F(RenderTest, PluginCrashLeavesNoTemporaryFilesBehind) {
    writeAudio(path("in.wav"), 44100, 1, signals::noise(44100, 15));
    const std::string precious = "an earlier render\n";
    std::ofstream(path("out.wav")) << precious;
    RenderRun run = render(withPlugin(fixture("crash"), {"--spectrogram", "s.png", "in.wav", "out.wav"}));
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV) << run.err;
    EXPECT_EQ(slurp(path("out.wav")), precious);
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav", "out.wav"})) << "temporary file left behind";
}

// The replacement keeps the 0640 mode given to the old file, and no temporary file remains beside
// it.
TEST_F(RenderTest, SuccessfulRenderReplacesTheOutputKeepingItsMode) {
    writeAudio(path("in.wav"), 44100, 1, signals::noise(1000, 10));
    std::ofstream(path("out.wav")) << "old";
    chmod(path("out.wav").c_str(), 0640);
    RenderRun run = render(withPlugin(fixture("delay"), {"in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readAudio(path("out.wav")).frames(), 1000u);
    struct stat status;
    ASSERT_EQ(stat(path("out.wav").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

// ---------------------------------------------------------------------------
// Output formats follow the extension.

struct FormatCase {
    const char* extension;
    int format;
    double tolerance;  // largest sample error; negative: lossy, length only
};

class RenderFormats : public RenderTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(RenderFormats, ExtensionChoosesTheFormat) {
    std::vector<float> in = signals::noise(4000, 11);
    // The input is 24-bit FLAC at 22050 Hz and is read back, so outputs are compared with its
    // quantised samples rather than the generated floats.
    writeAudio(path("in.flac"), 22050, 1, in, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    Audio source = readAudio(path("in.flac"));
    ASSERT_EQ(source.frames(), in.size());
    std::string name = std::string("out.") + GetParam().extension;
    RenderRun run = render(withPlugin(fixture("delay"), {"in.flac", name}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio out = readAudio(path(name));
    // The delay fixture has two outputs, so the mono input comes out as two channels.
    ASSERT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.format, GetParam().format);
    ASSERT_EQ(out.frames(), in.size());
    if (GetParam().tolerance < 0.0) return;
    // For FLAC, 1.5e-7 is just above 2^-23 ≈ 1.19e-7, one step of 24-bit samples scaled to ±1.
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out.at(i, 0), source.at(i, 0), GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Extensions, RenderFormats,
                         ::testing::Values(FormatCase{"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0},
                                           FormatCase{"WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0},
                                           FormatCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.5e-7},
                                           FormatCase{"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.0},
                                           FormatCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, -1.0}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // "wav" and "WAV" would give the same test name, so index 1, the
                             // uppercase case, gets "Upper".
                             return std::string(info.param.extension) + (info.index == 1 ? "Upper" : "");
                         });

// ---------------------------------------------------------------------------
// The built-in demo, the picture and the progress report.

TEST_F(RenderTest, DemoSignalIsRenderedWithoutInputAndIsDeterministic) {
    // With no input file, the built-in demo is rendered, and --save-input stores the demo itself.
    RenderRun run = render(withPlugin(fixture("delay"), {"--save-input", "demo-in.wav", "demo-out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio in = readAudio(path("demo-in.wav"));
    ASSERT_EQ(in.channels, 1);
    EXPECT_EQ(in.rate, 44100);
    ASSERT_EQ(in.frames(), 8u * 44100u);
    float peak = 0.0f;
    for (float v : in.samples) peak = std::max(peak, std::fabs(v));
    // −3 dBFS is a peak of about 0.708, since 20 × log10 0.708 ≈ −3.0.
    EXPECT_NEAR(20.0 * std::log10(peak), -3.0, 0.01);
    // Every second of the demo has sound in it.
    for (size_t second = 0; second < 8; ++second) {
        double energy = 0.0;
        // Mean square over each second of 44100 samples must exceed 1e-5.
        for (size_t i = second * 44100; i < (second + 1) * 44100; ++i) energy += in.samples[i] * in.samples[i];
        EXPECT_GT(energy / 44100.0, 1e-5) << "second " << second;
    }
    Audio out = readAudio(path("demo-out.wav"));
    ASSERT_EQ(out.frames(), in.frames());
    // Channel 1 of the compensated output equals the demo sample for sample.
    for (size_t i = 0; i < in.frames(); ++i) ASSERT_EQ(out.at(i, 1), in.samples[i]);

    const std::string first = slurp(path("demo-in.wav"));
    run = render(withPlugin(fixture("delay"), {"--save-input", "demo-in.wav", "demo-out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two saved demos must be byte for byte equal, so the demo is the same on every run.
    EXPECT_TRUE(slurp(path("demo-in.wav")) == first) << "the demo differs between runs";
}

TEST_F(RenderTest, SpectrogramIsAPngWithTwoPanels) {
    writeAudio(path("in.wav"), 44100, 1, signals::noise(44100, 12));
    RenderRun run = render(withPlugin(fixture("delay"), {"--spectrogram", "s.png", "--set", "gain=0", "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string png = slurp(path("s.png"));
    ASSERT_GT(png.size(), 24u);
    // The first 8 bytes are the PNG signature. By the PNG format the first chunk's type sits at
    // offset 12, with the header's width and height at 16 and 20 as big-endian 32-bit words.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Reads four bytes big-endian, each through unsigned char so a byte of 0x80 or more is not
    // sign-extended.
    auto word = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_GT(word(16), 900u);       // the plot is 900 pixels wide, plus axes and legend
    EXPECT_GT(word(20), 2u * 260u);  // two plots of 260 pixels, one above the other
    // Exactly these three files remain, so the picture leaves no temporary file behind.
    EXPECT_EQ(entries(), (std::vector<std::string>{"in.wav", "out.wav", "s.png"}));
}

TEST_F(RenderTest, SummaryWithoutTerminalAndQuiet) {
    writeAudio(path("in.wav"), 44100, 1, signals::noise(22050, 13));
    RenderRun run = render(withPlugin(fixture("delay"), {"in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lines(run.err), 1u) << run.err;
    // 22050 frames at 44100 Hz give the 0.50 s in the summary. Without a terminal, stderr gets
    // only this one line and no percentage.
    EXPECT_NE(run.err.find("rendered 0.50 s"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("x real time"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("dBFS"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('%'), std::string::npos) << "progress bar without a terminal: " << run.err;

    // --quiet removes the summary too, leaving stderr empty.
    run = render(withPlugin(fixture("delay"), {"--quiet", "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
}

TEST_F(RenderTest, ProgressBarOnATerminal) {
    writeAudio(path("in.wav"), 44100, 1, signals::noise(44100, 14));
    // runOnTerminal runs in folder_ with a terminal, so the progress bar appears. 44100 frames
    // give 1.00 s.
    RenderRun run = RenderRun::runOnTerminal(withPlugin(fixture("delay"), {"in.wav", "out.wav"}), folder_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("100.0%"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("elapsed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("remaining"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("rendered 1.00 s"), std::string::npos) << run.err;

    run = RenderRun::runOnTerminal(withPlugin(fixture("delay"), {"--quiet", "in.wav", "out.wav"}), folder_);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
}

TEST_F(RenderTest, HelpShowsEveryOptionAndAnExample) {
    RenderRun run = render({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    for (const char* option : {"--plugin", "--set", "--list-params", "--info", "--block", "--no-latency-compensation",
                               "--tail", "--spectrogram", "--save-input", "--quiet", "--verbose",
                               "trellisor-render demo-out.wav"}) {
        // Each option and the example command line must appear in --help.
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
