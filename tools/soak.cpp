// The soak run: the whole program headless, the default system plus 43 asteroids at time speed
// 50, for a number of frames with random key turns mixed in. Checks the world's invariants after
// every turn and that memory stays within what the trails hold plus a fixed margin; prints
// frames per second and peak memory.
//
//   quillmere-soak FRAMES SEED [full-trail] [spare=MIB]
//
// With full-trail, the outermost planet starts with a trail 1000 points short of MAX_TRAIL, so
// that the program trims a real, full-length trail during the run (about 160 MB more memory).
// With spare=MIB, the address space is limited (as ulimit -v does) to what the soak has mapped
// once the program is open, plus MEMORY_FOR_THE_REST, plus MIB: the trails' budget, asked of the
// system, comes out as about MIB, and the run checks that the trails reach it, stay within it
// and keep their newest points.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/turn.h"
#include "physics/trails.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "render/menu.h"
#include "render/view.h"
#include "testing/headless.h"
#include "testing/world_builders.h"
#include "world/asteroid.h"
#include "world/catalogue.h"
#include "world/invariants.h"
#include "world/world.h"

namespace {

constexpr long QUIET_FRAMES = 2000;  // no key turns at first, so a full trail is trimmed early
constexpr int EVENT_ODDS = 500;      // a key turn starts in one frame out of this many
constexpr double MARGIN_BYTES = 64.0 * 1024 * 1024;

ScriptedInput input;
std::vector<int> sleeps;
std::mt19937 rng;

long currentRssBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

long peakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

long mappedBytes() {
    long pages = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

double heldTrailBytes() {
    double bytes = 0;
    for (const Planet& p : planets) {
        bytes += static_cast<double>(p.trailX.capacity() + p.trailY.capacity()) * sizeof(double);
    }
    return bytes;
}

int pick(int n) {
    return static_cast<int>(rng() % static_cast<unsigned>(n));
}

long frame = 0;
long trims = 0;
long keyEvents = 0;
std::size_t watchedSize = 0;  // the full trail's length in the last frame
int watched = -1;             // the body holding it, or -1
double maxTrailBytes = 0;
bool checkTrails = false;          // with spare=: the newest points are checked every frame
std::size_t longestTrail = 0;      // the most points any trail held
std::size_t largestStorage = 0;    // the most points any trail had room for
long trailFaults = 0;              // frames after which a trail lost its newest points
std::vector<double> lastX, lastY;  // each trail's newest point after the frame before

// After a frame, every trail ends with the newest point of the frame before, then at most one
// new point: a trim never drops the newest points.
void checkNewestPoints() {
    lastX.resize(planets.size(), NAN);
    lastY.resize(planets.size(), NAN);
    for (std::size_t i = 0; i < planets.size(); i++) {
        const Planet& p = planets[i];
        const std::size_t n = p.trailX.size();
        longestTrail = std::max(longestTrail, n);
        largestStorage = std::max({largestStorage, p.trailX.capacity(), p.trailY.capacity()});
        // A trail just emptied and started again (Space, Enter) holds one point.
        const bool kept = n < 2 || (p.trailX[n - 1] == lastX[i] && p.trailY[n - 1] == lastY[i]) ||
                          (p.trailX[n - 2] == lastX[i] && p.trailY[n - 2] == lastY[i]);
        if (!kept && !std::isnan(lastX[i]))
            trailFaults++;
        lastX[i] = n > 0 ? p.trailX[n - 1] : NAN;
        lastY[i] = n > 0 ? p.trailY[n - 1] : NAN;
    }
}

// One turn with these keys down and the cursor here.
void turn(std::initializer_list<int> keys, int x = 0, int y = 0) {
    input.keysDown = keys;
    input.cursor = POINT{x, y};
    sleeps.clear();
    runTurn();
    frame++;
    checkInvariants(frame);
    if (checkTrails)
        checkNewestPoints();
    if (watched >= 0 && watched < static_cast<int>(planets.size())) {
        const std::size_t size = planets[watched].trailX.size();
        if (size < watchedSize && size == static_cast<std::size_t>(MAX_TRAIL) - 999999)
            trims++;
        watchedSize = size;
    }
    if (frame % 1000 == 0 || checkTrails) {
        const double held = heldTrailBytes();
        if (held > maxTrailBytes)
            maxTrailBytes = held;
    }
}

// A living body's screen position, for clicks in the menu; the Sun's when none is left.
POINT someBodyOnScreen() {
    std::vector<int> living;
    for (int i = 0; i < static_cast<int>(planets.size()); i++) {
        if (!planets[i].destroyed)
            living.push_back(i);
    }
    // The middle of the window, where the Sun stands in the initial view.
    const POINT middle{WIDTH / 2, HEIGHT / 2};
    if (living.empty())
        return middle;
    const Planet& p = planets[living[pick(static_cast<int>(living.size()))]];
    const ScreenPoint s = worldToScreen(p.x, p.y);
    // A body flung far away is clicked at the Sun instead; the click then simply selects nothing.
    if (!(std::abs(s.x) < 100000 && std::abs(s.y) < 100000))
        return middle;
    return POINT{static_cast<int>(s.x), static_cast<int>(s.y)};
}

void refillAsteroids() {
    while (planets.size() < static_cast<std::size_t>(MAX_BODIES)) turn({'F'});
}

// One random key turn, or a short sequence of them when a mode is opened and closed again.
void keyEvent() {
    keyEvents++;
    const int roll = pick(100);
    if (roll < 10) {
        turn({VK_LEFT});
    } else if (roll < 20) {
        turn({VK_RIGHT});
    } else if (roll < 40) {
        const int keys[] = {'W', 'A', 'S', 'D'};
        turn({keys[pick(4)]});
    } else if (roll < 45) {
        turn({'M'});
    } else if (roll < 50) {
        turn({'F'});
    } else if (roll < 60) {
        turn({VK_ESCAPE});  // pause, then continue
        turn({});
        turn({VK_ESCAPE});
    } else if (roll < 70) {
        turn({'Q'});  // the manual, then back
        turn({});
        turn({'Q'});
    } else if (roll < 95) {
        // The menu: pick a body, press one of its four buttons a few times, close it.
        turn({'E'});
        const POINT body = someBodyOnScreen();
        turn({VK_LBUTTON}, body.x, body.y);
        const POINT buttons[] = {centreOf(SPEED_UP_BUTTON), centreOf(SPEED_DOWN_BUTTON),
                                 centreOf(MASS_UP_BUTTON), centreOf(MASS_DOWN_BUTTON)};
        const POINT button = buttons[pick(4)];
        for (int k = pick(5); k > 0; k--) turn({VK_LBUTTON}, button.x, button.y);
        turn({'E'});
    } else if (roll < 98) {
        turn({VK_SPACE});  // every trail emptied, every body back on a circular orbit
    } else {
        turn({VK_RETURN});  // the initial system again, then the asteroids again
        watched = -1;
        lastX.clear();  // new bodies under the old indices
        lastY.clear();
        refillAsteroids();
    }
}

struct Options {
    long frames = 0;
    unsigned seed = 0;
    bool fullTrail = false;
    double spareMiB = 0;  // 0: no address-space limit
};

// Limits the address space to what is mapped now, MEMORY_FOR_THE_REST and `spareMiB`.
bool limitAddressSpace(double spareMiB) {
    const auto limit = static_cast<rlim_t>(mappedBytes() + MEMORY_FOR_THE_REST +
                                           static_cast<std::uint64_t>(spareMiB * 1024 * 1024));
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) {
        std::perror("setrlimit");
        return false;
    }
    return true;
}

// The default system without its planets for the warm-up turn, so that what the program holds
// before the world exists can be measured; then the planets, the time speed and the asteroids.
// Returns the memory held before the world.
long buildSoakWorld() {
    openHeadlessProgram(input, sleeps);
    startEmptySystem();
    planetCount = DEFAULT_PLANET_COUNT;
    runTurn();  // fonts and caches warmed up before there are bodies
    const long fixedRss = currentRssBytes();

    initPlanets();
    timeScale = START_VALUES.timeScale;
    refillAsteroids();
    return fixedRss;
}

// Gives the outermost catalogue planet a trail 1000 points short of MAX_TRAIL and watches it.
void startFullTrail() {
    watched = 0;
    for (int i = 1; i < static_cast<int>(planets.size()); i++) {
        if (planets[i].isAsteroid)
            break;
        watched = i;
    }
    Planet& p = planets[watched];
    p.trailX.reserve(MAX_TRAIL);
    p.trailY.reserve(MAX_TRAIL);
    p.trailX.assign(MAX_TRAIL - 1000, p.x);
    p.trailY.assign(MAX_TRAIL - 1000, p.y);
    watchedSize = p.trailX.size();
}

// Plays the frames, key turns mixed in after the quiet start; returns the seconds they took.
double playFrames(long frames) {
    // With spare=, the trails first run three times their length under the budget untouched
    // (Space and Enter empty them).
    const long quiet = checkTrails
                           ? std::max(QUIET_FRAMES, 3 * static_cast<long>(trailPointLimit()))
                           : QUIET_FRAMES;
    const auto start = std::chrono::steady_clock::now();
    while (frame < frames) {
        if (frame >= quiet && pick(EVENT_ODDS) == 0) {
            keyEvent();
        } else {
            turn({});
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    maxTrailBytes = std::max(maxTrailBytes, heldTrailBytes());
    return seconds;
}

// With spare=: the budget follows the address-space limit, the trails reached it and ran well
// past it, and no trail held more than it or lost its newest points.
bool checkBudget(const Options& options, long fixedRss) {
    const double mib = 1024.0 * 1024.0;
    const double budget = static_cast<double>(trailBudget());
    const std::size_t limit = trailPointLimit();
    std::printf("longest trail %zu points, largest storage %zu points\n", longestTrail,
                largestStorage);
    bool ok = true;
    if (budget > options.spareMiB * mib || budget < options.spareMiB * mib / 2) {
        std::fprintf(stderr, "the budget does not follow the address-space limit\n");
        ok = false;
    }
    // Each trail's part of the budget, so that a trail growing beside all the others fits.
    if (largestStorage > limit || maxTrailBytes > budget ||
        static_cast<double>(peakRssBytes()) >
            static_cast<double>(fixedRss) + budget + MARGIN_BYTES) {
        std::fprintf(stderr, "the trails held more than the budget\n");
        ok = false;
    }
    if (longestTrail < limit * 9 / 10 || frame < 3 * static_cast<long>(limit)) {
        std::fprintf(stderr, "the trails never ran well past the budget\n");
        ok = false;
    }
    if (trailFaults > 0) {
        std::fprintf(stderr, "%ld times a trail lost its newest points\n", trailFaults);
        ok = false;
    }
    return ok;
}

// Prints the figures of the run and checks memory and the trim; true when both hold.
bool report(const Options& options, long fixedRss, double seconds) {
    int living = 0;
    for (const Planet& p : planets) living += p.destroyed ? 0 : 1;
    const double peak = static_cast<double>(peakRssBytes());
    const double bound = static_cast<double>(fixedRss) + 1.5 * maxTrailBytes + MARGIN_BYTES;
    const double mib = 1024.0 * 1024.0;
    std::printf("frames %ld in %.1f s: %.0f frames per second\n", frame, seconds, frame / seconds);
    std::printf(
        "peak memory %.1f MiB (before the world %.1f MiB, most held by trails %.1f MiB, "
        "bound %.1f MiB)\n",
        peak / mib, fixedRss / mib, maxTrailBytes / mib, bound / mib);
    std::printf("key turns %ld, bodies %zu, living %d, full-length trims %ld\n", keyEvents,
                planets.size(), living, trims);
    std::printf("trail budget %.1f MiB (%zu points a trail)\n",
                static_cast<double>(trailBudget()) / mib, trailPointLimit());

    bool ok = true;
    if (peak > bound) {
        std::fprintf(stderr, "memory grew beyond what the trails hold\n");
        ok = false;
    }
    if (options.fullTrail && trims == 0) {
        std::fprintf(stderr, "the full trail was never trimmed\n");
        ok = false;
    }
    if (options.spareMiB > 0)
        ok = checkBudget(options, fixedRss) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FRAMES SEED [full-trail] [spare=MIB]\n", argv[0]);
        return 2;
    }
    Options options;
    options.frames = std::atol(argv[1]);
    options.seed = static_cast<unsigned>(std::atol(argv[2]));
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "full-trail") == 0)
            options.fullTrail = true;
        else if (std::strncmp(argv[i], "spare=", 6) == 0)
            options.spareMiB = std::atof(argv[i] + 6);
    }
    rng.seed(options.seed);
    std::srand(options.seed);

    const long fixedRss = buildSoakWorld();
    if (options.spareMiB > 0) {
        if (!limitAddressSpace(options.spareMiB))
            return 1;
        checkTrails = true;
    }
    if (options.fullTrail)
        startFullTrail();
    const double seconds = playFrames(options.frames);
    return report(options, fixedRss, seconds) ? 0 : 1;
}
