/*
 * Implements the application object: the constructor reads the settings, opens the window and its
 * context, checks GLEW, the required extensions and the fonts, sets the fixed OpenGL state and
 * wires the World's interface to forwardCommand. run loops over events, the World update and the
 * frame until a Closed event stops it, then tearDown shuts the World down and deletes it while the
 * context is still current. Each frame clears, computes the camera matrices once for both OpenGL
 * and the terrain, draws the fogged scene, then the overlay in window pixels. Mouse input arrives
 * with y down and is flipped against the client height for the interface, while right-button drags
 * warp the cursor back to the window centre after every move.
 */
#include "app/Game.hpp"

#include <GL/glew.h>
#include <GL/glu.h>
#include <SFML/Window/Mouse.hpp>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/ProgramState.hpp"
#include "app/Settings.hpp"
#include "app/WindowMode.hpp"
#include "common/GlCheck.hpp"
#include "common/GlEntryPoints.hpp"
#include "common/SfmlEvents.hpp"
#include "common/SfmlWindow.hpp"
#include "interface/Interface.hpp"
#include "interface/InterfaceComponent.hpp"
#include "interface/TextHelpers.hpp"
#include "terrain/field/Terrain.hpp"
#include "world/Camera.hpp"
#include "world/Lighting.hpp"
#include "world/ViewMatrices.hpp"
#include "world/World.hpp"

namespace {
// Microseconds to seconds, keeping sub-millisecond precision: 16667 µs gives 0.016667 s.
double elapsedSeconds(const sf::Time& time) { return static_cast<double>(time.asMicroseconds()) / 1e6; }

}  // namespace

// The coordinates are ignored; the call reaches the World through gameInstance, which the
// constructor sets before installing this callback.
void forwardCommand(InterfaceComponent* component, int, int) {
    gameInstance->world->handleCommand(component);
}

Game::Game() : windowSettings(sfmladapter::contextSettings(24, 8, 0)) {
    fps = 0.0;
    initOk = true;
    // Set before anything else, so forwardCommand can reach this Game as soon as the callback is
    // installed.
    gameInstance = this;
    windowWidth = 800;
    windowHeight = 600;
    fullscreenMode = false;
    frameCount = 1;
    fpsClock.restart();
    showFps = true;

    Interface* interface = new Interface();
    world = new World(interface);

    lookReference = sf::Vector2i(0, 0);
    savedCursorPosition = sf::Vector2i(0, 0);
    leftButtonHeld = false;
    rightButtonHeld = false;
    skipNextMouseMove = false;

    std::ifstream settingsFile(settingsPath);
    // Depth and stencil bits are fixed here, replacing the 24 depth bits of the initializer;
    // applySettings afterwards changes only the antialiasing level and the sizes.
    windowSettings.depthBits = 32;
    windowSettings.stencilBits = 8;
    Settings settings;
    readSettings(settingsFile, settings);
    applySettings(settings);
    settingsFile.close();

    // Uses the sizes applySettings stored; once the window is open, its real size replaces them.
    createWindow();
    window.setFramerateLimit(settings.framerateLimit);

    // Needs the context the window just created, since glewInit and the extension flags depend on
    // it.
    checkOpenGl();

    // On a failed check the Game still exists, but run returns 1 without entering the loop.
    if (initOk) {
        drawing = DrawingWay::fromCurrentContext();
        applyFontSizes();
        initGL();
        world->setUp();
        // After setUp: building the main menu clears the callback.
        world->interface->setCommandCallback(forwardCommand);
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        updateClock.restart();
    }

    // Without a window there is no context to ask, and a null string cannot be printed.
    const GLubyte* version = window.isOpen() ? glGetString(GL_VERSION) : nullptr;
    std::cout << "OpenGL Ver.: " << (version != nullptr ? reinterpret_cast<const char*>(version) : "unknown")
              << std::endl;
}

// The windowed size is only a request: createWindow overwrites windowWidth and windowHeight with
// the size actually created.
void Game::applySettings(const Settings& settings) {
    sfmladapter::setAntialiasingLevel(windowSettings, settings.antialiasingLevel);
    fullscreenMode = settings.fullscreen;
    windowWidth = settings.windowedWidth;
    windowHeight = settings.windowedHeight;
    fullscreenWidth = settings.fullscreenWidth;
    fullscreenHeight = settings.fullscreenHeight;
}

