// The tools' refusal to write over an input: sameness is the file a path
// reaches, not its spelling, and nothing that does not exist yet is an input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "OverwriteCheck.h"

namespace {

namespace fs = std::filesystem;

// One scenario: the input paths and one output path, all relative to the test's own folder.
struct OverwriteCase {
    const char* name;
    std::vector<std::string> inputs;
    std::string output;
    const char* refusedInput;  // nullptr: the output may be written
    const char* message;       // the refusal's message, when refused
};

// gtest calls PrintTo to show a parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

// Runs in a folder of its own holding a recording, links of every kind to
// it, and files that only look like it.
class ToolsOverwriteCheck : public ::testing::TestWithParam<OverwriteCase> {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in this array in place, so the array must be
        // writable. Each run gets a new folder.
        char name[] = "/tmp/overwrite-check-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        previous_ = fs::current_path();
        // Moving into the folder lets every case use bare relative names such as in.wav, ./in.wav
        // and sub/../in.wav.
        fs::current_path(folder_);
        std::ofstream("in.wav") << "the user's recording";
        std::ofstream("copy.wav") << "the user's recording";  // equal bytes, another file
        std::ofstream("other.wav") << "another recording";
        fs::create_directory("sub");
        // link.wav is one hop from in.wav and chain.wav is two. dangling.wav points at a name that
        // is never created.
        fs::create_symlink("in.wav", "link.wav");
        fs::create_symlink("link.wav", "chain.wav");
        fs::create_symlink("other.wav", "other-link.wav");
        fs::create_symlink("missing.wav", "dangling.wav");
        fs::create_hard_link("in.wav", "hard.wav");
    }
    void TearDown() override {
        // Leaves the folder before removing it, so later tests start from the earlier working
        // directory.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    std::string folder_;
    fs::path previous_;
};

TEST_P(ToolsOverwriteCheck, RefusesExactlyTheOutputsThatAreAnInput) {
    const OverwriteCase& c = GetParam();
    const std::optional<OverwriteRefusal> refusal = refuseOverwrite(c.inputs, c.output);
    if (c.refusedInput == nullptr) {
        // gtest evaluates a streamed message only when the check fails, which here means refusal
        // holds a value. So refusal->input is read only then.
        EXPECT_FALSE(refusal.has_value()) << "refused as the input " << refusal->input;
        return;
    }
    // ASSERT stops the test on failure, so the reads below never touch an empty optional.
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->input, c.refusedInput);
    EXPECT_EQ(refusal->output, c.output);
    EXPECT_EQ(refusal->message(), c.message);
}

// When the output is spelled exactly like the input, the message names only the input; otherwise
// it names both. The reported input keeps its spelling from inputs, such as ./in.wav, and with two
// inputs it is the one the output reaches. A dangling link, a name that exists nowhere, and an
// empty output are never refused.
const OverwriteCase kCases[] = {
    {"SamePath", {"in.wav"}, "in.wav", "in.wav",
     "the output would overwrite the input in.wav; choose another output file"},
    {"DotSlash", {"in.wav"}, "./in.wav", "in.wav",
     "the output ./in.wav would overwrite the input in.wav; choose another output file"},
    {"ThroughAFolder", {"./in.wav"}, "sub/../in.wav", "./in.wav",
     "the output sub/../in.wav would overwrite the input ./in.wav; choose another output file"},
    {"SymlinkToInput", {"in.wav"}, "link.wav", "in.wav",
     "the output link.wav would overwrite the input in.wav; choose another output file"},
    {"ChainOfSymlinks", {"in.wav"}, "chain.wav", "in.wav",
     "the output chain.wav would overwrite the input in.wav; choose another output file"},
    {"InputIsTheSymlink", {"link.wav"}, "in.wav", "link.wav",
     "the output in.wav would overwrite the input link.wav; choose another output file"},
    {"HardLink", {"in.wav"}, "hard.wav", "in.wav",
     "the output hard.wav would overwrite the input in.wav; choose another output file"},
    {"SecondInput", {"other.wav", "in.wav"}, "link.wav", "in.wav",
     "the output link.wav would overwrite the input in.wav; choose another output file"},
    {"DifferentFile", {"in.wav"}, "other.wav", nullptr, ""},
    {"CopyWithEqualBytes", {"in.wav"}, "copy.wav", nullptr, ""},
    {"SymlinkToAnotherFile", {"in.wav"}, "other-link.wav", nullptr, ""},
    {"OutputNotExisting", {"in.wav"}, "new.wav", nullptr, ""},
    {"DanglingSymlink", {"in.wav"}, "dangling.wav", nullptr, ""},
    {"NeitherExists", {"missing.wav"}, "missing.wav", nullptr, ""},
    {"EmptyOutput", {"in.wav"}, "", nullptr, ""},  // an option not given
};

// Each generated test takes its case's name field as its name.
INSTANTIATE_TEST_SUITE_P(Cases, ToolsOverwriteCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OverwriteCase>& info) { return info.param.name; });

}  // namespace
