/*
 * Runs the program's menu: numbered pages shown one at a time while the menu is open, and a top
 * row shown while it is closed. buildMainMenu must run first. It makes page 0, and addPage links
 * each new page to its parent through a pair of buttons named with the goto prefix and a page
 * number. Each addition marks the layout dirty, and the next update lays out and recolours before
 * animating. The input handlers return whether the menu took the input, and a hit button goes to
 * dispatchCommand.
 */
#include "interface/Interface.hpp"

#include <cstdlib>
#include <ctime>
#include <typeinfo>

#include "app/ProgramState.hpp"
#include "common/GlCheck.hpp"
#include "interface/TextHelpers.hpp"

// Names with this prefix are reserved: isNameAvailable refuses them, so only the Interface's own
// buttons can carry them.
const char* const systemCommandPrefix = "SC_";
const char* const gotoPageCommandPrefix = "SC_GOTO_PAGE_";
const char* const exitButtonName = "SC_EXIT_BUTTON";
const char* const returnButtonName = "SC_RETURN_BUTTON";

namespace {
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The character a key types into a focused field, or '\0' for a key that types nothing.
char typedCharacter(Key key, bool shift) {
    // Letters take their case from shift; digit keys and keypad digits give the same ASCII digit,
    // so Key::Num7 and Key::Numpad7 both give '7'.
    if (key >= Key::A && key <= Key::Z) return static_cast<char>((shift ? 'A' : 'a') + keyOffset(key, Key::A));
    if (key >= Key::Num0 && key <= Key::Num9) return static_cast<char>('0' + keyOffset(key, Key::Num0));
    if (key >= Key::Numpad0 && key <= Key::Numpad9) return static_cast<char>('0' + keyOffset(key, Key::Numpad0));
    if (key == Key::Space) return ' ';
    return '\0';
}

// A random starting level for one background channel, up to 99/255.
double randomChannel() { return (std::rand() % 100) / 255.0; }
}  // namespace

Interface::Interface()
    : pageCount(0),
      currentPage(0),
      exitButton(nullptr),
      returnButton(nullptr),
      focusedField(nullptr),
      menuOpen(false),
      layoutDirty(false),
      backgroundColour{0.0, 0.0, 0.0},
      colourDirection{true, true, true},
      commandCallback(nullptr),
      commandCallbackEnabled(false) {}

Interface::~Interface() = default;

// The Interface owns these buttons. Each one lives on the heap, so the returned pointer stays
// valid as ownButtons grows. Components that callers add are only referenced.
Button* Interface::createOwnButton(const std::string& name, const std::string& text) {
    ownButtons.push_back(std::make_unique<Button>(name, text));
    return ownButtons.back().get();
}

void Interface::buildMainMenu() {
    std::srand(static_cast<unsigned>(std::clock() / (CLOCKS_PER_SEC / 1000)));
    menuOpen = false;
    commandCallback = nullptr;
    commandCallbackEnabled = false;
    focusedField = nullptr;
    pageCount = 0;
    currentPage = addPage(0, "Main Menu");
    exitButton = createOwnButton(exitButtonName, "Exit Program");
    returnButton = createOwnButton(returnButtonName, "Return to Program");
    // Return is attached first, so Exit is inserted before it and page 0 becomes Exit then Return;
    // layout stacks the first entry lowest.
    attachToPage(0, returnButton);
    attachToPage(0, exitButton);
    backgroundColour.red = randomChannel();
    backgroundColour.green = randomChannel();
    backgroundColour.blue = randomChannel();
    colourDirection = {true, true, true};
    applyColourScheme();
}