// Every failing check clears initOk, but the later checks still run, so one start-up reports every
// missing feature; core entry points are filled only when all of the GLEW checks passed.
void Game::checkOpenGl() {
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        std::cout << "Error Initializing GLEW!\n" << std::flush;
        std::cerr << "Error: " << glewGetErrorString(glewResult) << std::endl;
        initOk = false;
    }
    if (!GLEW_ARB_vertex_buffer_object) {
        std::cout << "Error: This program requires graphics card support for ARB_vertex_buffer_object\n";
        initOk = false;
    }
    if (!GLEW_EXT_texture3D) {
        std::cout << "Error: This program requires graphics card support for 3D textures!\n";
        initOk = false;
    }
    if (initOk) fillCoreEntryPointsFromExtensions();
    if (fontSmall.Error() != 0 || fontLarge.Error() != 0 || fontMedium.Error() != 0) {
        std::cout << "Error: Could not initialize fonts!\n";
        initOk = false;
    }
    std::cout << std::flush;
}

void Game::createWindow() {
    const WindowMode mode = chooseWindowMode(fullscreenMode, windowWidth, windowHeight, fullscreenWidth,
                                             fullscreenHeight, sfmladapter::desktopMode(),
                                             sfmladapter::fullscreenModes());
    if (!mode.fallbackNote.empty()) std::cout << mode.fallbackNote << std::flush;
    sfmladapter::createWindow(window, mode.videoMode, windowTitle,
                              mode.fullscreen ? sfmladapter::WindowFrame::FullScreen
                                              : sfmladapter::WindowFrame::Decorated,
                              windowSettings);
    if (mode.fullscreen) window.setPosition(sf::Vector2i(0, 0));
    // If creation failed, the requested sizes stay, and initOk remains unaffected here;
    // checkOpenGl then finds no usable context.
    if (!window.isOpen()) return;
    windowHeight = static_cast<int>(window.getSize().y);
    windowWidth = static_cast<int>(window.getSize().x);
}

