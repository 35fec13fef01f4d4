// trellisor-render never writes over its own input: an output that is the
// input file, by any name, is refused before any work with exit status 2, and
// the recording keeps its bytes and its modification time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "RenderRun.h"
#include "RenderTestSupport.h"

namespace {

namespace fs = std::filesystem;

// One refused command line and the one error line it must produce.
struct OverwriteCase {
    const char* name;
    std::vector<std::string> args;  // after --plugin; the input is in.wav
    const char* message;
};

// Lets gtest name the case in its output.
void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

// Combines RenderTest's folder and helpers with one case as the parameter.
class RenderRefusesToOverwriteInput : public RenderTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(RenderRefusesToOverwriteInput, ExitsTwoAndLeavesTheInputAsItWas) {
    writeAudio(path("in.wav"), 44100, 1, signals::noise(2000, 21));
    // picture.png is a link to the input despite its extension, so a --spectrogram picture.png
    // would write through it into in.wav. hard.wav shares in.wav's inode.
    fs::create_symlink("in.wav", path("link.wav"));
    fs::create_symlink("in.wav", path("picture.png"));
    fs::create_hard_link(path("in.wav"), path("hard.wav"));
    // The bytes, the stat and the folder listing are taken before the run so each can be compared
    // afterwards.
    const std::string bytes = slurp(path("in.wav"));
    struct stat before;
    ASSERT_EQ(stat(path("in.wav").c_str(), &before), 0);
    const std::vector<std::string> entriesBefore = entries();

    RenderRun run = render(withPlugin(fixture("delay"), GetParam().args));

    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(lines(run.err), 1u) << run.err;
    EXPECT_EQ(run.err, std::string("trellisor-render: ") + GetParam().message + "\n");
    EXPECT_EQ(slurp(path("in.wav")), bytes) << "the input was rewritten";
    struct stat after;
    ASSERT_EQ(stat(path("in.wav").c_str(), &after), 0);
    // A new file renamed over in.wav would have a different inode even if its bytes matched.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the input was replaced";
    // st_mtim is a timespec, so the modification time is checked to the nanosecond, one field at a
    // time.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(fs::is_symlink(path("link.wav"))) << "the link was replaced";
    struct stat hard;
    ASSERT_EQ(stat(path("hard.wav").c_str(), &hard), 0);
    EXPECT_EQ(hard.st_ino, before.st_ino) << "the hard link was replaced";
    EXPECT_EQ(entries(), entriesBefore) << "files appeared or vanished";
}

// SaveInputIsTheInput names in.wav twice, once as the --save-input file and once as the input.
const OverwriteCase kOverwriteCases[] = {
    {"SamePath", {"in.wav", "in.wav"},
     "the output would overwrite the input in.wav; choose another output file"},
    {"DotSlash", {"in.wav", "./in.wav"},
     "the output ./in.wav would overwrite the input in.wav; choose another output file"},
    {"OutputSymlinkToInput", {"in.wav", "link.wav"},
     "the output link.wav would overwrite the input in.wav; choose another output file"},
    {"OutputHardLinkToInput", {"in.wav", "hard.wav"},
     "the output hard.wav would overwrite the input in.wav; choose another output file"},
    {"SpectrogramIsTheInput", {"--spectrogram", "picture.png", "in.wav", "out.wav"},
     "the --spectrogram picture picture.png would overwrite the input in.wav; choose another output file"},
    {"SaveInputIsTheInput", {"--save-input", "in.wav", "in.wav", "out.wav"},
     "the --save-input file would overwrite the input in.wav; choose another output file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderRefusesToOverwriteInput, ::testing::ValuesIn(kOverwriteCases),
                         [](const ::testing::TestParamInfo<OverwriteCase>& info) { return info.param.name; });

}  // namespace
