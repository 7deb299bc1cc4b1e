/*
 * Loads image files with SFML and stacks them as the depth layers of one OpenGL 3D texture.
 * loadImagePixels copies one file's RGBA pixels. createLayeredTexture loads every file, requires
 * each to match the first file's size, packs them layer after layer, and uploads them with the
 * requested filter and wrap. It returns 0 for an empty list or mismatched sizes, and leaves the 3D
 * binding at 0.
 */
#include "terrain/field/LayeredTexture.hpp"

#include <SFML/Graphics/Image.hpp>

#include <cstring>
#include <iostream>

#include "common/GlCheck.hpp"

ImagePixels loadImagePixels(const std::string& path) {
    ImagePixels result;
    sf::Image image;
    // A file that cannot be read leaves the image empty; SFML says why on standard error.
    const bool loaded = image.loadFromFile(path);
    const sf::Vector2u size = image.getSize();
    if (loaded && size.x != 0 && size.y != 0) {
        result.width = size.x;
        result.height = size.y;
        const std::uint8_t* source = image.getPixelsPtr();
        // SFML keeps 4 bytes per pixel, RGBA, row after row, so a 256 by 256 image copies 262144
        // bytes.
        result.pixels.assign(source, source + static_cast<size_t>(size.x) * size.y * 4);
    } else {
        std::cout << "Error loading image data!\n";
    }
    return result;
}

GLuint createLayeredTexture(bool linear, bool repeat, const std::vector<std::string>& files) {
    if (files.empty()) return 0;

    // Every file is loaded before any size is compared, so each missing file reports itself.
    std::vector<ImagePixels> images;
    images.reserve(files.size());
    for (const std::string& file : files) images.push_back(loadImagePixels(file));

    const unsigned width = images.front().width;
    const unsigned height = images.front().height;
    // Example: three 64 by 64 files give 16384 bytes per layer and a 49152-byte buffer uploaded
    // with depth 3.
    const size_t layerBytes = static_cast<size_t>(width) * height * 4;
    std::vector<std::uint8_t> layers(layerBytes * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A mismatch returns before any OpenGL object exists, so nothing is left to delete.
        if (images[i].width != width || images[i].height != height) {
            std::cout << "Error loading textures for 3d texture! Different sizes!\n";
            return 0;
        }
        // The check skips memcpy when a layer has no bytes, since an empty pixel vector may have
        // no data pointer.
        if (layerBytes != 0) std::memcpy(layers.data() + i * layerBytes, images[i].pixels.data(), layerBytes);
    }

    GLuint texture = 0;
    GL_CHECK(glGenTextures(1, &texture));
    GL_CHECK(glBindTexture(GL_TEXTURE_3D, texture));
    // GL_RGBA with unsigned bytes matches SFML's layout, and every row is a multiple of 4 bytes,
    // so OpenGL's default unpack alignment of 4 fits.
    GL_CHECK(glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                          static_cast<GLsizei>(images.size()), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          layers.empty() ? nullptr : layers.data()));
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    GL_CHECK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, wrap));
    GL_CHECK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, wrap));
    // R runs across the layers; with linear filtering and repeat, samples near the first or last
    // layer blend with the layer at the other end.
    GL_CHECK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, wrap));
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    GL_CHECK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, filter));
    GL_CHECK(glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, filter));
    // Unbinding leaves the active unit's 3D target empty for whatever binds next.
    GL_CHECK(glBindTexture(GL_TEXTURE_3D, 0));
    return texture;
}