// Example: with pages 0 and 1, addPage(1, "Audio") makes page 2. It puts SC_GOTO_PAGE_2, labelled
// Audio, on page 1 and SC_GOTO_PAGE_1, labelled Back, on page 2. The first call ignores
// parentPage. A full table or a parent outside 0..pageCount-1 gives -1.
int Interface::addPage(int parentPage, const std::string& title) {
    if (pageCount == maxPages) return -1;
    if (pageCount == 0) {
        pages[0].title = title;
        pageCount = 1;
        return 0;
    }
    if (parentPage < 0 || parentPage >= pageCount) return -1;
    const int page = pageCount;
    pages[page].title = title;
    attachToPage(parentPage, createOwnButton(gotoPageCommandPrefix + std::to_string(page), title));
    // Raised before Back is attached, because insertIntoPage rejects any page that is not below
    // pageCount.
    pageCount = page + 1;
    attachToPage(page, createOwnButton(gotoPageCommandPrefix + std::to_string(parentPage), "Back"));
    layoutDirty = true;
    return page;
}

// Skips the name check so that the reserved buttons can be placed, and zeroes the size; layout
// then resizes buttons.
bool Interface::attachToPage(int page, InterfaceComponent* component) {
    if (component == nullptr) return false;
    component->setSize(0, 0);
    return insertIntoPage(page, component);
}

// Every placed component also joins allComponents, which feeds updates, mouse moves, colours and
// name checks, even while its page is hidden.
bool Interface::insertIntoPage(int page, InterfaceComponent* component) {
    if (page < 0 || page >= pageCount) return false;
    allComponents.push_back(component);
    std::vector<InterfaceComponent*>& entries = pages[page].components;
    // The main page keeps its last entry ("Return to Program") last: new entries go just below it.
    if (page == 0 && !entries.empty()) {
        entries.insert(entries.end() - 1, component);
    } else {
        entries.push_back(component);
    }
    layoutDirty = true;
    return true;
}

// Fails on a null component, a reserved or taken name, or a bad page; a refused component is
// registered nowhere.
bool Interface::addToPage(int page, InterfaceComponent* component) {
    if (component == nullptr) return false;
    if (!isNameAvailable(component->getName())) return false;
    return insertIntoPage(page, component);
}

bool Interface::addToTopRow(InterfaceComponent* component) {
    if (component == nullptr) return false;
    component->setSize(0, 0);
    if (!isNameAvailable(component->getName())) return false;
    allComponents.push_back(component);
    topRow.push_back(component);
    layoutDirty = true;
    return true;
}

// A name is taken when any registered component's matchName returns non-null for it.
bool Interface::isNameAvailable(const std::string& name) const {
    if (startsWith(name, systemCommandPrefix)) return false;
    for (InterfaceComponent* component : allComponents) {
        if (component->matchName(name) != nullptr) return false;
    }
    return true;
}

void Interface::setCommandCallback(CommandCallback callback) {
    commandCallback = callback;
    commandCallbackEnabled = callback != nullptr;
}

void Interface::applyColourScheme() {
    for (InterfaceComponent* component : allComponents) {
        component->setFaceColour(componentFaceGrey, componentFaceGrey, componentFaceGrey);
        component->setGlowColour(componentGlowRed, componentGlowGreen, componentGlowBlue);
    }
}

void Interface::randomiseBackground() {
    backgroundColour.red = randomChannel();
    backgroundColour.green = randomChannel();
    backgroundColour.blue = randomChannel();
}

void Interface::openMenu() {
    menuOpen = true;
    randomiseBackground();
}

// Layout waits until here, so a burst of additions costs one layout at the stored window size.
bool Interface::update(double dt) {
    if (layoutDirty) {
        layout(windowWidth, windowHeight);
        applyColourScheme();
        layoutDirty = false;
    }
    if (menuOpen) {
        // Each channel moves by at most 254/127500 of step per frame, about 0.002 times step, in
        // its current direction.
        const double step = backgroundDriftRate * dt;
        double* channels[3] = {&backgroundColour.red, &backgroundColour.green, &backgroundColour.blue};
        for (int channel = 0; channel < 3; ++channel) {
            const double change = (std::rand() % 255) / 127500.0 * step;
            *channels[channel] += colourDirection[channel] ? change : -change;
        }
        // Directions flip only after a channel has passed a bound, so a channel can overshoot by
        // one frame's change.
        for (int channel = 0; channel < 3; ++channel) {
            if (*channels[channel] > backgroundUpperBound) {
                colourDirection[channel] = false;
            } else if (*channels[channel] < backgroundLowerBound) {
                colourDirection[channel] = true;
            }
        }
    }
    // Components update whether or not the menu is open, so top-row glows animate too.
    for (InterfaceComponent* component : allComponents) component->update(dt);
    return menuOpen;
}

