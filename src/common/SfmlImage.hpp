#pragma once
// Image pixels: the one place that knows how SFML 2.5, 2.6 and 3.x size an image and address its
// pixels. Inline so that the asset tools can use it without linking the program. Any thread, one
// image at a time.
#include <SFML/Config.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

#include <cstdint>

namespace sfmladapter {

// Makes the image width by height pixels of one colour.
inline void resizeImage(sf::Image& image, unsigned width, unsigned height, const sf::Color& colour) {
#if SFML_VERSION_MAJOR >= 3
    image.resize(sf::Vector2u(width, height), colour);
#else
    image.create(width, height, colour);
#endif
}

// Makes the image width by height pixels copied from `pixels` (RGBA, rows from the top).
inline void resizeImage(sf::Image& image, unsigned width, unsigned height, const std::uint8_t* pixels) {
#if SFML_VERSION_MAJOR >= 3
    image.resize(sf::Vector2u(width, height), pixels);
#else
    image.create(width, height, pixels);
#endif
}

// Pixel (x, y), x from the left and y from the top.
inline void setPixel(sf::Image& image, unsigned x, unsigned y, const sf::Color& colour) {
#if SFML_VERSION_MAJOR >= 3
    image.setPixel(sf::Vector2u(x, y), colour);
#else
    image.setPixel(x, y, colour);
#endif
}

inline sf::Color pixel(const sf::Image& image, unsigned x, unsigned y) {
#if SFML_VERSION_MAJOR >= 3
    return image.getPixel(sf::Vector2u(x, y));
#else
    return image.getPixel(x, y);
#endif
}

}  // namespace sfmladapter
