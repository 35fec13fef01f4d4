/*
 * Decodes PNG bytes into 0x00RRGGBB pictures composited over white, serves them by id from tables
 * of embedded files, and writes a port out as PNG. decodePng uses libpng's simplified API in two
 * phases: it reads the header to check the size, then finishes into an RGBA buffer.
 * PictureStore::share searches its entries under the mutex, decodes each entry at most once and
 * hands out shared ownership. resources keeps one function-local static store per scale.
 */
#include "Picture.h"

#include "Port.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

// The tables generated from resources/ and resources/2x/ at build time.
EmbeddedPicture const* embeddedResourcePictures(std::size_t& count);
EmbeddedPicture const* embeddedResourcePictures2x(std::size_t& count);

std::unique_ptr<Picture> Picture::decodePng(unsigned char const* data, std::size_t size) {
    if (!data || size == 0)
        return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified API needs the version set and every other field zeroed; each failing return
    // after begin_read calls png_image_free.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return nullptr;
    // Sizes are checked before anything is allocated; at the limit, 16384 x 16384 pixels is 1 GiB
    // for rgba and again for pixels.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return nullptr;
    }
    // With RGBA requested, libpng converts any input format to four 8-bit bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba;
    std::vector<uint32_t> pixels;
    try {
        rgba.resize(PNG_IMAGE_SIZE(image));
        pixels.resize(std::size_t(image.width) * image.height);
    } catch (std::bad_alloc const&) {
        png_image_free(&image);
        return nullptr;
    }
    // A row stride of 0 means rows are packed at width x 4 bytes.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    // Composite over white.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        unsigned char const* p = &rgba[i * 4];
        unsigned a = p[3];
        // Rounded blend toward white: a = 0 gives 255 and a = 255 keeps c; for c = 0 and a = 128,
        // (0 + 255 x 127 + 127) / 255 = 127.
        auto over = [a](unsigned c) { return uint8_t((c * a + 255u * (255u - a) + 127u) / 255u); };
        pixels[i] = toPixel(Rgb{over(p[0]), over(p[1]), over(p[2])});
    }
    // Allocating the Picture itself can still throw, so bad_alloc is caught and the result is
    // null.
    try {
        return std::make_unique<Picture>(int(image.width), int(image.height), std::move(pixels));
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

struct PictureStore::Entry {
    EmbeddedPicture file;
    bool tried = false;
    std::shared_ptr<Picture const> picture;
};

// A null table gives an empty store. The entries are copied, but their data pointers still point
// into the table.
PictureStore::PictureStore(EmbeddedPicture const* table, std::size_t count) {
    for (std::size_t i = 0; table && i < count; ++i)
        entries_.push_back(Entry{table[i], false, nullptr});
}

PictureStore::~PictureStore() = default;

Picture const* PictureStore::picture(int id) { return share(id).get(); }

std::shared_ptr<Picture const> PictureStore::share(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& e : entries_) {
        if (e.file.id != id)
            continue;
        // tried is set before decoding, so a file that fails stays null on later requests and is
        // not decoded again. With duplicate ids, only the first entry is ever reached.
        if (!e.tried) {
            e.tried = true;
            try {
                e.picture = Picture::decodePng(e.file.data, e.file.size);
            } catch (std::bad_alloc const&) {  // the shared count's own block
                e.picture = nullptr;
            }
        }
        return e.picture;
    }
    return nullptr;
}

// Each static is initialised once, on the first call for its scale, even with concurrent callers;
// guaranteed copy elision lets the lambda build the non-copyable store in place.
PictureStore& PictureStore::resources(int scale) {
    if (scale == 2) {
        static PictureStore store2x = [] {
            std::size_t count = 0;
            EmbeddedPicture const* table = embeddedResourcePictures2x(count);
            return PictureStore(table, count);
        }();
        return store2x;
    }
    static PictureStore store = [] {
        std::size_t count = 0;
        EmbeddedPicture const* table = embeddedResourcePictures(count);
        return PictureStore(table, count);
    }();
    return store;
}

// Each pixel becomes three bytes in rows packed at width x 3. The result is false for a null path,
// a failed allocation or a failed write.
bool savePng(Port const& port, char const* path) {
    if (!path)
        return false;
    std::vector<unsigned char> rgb;
    try {
        rgb.resize(std::size_t(port.width()) * port.height() * 3);
    } catch (std::bad_alloc const&) {
        return false;
    }
    for (int i = 0; i < port.width() * port.height(); ++i) {
        Rgb c = fromPixel(port.pixels()[i]);
        rgb[std::size_t(i) * 3] = c.red;
        rgb[std::size_t(i) * 3 + 1] = c.green;
        rgb[std::size_t(i) * 3 + 2] = c.blue;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(port.width());
    image.height = png_uint_32(port.height());
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace platform
