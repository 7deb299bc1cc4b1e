/*
 * Drives a real Game on an X display and checks the state its handlers leave in Game, World,
 * Camera and the OpenGL context. The fixture builds a fresh Game in SetUp while capturing what its
 * constructor prints, and TearDown shuts the world down. Tests then call drawFrame, handleResize,
 * handleMouseButton, handleMouseLook and handleEvent directly instead of running the loop.
 * Rendered results are checked by reading rows of the back buffer through readRow, and globals
 * such as windowWidth, windowHeight and programRunning are read or set alongside the Game's own
 * fields.
 */
#include "app/Game.hpp"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/ProgramState.hpp"
#include "common/GlCheck.hpp"
#include "interface/Interface.hpp"
#include "interface/InterfaceComponent.hpp"
#include "support/TestSupport.hpp"
#include "world/Camera.hpp"
#include "world/World.hpp"

namespace {
// One Game per test process (ctest runs each test in its own process), in the run directory with
// its committed settings file (1024 by 768).
class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The Game needs an X display, so without DISPLAY the test stops before anything is
        // constructed.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        // Only output printed during construction is kept, which lets the first test search it for
        // the OpenGL version line and check that it contains no "Error".
        CapturedStdout captured;
        game = new Game();
        startOutput = captured.text();
        // A failed start ends the test here and shows everything the constructor printed.
        ASSERT_TRUE(game->initOk) << startOutput;
    }
    void TearDown() override {
        // Both pointers are checked because SetUp can stop before the Game exists or before it has
        // a world.
        if (game != nullptr && game->world != nullptr) game->world->shutDown();
    }

    // Reads one full-width row at height y, counted from the bottom as OpenGL counts, at 3 bytes
    // per pixel: at width 1024 that is 3072 bytes, with pixel x starting at index x * 3.
    std::vector<unsigned char> readRow(int y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(windowWidth) * 3);
        glReadPixels(0, y, windowWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, row.data());
        return row;
    }

    Game* game = nullptr;
    std::string startOutput;
};

TEST_F(GameWindow, StartsWithTheSettingsSizeAndReportsTheOpenGlVersion) {
    EXPECT_NE(startOutput.find("OpenGL Ver.: "), std::string::npos);
    EXPECT_EQ(startOutput.find("Error"), std::string::npos) << startOutput;
    EXPECT_EQ(windowWidth, 1024);
    EXPECT_EQ(windowHeight, 768);
    EXPECT_EQ(game->window.getSize().x, 1024u);
    EXPECT_TRUE(game->showFps);
    // Construction already counts one frame, and no rate has been measured yet, so fps is 0.
    EXPECT_EQ(game->frameCount, 1u);
    EXPECT_EQ(game->fps, 0.0);
}

TEST_F(GameWindow, EarlyFrameShowsTheSkyColourAndTheFrameRateText) {
    // One more frame brings frameCount to 2 while fps is still 0, which gives the text "FPS: 0".
    game->drawFrame();
    EXPECT_EQ(game->fpsText, "FPS: 0");
    EXPECT_EQ(game->frameCount, 2u);
    EXPECT_EQ(glcheck::errorCount(), 0u);

    // The frame: sky colour along the top, white text near the bottom-left corner.
    glReadBuffer(GL_BACK);
    // Five rows below the top edge, every 50th pixel must match the sky colour within 2: 0.5, 0.8
    // and 0.92 of 255 are 127.5, 204 and 234.6.
    const std::vector<unsigned char> top = readRow(windowHeight - 5);
    for (int x = 0; x < windowWidth; x += 50) {
        EXPECT_NEAR(top[x * 3 + 0], 0.5 * 255, 2) << "x " << x;
        EXPECT_NEAR(top[x * 3 + 1], 0.8 * 255, 2) << "x " << x;
        EXPECT_NEAR(top[x * 3 + 2], 0.92 * 255, 2) << "x " << x;
    }
    // Counts near-white pixels in a 70 by 15 box starting at (10, 10); more than 20 such pixels
    // means the frame-rate text was drawn there.
    int whitePixels = 0;
    for (int y = 10; y < 25; ++y) {
        const std::vector<unsigned char> row = readRow(y);
        for (int x = 10; x < 80; ++x) {
            if (row[x * 3] > 200 && row[x * 3 + 1] > 200 && row[x * 3 + 2] > 200) ++whitePixels;
        }
    }
    EXPECT_GT(whitePixels, 20);
}

