// Window shown, measured from outside as a window manager would see it: an X
// client watches the screen while `korvi` (against the stand-in, from a fresh
// HOME whose consent is given) and a bare Qt Widgets program start, in
// alternating order. For each start: process start to the window's map and to
// its first expose, for korvi also to the engine's start event reaching the
// window and to its start page (the window's diagnostic lines once the event has
// arrived and once the page the start opened has painted), and the resident size then.
// A third program, the bare window turning a ring as the start page does, is
// the floor an animated idle window can reach.
// Then, left alone, the CPU time each program and the X server spend over a
// fixed interval, in percent of a core. Each program is closed through the X
// server afterwards.
// Cold starts: before each start but the first, the files the program mapped
// at its last start leave the page cache, so it reads them from the disk again
// (pages another running process maps stay in memory).
// A reference korvi, another build of the program (a copy of its folder, with the
// catalogues beside it), takes its turn among them, measured the same way, so that
// a change is judged against the program before it in the same run.
// A reference from another build tree talks to this tree's stand-in only with this
// tree's service key (its tree configured with KORVI_SERVICE_KEY_TEXT set to the
// text of this tree's keys/service.key): with another key the service refuses it,
// and its start page shows a notice over the dial, another screen whose figures
// would pass for the program's. The benchmark stops when the keys beside the two
// programs differ.
// With KORVI_SCREENSHOTS_DIR set, each korvi's first start saves its window
// there as it shows the start page.
//   korvi_window_shown_bench [starts per program, default 20] [idle seconds, default 10; 0 skips]
//                            [warm | cold, default warm] [reference korvi]
#include <QDir>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "../web_service/bench/bench_environment.h"
#include "bench_figures.h"
#include "process_cpu.h"
#include "runtime/events/event_type.h"
#include "testbed/fixture/testbed_process.h"
#include "tests/stand_in_start_up.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartBound = std::chrono::seconds(60);
// The window's line for the engine's start event; the page waits for it and then
// for the program's own service requests.
std::string engineStartLine() {
    return "] Received event: " + std::to_string(int(korvi::EventType::KorviEventEngineStart)) + "\n";
}

double msSince(Clock::time_point start, Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at - start).count();
}

class Screen {
public:
    Screen() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "no X display\n");
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        std::uint32_t const mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = atom("_NET_WM_PID");
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        xcb_flush(m_connection);
    }
    ~Screen() { xcb_disconnect(m_connection); }

    int fd() const { return xcb_get_file_descriptor(m_connection); }
    xcb_connection_t* connection() const { return m_connection; }

    std::optional<pid_t> processOf(xcb_window_t window) const {
        auto* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<pid_t> pid;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    void watch(xcb_window_t window) const {
        std::uint32_t const mask = XCB_EVENT_MASK_EXPOSURE;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }

    // The window's content as the X server holds it; null when it cannot be read.
    QImage picture(xcb_window_t window) const {
        auto* geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (!geometry)
            return {};
        auto* reply = xcb_get_image_reply(m_connection,
                                          xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                        geometry->width, geometry->height, ~0u),
                                          nullptr);
        QImage image;
        if (reply && reply->depth == 24 &&
            xcb_get_image_data_length(reply) == int(geometry->width) * int(geometry->height) * 4)
            image = QImage(xcb_get_image_data(reply), geometry->width, geometry->height, QImage::Format_RGB32).copy();
        std::free(reply);
        std::free(geometry);
        return image;
    }

    void askToClose(xcb_window_t window) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = m_delete;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&event));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(char const* name) const {
        auto* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        xcb_atom_t const value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
    xcb_atom_t m_protocols = 0;
    xcb_atom_t m_delete = 0;
};

struct Sample {
    double mapMs = 0;
    double exposeMs = 0;
    double engineStartMs = 0;
    double startPageMs = 0;
    double residentKiB = 0;
    double idleCorePercent = 0;
    double idleServerCorePercent = 0;
};

struct Program {
    std::string path;
    std::vector<std::string> environment;  // added to this process's
    // korvi: its home holds the consent, and it is timed to its start page.
    bool isKorvi = false;
    // The files it mapped at its last start, for a cold start to drop.
    std::vector<std::string> mappedFiles = {};
    // The name its start page's picture is saved under; empty once saved, and for the bare windows.
    std::string screenshot = {};
};