void Interface::layout(int width, int height) {
    if (!topRow.empty()) {
        // Row width is the components' widths plus the gaps between them. For example, three
        // 100-pixel components with 10-pixel gaps make 320, which starts at 240 in an 800-pixel
        // window.
        int rowWidth = topRowGap * (static_cast<int>(topRow.size()) - 1);
        for (InterfaceComponent* component : topRow) {
            component->setSize(topRowComponentWidth, topRowComponentHeight);
            rowWidth += component->width;
        }
        int left = (width - rowWidth) / 2;
        for (InterfaceComponent* component : topRow) {
            // y grows upward from the bottom edge, so each top-row component sits one gap below
            // the window's top.
            component->setPosition(left, height - topRowGap - component->height);
            left += component->width + topRowGap;
        }
    }

    for (int index = 0; index < pageCount; ++index) {
        std::vector<InterfaceComponent*>& entries = pages[index].components;
        if (entries.empty()) continue;
        // Each page forms a centred column with its first entry lowest; only buttons are resized,
        // and other components keep their own height.
        int columnHeight = pageEntryGap * (static_cast<int>(entries.size()) - 1);
        for (InterfaceComponent* component : entries) {
            if (component->type == buttonType) component->setSize(pageButtonWidth, pageButtonHeight);
            columnHeight += component->height;
        }
        int bottom = (height - columnHeight) / 2;
        for (InterfaceComponent* component : entries) {
            component->setPosition(width / 2 - component->width / 2, bottom);
            bottom += component->height + pageEntryGap;
        }
    }

    for (int index = 0; index < pageCount; ++index) {
        const TextExtent extent = measureTitleText(pages[index].title);
        pages[index].titleX = (width - extent.width) / 2;
        pages[index].titleY = (height - extent.height) * titleHeightNumerator / titleHeightDenominator;
    }
}

// The layered path draws every body and then every label. It runs only when topRowDrawsInLayers
// shows it gives the same pixels as drawing button by button.
void Interface::draw(const DrawingWay& way) {
    if (!menuOpen) {
        if (way.topRowInLayers() && topRowDrawsInLayers()) {
            for (InterfaceComponent* component : topRow) static_cast<Button*>(component)->drawBody();
            for (InterfaceComponent* component : topRow) static_cast<Button*>(component)->drawLabel();
            return;
        }
        for (InterfaceComponent* component : topRow) component->draw();
        return;
    }
    // Opaque background: the drifting colour at the bottom fading to black at the top.
    glBegin(GL_QUADS);
    glColor3d(backgroundColour.red, backgroundColour.green, backgroundColour.blue);
    glVertex2i(0, 0);
    glVertex2i(windowWidth, 0);
    glColor3d(0.0, 0.0, 0.0);
    glVertex2i(windowWidth, windowHeight);
    glVertex2i(0, windowHeight);
    GL_CHECK(glEnd());
    if (pageCount > 0) {
        const Page& page = pages[currentPage];
        for (InterfaceComponent* component : page.components) component->draw();
        GL_CHECK(glColor3d(1.0, 1.0, 1.0));
        drawTitleText(page.title, page.titleX, page.titleY);
    }
}

// Layered drawing matches only when each entry is exactly a Button, has no glow, keeps its label
// inside its body and overlaps no earlier entry. The overlap test is strict, so rectangles that
// only share an edge pass.
bool Interface::topRowDrawsInLayers() const {
    for (size_t n = 0; n < topRow.size(); ++n) {
        const InterfaceComponent& component = *topRow[n];
        if (typeid(component) != typeid(Button)) return false;
        const Button& button = static_cast<const Button&>(component);
        if (button.glow > 0.0 || !button.labelInsideBody()) return false;
        for (size_t m = 0; m < n; ++m) {
            const InterfaceComponent& other = *topRow[m];
            if (button.x < other.right && other.x < button.right && button.y < other.top && other.y < button.top) {
                return false;
            }
        }
    }
    return true;
}