TEST_F(GameWindow, ResizeSetsAspectViewportAndKeepsProjectionForZeroHeight) {
    game->handleResize(1024, 768);
    // 1024 / 768 computed in double is exactly 1.3333333333333333, so an exact comparison holds.
    EXPECT_EQ(game->world->camera->aspect, 1.3333333333333333);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);

    game->handleResize(1000, 500);
    EXPECT_EQ(game->world->camera->aspect, 2.0);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);

    // A zero height leaves the aspect at 2.0 and the projection matrix as 1000 by 500 set it, yet
    // windowHeight still becomes 0.
    game->handleResize(1000, 0);
    EXPECT_EQ(game->world->camera->aspect, 2.0);
    GLdouble kept[16];
    glGetDoublev(GL_PROJECTION_MATRIX, kept);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kept[i], projection[i]);
    EXPECT_EQ(windowHeight, 0);
    EXPECT_EQ(glcheck::errorCount(), 0u);
}

// Right button over the scene: the look reference is the window centre, each move turns the
// camera by its offset from it (right raises yaw, up raises pitch), the warp's own move is dropped,
// and the release ends mouse-look. With the menu open the same press turns nothing.
TEST_F(GameWindow, RightDragTurnsFromTheCentreSkipsTheWarpAndStopsBehindTheMenu) {
    World& world = *game->world;
    Camera& camera = *world.camera;
    world.update(0.0);  // lays the menu out
    const sf::Vector2i centre(windowWidth / 2, windowHeight / 2);
    const double yaw = camera.yaw;
    const double pitch = camera.pitch;

    // Pressing at (100, 200) records that point as the saved cursor position, while the look
    // reference becomes the window centre, (512, 384) at 1024 by 768.
    game->handleMouseButton(rightMouseButton, mousePressAction, 100, 200);
    EXPECT_TRUE(game->rightButtonHeld);
    EXPECT_TRUE(world.mouseLook);
    EXPECT_EQ(game->savedCursorPosition, sf::Vector2i(100, 200));
    EXPECT_EQ(game->lookReference, centre);

    // Ten pixels right and four up (screen y grows downwards) give yaw + 10 × sensitivity and
    // pitch + 4 × sensitivity; the reference stays at the centre and the next move is marked to be
    // skipped.
    game->handleMouseLook(centre.x + 10, centre.y - 4);
    EXPECT_DOUBLE_EQ(camera.yaw, yaw + 10 * camera.sensitivity);
    EXPECT_DOUBLE_EQ(camera.pitch, pitch + 4 * camera.sensitivity);
    EXPECT_EQ(game->lookReference, centre);
    EXPECT_TRUE(game->skipNextMouseMove);
    game->handleMouseLook(centre.x + 50, centre.y);  // the warp's own move reaches nobody
    EXPECT_FALSE(game->skipNextMouseMove);
    // Yaw is unchanged by the +50 move, so that move only cleared the skip flag.
    EXPECT_DOUBLE_EQ(camera.yaw, yaw + 10 * camera.sensitivity);

    game->handleMouseButton(rightMouseButton, mouseReleaseAction, centre.x, centre.y);
    EXPECT_FALSE(game->rightButtonHeld);
    EXPECT_FALSE(world.mouseLook);

    // Escape opens the menu; after that, a right press still sets rightButtonHeld but not
    // mouseLook, so moves no longer turn the camera.
    world.handleKeyPressed(Key::Escape, false, false, false);
    ASSERT_TRUE(world.interface->menuOpen);
    const double yawBehindMenu = camera.yaw;
    game->handleMouseButton(rightMouseButton, mousePressAction, 100, 200);
    EXPECT_TRUE(game->rightButtonHeld);
    EXPECT_FALSE(world.mouseLook);
    game->handleMouseLook(centre.x + 10, centre.y);
    EXPECT_EQ(camera.yaw, yawBehindMenu);
    game->handleMouseButton(rightMouseButton, mouseReleaseAction, centre.x, centre.y);
    EXPECT_FALSE(game->rightButtonHeld);
    EXPECT_FALSE(world.mouseLook);
}

