// trellisor-editor-png end to end: the file it writes is the editor as the
// headless platform draws it, and bad arguments write nothing.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "HeadlessFixture.h"
#include "Picture.h"
#include "TrellisorEdit.h"
#include "TrellisorEditor.h"

namespace {

using testsupport::HeadlessTest;

// The process id in each name keeps files of test processes running at the same time apart;
// without a gtest temp directory the files go to /tmp/.
std::string tempPath(const std::string& name) {
    return (::testing::TempDir().empty() ? std::string("/tmp/") : ::testing::TempDir()) +
           "editor-png-" + std::to_string(getpid()) + "-" + name;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs the tool with these arguments; answers its exit code.
int runTool(const std::string& arguments) {
    // Only the tool's path is quoted here, so callers quote paths with spaces in their own
    // arguments; the tool's error output is thrown away.
    const std::string command = std::string("'") + EDITOR_PNG_TOOL + "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A tool ended by a signal answers -1, which none of the tests expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<platform::Picture> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as no bytes, and those go to decodePng as they are.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::Picture::decodePng(bytes.data(), bytes.size());
}

using EditorPng = HeadlessTest;

TEST_F(EditorPng, WritesTheEditorAsDrawnWithTheSetValuesAtEachScale) {
    // Scale 1 passes no option, so the tool's own default scale is the one checked there.
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const std::string path = tempPath("set.png");
        std::remove(path.c_str());
        const std::string scaleOption = scale == 1 ? "" : "--scale " + std::to_string(scale) + " ";
        // Parameters are named by name, by a quoted name with a space and by index; the four
        // values are set again by constant below, in the same order.
        ASSERT_EQ(runTool(scaleOption + "--set Regen=0.8 --set 'fft size=1' --set type=0.75 --set 3=1 '" + path + "'"), 0);
        auto picture = readPng(path);
        ASSERT_NE(picture, nullptr) << "no readable PNG at " << path;

        // The same editor drawn here.
        std::unique_ptr<TrellisorEdit> effect(new TrellisorEdit(FakeHost::callback, trellisor::kMono));
        effect->setParameter(kRegen, 0.8f);
        effect->setParameter(kFftSize, 1.0f);
        effect->setParameter(kType, 0.75f);
        effect->setParameter(kKeepFreqs, 1.0f);
        auto* editor = static_cast<TrellisorEditor*>(effect->editorPointer());
        editor->setScale(scale);
        int hostWindow = 0;
        // The editor must open on the headless window before draw fills the port that the PNG is
        // compared with.
        ASSERT_EQ(editor->open(&hostWindow), 1);
        editor->draw(nullptr);
        platform::Port& port = static_cast<platform::Window*>(editor->getFrame()->getSystemWindow())->port();

        ASSERT_EQ(picture->width(), port.width());
        ASSERT_EQ(picture->height(), port.height());
        // At scale 2 a background bitmap of w by h pixels must give a picture of 2w by 2h.
        EXPECT_EQ(picture->width(), editor->panel().getBackgroundBitmap()->getWidth() * scale);
        EXPECT_EQ(picture->height(), editor->panel().getBackgroundBitmap()->getHeight() * scale);
        int different = 0;
        for (int v = 0; v < port.height(); ++v)
            for (int h = 0; h < port.width(); ++h)
                if (picture->pixel(h, v) != port.getPixel(h, v))
                    ++different;
        // Every pixel must match, so the tool must draw through the same headless platform as this
        // test.
        EXPECT_EQ(different, 0);

        // And it is not simply the default picture.
        const std::string defaults = tempPath("default.png");
        ASSERT_EQ(runTool(scaleOption + "'" + defaults + "'"), 0);
        auto plain = readPng(defaults);
        ASSERT_NE(plain, nullptr);
        int changed = 0;
        for (int v = 0; v < plain->height(); ++v)
            for (int h = 0; h < plain->width(); ++h)
                if (plain->pixel(h, v) != picture->pixel(h, v))
                    ++changed;
        // This catches the case where the set values change nothing in the tool and in this test
        // alike, which the comparison above would not notice.
        EXPECT_GT(changed, 100);
        // Both files go, so the next scale starts with neither.
        std::remove(path.c_str());
        std::remove(defaults.c_str());
    }
}

TEST_F(EditorPng, BadArgumentsWriteNothing) {
    const std::string path = tempPath("bad.png");
    std::remove(path.c_str());
    const char* cases[] = {
        "--set Bogus=0.5",  "--set Regen",       "--set Regen=abc", "--set Regen=2",
        "--set Regen=nan",  "--set 7=0.5",       "--set Regen=",    "--frobnicate",
        "--set",            "--scale 3",         "--scale 0",       "--scale 2x",
        "--scale 1.5",      "--scale",
    };
    for (const char* arguments : cases) {
        // Each case must exit with 2 and leave no file: out-of-range values such as Regen=2, and
        // scales other than 1 and 2, are refused before anything is written.
        EXPECT_EQ(runTool(std::string(arguments) + " '" + path + "'"), 2) << arguments;
        EXPECT_FALSE(exists(path)) << arguments;
    }
    // Exactly one output path is required.
    EXPECT_EQ(runTool(""), 2) << "no output file";
    EXPECT_EQ(runTool("'" + path + "' '" + path + "2'"), 2) << "two output files";
    EXPECT_FALSE(exists(path));
}

TEST_F(EditorPng, UnwritableOutputFailsAndKeepsNoPartialFile) {
    // A write failure exits with 1, apart from the 2 for bad arguments, and must leave no file
    // under the .tmp name.
    EXPECT_EQ(runTool("/nonexistent-directory/editor.png"), 1);
    EXPECT_FALSE(exists("/nonexistent-directory/editor.png.tmp"));
}

}  // namespace