// The first component that returns itself takes the event, and later ones are not offered it. With
// the menu closed, only a hit button or field counts as consumed.
bool Interface::onMouseButton(int button, int action, int mouseX, int mouseY) {
    InterfaceComponent* hit = nullptr;
    bool consumed = false;
    const std::vector<InterfaceComponent*>* offered = &topRow;
    if (menuOpen) {
        consumed = true;
        offered = pageCount > 0 ? &pages[currentPage].components : nullptr;
    }
    if (offered != nullptr) {
        for (InterfaceComponent* component : *offered) {
            hit = component->onMouseButton(button, action, mouseX, mouseY);
            if (hit != nullptr) break;
        }
    }
    if (hit != nullptr) {
        if (hit->type == buttonType) {
            dispatchCommand(hit, mouseX, mouseY);
            focusedField = nullptr;
            return true;
        }
        if (hit->type == textFieldType) {
            focusedField = static_cast<TextField*>(hit);
            return true;
        }
    }
    // A press that lands on no button or field drops the keyboard focus.
    if (action == mousePressAction) focusedField = nullptr;
    return consumed;
}

bool Interface::onMouseMove(int mouseX, int mouseY) {
    for (InterfaceComponent* component : allComponents) component->onMouseMove(mouseX, mouseY);
    return menuOpen;
}

bool Interface::onMouseDrag(int, int) { return menuOpen; }

// Escape goes back a page, closes the menu from page 0, or opens the menu when it is closed. Other
// keys type into the focused field even while the menu is closed.
bool Interface::onKeyPressed(Key key, bool, bool, bool shift) {
    if (key == Key::Escape) {
        if (menuOpen) {
            goBack();
        } else {
            openMenu();
        }
        return menuOpen;
    }
    if (focusedField != nullptr) {
        if (key == Key::Backspace) {
            focusedField->deleteLastCharacter();
        } else {
            const char c = typedCharacter(key, shift);
            if (c != '\0') focusedField->appendCharacter(c);
        }
    }
    return menuOpen;
}

bool Interface::dispatchCommand(InterfaceComponent* component, int mouseX, int mouseY) {
    if (component == nullptr) return false;
    const std::string name = component->getName();
    // A system command runs on the release that completes a click (or when goBack activates an
    // idle button); the press of the same button still goes to the callback.
    const bool idleButton =
        component->type == buttonType && static_cast<Button*>(component)->pressState == buttonIdleState;
    if (startsWith(name, systemCommandPrefix) && idleButton) {
        runSystemCommand(name);
    } else if (commandCallbackEnabled && commandCallback != nullptr) {
        commandCallback(component, mouseX, mouseY);
    }
    return true;
}

void Interface::runSystemCommand(const std::string& name) {
    if (exitButton != nullptr && name == exitButton->getName()) {
        programRunning = false;
        return;
    }
    if (returnButton != nullptr && name == returnButton->getName()) {
        menuOpen = false;
        return;
    }
    if (startsWith(name, gotoPageCommandPrefix)) {
        const std::size_t numberStart = std::string(gotoPageCommandPrefix).size();
        // Reads at most two characters after the prefix: SC_GOTO_PAGE_7 gives "7" and
        // SC_GOTO_PAGE_12 gives "12".
        const double number = parseNumber(name.substr(numberStart, 2));
        // A number that did not parse or names no page leaves the menu where it is.
        if (number >= 0.0 && number < static_cast<double>(pageCount)) currentPage = static_cast<int>(number);
    }
}

// On a later page, Back is the first goto entry, because addPage attaches it when the page is made
// and later entries are appended. An idle Back button runs as a system command.
void Interface::goBack() {
    if (currentPage == 0) {
        menuOpen = false;
        currentPage = 0;
        return;
    }
    for (InterfaceComponent* component : pages[currentPage].components) {
        if (startsWith(component->getName(), gotoPageCommandPrefix)) {
            dispatchCommand(component, 0, 0);
            return;
        }
    }
}
