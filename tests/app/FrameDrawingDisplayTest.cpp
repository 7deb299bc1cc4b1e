// The frame drawn each way against the reference way (the cube blended over the cleared frame,
// every block drawn, button after button): the gpu way (a full clear, the sky cube and the opaque
// terrain unblended, blocks outside the view skipped, the top row's bodies before its labels) and
// the software way (the same, with the sky cube in place of the colour clear, with multisampling the
// depth test after shading and the blocks hidden under the fine ring left out, their counts read by
// the program or used by the driver). The back buffer must be the same byte for byte, and the
// OpenGL state the frame leaves behind the same, at antialiasing levels 0 and 4, from every kind of
// pose and in every state.
#include <GL/glew.h>
#include <SFML/System/Sleep.hpp>
#include <SFML/System/Time.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Game.hpp"
#include "common/DrawingWay.hpp"
#include "common/GlCheck.hpp"
#include "interface/Interface.hpp"
#include "support/OcclusionCounts.hpp"
#include "support/TestSupport.hpp"
#include "terrain/field/Terrain.hpp"
#include "terrain/field/TerrainDrawing.hpp"
#include "terrain/field/TerrainDriver.hpp"
#include "terrain/mesh/Block.hpp"
#include "terrain/mesh/DensityFunction.hpp"
#include "world/Camera.hpp"
#include "world/Lighting.hpp"
#include "world/World.hpp"

