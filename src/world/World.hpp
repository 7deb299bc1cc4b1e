#pragma once
// The scene controller: owns the camera, the lights, the menu, the music, the terrain and the
// position the terrain follows; builds the scene once, binds keys to actions, receives the menu's
// commands and advances camera and terrain once per simulation step. Main thread only.
#include <SFML/Audio/Music.hpp>

#include <memory>
#include <string>
#include <vector>

#include "common/DrawingWay.hpp"
#include "common/Key.hpp"
#include "world/ViewMatrices.hpp"

class AtomicPosition;
class Camera;
class Interface;
class InterfaceComponent;
class Lighting;
class Terrain;
class TerrainDrawing;

constexpr const char* musicPath = "resources/music/mainmusic.ogg";
constexpr float initialMusicVolume = 80.0f;
constexpr float musicVolumeStep = 5.0f;

class World {
public:
    explicit World(Interface* interface);  // takes ownership of the Interface
    // Main thread, with the OpenGL context current (the Terrain frees its buffers and texture, the
    // drawing its queries):
    // stops the threads if shutDown has not, then releases everything the World still owns, each
    // after the last object that uses it: the Interface before the components it points to, the
    // drawing before the Terrain it draws, the Terrain before the position it reads.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void setUp();
    void handleKeyPressed(Key code, bool alt, bool control, bool shift);
    void handleKeyReleased(Key code, bool alt, bool control, bool shift);
    void update(double dt);  // dt in seconds
    void drawSky();
    // The sky cube written without blending or fog: the same samples as drawSky gives over any
    // frame, and every sample of the view, so the frame's colour need not be cleared inside the
    // view first (Game::clearFrame). Called with fog on and blending on; leaves both on.
    void drawSkyUnblended();
    // The frame's sky: drawSkyUnblended where the way says so, else drawSky.
    void drawSkyFor(const DrawingWay& way);
    // The sky and the terrain under the frame's matrices `view`, which the Game loaded: the cube,
    // then the rings, as the way decides (every block, blended, the reference way), culled against
    // those same matrices; the picture is the same. viewSamples: the viewport's pixels.
    void drawScene(const DrawingWay& way, const ViewMatrices& view, double viewSamples);
    void handleCommand(InterfaceComponent* component);

    // Stops and joins the terrain's threads and the music stream; the Game calls it at exit.
    void shutDown();

    Camera* camera;
    Lighting* lighting;
    Interface* interface;
    bool mouseLook = false;
    sf::Music* music = nullptr;
    float musicVolume = 0.0f;       // 0 to 100
    Terrain* terrain = nullptr;
    TerrainDrawing* terrainDrawing = nullptr;  // draws the terrain's blocks; made and released with it
    AtomicPosition* cameraPosition = nullptr;  // the clamped camera position the terrain follows

private:
    // Keeps a component the World created for the menu, to release it at the end; returns it.
    template <typename Component>
    Component* keep(Component* component);
    void setUpMusic();
    void setMusicVolume(float volume);

    // The information pages' text fields and the music buttons; the Interface only points to them.
    std::vector<std::unique_ptr<InterfaceComponent>> ownComponents;
};

// The credits shown on the "About" page.
std::string creditsText();
// The paragraph shown on the "About the Creator" page.
std::string authorText();