// Our window events, built directly, reach the handlers the loop routes them to.
TEST_F(GameWindow, WindowEventsAreRoutedToTheirHandlers) {
    World& world = *game->world;
    Camera& camera = *world.camera;
    world.update(0.0);  // lays the menu out
    // These helpers build WindowEvent values field by field, setting the kind first.
    const auto event = [](WindowEvent::Kind kind) {
        WindowEvent e;
        e.kind = kind;
        return e;
    };
    const auto key = [&](WindowEvent::Kind kind, Key code) {
        WindowEvent e = event(kind);
        e.key = code;
        return e;
    };
    const auto mouse = [&](WindowEvent::Kind kind, int button, int x, int y) {
        WindowEvent e = event(kind);
        e.button = button;
        e.x = x;
        e.y = y;
        return e;
    };
    using Kind = WindowEvent::Kind;

    game->handleEvent(key(Kind::KeyPressed, Key::W));
    EXPECT_TRUE(camera.moveForward);
    game->handleEvent(key(Kind::KeyReleased, Key::W));
    EXPECT_FALSE(camera.moveForward);
    // F12 toggles showFps on each press and does nothing on release: it goes from true to false,
    // stays false, then returns to true.
    game->handleEvent(key(Kind::KeyPressed, Key::F12));
    EXPECT_FALSE(game->showFps);
    game->handleEvent(key(Kind::KeyReleased, Key::F12));
    EXPECT_FALSE(game->showFps);
    game->handleEvent(key(Kind::KeyPressed, Key::F12));
    EXPECT_TRUE(game->showFps);

    // The right button turns the camera while held; the move is measured from the window centre.
    const double yaw = camera.yaw;
    game->handleEvent(mouse(Kind::MouseButtonPressed, rightMouseButton, 100, 200));
    EXPECT_TRUE(game->rightButtonHeld);
    EXPECT_TRUE(world.mouseLook);
    game->handleEvent(mouse(Kind::MouseMoved, 0, windowWidth / 2 + 10, windowHeight / 2));
    EXPECT_DOUBLE_EQ(camera.yaw, yaw + 10 * camera.sensitivity);
    game->handleEvent(mouse(Kind::MouseButtonReleased, rightMouseButton, 5, 5));
    EXPECT_FALSE(game->rightButtonHeld);
    EXPECT_FALSE(world.mouseLook);

    // programRunning is set first, so the test shows both that an Other event leaves it true and
    // that Closed clears it.
    programRunning = true;
    game->handleEvent(event(Kind::Other));
    EXPECT_TRUE(programRunning);
    // A Resized event carries the new width in x and the height in y.
    WindowEvent resized = event(Kind::Resized);
    resized.x = 640;
    resized.y = 480;
    game->handleEvent(resized);
    EXPECT_EQ(windowWidth, 640);
    EXPECT_EQ(windowHeight, 480);
    EXPECT_DOUBLE_EQ(camera.aspect, 640.0 / 480.0);
    game->handleEvent(event(Kind::Closed));
    EXPECT_FALSE(programRunning);
}

TEST(GameFrameRate, TextIsWrittenAsAStreamWritesADouble) {
    // Formatted as a stream writes a double, with 6 significant digits and no trailing zeros: 61 /
    // 1.2 = 50.8333… becomes "50.8333", and 60.0 becomes "60".
    EXPECT_EQ(Game::formatFps(0.0), "FPS: 0");
    EXPECT_EQ(Game::formatFps(60.0), "FPS: 60");
    EXPECT_EQ(Game::formatFps(61.0 / 1.2), "FPS: 50.8333");
    EXPECT_EQ(Game::formatFps(59.880239520958085), "FPS: 59.8802");
}
}  // namespace