namespace {

namespace fs = std::filesystem;
using terraintest::anyMeshWaiting;
using terraintest::frameTime;

constexpr int frameWidth = 800;   // pixels
constexpr int frameHeight = 600;  // pixels

// The surface height under (x, z): the highest point where the field turns from air to ground,
// found by stepping down from above the mountain and halving the last step.
double groundHeight(const DensityFunction& density, double x, double z) {
    double y = 1500.0;
    while (density.getDensity(x, y - 1.0, z, 0.0) < 0.0 && y > -1000.0) y -= 1.0;
    double air = y, ground = y - 1.0;
    for (int step = 0; step < 40; ++step) {
        const double middle = 0.5 * (air + ground);
        (density.getDensity(x, middle, z, 0.0) < 0.0 ? air : ground) = middle;
    }
    return air;
}

// The OpenGL state a frame may touch on its way and must leave as the reference way leaves it: each
// value with its name, so that a difference can be reported.
std::vector<std::pair<std::string, double>> frameState() {
    std::vector<std::pair<std::string, double>> state;
    const std::pair<const char*, GLenum> switches[] = {
        {"blend", GL_BLEND},           {"depth test", GL_DEPTH_TEST},   {"lighting", GL_LIGHTING},
        {"fog", GL_FOG},               {"3D texture", GL_TEXTURE_3D},   {"face culling", GL_CULL_FACE},
        {"stencil test", GL_STENCIL_TEST}, {"alpha test", GL_ALPHA_TEST}, {"scissor test", GL_SCISSOR_TEST},
        {"light 0", GL_LIGHT0},        {"light 2", GL_LIGHT2},          {"multisampling", GL_MULTISAMPLE},
        {"vertex array", GL_VERTEX_ARRAY}, {"normal array", GL_NORMAL_ARRAY},
        {"texture coordinate array", GL_TEXTURE_COORD_ARRAY}};
    for (const auto& [name, cap] : switches) state.emplace_back(name, glIsEnabled(cap));
    const std::pair<const char*, GLenum> values[] = {
        {"depth function", GL_DEPTH_FUNC},       {"depth writes", GL_DEPTH_WRITEMASK},
        {"depth range", GL_DEPTH_RANGE},         {"colour writes", GL_COLOR_WRITEMASK},
        {"blend source", GL_BLEND_SRC},          {"blend destination", GL_BLEND_DST},
        {"alpha function", GL_ALPHA_TEST_FUNC},  {"alpha reference", GL_ALPHA_TEST_REF},
        {"stencil function", GL_STENCIL_FUNC},   {"stencil reference", GL_STENCIL_REF},
        {"stencil mask", GL_STENCIL_VALUE_MASK}, {"stencil writes", GL_STENCIL_WRITEMASK},
        {"stencil fail", GL_STENCIL_FAIL},       {"stencil depth fail", GL_STENCIL_PASS_DEPTH_FAIL},
        {"stencil pass", GL_STENCIL_PASS_DEPTH_PASS}, {"current colour", GL_CURRENT_COLOR},
        {"matrix mode", GL_MATRIX_MODE},         {"3D texture bound", GL_TEXTURE_BINDING_3D},
        {"array buffer bound", GL_ARRAY_BUFFER_BINDING}, {"index buffer bound", GL_ELEMENT_ARRAY_BUFFER_BINDING},
        {"polygon mode", GL_POLYGON_MODE},       {"viewport", GL_VIEWPORT},
        {"scissor box", GL_SCISSOR_BOX},         {"clear colour", GL_COLOR_CLEAR_VALUE}};
    for (const auto& [name, pname] : values) {
        double value[4] = {0.0, 0.0, 0.0, 0.0};
        glGetDoublev(pname, value);
        for (int n = 0; n < 4; ++n) state.emplace_back(std::string(name) + "[" + std::to_string(n) + "]", value[n]);
    }
    return state;
}

struct Pose {
    const char* name;
    Imath::V3d position;  // world units; y is added to the ground height where aboveGround is set
    bool aboveGround;
    double yaw, pitch;  // degrees
};

// Poses that put the view volume's planes across the rings in different ways.
const Pose poses[] = {
    {"start", Imath::V3d(0.0, 10.0, 10.0), false, -90.0, -45.0},
    {"the mountain", Imath::V3d(0.0, 600.0, -600.0), false, 45.0, -5.7},
    {"straight down", Imath::V3d(200.0, 300.0, 200.0), false, 30.0, -maximumPitch},
    {"straight up at the sky", Imath::V3d(-50.0, 40.0, 80.0), true, 10.0, maximumPitch},
    {"level at ground height", Imath::V3d(300.0, 1.0, -200.0), true, 160.0, 0.0},
    {"just inside a fine cell's edge, looking across it", Imath::V3d(99.5, 20.0, 50.0), true, 0.0, -10.0},
};

class FrameDrawing : public ::testing::TestWithParam<unsigned> {
protected:
    // A private run directory with the build's resources and a settings file asking for 800 by 600
    // at the test's antialiasing level; the Game starts there. The fonts were loaded at process
    // start from the build's run directory, the test's working directory.
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        const fs::path runDirectory = fs::current_path();
        char pattern[] = "/tmp/quillmoor-frame-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        privateDirectory = pattern;
        fs::create_directories(privateDirectory / "resources/config");
        fs::create_directory_symlink(runDirectory / "resources/fonts", privateDirectory / "resources/fonts");
        fs::create_directory_symlink(runDirectory / "resources/music", privateDirectory / "resources/music");
        fs::create_directory_symlink(runDirectory / "Resources", privateDirectory / "Resources");
        std::ofstream(privateDirectory / "resources/config/settings.ini")
            << "[settings]\nfullscreen false\nwindowed_width " << frameWidth << "\nwindowed_height " << frameHeight
            << "\nAA_level " << GetParam() << "\nframerate_limit 0\n";
        ASSERT_EQ(chdir(privateDirectory.c_str()), 0);
        previousDirectory = runDirectory;

        CapturedStdout quiet;
        game = new Game();
        ASSERT_TRUE(game->initOk) << quiet.text();
        ASSERT_EQ(game->window.getSize().x, static_cast<unsigned>(frameWidth));
        world = game->world;
    }

    void TearDown() override {
        if (world != nullptr) world->shutDown();
        if (!previousDirectory.empty()) EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
        std::error_code ignored;
        fs::remove_all(privateDirectory, ignored);
    }

    // Every way this driver can take: the three, and the software way both with and without
    // conditional rendering where the driver offers it.
    std::vector<std::pair<std::string, DrawingWay>> ways() const {
        const DriverFacts facts = DrawingWay::currentFacts();
        std::vector<std::pair<std::string, DrawingWay>> result;
        for (DrawingKind kind : {DrawingKind::gpu, DrawingKind::software}) {
            result.emplace_back(drawingKindName(kind), DrawingWay::decide(kind, facts));
        }
        // The program's own choice is conditional rendering wherever the driver offers it.
        if (result.back().second.conditionalRendering()) {
            result.emplace_back("software, counts read back",
                                DrawingWay::decide(DrawingKind::software, facts, HiddenBlockCounts::readBack));
        }
        return result;
    }

