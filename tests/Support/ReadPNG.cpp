/*
 * Decodes a PNG file into RGBA pixels through libpng's simplified API.
 */
#include "Support/ReadPNG.h"

#include <png.h>

GXImage ReadPNG(const std::filesystem::path& path)
{
    png_image png = {.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return {};

    // Set after the header is read, because that step stores the file's own format here.
    png.format = PNG_FORMAT_RGBA;
    GXImage image{png.width, png.height, std::vector<GXColor>(png.width * png.height)};
    return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) ? image
                                                                                 : GXImage{};
}
