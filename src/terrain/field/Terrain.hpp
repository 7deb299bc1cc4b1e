#pragma once
// The visible landscape: 593 blocks in three nested level-of-detail rings (coarse, middle, fine)
// that follow a position cell by cell, the density field they sample, their buffer names and the
// terrain texture. The main thread constructs it and calls update, draw, setWireframe,
// clampToGround and shutdown; its own thread runs the initial build and then one streaming pass at a
// time, relaunching one block thread at a time. Hand-offs go through the atomics below.
#include <GL/glew.h>
#include <Imath/ImathVec.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/DrawingWay.hpp"
#include "common/WorkerThread.hpp"
#include "terrain/field/AtomicPosition.hpp"
#include "terrain/field/BlockOcclusion.hpp"
#include "terrain/field/RingGeometry.hpp"
#include "terrain/field/ViewFrustum.hpp"

class Block;
class DensityFunction;

// A move smaller than this since the last launch starts no streaming pass (world units): the
// single-precision 0.0001 widened to double.
constexpr double streamingMoveThreshold = static_cast<double>(0.0001f);
// How long the Terrain thread sleeps between checks while a block's mesh waits for the main
// thread's upload (milliseconds).
constexpr int uploadWaitStepMilliseconds = 1;

// Where the terrain images are read from, relative to the working directory, in layer order.
extern const char* const terrainTextureDirectory;
extern const char* const terrainTextureFiles[4];

class Terrain {
public:
    // Main thread, with the OpenGL context current. Reserves one pair of buffer names per block,
    // builds the texture and starts the initial build on the Terrain thread. A null position prints
    // "Error: Cannot initialize terrain with a NULL pointer." and leaves an inert Terrain.
    explicit Terrain(const AtomicPosition* position);
    // Main thread, with the OpenGL context current: stops and joins every thread, then releases the
    // blocks, the density field, the buffer names and the texture.
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // Thread body: the initial build while initialBuildPending, else a streaming pass while updatePending.
    void run();
    // Terrain thread: creates every block, coarse ring first, one at a time.
    void buildInitial();
    // Terrain thread: moves rings and rebuilds blocks until every ring is centred on the position's cell.
    void streamRings();

    // Main thread: uploads finished meshes, advances fade-ins and launches a streaming pass when
    // the position has moved; dt in seconds. Never waits for terrain work.
    void update(double dt);
    // Main thread: draws the fine, middle and coarse ring with the texture bound, every block: the
    // reference the other ways are compared to.
    void draw();
    // Main thread: the same pixels the way `way` decides. With cullOutsideView, blocks whose boxes lie
    // wholly outside `view` (the view volume of the matrices in force) are skipped, and with
    // testHiddenBlocks so are the middle and coarse blocks that the rings drawn before them hide.
    // viewSamples: the viewport's pixels, which the program set.
    void draw(const DrawingWay& way, const ViewFrustum& view, double viewSamples);
    // Main thread: one ring's blocks in list order with the texture already bound: every block
    // without a way and a view, else as draw(way, view, ...) does.
    void drawRing(int ring, const DrawingWay* way, const ViewFrustum* view);
    // Main thread: makes current the colour that drawing every block leaves behind, the last
    // block's. Every block sets its colour before drawing, so a skipped last block would otherwise
    // leave another one's.
    void applyLastBlockColour() const;
    // Whether testing the middle and coarse rings' blocks for being hidden can save more than it
    // costs: when the fine ring passed at least half of the view's samples in the last frame.
    static bool hiddenBlockTestPays(GLuint finePassedSamples, double viewSamples);
    // Main thread: every block drawn as lines (on) or filled. Ignored during the initial build.
    void setWireframe(bool on);
    // Main thread: the position to use after a move from oldPosition to newPosition, kept out of the ground.
    Imath::V3d clampToGround(const Imath::V3d& oldPosition, const Imath::V3d& newPosition) const;
    // Main thread: stops a running build or pass between blocks and joins the Terrain thread and
    // every block thread. Nothing is launched afterwards. Safe on an inert Terrain and more than once.
    void shutdown();

    static int cellIndex(double p, double s) { return ::cellIndex(p, s); }

    const AtomicPosition* position = nullptr;
    Imath::V3d lastLaunchPosition{0.0, 0.0, 0.0};  // main thread only
    Cell ringCell[ringCount];                      // Terrain thread once launched; by RingIndex
    // Set by the constructor, cleared (release) by the initial build as its last step: publishes
    // the block lists and the blocks' first meshes.
    std::atomic<bool> initialBuildPending{false};
    // Set (release) by update before it launches a pass, cleared (release) by the pass as its last
    // step: publishes the ring cells and the blocks' cells and boxes.
    std::atomic<bool> updatePending{false};
    // Running totals for benchmarks: streaming passes run and blocks relaunched by them. Written
    // only by the Terrain thread; relaxed because they publish nothing, readers only want a count.
    std::atomic<long> streamingPassCount{0};
    std::atomic<long> rebuiltBlockCount{0};
    std::vector<GLuint> vertexBufferPool;  // first-in first-out; block n takes name n
    std::vector<GLuint> indexBufferPool;
    DensityFunction* density = nullptr;
    std::vector<Block*> allBlocks;  // creation order; owns the blocks
    std::vector<Block*> fineBlocks;
    std::vector<Block*> middleBlocks;
    std::vector<Block*> coarseBlocks;
    int ringResolution[ringCount] = {0, 0, 0};   // polygonisation cells per block edge
    double ringBlockSize[ringCount] = {0.0, 0.0, 0.0};  // world units
    int ringBlocksPerSide[ringCount] = {0, 0, 0};
    double ringDensityOffset[ringCount] = {0.0, 0.0, 0.0};
    GLuint texture = 0;
    // Main thread: the hidden-block tests of the middle and coarse rings, by ring index.
    BlockOcclusion occlusion[ringCount];
    // Main thread: whether the middle and coarse rings' blocks are tested for being hidden in this
    // frame; decided by hiddenBlockTestPays from the last frame drawn in a way that tests them.
    bool testHiddenBlocks = false;

private:
    std::vector<Block*>& ringBlocks(int ring);
    // Moves the ring's out-of-window blocks to the cells that entered it and rebuilds them one at
    // a time. Returns false when shutdown interrupted it.
    bool reassignRing(int ring);
    // Sleeps in short steps until the main thread has uploaded the block's waiting mesh. Returns
    // false when shutdown was requested first.
    bool waitForUpload(const Block& block) const;
    bool stopping() const;
    // Main thread, while no pass runs: every ring is centred on the point's cell.
    bool ringsSurround(const Imath::V3d& point) const;

    // Main thread: counts the samples the fine ring passes, read in the next frame.
    GLuint fineCoverageQuery = 0;
    bool fineCoverageQueryPending = false;
    double frameViewSamples = 0.0;    // the viewport's pixels in the frame being drawn
    double lastCoverageSamples = 0.0;  // the samples of the view the pending count was taken in

    // Set (release) by shutdown; read (acquire) by the Terrain thread between blocks and in waits.
    std::atomic<bool> stopRequested{false};
    WorkerThread thread;
};
