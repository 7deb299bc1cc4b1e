/*
 * setUp builds the scene in order: the lights, the starting pose, the menu pages and music
 * buttons, the music stream, then the shared camera position, the Terrain that reads it and the
 * drawing of that Terrain, and last the fog. Each update moves the camera, lets the Terrain clamp
 * the move against the ground, publishes the clamped position to the Terrain and advances the
 * Terrain. An open menu freezes all of this. A frame draws the sky cube around the eye, then the
 * terrain. shutDown stops the Terrain and the music, and the destructor runs it again before
 * releasing anything.
 */
#include "world/World.hpp"

#include <GL/glew.h>

#include <iostream>

#include "common/GlCheck.hpp"
#include "common/SfmlAudio.hpp"
#include "interface/Button.hpp"
#include "interface/Interface.hpp"
#include "interface/TextField.hpp"
#include "terrain/field/AtomicPosition.hpp"
#include "terrain/field/Terrain.hpp"
#include "terrain/field/TerrainDrawing.hpp"
#include "terrain/mesh/Block.hpp"
#include "world/Camera.hpp"
#include "world/Lighting.hpp"

namespace {
// Sky and fog share one colour, so distant terrain fades into the sky.
constexpr double skyRed = 0.5, skyGreen = 0.8, skyBlue = 0.92;
// With linear fog a point's colour is kept in full up to 500 units and replaced by the sky colour
// from 1500 on. At 1000 units it is half each.
constexpr GLfloat fogStart = 500.0f;   // world units
constexpr GLfloat fogEnd = 1500.0f;    // world units
// The corners lie 5 to about 8.7 units from the eye: beyond the 0.5 near plane and far before the
// fog starts.
constexpr GLfloat skyHalfSize = 5.0f;  // world units; far inside the fog's start, so it stays untinted

// The sky cube's 24 corners, four per face, each face counter-clockwise seen from inside.
constexpr double skyCorners[24][3] = {
    {1, 1, -1},   {1, 1, 1},   {-1, 1, 1},   {-1, 1, -1},    // top
    {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1},   {1, -1, -1},    // bottom
    {-1, 1, 1},   {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1},    // x = -1
    {1, -1, 1},   {1, 1, 1},   {1, 1, -1},   {1, -1, -1},    // x = +1
    {1, 1, 1},    {1, -1, 1},  {-1, -1, 1},  {-1, 1, 1},     // z = +1
    {1, -1, -1},  {1, 1, -1},  {-1, 1, -1},  {-1, -1, -1},   // z = -1
};

void setUpFog() {
    const GLfloat start = fogStart;
    const GLfloat end = fogEnd;
    const GLfloat colour[4] = {static_cast<GLfloat>(skyRed), static_cast<GLfloat>(skyGreen),
                               static_cast<GLfloat>(skyBlue), 1.0f};
    GL_CHECK(glFogi(GL_FOG_MODE, GL_LINEAR));
    GL_CHECK(glFogfv(GL_FOG_START, &start));
    GL_CHECK(glFogfv(GL_FOG_END, &end));
    GL_CHECK(glFogfv(GL_FOG_COLOR, colour));
}
}  // namespace

std::string authorText() {
    return "Orvenkast builds small worlds out of numbers. This viewer grew from a wish to fly over "
           "a landscape that nobody drew by hand: hills, a lone mountain and a quiet plateau, all "
           "raised from coherent noise and carved into triangles block by block while you watch.\n\n"
           "Take your time, follow the ridges, and see how far the land goes.";
}

std::string creditsText() {
    return std::string("Quillmoor.\n") + "Written by Orvenkast. \nStarted in Jan 2011. \n\n" +
           "This project uses the following libraries: \n" +
           "- IMath for 3d and 2d Vector management \n" +
           "- SFML (Simple and Fast Multimedia Library) for window management, and sound management \n" +
           "- FreeType and FTGL for displaying text via OpenGL \n" + "- GLEW for OpenGL extentions \n" +
           "The project also uses two Free Fonts: \n" + "Lacuna and Echolot \n" +
           "Both faces are drawn here with the DejaVu fonts, by Bitstream and the DejaVu contributors \n\n" +
           "And of course, the project uses OpenGL for all graphics \n";
}

