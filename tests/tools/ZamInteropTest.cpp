// trellisor-render with VST 2 plug-ins written by others: Debian's
// zam-plugins, where installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RenderTestSupport.h"
#include "RequiredTools.h"

namespace {

// Folder that plugin() prefixes to each name and that REQUIRE_ZAM prints when a plug-in file is
// missing.
const std::string kZamFolder = "/usr/lib/vst/";

class ZamInterop : public RenderTest {
protected:
    // Builds "<folder><name>-vst.so", so "ZamEQ2" becomes "/usr/lib/vst/ZamEQ2-vst.so". A missing
    // file sets skipped_ and returns an empty string, so callers must check skipped_ before using
    // the result.
    std::string plugin(const std::string& name) {
        std::string path = kZamFolder + name + "-vst.so";
        if (!std::filesystem::exists(path)) {
            skipped_ = true;
            return {};
        }
        return path;
    }
    // Once set, this is never cleared, but gtest builds a new fixture for each test, so it starts
    // false in every test.
    bool skipped_ = false;
};

// zam-plugins is installed by the test command; its absence fails the test.
#define REQUIRE_ZAM(variable, name)                                                        \
    TRELLISOR_REQUIRE_TOOLS("/usr/lib/vst/ZamDelay-vst.so");                               \
    const std::string variable = plugin(name);                                             \
    if (skipped_) FAIL() << kZamFolder << name << "-vst.so absent from zam-plugins"

TEST_F(ZamInterop, InfoAndParametersOfZamEq2) {
    REQUIRE_ZAM(eq, "ZamEQ2");
    RenderRun run = render(withPlugin(eq, {"--info"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The spaces after each label must match the tool's --info column padding exactly, or these
    // finds fail.
    EXPECT_NE(run.out.find("product:        ZamEQ2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("inputs:         1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("outputs:        1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("CanReplacing"), std::string::npos) << run.out;

    // The lowercase "master gain" must still set the listed "Master Gain", which the test sees
    // through the 0.750000 that the listing has to show.
    run = render(withPlugin(eq, {"--list-params", "--set", "master gain=0.75"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"Master Gain\""), std::string::npos) << run.out;
    // Raw value 0.750000, two spaces, then the plug-in's own display text, which starts with
    // "6.0".
    EXPECT_NE(run.out.find("0.750000  \"6.0"), std::string::npos) << run.out;
}

TEST_F(ZamInterop, MasterGainOfZamEq2ScalesTheOutput) {
    REQUIRE_ZAM(eq, "ZamEQ2");
    // 44100 frames of a 1 kHz tone at 44.1 kHz and amplitude 0.25; an RMS ratio below 1.0 would
    // mean attenuation.
    std::vector<float> in = signals::sine(44100, 1000.0, 44100.0, 0.25f);
    writeAudio(path("in.wav"), 44100, 1, in);
    // The input and the output are both measured with the same 4410 argument, so their ratio
    // compares like with like.
    const double inputLevel = signals::rms(in, 4410);

    // 0.5 is 0 dB (the filters are flat by default), 0.75 is +6 dB.
    struct Case {
        const char* value;
        double gain;
    };
    // 10^(6/20) is about 1.995, so with a 2% tolerance the +6 dB case accepts about 1.955 to
    // 2.035, and the 0 dB case accepts 0.98 to 1.02.
    for (const Case& c : {Case{"0.5", 1.0}, Case{"0.75", std::pow(10.0, 6.0 / 20.0)}}) {
        RenderRun run = render(withPlugin(eq, {"--set", std::string("Master Gain=") + c.value, "in.wav", "out.wav"}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Audio out = readAudio(path("out.wav"));
        ASSERT_EQ(out.channels, 1);
        // Equal frame counts mean the render neither pads nor trims the file.
        ASSERT_EQ(out.frames(), in.size());
        EXPECT_NEAR(signals::rms(out.samples, 4410) / inputLevel, c.gain, 0.02 * c.gain) << "master gain " << c.value;
    }
}

TEST_F(ZamInterop, StereoInputThroughZamCompWithOneOutput) {
    REQUIRE_ZAM(comp, "ZamComp");
    // 22050 frames of a 440 Hz tone at 0.1 go on the left and silence on the right, so the two
    // channels are easy to tell apart.
    std::vector<float> left = signals::sine(22050, 440.0, 44100.0, 0.1f), interleaved;
    for (float v : left) interleaved.insert(interleaved.end(), {v, 0.0f});
    writeAudio(path("in.wav"), 44100, 2, interleaved);
    RenderRun run = render(withPlugin(comp, {"--info"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The plug-in has to report two inputs so that each channel of the stereo file feeds its own
    // input.
    EXPECT_NE(run.out.find("inputs:         2"), std::string::npos) << run.out;

    // Threshold 1.0 is 0 dB: a quiet tone passes uncompressed.
    run = render(withPlugin(comp, {"--set", "threshold=1", "in.wav", "out.wav"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Audio out = readAudio(path("out.wav"));
    // One output channel follows from the plug-in's single output.
    ASSERT_EQ(out.channels, 1);
    ASSERT_EQ(out.frames(), left.size());
    // The right channel is silent, so the output is compared with the left tone alone, within 5%.
    EXPECT_NEAR(signals::rms(out.samples, 4410) / signals::rms(left, 4410), 1.0, 0.05);
}

}  // namespace