std::vector<std::string> mappedFiles(pid_t pid) {
    std::vector<std::string> files;
    std::FILE* maps = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "r");
    if (!maps)
        return files;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        char const* path = std::strchr(line, '/');
        if (!path)
            continue;
        std::string file(path, std::strcspn(path, "\n"));
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    std::fclose(maps);
    return files;
}

// Drops the files' pages from the page cache, as far as no process maps them.
void dropFromPageCache(std::vector<std::string> const& files) {
    for (auto const& file : files) {
        int const fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// Starts the program, waits (bounded) for its window and, for korvi, its start
// page; then, when idleSeconds is above 0, measures it left alone that long.
std::optional<Sample> measureStart(Screen& screen, Program& program, int idleSeconds, std::optional<pid_t> server,
                                   bool cold) {
    if (cold)
        dropFromPageCache(program.mappedFiles);
    char home[] = "/tmp/korvi-window-bench-XXXXXX";
    if (!mkdtemp(home))
        return std::nullopt;
    std::string const tmp = std::string(home) + "/tmp";
    mkdir(tmp.c_str(), 0700);
    if (program.isKorvi)
        storeStandInConsent(QString::fromLocal8Bit(home) + QStringLiteral("/.local/share/Korvi/"));
    std::vector<std::string> own = program.environment;
    own.push_back(std::string("HOME=") + home);
    own.push_back("TMPDIR=" + tmp);
    std::vector<std::string> variables = childEnvironment(own);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    std::string path = program.path;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    Clock::time_point const start = Clock::now();
    int const spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }

    Sample sample;
    std::optional<xcb_window_t> window;
    std::map<xcb_window_t, Clock::time_point> exposed;
    std::string diagnostics;
    bool startPage = !program.isKorvi;
    bool exposeSeen = false;
    // Reads what the program says and what the screen tells for up to waitMs.
    auto const serve = [&](int waitMs) {
        pollfd fds[2] = {{screen.fd(), POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
        poll(fds, 2, waitMs);
        if (fds[1].revents & POLLIN) {
            char buffer[4096];
            ssize_t const got = read(pipeFds[0], buffer, sizeof buffer);
            if (got > 0) {
                diagnostics.append(buffer, std::size_t(got));
                if (program.isKorvi && sample.engineStartMs == 0 &&
                    diagnostics.find(engineStartLine()) != std::string::npos)
                    sample.engineStartMs = msSince(start, Clock::now());
                if (!startPage && diagnostics.find("Start page painted: ") != std::string::npos) {
                    startPage = true;
                    sample.startPageMs = msSince(start, Clock::now());
                    sample.residentKiB = residentKiB(pid);
                }
                // Only the lines since the start page are still looked into.
                if (startPage && diagnostics.size() > 65536)
                    diagnostics.erase(0, diagnostics.size() - 4096);
            }
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(screen.connection())) {
            Clock::time_point const now = Clock::now();
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY:
                screen.watch(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
                break;
            case XCB_MAP_NOTIFY: {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!window && !map->override_redirect && screen.processOf(map->window) == pid) {
                    window = map->window;
                    sample.mapMs = msSince(start, now);
                }
                break;
            }
            case XCB_EXPOSE:
                exposed.emplace(reinterpret_cast<xcb_expose_event_t*>(event)->window, now);
                break;
            default:
                break;
            }
            std::free(event);
        }
    };
    while (!(window && exposeSeen && startPage) && Clock::now() - start < kStartBound) {
        serve(100);
        if (window && !exposeSeen) {
            if (auto const found = exposed.find(*window); found != exposed.end()) {
                exposeSeen = true;
                sample.exposeMs = msSince(start, found->second);
                if (!program.isKorvi)
                    sample.residentKiB = residentKiB(pid);
            }
        }
    }
    bool const complete = window && exposeSeen && startPage;
    if (complete)
        program.mappedFiles = mappedFiles(pid);
    QString const screenshots = qEnvironmentVariable("KORVI_SCREENSHOTS_DIR");
    if (complete && !program.screenshot.empty() && !screenshots.isEmpty()) {
        // The page's first paint is on the screen once the loop has had its turn.
        for (Clock::time_point const until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;)
            serve(50);
        QDir().mkpath(screenshots);
        screen.picture(*window).save(screenshots + "/" + QString::fromStdString(program.screenshot) + ".png");
        program.screenshot.clear();
    }
    if (complete && idleSeconds > 0) {
        // Settled first: what the start itself left to do is not counted.
        auto const idleFrom = [&](Clock::duration after) {
            for (Clock::time_point const until = Clock::now() + after; Clock::now() < until;)
                serve(50);
        };
        idleFrom(std::chrono::seconds(2));
        long long const ownBefore = cpuTicks(pid);
        long long const serverBefore = server ? cpuTicks(*server) : -1;
        Clock::time_point const from = Clock::now();
        idleFrom(std::chrono::seconds(idleSeconds));
        double const ticks = double(sysconf(_SC_CLK_TCK)) * msSince(from, Clock::now()) / 1000;
        sample.idleCorePercent = 100 * double(cpuTicks(pid) - ownBefore) / ticks;
        if (server)
            sample.idleServerCorePercent = 100 * double(cpuTicks(*server) - serverBefore) / ticks;
    }
    if (!complete)
        std::fprintf(stderr, "%s did not come up (window %d, expose %d, start page %d); its last lines:\n%s\n",
                     program.path.c_str(), bool(window), exposeSeen, startPage,
                     diagnostics.substr(diagnostics.size() > 2000 ? diagnostics.size() - 2000 : 0).c_str());
    if (window)
        screen.askToClose(*window);
    // Closing ends both programs; a program that did not come up is ended by force.
    int status = 0;
    for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        usleep(100000);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(pipeFds[0]);
    std::system((std::string("rm -rf ") + home).c_str());
    return complete ? std::optional(sample) : std::nullopt;
}

// Where the build tree a program was built in keeps its service key text, beside
// the program's folder; a copy kept elsewhere has none there.
std::filesystem::path serviceKeyFileOf(std::filesystem::path const& program) {
    return program.parent_path().parent_path() / "keys" / "service.key";
}

std::optional<std::string> textOf(std::filesystem::path const& path) {
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

int main(int argc, char** argv) {
    int const starts = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
    int const idleSeconds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;
    bool const cold = argc > 3 && std::strcmp(argv[3], "cold") == 0;
    auto standIn = korvi::testbed::TestbedProcess::start();
    if (!standIn) {
        std::fprintf(stderr, "stand-in: %s\n", standIn.error().c_str());
        return 1;
    }
    std::vector<std::string> environment = programEnvironment(**standIn);
    environment.push_back("QT_LOGGING_RULES=korvi.gui.debug=true");
    Program korvi{KORVI_PROGRAM_PATH, environment, true, {}, "window_shown_start_page"};
    Program bare{KORVI_BARE_WINDOW_PATH, {}, false};
    Program ring{KORVI_BARE_RING_WINDOW_PATH, {}, false};
    std::optional<Program> reference;
    if (argc > 4) {
        std::filesystem::path const ownKey = serviceKeyFileOf(KORVI_PROGRAM_PATH);
        std::optional<std::string> const own = textOf(ownKey);
        std::optional<std::string> const theirs = textOf(serviceKeyFileOf(argv[4]));
        if (own && theirs && *own != *theirs) {
            std::fprintf(stderr,
                         "the reference was built with another service key: the stand-in would refuse it; configure "
                         "its tree with -DKORVI_SERVICE_KEY_TEXT=\"$(cat %s)\"\n",
                         ownKey.c_str());
            return 1;
        }
        if (!theirs)
            std::printf(
                "no service key beside the reference: if the stand-in refuses it, its figures are a notice's\n");
        reference = Program{argv[4], environment, true, {}, "window_shown_start_page_reference"};
    }
    std::optional<pid_t> const server = displayServer();
    if (idleSeconds > 0 && !server)
        std::printf("no X server process found for DISPLAY: its CPU time is not measured\n");
    std::printf("%s starts; load average before: %s", cold ? "cold" : "warm", loadAverage().c_str());

    Screen screen;
    // korvi, the bare window, the bare window turning a ring as the start page does,
    // and the reference korvi when one is given.
    std::vector<Program*> programs{&korvi, &bare, &ring};
    if (reference)
        programs.push_back(&*reference);
    std::vector<std::vector<Sample>> samples(programs.size());
    int failures = 0;
    // A start not counted tells each program's files to a cold start.
    if (cold) {
        for (Program* program : programs)
            measureStart(screen, *program, 0, server, cold);
    }
    for (int i = 0; i < starts; ++i) {
        // The order turns, so that no program always starts on a warmer machine.
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            std::size_t const which = (turn + std::size_t(i)) % programs.size();
            auto sample = measureStart(screen, *programs[which], idleSeconds, server, cold);
            if (!sample)
                ++failures;
            else
                samples[which].push_back(*sample);
        }
    }
    auto column = [](std::vector<Sample> const& taken, double Sample::*field) {
        std::vector<double> values;
        for (auto const& sample : taken)
            values.push_back(sample.*field);
        return values;
    };
    auto const& korviSamples = samples[0];
    auto const& bareSamples = samples[1];
    auto const& ringSamples = samples[2];
    if (reference)
        std::printf("korvi: %s\nreference: %s\n", korvi.path.c_str(), reference->path.c_str());
    printFigures("korvi: start to map", column(korviSamples, &Sample::mapMs), "ms");
    if (reference)
        printFigures("reference: start to map", column(samples[3], &Sample::mapMs), "ms");
    printFigures("bare: start to map", column(bareSamples, &Sample::mapMs), "ms");
    printFigures("korvi: start to first expose", column(korviSamples, &Sample::exposeMs), "ms");
    printFigures("bare: start to first expose", column(bareSamples, &Sample::exposeMs), "ms");
    printFigures("korvi: start to engine start", column(korviSamples, &Sample::engineStartMs), "ms");
    printFigures("korvi: start to start page", column(korviSamples, &Sample::startPageMs), "ms");
    if (reference) {
        printFigures("reference: start to first expose", column(samples[3], &Sample::exposeMs), "ms");
        printFigures("reference: start to engine start", column(samples[3], &Sample::engineStartMs), "ms");
        printFigures("reference: start to start page", column(samples[3], &Sample::startPageMs), "ms");
        // Round by round, so that a machine whose speed drifts still compares like with like.
        auto const ratios = [&](double Sample::*field) {
            std::vector<double> values;
            for (std::size_t i = 0; i < std::min(korviSamples.size(), samples[3].size()); ++i)
                values.push_back(korviSamples[i].*field / samples[3][i].*field);
            return values;
        };
        printFigures("korvi / reference: map", ratios(&Sample::mapMs), "");
        printFigures("korvi / reference: start page", ratios(&Sample::startPageMs), "");
    }
    printFigures("korvi: resident on start page", column(korviSamples, &Sample::residentKiB), "KiB");
    printFigures("bare: resident, window shown", column(bareSamples, &Sample::residentKiB), "KiB");
    if (idleSeconds > 0) {
        printFigures("korvi: idle, own CPU", column(korviSamples, &Sample::idleCorePercent), "% of a core");
        printFigures("bare: idle, own CPU", column(bareSamples, &Sample::idleCorePercent), "% of a core");
        printFigures("bare ring: idle, own CPU", column(ringSamples, &Sample::idleCorePercent), "% of a core");
        printFigures("korvi: idle, X server's CPU", column(korviSamples, &Sample::idleServerCorePercent),
                     "% of a core");
        printFigures("bare: idle, X server's CPU", column(bareSamples, &Sample::idleServerCorePercent), "% of a core");
        printFigures("bare ring: idle, X server's CPU", column(ringSamples, &Sample::idleServerCorePercent),
                     "% of a core");
        if (reference) {
            printFigures("reference: idle, own CPU", column(samples[3], &Sample::idleCorePercent), "% of a core");
            printFigures("reference: idle, X server's CPU", column(samples[3], &Sample::idleServerCorePercent),
                         "% of a core");
        }
    }
    std::printf("load average after: %s", loadAverage().c_str());
    if (failures)
        std::printf("starts that did not complete: %d\n", failures);
    return failures ? 1 : 0;
}