// terrain, terrainDrawing, cameraPosition and music stay null until setUp, and update and
// handleCommand check for that.
World::World(Interface* interface)
    : camera(new Camera()), lighting(new Lighting()), interface(interface), mouseLook(false) {}

World::~World() {
    shutDown();
    // The Interface goes first: it points to the components released with ownComponents below.
    delete interface;
    delete camera;
    delete lighting;
    delete terrainDrawing;
    // The Terrain reads cameraPosition until its threads are joined, which its destructor ensures.
    delete terrain;
    delete cameraPosition;
}

template <typename Component>
Component* World::keep(Component* component) {
    // The vector takes ownership. The raw pointer comes back so that the call can sit inside
    // addToPage.
    ownComponents.emplace_back(component);
    return component;
}

void World::setUp() {
    lighting->setUp();

    // yaw -90 with pitch -45 gives the view direction (0, -0.707, -0.707), so from (0, 10, 10) the
    // eye looks at the origin.
    camera->speed = 10.0;
    camera->position = Imath::V3d(0.0, 10.0, 10.0);
    camera->yaw = -90.0;
    camera->pitch = -45.0;

    interface->buildMainMenu();
    const int aboutPage = interface->addPage(0, "About");
    // The creator page is added with the About page's index, the same way the About page is added
    // with 0.
    const int creatorPage = interface->addPage(aboutPage, "About the Creator");
    interface->addToPage(creatorPage, keep(new TextField("TXT_AUTHOR", authorText(), false)));
    TextField* credits = keep(new TextField("TXT_ABOUT", creditsText(), false));
    credits->editable = true;
    interface->addToPage(aboutPage, credits);
    interface->addToTopRow(keep(new Button("MUSIC_VOLUME_DN", "  Vol -  ")));
    interface->addToTopRow(keep(new Button("MUSIC_PLAY_PAUSE", "Play/Pause")));
    interface->addToTopRow(keep(new Button("MUSIC_VOLUME_UP", "  Vol +  ")));

    setUpMusic();

    // The shared position is made from the starting pose before the Terrain that follows it is
    // constructed. The Terrain exists before the drawing that takes it by reference.
    cameraPosition = new AtomicPosition(camera->position);
    terrain = new Terrain(cameraPosition);
    terrainDrawing = new TerrainDrawing(*terrain);
    setUpFog();
}

void World::setUpMusic() {
    musicVolume = initialMusicVolume;
    music = new sf::Music();  // SFML chooses the stream's buffer size itself (about one second)
    // On failure the stream stays allocated but unopened, with the default volume and no looping.
    if (!music->openFromFile(musicPath)) {
        std::cout << "Error opening background music!\n" << std::flush;
        return;
    }
    music->setVolume(musicVolume);
    // Playback is not started here. The Play/Pause button starts it through handleCommand.
    sfmladapter::setLooping(*music, true);
}

void World::setMusicVolume(float volume) {
    musicVolume = volume;
    music->setVolume(musicVolume);
}

void World::handleCommand(InterfaceComponent* component) {
    // A null music means setUp has not run or shutDown has released the stream, so every command
    // is ignored.
    if (component == nullptr || music == nullptr) return;
    Button* button = component->type == buttonType ? static_cast<Button*>(component) : nullptr;
    // Only a button in the press state acts. Other components and other press states fall through.
    if (button == nullptr || button->pressState != mousePressAction) return;

    const std::string name = component->getName();
    if (name == "MUSIC_VOLUME_UP") {
        // Volume is clamped to 0 .. 100 in steps of 5. For example, 98 + 5 becomes 100, and 3 - 5
        // becomes 0.
        const float raised = musicVolume + musicVolumeStep;
        setMusicVolume(raised < 100.0f ? raised : 100.0f);
    } else if (name == "MUSIC_VOLUME_DN") {
        const float lowered = musicVolume - musicVolumeStep;
        setMusicVolume(lowered > 0.0f ? lowered : 0.0f);
    } else if (name == "MUSIC_PLAY_PAUSE") {
        // A paused or stopped stream is played; a playing one is paused.
        if (music->getStatus() == sf::SoundSource::Status::Playing) {
            music->pause();
        } else {
            sfmladapter::play(*music);
        }
    }
}