void Game::initGL() {
    GL_CHECK(glEnable(GL_BLEND));
    GL_CHECK(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    GL_CHECK(glEnable(GL_DEPTH_TEST));
    GL_CHECK(glEnable(GL_NORMALIZE));
    GL_CHECK(glEnable(GL_LIGHTING));
    GL_CHECK(glEnable(GL_COLOR_MATERIAL));
    GL_CHECK(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
    GL_CHECK(glEnable(GL_TEXTURE_3D));
    GL_CHECK(glShadeModel(GL_SMOOTH));

    // Each frame loads its own projection and view (ViewMatrices); the model-view stack's bottom
    // stays the identity the overlay draws with.
    GL_CHECK(glMatrixMode(GL_MODELVIEW));
    GL_CHECK(glLoadIdentity());

    GL_CHECK(glEnable(GL_CULL_FACE));
    GL_CHECK(glCullFace(GL_BACK));
    GL_CHECK(glPolygonMode(GL_FRONT, GL_FILL));
    GL_CHECK(glPolygonMode(GL_BACK, GL_FILL));
    // Recorded in viewport, which the frame reads for the scene's pixel area and the colour bands.
    setViewport(0, 0, windowWidth, windowHeight);
    // Saved so that clearColourOutsideViewport can restore exactly this box after its scissored
    // clears.
    GL_CHECK(glGetIntegerv(GL_SCISSOR_BOX, startScissorBox));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CHECK(glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST));
    GL_CHECK(glClearColor(1.0f, 1.0f, 1.0f, 1.0f));
    GL_CHECK(glDrawBuffer(GL_BACK));
    GL_CHECK(glReadBuffer(GL_BACK));
}

int Game::run() {
    if (!initOk) return 1;
    programRunning = true;
    updateClock.restart();
    // A Closed event clears programRunning in handleEvent; the frame in progress still finishes
    // before the loop ends.
    while (programRunning) {
        handleEvents();
        update();
        render();
    }
    tearDown();
    return 0;
}

void Game::tearDown() {
    // No terrain worker or music thread may outlive the objects it uses.
    world->shutDown();
    // Each pointer is nulled after its delete, so nothing left in the World refers to a freed
    // object when the World itself is deleted.
    delete world->camera;
    world->camera = nullptr;
    delete world->lighting;
    world->lighting = nullptr;
    delete world->interface;
    world->interface = nullptr;
    // The World releases the terrain's buffers and texture, so the window's context must still be
    // current; it also releases the menu components, the position and the blocks.
    delete world;
    world = nullptr;
    window.close();
}

void Game::handleEvents() {
    WindowEvent event;
    while (sfmladapter::pollEvent(window, event)) handleEvent(event);
}

void Game::handleEvent(const WindowEvent& event) {
    using Kind = WindowEvent::Kind;
    switch (event.kind) {
        case Kind::Closed: programRunning = false; break;
        case Kind::Resized: handleResize(event.x, event.y); break;
        case Kind::KeyPressed:
            world->handleKeyPressed(event.key, event.alt, event.control, event.shift);
            // The World sees the key first; F12 also toggles the frame-rate text.
            if (event.key == Key::F12) showFps = !showFps;
            break;
        case Kind::KeyReleased: world->handleKeyReleased(event.key, event.alt, event.control, event.shift); break;
        case Kind::MouseButtonPressed: handleMouseButton(event.button, mousePressAction, event.x, event.y); break;
        case Kind::MouseButtonReleased:
            handleMouseButton(event.button, mouseReleaseAction, event.x, event.y);
            break;
        case Kind::MouseMoved:
            // With either button held, a move counts as a drag for looking, otherwise as plain
            // hovering.
            if (leftButtonHeld || rightButtonHeld) {
                handleMouseLook(event.x, event.y);
            } else {
                handleMouseMove(event.x, event.y);
            }
            break;
        case Kind::Other: break;
    }
}

void Game::update() {
    // The World steps only once more than updatePeriod has passed, with the real elapsed time as
    // dt: a 50 ms stall gives one step with dt 0.05, not three steps.
    if (elapsedSeconds(updateClock.getElapsedTime()) > updatePeriod) {
        const double dt = elapsedSeconds(updateClock.restart());
        world->update(dt);
    }
    const double sinceMeasurement = elapsedSeconds(fpsClock.getElapsedTime());
    if (sinceMeasurement > frameRatePeriod) {
        // Frames counted in drawOverlay divided by the measured seconds: 75 frames over 1.25 s
        // gives 60.
        fps = static_cast<double>(frameCount) / sinceMeasurement;
        frameCount = 0;
        fpsClock.restart();
    }
}

std::string Game::formatFps(double fps) {
    std::ostringstream text;
    text << "FPS: " << fps;
    return text.str();
}

void Game::render() {
    drawFrame();
    window.display();
}

void Game::drawFrame() {
    clearFrame();
    // Computed once: OpenGL gets these matrices and the terrain culls against the same numbers.
    const ViewMatrices view = ViewMatrices::of(*world->camera);
    GL_CHECK(glPushMatrix());
    GL_CHECK(glEnable(GL_FOG));
    view.load();
    world->lighting->applyPositions();
    // The viewport's pixel area, for example 800 × 600 = 480000.
    world->drawScene(drawing, view, static_cast<double>(viewport[2]) * viewport[3]);
    GL_CHECK(glDisable(GL_FOG));
    GL_CHECK(glPopMatrix());
    drawOverlay();
}

void Game::clearFrame() {
    GL_CHECK(glClearColor(0.1f, 0.8f, 0.1f, 1.0f));
    if (drawing.clearColourInsideView()) {
        GL_CHECK(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
        return;
    }
    // The sky cube writes every sample of the view: the colour is cleared only outside it.
    GL_CHECK(glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    clearColourOutsideViewport();
}

void Game::setViewport(int x, int y, int width, int height) {
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    GL_CHECK(glViewport(x, y, width, height));
}

void Game::clearColourOutsideViewport() {
    const GLint x = viewport[0], y = viewport[1], right = x + viewport[2], top = y + viewport[3];
    // Beyond the window's edges a clear does nothing, so these bands need not know its size (which
    // may have changed before the resize event arrives): left, right, below and above the view.
    constexpr GLsizei far = 1 << 15;  // pixels, larger than any drawable
    // For viewport (100, 50, 600, 400): left band x 0–100, right from x 700, below the view y 0–50
    // across its width, above from y 450. Empty bands are skipped; the right band is never empty
    // but clears nothing when it starts at the window's edge.
    const GLint bands[4][4] = {{0, 0, x, far}, {right, 0, far, far}, {x, 0, right - x, y}, {x, top, right - x, far}};
    GL_CHECK(glEnable(GL_SCISSOR_TEST));
    for (const auto& band : bands) {
        if (band[2] <= 0 || band[3] <= 0) continue;
        GL_CHECK(glScissor(band[0], band[1], band[2], band[3]));
        GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    }
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glScissor(startScissorBox[0], startScissorBox[1], startScissorBox[2], startScissorBox[3]));
}

void Game::drawOverlay() {
    GL_CHECK(glDisable(GL_DEPTH_TEST));

    // 2D overlay in window pixels, origin at the bottom-left corner.
    GL_CHECK(glMatrixMode(GL_PROJECTION));
    GL_CHECK(glPushMatrix());
    GL_CHECK(glLoadIdentity());
    // Uses the window's current size rather than the viewport, so the text stays at fixed pixel
    // positions.
    GL_CHECK(gluOrtho2D(0.0, static_cast<double>(window.getSize().x), 0.0,
                        static_cast<double>(window.getSize().y)));
    GL_CHECK(glDisable(GL_LIGHTING));
    // Counting happens here, so only frames that reach the overlay enter the frame-rate figure.
    ++frameCount;
    if (showFps) {
        GL_CHECK(glColor3d(1.0, 1.0, 1.0));
        fpsText = formatFps(fps);
        drawText(fpsText, fpsTextX, fpsTextY);
    }
    world->interface->draw(drawing);
    // The matrix mode is still the projection, so this restores the projection pushed above.
    GL_CHECK(glPopMatrix());
    GL_CHECK(glEnable(GL_LIGHTING));
    GL_CHECK(glMatrixMode(GL_MODELVIEW));
    GL_CHECK(glEnable(GL_DEPTH_TEST));
}

void Game::handleResize(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    // A zero or negative size has no usable aspect: keep the last valid projection. The next
    // frame's matrices follow the camera's aspect.
    if (width > 0 && height > 0) world->camera->aspect = static_cast<double>(width) / static_cast<double>(height);
    // Negative sizes are clamped to zero, as glViewport rejects negative widths and heights.
    setViewport(0, 0, width > 0 ? width : 0, height > 0 ? height : 0);
    // The layout receives the raw size, which may be zero or negative.
    world->interface->layout(width, height);
}

int Game::windowClientHeight() const { return static_cast<int>(window.getSize().y); }

sf::Vector2i Game::windowCentre() const {
    return sf::Vector2i(static_cast<int>(window.getSize().x / 2), static_cast<int>(window.getSize().y / 2));
}

void Game::warpCursor(const sf::Vector2i& position) { sf::Mouse::setPosition(position, window); }

void Game::handleMouseButton(int button, int kind, int x, int y) {
    // The held flags toggle on every press and release of their button, so they stay correct only
    // while presses and releases come in pairs.
    if (button == rightMouseButton) {
        rightButtonHeld = !rightButtonHeld;
    } else if (button == leftMouseButton) {
        leftButtonHeld = !leftButtonHeld;
    }

    if (kind == mousePressAction) {
        // The press position becomes the drag reference; a right press instead saves the cursor,
        // hides it and moves the reference to the centre.
        lookReference = sf::Vector2i(x, y);
        if (button == rightMouseButton) {
            savedCursorPosition = sf::Vector2i(x, y);
            lookReference = windowCentre();
            warpCursor(lookReference);
            window.setMouseCursorVisible(false);
        }
    }
    if (kind == mouseReleaseAction && button == rightMouseButton) {
        // On right release the cursor reappears where the press found it.
        window.setMouseCursorVisible(true);
        warpCursor(savedCursorPosition);
    }

    // The interface counts y up from the bottom: with a 600-pixel client height, y 100 becomes
    // 500.
    const bool consumed = world->interface->onMouseButton(button, kind, x, windowClientHeight() - y);
    // Each right press or release the interface does not take toggles mouseLook.
    if (!consumed && button == rightMouseButton) world->mouseLook = !world->mouseLook;
}

void Game::handleMouseMove(int x, int y) { world->interface->onMouseMove(x, windowClientHeight() - y); }

void Game::handleMouseLook(int x, int y) {
    if (skipNextMouseMove) {
        skipNextMouseMove = false;
        return;
    }
    const int dx = x - lookReference.x;
    // Reversed, so moving the mouse up gives a positive pitch change.
    const int dy = lookReference.y - y;
    const bool consumed = world->interface->onMouseDrag(x, windowClientHeight() - y);
    if (!consumed && world->mouseLook) {
        world->camera->addYaw(static_cast<double>(dx));
        world->camera->addPitch(static_cast<double>(dy));
    }
    // Right drags recentre after every move, and the next move event is ignored so the jump back
    // to the centre is not read as a drag.
    if (rightButtonHeld) {
        lookReference = windowCentre();
        warpCursor(lookReference);
        skipNextMouseMove = true;
    } else {
        // Left drags follow the cursor, so each move adds only its own distance.
        lookReference = sf::Vector2i(x, y);
    }
}