    std::vector<unsigned char> drawAndRead(const DrawingWay& way) {
        // Whatever the frame leaves undrawn must not pass for drawn: start from a colour no frame has.
        glClearColor(1.0f, 0.0f, 1.0f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        const DrawingWay chosen = game->drawing;
        game->drawing = way;
        game->drawFrame();
        game->drawing = chosen;
        (way.kind() == DrawingKind::reference ? referenceState : drawnState) = frameState();
        std::vector<unsigned char> pixels(static_cast<size_t>(frameWidth) * frameHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Every way from the same state, each against the reference way drawn just before it.
    ::testing::AssertionResult sameFrame() {
        for (const auto& [name, way] : ways()) {
            const ::testing::AssertionResult same = sameFrame(way);
            if (!same) return ::testing::AssertionFailure() << "the " << name << " way: " << same.message();
        }
        return ::testing::AssertionSuccess();
    }

    // The reference way and `way` from the same state; the frame shows them one after the other.
    ::testing::AssertionResult sameFrame(const DrawingWay& way) {
        const std::vector<unsigned char> reference =
            drawAndRead(DrawingWay::decide(DrawingKind::reference, DrawingWay::currentFacts()));
        const std::vector<unsigned char> drawn = drawAndRead(way);
        game->window.display();
        size_t differing = 0, first = 0;
        for (size_t pixel = 0; pixel < reference.size() / 4; ++pixel) {
            const unsigned char* expected = reference.data() + pixel * 4;
            if (std::equal(expected, expected + 4, drawn.data() + pixel * 4)) continue;
            if (differing++ == 0) first = pixel;
        }
        if (glcheck::errorCount() != 0) return ::testing::AssertionFailure() << "OpenGL errors while drawing";
        for (size_t n = 0; n < referenceState.size(); ++n) {
            if (referenceState[n].second == drawnState[n].second) continue;
            return ::testing::AssertionFailure() << "the frame leaves " << referenceState[n].first << " at "
                                                 << drawnState[n].second << ", the reference way at "
                                                 << referenceState[n].second;
        }
        if (differing == 0) return ::testing::AssertionSuccess();
        const size_t at = first * 4;
        return ::testing::AssertionFailure()
               << differing << " pixels differ; the first at (" << first % frameWidth << ", " << first / frameWidth
               << "): reference " << int(reference[at]) << "," << int(reference[at + 1]) << "," << int(reference[at + 2])
               << "," << int(reference[at + 3]) << ", drawn " << int(drawn[at]) << "," << int(drawn[at + 1]) << ","
               << int(drawn[at + 2]) << "," << int(drawn[at + 3]);
    }

    // World updates at 60 Hz until no pass runs, every ring surrounds the camera, every mesh is
    // uploaded and, with fadedIn, every block is opaque.
    void settle(bool fadedIn) {
        Terrain& terrain = *world->terrain;
        for (int update = 0; update < 100000; ++update) {
            world->update(frameTime);
            const Imath::V3d at = world->camera->position;
            bool surrounded = true;
            for (int ring = 0; ring < ringCount; ++ring) {
                surrounded = surrounded && cellOf(at, ringParameters[ring].blockSize) == terrain.ringCell[ring];
            }
            bool opaque = true;
            for (const Block* block : terrain.allBlocks) opaque = opaque && block->alpha >= 1.0;
            // Acquire: pairs with the build's and the pass's final release.
            if (!terrain.initialBuildPending.load(std::memory_order_acquire) &&
                !terrain.updatePending.load(std::memory_order_acquire) && surrounded && !anyMeshWaiting(terrain) &&
                (opaque || !fadedIn))
                return;
            sf::sleep(sf::milliseconds(1));
        }
        FAIL() << "the terrain did not settle";
    }

    void takePose(const Pose& pose) {
        Camera& camera = *world->camera;
        camera.position = pose.position;
        if (pose.aboveGround) {
            camera.position.y += groundHeight(*world->terrain->density, pose.position.x, pose.position.z);
        }
        camera.yaw = pose.yaw;
        camera.pitch = pose.pitch;
        camera.lookTarget = camera.position + camera.viewDirection();
        camera.viewChanged = true;
        settle(true);
    }

    std::vector<std::pair<std::string, double>> referenceState, drawnState;  // after the last frames
    fs::path privateDirectory;
    fs::path previousDirectory;
    Game* game = nullptr;
    World* world = nullptr;
};

TEST_P(FrameDrawing, EveryWayChangesNoPixelAndNoStateLeftBehind) {
    EXPECT_TRUE(sameFrame()) << "a frame of the initial build";
    settle(false);
    for (int frame = 0; frame < 3; ++frame) world->update(frameTime);
    ASSERT_LT(world->terrain->allBlocks.front()->alpha, 1.0);
    EXPECT_TRUE(sameFrame()) << "the landscape fading in over the sky";

    struct State {
        const char* name;
        std::function<void()> enter, leave;
    };
    Lighting& lighting = *world->lighting;
    Terrain& terrain = *world->terrain;
    const std::vector<State> states = {
        {"filled, main light", [] {}, [] {}},
        {"wire-frame", [&] { terrain.setWireframe(true); }, [&] { terrain.setWireframe(false); }},
        {"both lights off", [&] { lighting.toggleLight0(); }, [&] { lighting.toggleLight0(); }},
        {"blue light only",
         [&] {
             lighting.toggleLight0();
             lighting.toggleLight2();
         },
         [&] {
             lighting.toggleLight2();
             lighting.toggleLight0();
         }},
        {"menu open",
         [&] {
             world->handleKeyPressed(Key::Escape, false, false, false);
             world->update(frameTime);  // lays the page out
         },
         [&] { world->handleKeyPressed(Key::Escape, false, false, false); }},
        {"rebuilt blocks fading in",
         [&] {
             for (size_t n = 0; n < terrain.fineBlocks.size(); n += 3) terrain.fineBlocks[n]->alpha = 0.4;
         },
         [&] {
             for (Block* block : terrain.fineBlocks) block->alpha = 1.0;
         }},
        {"a viewport smaller than the window",
         [&] { game->setViewport(0, 0, frameWidth / 2, frameHeight / 3); },
         [&] { game->setViewport(0, 0, frameWidth, frameHeight); }},
    };
    // The gpu and software ways draw the top row body by body and then label by label; the
    // reference way button by button.
    ASSERT_TRUE(world->interface->topRowDrawsInLayers());
    for (const Pose& pose : poses) {
        takePose(pose);
        for (const State& state : states) {
            state.enter();
            EXPECT_TRUE(sameFrame()) << "pose: " << pose.name << "; state: " << state.name;
            state.leave();
        }
    }
    EXPECT_FALSE(world->interface->menuOpen) << "every state was left";
}

// Looking down at the ground close by, the fine ring fills the view and the middle and coarse
// rings' surfaces lie under it. The software way tests them for being hidden only where the window
// is multisampled (without multisampling a hidden fragment is rejected before it is shaded; Xvfb
// with Mesa 25 offers no multisampled visual whatever the settings ask). There, from the start
// pose, blocks must be tested and some left out, with the counts read back and with the driver
// using them, frame after frame as the decision to test carries over, and leaving them out must
// change no sample.
TEST_P(FrameDrawing, HiddenBlocksLeftOutChangeNoSample) {
    const DrawingWay software = DrawingWay::decide(DrawingKind::software, DrawingWay::currentFacts());
    if (software.samples() <= 1) {
        GTEST_SKIP() << "the window is single-sampled (GL_SAMPLES " << software.samples()
                     << "): the software way tests no hidden blocks there";
    }
    if (!software.testHiddenBlocks()) GTEST_SKIP() << "the driver offers no occlusion queries";
    const TerrainDrawing& drawing = *world->terrainDrawing;
    for (int pose : {0, 2}) {
        takePose(poses[pose]);
        for (const auto& [name, way] : ways()) {
            if (way.kind() != DrawingKind::software) continue;
            int leftOut = 0;
            for (int frame = 0; frame < 3; ++frame) {
                EXPECT_TRUE(sameFrame(way)) << "pose: " << poses[pose].name << "; way: " << name << "; frame " << frame;
                if (drawing.testsHiddenBlocks()) {
                    leftOut = blocksLeftOut(drawing.occlusion(middleRing)) + blocksLeftOut(drawing.occlusion(coarseRing));
                }
            }
            // At the start pose the fine ring covers the view and hides every middle and coarse
            // block in it; looking straight down from 300 units that depends on the ground there.
            if (pose == 0) {
                EXPECT_TRUE(drawing.testsHiddenBlocks()) << name << ": the fine ring covers the view";
                EXPECT_GT(leftOut, 0) << name << ": hidden blocks left out";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Antialiasing, FrameDrawing, ::testing::Values(0u, 4u));

}  // namespace