void World::handleKeyPressed(Key code, bool alt, bool control, bool shift) {
    // The menu sees keys first and swallows those it uses. Releases are not filtered, so a
    // movement key released while the menu is open still clears its flag.
    if (interface->onKeyPressed(code, alt, control, shift)) return;
    switch (code) {
        case Key::W: camera->moveForward = true; break;
        case Key::S: camera->moveBackward = true; break;
        case Key::A: camera->strafeLeft = true; break;
        case Key::D: camera->strafeRight = true; break;
        case Key::PageUp: lighting->toggleLight2(); break;
        case Key::PageDown: lighting->toggleLight0(); break;
        case Key::F4:
            // The block list is still growing on the Terrain thread until the initial build ends.
            if (terrain == nullptr || !terrain->built()) break;
            // The new mode is the opposite of the first block's. With no blocks it turns wireframe
            // on.
            terrain->setWireframe(terrain->allBlocks.empty() ? true : !terrain->allBlocks.front()->wireframe);
            break;
        default: break;
    }
}

void World::handleKeyReleased(Key code, bool, bool, bool) {
    switch (code) {
        case Key::W: camera->moveForward = false; break;
        case Key::S: camera->moveBackward = false; break;
        case Key::A: camera->strafeLeft = false; break;
        case Key::D: camera->strafeRight = false; break;
        default: break;
    }
}

void World::update(double dt) {
    if (interface->update(dt)) return;  // the world pauses behind the open menu
    // The position from before the move is kept so that clampToGround sees both ends of the step.
    const Imath::V3d old = camera->position;
    camera->move(dt);
    const Imath::V3d clamped = terrain != nullptr ? terrain->clampToGround(old, camera->position)
                                                  : camera->position;
    camera->position = clamped;
    // The clamped position is published before terrain->update, so the Terrain's threads follow
    // where the camera really is.
    if (cameraPosition != nullptr) cameraPosition->store(clamped);
    if (terrain != nullptr) terrain->update(dt);
}

void World::drawSky() {
    GL_CHECK(glPushMatrix());
    // With the depth test off the cube also writes no depth, so terrain drawn after it is never
    // hidden by it.
    GL_CHECK(glDisable(GL_DEPTH_TEST));
    // With lighting off, the cube keeps the flat sky colour whatever the lights are.
    GL_CHECK(glDisable(GL_LIGHTING));
    // Only the eye's translation is applied, so the cube moves with the eye while the view's
    // rotation still turns it.
    GL_CHECK(glTranslated(camera->position.x, camera->position.y, camera->position.z));
    GL_CHECK(glScalef(skyHalfSize, skyHalfSize, skyHalfSize));
    // The calls inside the pair are made bare, since OpenGL rejects glGetError between glBegin and
    // glEnd. The check after glEnd covers them.
    glBegin(GL_QUADS);
    for (const auto& corner : skyCorners) {
        // This also leaves the sky colour as the current colour after the sky is drawn.
        glColor3d(skyRed, skyGreen, skyBlue);
        glVertex3d(corner[0], corner[1], corner[2]);
    }
    GL_CHECK(glEnd());
    GL_CHECK(glEnable(GL_DEPTH_TEST));
    GL_CHECK(glEnable(GL_LIGHTING));
    GL_CHECK(glPopMatrix());
}

void World::drawSkyUnblended() {
    // The cube has full alpha, so over the cleared frame blending would give back its own colour.
    // Fogging it, far inside the fog's start, leaves its colour as it is.
    GL_CHECK(glDisable(GL_BLEND));
    GL_CHECK(glDisable(GL_FOG));
    drawSky();
    GL_CHECK(glEnable(GL_FOG));
    GL_CHECK(glEnable(GL_BLEND));
}

void World::drawSkyFor(const DrawingWay& way) {
    if (way.skyUnblended()) {
        drawSkyUnblended();
    } else {
        drawSky();
    }
}

void World::drawScene(const DrawingWay& way, const ViewMatrices& view, double viewSamples) {
    drawSkyFor(way);
    // The frustum comes from the same matrices the Game loaded, so culling and drawing agree.
    terrainDrawing->draw(way, view.frustum(), viewSamples);
}

void World::shutDown() {
    // The Terrain's threads are stopped first, then the stream. Setting music to null makes a
    // second call skip the stream and makes handleCommand ignore commands.
    if (terrain != nullptr) terrain->shutdown();
    if (music != nullptr) {
        // The stream's own thread must stop before the audio device goes away at process exit.
        music->stop();
        delete music;
        music = nullptr;
    }
}
