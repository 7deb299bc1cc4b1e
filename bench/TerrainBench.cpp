// Terrain field timings, printed as a table: the initial build of all 593 blocks beside its floor
// (the density samples its blocks take, timed on their own), one fine-ring step from launch to the
// last upload, and the longest main-thread update while streaming. Needs an X display (Xvfb) for
// the OpenGL context: scripts/with-display.sh build/bench/TerrainBench
#include <GL/glew.h>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/System/Time.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/SfmlWindow.hpp"
#include "terrain/field/Terrain.hpp"
#include "terrain/mesh/Block.hpp"
#include "terrain/mesh/DensityFunction.hpp"

namespace {

using Seconds = std::chrono::duration<double>;
using SteadyClock = std::chrono::steady_clock;

constexpr int buildRuns = 5;
constexpr int fineSteps = 12;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<Terrain> makeTerrain(const AtomicPosition& position) {
    std::ostringstream quiet;
    std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
    auto terrain = std::make_unique<Terrain>(&position);
    std::cout.rdbuf(previous);
    return terrain;
}

void waitForBuild(const Terrain& terrain) {
    while (terrain.initialBuildPending.load(std::memory_order_acquire)) sf::sleep(sf::microseconds(200));
}

bool anyMeshWaiting(const Terrain& terrain) {
    for (const Block* block : terrain.allBlocks)
        if (block->needsUpload.load(std::memory_order_acquire)) return true;
    return false;
}

// Evaluates the density at every lattice point of every block and the six normal samples at every
// vertex of the finished build: the work no build can avoid. Returns seconds and the sample count.
std::pair<double, long> densityFloor(const Terrain& terrain) {
    const DensityFunction& density = *terrain.density;
    volatile double sink = 0.0;
    long samples = 0;
    const auto start = SteadyClock::now();
    for (const Block* block : terrain.allBlocks) {
        const int r = block->resolution;
        const double dx = (block->maxX - block->minX) / r;
        const double dy = (block->maxY - block->minY) / r;
        const double dz = (block->maxZ - block->minZ) / r;
        double sum = 0.0;
        for (int i = 0; i <= r; ++i)
            for (int j = 0; j <= r; ++j)
                for (int k = 0; k <= r; ++k)
                    sum += density.getDensity(block->minX + i * dx, block->minY + j * dy, block->minZ + k * dz,
                                              block->densityOffset);
        samples += static_cast<long>(r + 1) * (r + 1) * (r + 1);
        for (int v = 0; v < block->vertexCount; ++v) {
            const MeshVertex& vertex = block->vertexData[v];
            sum += density.getNormal(vertex.x, vertex.y, vertex.z, 1.0).y;
        }
        samples += 6L * block->vertexCount;
        sink = sink + sum;
    }
    return {Seconds(SteadyClock::now() - start).count(), samples};
}

}  // namespace

int main() {
    const std::unique_ptr<sf::Context> context =
        sfmladapter::makeContext(sfmladapter::contextSettings(24, 8), 64, 64);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        std::cout << "no OpenGL: run under an X display\n";
        return 1;
    }

    std::printf("Initial build (593 blocks, start pose (0, 10, 10)):\n");
    // The machine is shared, so the best of several runs stands for each figure.
    double bestBuild = 1e9;
    double bestFloor = 1e9;
    for (int run = 0; run < buildRuns; ++run) {
        AtomicPosition position(Imath::V3d(0.0, 10.0, 10.0));
        const auto start = SteadyClock::now();
        std::unique_ptr<Terrain> terrain = makeTerrain(position);
        waitForBuild(*terrain);
        const double build = Seconds(SteadyClock::now() - start).count();
        const auto [floor, samples] = densityFloor(*terrain);
        bestBuild = std::min(bestBuild, build);
        bestFloor = std::min(bestFloor, floor);
        std::printf("  run %d: build %.3f s, floor %.3f s (%ld density samples, %.0f ns each), ratio %.2f\n", run + 1,
                    build, floor, samples, floor / samples * 1e9, build / floor);
    }
    std::printf("  best build %.3f s, best floor %.3f s: ratio %.2f\n", bestBuild, bestFloor, bestBuild / bestFloor);

    // Fine-ring steps back and forth across x = 100, updating every millisecond.
    AtomicPosition position(Imath::V3d(99.0, 10.0, 50.0));
    std::unique_ptr<Terrain> terrain = makeTerrain(position);
    waitForBuild(*terrain);
    terrain->update(1.0 / 60.0);  // uploads the 593 first meshes: not a streaming update
    std::vector<double> stepTimes;
    double longestUpdate = 0.0;
    for (int step = 0; step < fineSteps; ++step) {
        position.store(Imath::V3d(step % 2 == 0 ? 101.0 : 99.0, 10.0, 50.0));
        const auto start = SteadyClock::now();
        do {
            const auto before = SteadyClock::now();
            terrain->update(1.0 / 60.0);
            longestUpdate = std::max(longestUpdate, Seconds(SteadyClock::now() - before).count());
            sf::sleep(sf::milliseconds(1));
        } while (terrain->updatePending.load(std::memory_order_acquire) || anyMeshWaiting(*terrain));
        stepTimes.push_back(Seconds(SteadyClock::now() - start).count());
    }
    std::printf("Fine-ring step (25 blocks, launch to last upload), %d steps: median %.1f ms, min %.1f ms, max %.1f ms\n",
                fineSteps, median(stepTimes) * 1e3, *std::min_element(stepTimes.begin(), stepTimes.end()) * 1e3,
                *std::max_element(stepTimes.begin(), stepTimes.end()) * 1e3);
    std::printf("Longest main-thread update during those steps (1 ms between updates): %.3f ms\n", longestUpdate * 1e3);

    // A streaming flight at frame pace: 60 updates a second, crossing cells of every ring.
    longestUpdate = 0.0;
    double sumUpdates = 0.0;
    int updates = 0;
    const Imath::V3d from(99.0, 10.0, 50.0);
    const Imath::V3d to(1300.0, -300.0, 700.0);
    const int frames = 240;
    // One frame-paced update, timed.
    const auto timedUpdate = [&] {
        const auto before = SteadyClock::now();
        terrain->update(1.0 / 60.0);
        const double took = Seconds(SteadyClock::now() - before).count();
        longestUpdate = std::max(longestUpdate, took);
        sumUpdates += took;
        ++updates;
        sf::sleep(sf::microseconds(16667));
    };
    for (int frame = 1; frame <= frames; ++frame) {
        position.store(from + (to - from) * (static_cast<double>(frame) / frames));
        timedUpdate();
    }
    while (terrain->updatePending.load(std::memory_order_acquire) || anyMeshWaiting(*terrain)) {
        timedUpdate();
    }
    std::printf("Streaming flight at 60 updates/s (%d updates): longest update %.3f ms, mean %.3f ms (frame 16.7 ms)\n",
                updates, longestUpdate * 1e3, sumUpdates / updates * 1e3);
    terrain->shutdown();
    return 0;
}
