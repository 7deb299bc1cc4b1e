// Frames per second of the whole program: the real Game at 800 by 600 with no frame-rate limit, in a
// private copy of the run directory, after the initial build has finished and its meshes are drawn.
// The three ways of drawing (DrawingWay: reference, gpu, software) and the software way with the
// other choice of how the hidden blocks' counts are used (read back by the program or used by the
// driver through conditional rendering) are timed side by side, alternating in short rounds so
// that load from elsewhere hits all alike, at antialiasing levels 0 and 4, from the start pose, a
// pose looking at the mountain and one looking straight down. Then a breakdown of each way's
// frame: frames drawn with a growing subset of their parts, each part's cost the difference its
// addition makes.
// Markdown tables come out. Needs an X display:
//   scripts/with-display.sh build/bench/FrameRateBench [frames per way and pose]
// QUILLMOOR_BENCH_AA_LEVEL=4 in the environment measures that level only.
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "world/Lighting.hpp"
#include "world/ViewMatrices.hpp"

namespace {

constexpr int defaultMeasuredFrames = 300;
constexpr int framesPerRound = 10;  // frames of one way before the other way takes over
constexpr int warmUpFrames = 30;
constexpr double settleTimeout = 300.0;  // seconds allowed for a build or a streaming step to settle
constexpr unsigned antialiasingLevels[] = {0, 4};

struct Pose {
    const char* name;
    Imath::V3d position;  // world units
    Imath::V3d target;    // the point looked at
};

// The frame's parts in the order the breakdown adds them, which is both ways' drawing order.
enum Part { skyPart, finePart, middlePart, coarsePart, overlayPart, partCount };
const char* const partNames[partCount] = {"sky", "fine ring", "middle ring", "coarse ring", "overlay"};

// One frame with the clear, the parts present and the buffer swap, finished before the clock stops.
double partialFrame(Game& game, const bool present[partCount], const DrawingWay& way) {
    World& world = *game.world;
    Terrain& terrain = *world.terrain;
    const auto start = bench::SteadyClock::now();
    const DrawingWay chosen = game.drawing;
    game.drawing = way;
    game.clearFrame();
    const ViewMatrices matrices = ViewMatrices::of(*world.camera);
    glPushMatrix();
    glEnable(GL_FOG);
    matrices.load();
    world.lighting->applyPositions();
    if (present[skyPart]) world.drawSkyFor(way);
    const ViewFrustum view = matrices.frustum();
    if (way.opaqueTerrainUnblended()) glDisable(GL_BLEND);  // every block is opaque at the poses
    glBindTexture(GL_TEXTURE_3D, terrain.texture);
    const Part rings[] = {finePart, middlePart, coarsePart};
    const int ringIndex[] = {fineRing, middleRing, coarseRing};
    for (int n = 0; n < 3; ++n) {
        if (present[rings[n]]) {
            world.terrainDrawing->drawRing(ringIndex[n], way, view);
        }
    }
    glBindTexture(GL_TEXTURE_3D, 0);
    glEnable(GL_BLEND);
    glDisable(GL_FOG);
    glPopMatrix();
    if (present[overlayPart]) game.drawOverlay();
    game.drawing = chosen;
    game.window.display();
    glFinish();
    return bench::Seconds(bench::SteadyClock::now() - start).count();
}

// Median frame time in seconds of each growing subset of one way's parts: entry 0 is the clear and
// the swap alone, entry k adds the k-th part. Subsets alternate frame by frame.
std::vector<double> breakdown(Game& game, const DrawingWay& way, int frames) {
    std::vector<std::vector<double>> times(partCount + 1);
    for (int frame = 0; frame < frames; ++frame) {
        for (int subset = 0; subset <= partCount; ++subset) {
            bool present[partCount] = {false, false, false, false, false};
            for (int k = 0; k < subset; ++k) present[k] = true;
            times[subset].push_back(partialFrame(game, present, way));
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& t : times) medians.push_back(bench::percentile(t, 0.5));
    return medians;
}

struct Way {
    std::string name;
    DrawingWay way;
    std::vector<double> times;  // whole frames, seconds
    int leftOut = 0;            // hidden blocks the last frame left out
};

// The ways compared: reference, gpu, software as this driver gets it, and the software way with the
// other use of the counts where the driver offers conditional rendering.
std::vector<Way> waysToCompare() {
    const DriverFacts facts = DrawingWay::currentFacts();
    std::vector<Way> ways;
    for (DrawingKind kind : {DrawingKind::reference, DrawingKind::gpu, DrawingKind::software}) {
        ways.push_back({drawingKindName(kind), DrawingWay::decide(kind, facts), {}, 0});
    }
    // The program's own choice is conditional rendering wherever the driver offers it.
    const DrawingWay readBack = DrawingWay::decide(DrawingKind::software, facts, HiddenBlockCounts::readBack);
    if (ways.back().way.conditionalRendering()) ways.push_back({"software, read back", readBack, {}, 0});
    return ways;
}

// Whole loop iterations of the program, the ways alternating in rounds.
void compareWays(Game& game, std::vector<Way>& ways, int frames) {
    const DrawingWay chosen = game.drawing;
    for (int frame = 0; frame < warmUpFrames; ++frame) bench::runFrame(game);
    for (int done = 0; done < frames; done += framesPerRound) {
        for (Way& way : ways) {
            game.drawing = way.way;
            for (int frame = 0; frame < framesPerRound; ++frame) way.times.push_back(bench::runFrame(game));
            const TerrainDrawing& drawing = *game.world->terrainDrawing;
            way.leftOut = way.way.testHiddenBlocks() && drawing.testsHiddenBlocks()
                              ? bench::blocksLeftOut(drawing.occlusion(middleRing)) + bench::blocksLeftOut(drawing.occlusion(coarseRing))
                              : -1;
        }
    }
    game.drawing = chosen;
}

int measureInThisProcess(int frames) {
    Game* game = bench::startGame();
    if (game == nullptr) return 1;
    World& world = *game->world;
    const int samples = game->drawing.samples();
    if (!bench::runUntilSettled(*game, settleTimeout)) {
        std::printf("the initial build did not settle within %.0f s\n", settleTimeout);
        world.shutDown();
        return 1;
    }
    // The start pose is the one the program begins with; the second looks at the mountain (centre
    // x = 500, z = 500, about 1000 high) from its south-west, so most of the landscape is in view;
    // the third looks straight down from 300 units up, where the fine ring fills the view.
    const Pose poses[] = {
        {"start pose", world.camera->position, world.camera->position + world.camera->viewDirection()},
        {"looking at the mountain", Imath::V3d(0.0, 600.0, -600.0), Imath::V3d(500.0, 500.0, 500.0)},
        {"looking straight down", Imath::V3d(200.0, 300.0, 200.0), Imath::V3d(200.001, 0.0, 200.0)},
    };
    std::string table, parts;
    std::vector<Way> header = waysToCompare();
    for (const Pose& pose : poses) {
        bench::setPose(*world.camera, pose.position, pose.target);
        if (!bench::runUntilSettled(*game, settleTimeout)) {
            std::printf("the terrain did not settle at the %s within %.0f s\n", pose.name, settleTimeout);
            world.shutDown();
            return 1;
        }
        std::vector<Way> ways = waysToCompare();
        compareWays(*game, ways, frames);
        const double referenceRate = 1.0 / bench::mean(ways[0].times);
        char cell[160];
        std::snprintf(cell, sizeof cell, "| %d | %s |", samples, pose.name);
        std::string line = cell;
        for (const Way& way : ways) {
            std::snprintf(cell, sizeof cell, " %.1f |", 1.0 / bench::mean(way.times));
            line += cell;
        }
        for (size_t n = 1; n < ways.size(); ++n) {
            std::snprintf(cell, sizeof cell, " %.2f |", 1.0 / bench::mean(ways[n].times) / referenceRate);
            line += cell;
        }
        for (size_t n = 2; n < ways.size(); ++n) {
            line += ways[n].leftOut < 0 ? std::string(" not tested |") : " " + std::to_string(ways[n].leftOut) + " |";
        }
        table += line + "\n";

        for (const Way& way : ways) {
            if (way.name != "reference" && way.name != "gpu" && way.name != "software") continue;
            const std::vector<double> medians = breakdown(*game, way.way, frames / 5);
            double cost[partCount];
            for (int k = 0; k < partCount; ++k) cost[k] = (medians[k + 1] - medians[k]) * 1e3;
            char row[512];
            std::snprintf(row, sizeof row, "| %d | %s | %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", samples,
                          pose.name, way.name.c_str(), medians[0] * 1e3, cost[skyPart], cost[finePart],
                          cost[middlePart], cost[coarsePart], cost[overlayPart], medians[partCount] * 1e3);
            parts += row;
        }
    }
    std::string titles = "| Samples | Pose |", rule = "|---:|---|";
    for (const Way& way : header) {
        titles += " " + way.name + " frames/s |";
        rule += "---:|";
    }
    for (size_t n = 1; n < header.size(); ++n) {
        titles += " " + header[n].name + " ÷ reference |";
        rule += "---:|";
    }
    for (size_t n = 2; n < header.size(); ++n) {
        titles += " " + header[n].name + ": hidden blocks left out |";
        rule += "---:|";
    }
    std::printf("\n%s\n%s\n%s", titles.c_str(), rule.c_str(), table.c_str());
    std::printf("\n| Samples | Pose | Way | Clear and swap (ms) | %s (ms) | %s (ms) | %s (ms) | %s (ms) | %s (ms) | "
                "Whole frame (ms) |\n|---:|---|---|---:|---:|---:|---:|---:|---:|---:|\n%s",
                partNames[0], partNames[1], partNames[2], partNames[3], partNames[4], parts.c_str());
    std::fflush(stdout);
    world.shutDown();
    game->window.close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(framesPerRound, std::atoi(argv[1])) : defaultMeasuredFrames;
    if (bench::insidePrivateRunDirectory()) return measureInThisProcess(frames);
    // The antialiasing level is fixed when the window opens: one process for each level, or only
    // the level the environment names.
    std::vector<unsigned> levels(std::begin(antialiasingLevels), std::end(antialiasingLevels));
    if (const char* only = std::getenv(bench::antialiasingVariable)) levels = {static_cast<unsigned>(std::atoi(only))};
    int status = 0;
    for (unsigned level : levels) {
        setenv(bench::antialiasingVariable, std::to_string(level).c_str(), 1);
        const int result = bench::rerunInPrivateRunDirectory(argv);
        if (result != 0) status = result;
    }
    return status;
}
