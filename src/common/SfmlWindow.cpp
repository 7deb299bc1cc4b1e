/*
 * Converts between the program's window terms and SFML's, building context settings, contexts,
 * display modes and windows, with each version's spelling chosen by the preprocessor. The two
 * antialiasing accessors handle the one field whose name changed, and contextSettings goes through
 * them. toScreenMode and toVideoMode carry width, height and bits per pixel both ways, and
 * createWindow builds on toVideoMode.
 */
#include "common/SfmlWindow.hpp"

#include <SFML/Config.hpp>

#include <cstdint>

namespace sfmladapter {

sf::ContextSettings contextSettings(unsigned depthBits, unsigned stencilBits, unsigned antialiasingLevel) {
    sf::ContextSettings settings;
    settings.depthBits = depthBits;
    settings.stencilBits = stencilBits;
    setAntialiasingLevel(settings, antialiasingLevel);
    return settings;
}

void setAntialiasingLevel(sf::ContextSettings& settings, unsigned level) {
#if SFML_VERSION_MAJOR >= 3
    settings.antiAliasingLevel = level;
#else
    settings.antialiasingLevel = level;
#endif
}

unsigned antialiasingLevel(const sf::ContextSettings& settings) {
#if SFML_VERSION_MAJOR >= 3
    return settings.antiAliasingLevel;
#else
    return settings.antialiasingLevel;
#endif
}

// SFML 3 takes the size as one vector, SFML 2 as two numbers.
std::unique_ptr<sf::Context> makeContext(const sf::ContextSettings& settings, unsigned width, unsigned height) {
#if SFML_VERSION_MAJOR >= 3
    return std::make_unique<sf::Context>(settings, sf::Vector2u(width, height));
#else
    return std::make_unique<sf::Context>(settings, width, height);
#endif
}

ScreenMode toScreenMode(const sf::VideoMode& mode) {
#if SFML_VERSION_MAJOR >= 3
    return ScreenMode{mode.size.x, mode.size.y, mode.bitsPerPixel};
#else
    return ScreenMode{mode.width, mode.height, mode.bitsPerPixel};
#endif
}

sf::VideoMode toVideoMode(const ScreenMode& mode) {
#if SFML_VERSION_MAJOR >= 3
    return sf::VideoMode(sf::Vector2u(mode.width, mode.height), mode.bitsPerPixel);
#else
    return sf::VideoMode(mode.width, mode.height, mode.bitsPerPixel);
#endif
}

ScreenMode desktopMode() { return toScreenMode(sf::VideoMode::getDesktopMode()); }

// Keeps the library's order, converting each mode in turn.
std::vector<ScreenMode> fullscreenModes() {
    std::vector<ScreenMode> modes;
    for (const sf::VideoMode& mode : sf::VideoMode::getFullscreenModes()) modes.push_back(toScreenMode(mode));
    return modes;
}

void createWindow(sf::Window& window, const ScreenMode& mode, const std::string& title, WindowFrame frame,
                  const sf::ContextSettings& settings) {
    // Bare keeps no style flags and Decorated gets a title bar and a close box; each version sets
    // full screen in its own way below.
    std::uint32_t style = sf::Style::None;
    if (frame == WindowFrame::Decorated) style = sf::Style::Titlebar | sf::Style::Close;
#if SFML_VERSION_MAJOR >= 3
    // SFML 3 selects full screen by state, not by style.
    const sf::State state = frame == WindowFrame::FullScreen ? sf::State::Fullscreen : sf::State::Windowed;
    window.create(toVideoMode(mode), title, style, state, settings);
#else
    // SFML 2 marks full screen through the style alone, replacing any flags set above.
    if (frame == WindowFrame::FullScreen) style = sf::Style::Fullscreen;
    window.create(toVideoMode(mode), title, style, settings);
#endif
}

}  // namespace sfmladapter
