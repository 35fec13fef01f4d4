// The editor as the headless platform draws it (trellisor-editor-png, the
// VST 2 editor drawn without a display) for a set of parameter values, and
// a window's pixels read from an X server, both as 0x00RRGGBB rows: an
// editor on screen (the VST 2 editor, the LV2 UI, in a real host or ours)
// must equal the headless editor to the pixel. The test defines
// TRELLISOR_EDITOR_PNG, the tool's path.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "Picture.h"

namespace testsupport {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    bool operator==(const Pixels&) const = default;
};

// A folder of this process's own under the test's temporary directory
// (mkdtemp), removed with what it holds when the object goes: two test
// programs, or two runs of the suite, on one machine never share a file.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& stem = "trellisor-editor") {
        std::string pattern = ::testing::TempDir() + stem + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
        else
            ADD_FAILURE() << "cannot make a folder like " << pattern << ": " << std::strerror(errno);
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The editor drawn headless at a scale with the seven values (index order).
// work is a folder of the caller's own (a ScratchDir): the picture is
// written there as headless-editor.png and read back.
inline Pixels headlessEditor(const std::vector<float>& values, const std::string& work, int scale = 1) {
    std::string command = std::string(TRELLISOR_EDITOR_PNG) + " --scale " + std::to_string(scale);
    for (size_t i = 0; i < values.size(); ++i) {
        char set[64];
        std::snprintf(set, sizeof set, " --set %zu=%.9g", i, double(values[i]));
        command += set;
    }
    const std::string png = work + "/headless-editor.png";
    command += " '" + png + "' > /dev/null";
    Pixels out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(png, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = platform::Picture::decodePng(bytes.data(), bytes.size());
    EXPECT_TRUE(picture) << "cannot read " << png;
    if (!picture) return out;
    out.width = picture->width();
    out.height = picture->height();
    out.rgb.assign(picture->pixels(), picture->pixels() + size_t(out.width) * size_t(out.height));
    return out;
}

// A window's pixels (24-bit TrueColor server), or an empty picture.
inline Pixels windowPixels(xcb_connection_t* conn, xcb_window_t window, int width, int height) {
    Pixels out;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        conn, xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
        nullptr);
    if (!image) return out;
    if (xcb_get_image_data_length(image) == width * height * 4) {
        out.width = width;
        out.height = height;
        out.rgb.resize(size_t(width) * size_t(height));
        std::memcpy(out.rgb.data(), xcb_get_image_data(image), out.rgb.size() * 4);
        for (uint32_t& p : out.rgb) p &= 0x00FFFFFF;
    }
    std::free(image);
    return out;
}

// How many pixels differ (the sizes must agree).
inline size_t differingPixels(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height) return size_t(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n;
}

}  // namespace testsupport
