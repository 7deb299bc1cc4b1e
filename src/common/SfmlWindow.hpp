#pragma once
// Windows and OpenGL contexts from the window library: context settings, display modes in our
// ScreenMode, window creation and a context without a window. The one place that knows how SFML
// 2.5, 2.6 and 3.x spell these. Main thread, like the windows and contexts they act on.
#include <SFML/Window/Context.hpp>
#include <SFML/Window/ContextSettings.hpp>
#include <SFML/Window/VideoMode.hpp>
#include <SFML/Window/Window.hpp>

#include <memory>
#include <string>
#include <vector>

#include "common/ScreenMode.hpp"

namespace sfmladapter {

// Context settings by depth bits, stencil bits and antialiasing level (samples, 0 for none).
sf::ContextSettings contextSettings(unsigned depthBits, unsigned stencilBits, unsigned antialiasingLevel = 0);
void setAntialiasingLevel(sf::ContextSettings& settings, unsigned level);
unsigned antialiasingLevel(const sf::ContextSettings& settings);

// A context of its own, without a window, made current on the calling thread.
std::unique_ptr<sf::Context> makeContext(const sf::ContextSettings& settings, unsigned width, unsigned height);

ScreenMode toScreenMode(const sf::VideoMode& mode);
sf::VideoMode toVideoMode(const ScreenMode& mode);
ScreenMode desktopMode();
// The full-screen modes the display offers, best first, as the window library lists them.
std::vector<ScreenMode> fullscreenModes();

// How a window is framed: Bare has no title bar or border (tests, tools), Decorated has a title
// bar and a close box, FullScreen covers the display without either.
enum class WindowFrame { Bare, Decorated, FullScreen };

// (Re)creates the window with the mode, frame and context settings; window.isOpen() tells success.
void createWindow(sf::Window& window, const ScreenMode& mode, const std::string& title, WindowFrame frame,
                  const sf::ContextSettings& settings);

}  // namespace sfmladapter
