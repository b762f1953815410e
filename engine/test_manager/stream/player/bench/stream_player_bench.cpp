// CPU time per second of 1080p video: the stream player playing a clip from the
// stand-in in real time onto a 1920 x 1080 RGB24 view (decoding and conversion),
// beside the ffmpeg program decoding the same clip to nothing as fast as it can.
// Counter "cpu_per_video_second" is user plus system CPU seconds per second of video.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/events/event_bus.h"
#include "test_manager/stream/player/stream_player.h"
#include "testbed/fixture/testbed_process.h"

extern char** environ;

namespace korvi::stream {
namespace {

constexpr double kClipSeconds = 10.0;

struct Bed {
    std::unique_ptr<testbed::TestbedProcess> process;
    std::string clip;
};

Bed& bed() {
    static Bed bed = [] {
        auto started = testbed::TestbedProcess::start();
        if (!started)
            std::abort();
        auto clip = (*started)->makeVideoClip("hd.mp4",
                                              {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "10",
                                               "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                                               "-movflags", "+faststart"});
        if (!clip)
            std::abort();
        return Bed{std::move(*started), *clip};
    }();
    return bed;
}

double cpuSeconds(rusage const& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

class NullView final : public browser::ViewContainerAdapter {
public:
    browser::ViewSize size() override { return {0, 1920, 1080}; }
    void onFrame(std::vector<std::uint8_t> const&) override { ++frames; }
    void destroy() override {}
    int frames = 0;
};

void BM_StreamPlayer1080p(benchmark::State& state) {
    auto const url = bed().process->videoUrl("hd.mp4");
    double perSecond = 0;
    for (auto _ : state) {
        korvi::test::CurrentLoop loop;
        events::EventBus bus;
        model::TestModel test;
        test.config.stream.durationLimit = 60000;
        test.config.stream.resolutions = {1080};
        test.stream.emplace().samples.resize(1);
        AsyncContext parent;
        StreamPlayer player(bus, test, &parent);
        NullView view;
        double const before = processCpuSeconds();
        auto result = loop.run(player.play(url, 10000, false, test.stream->samples.front(),
                                           [&view](std::uint32_t, std::uint32_t) { return &view; }),
                               std::chrono::seconds(60));
        double const cpu = processCpuSeconds() - before;
        if (!result || *result != 0 || view.frames == 0)
            state.SkipWithError("the play failed");
        perSecond = cpu / (static_cast<double>(test.stream->samples.front().playingTime) / 1000.0);
    }
    state.counters["cpu_per_video_second"] = perSecond;
}
BENCHMARK(BM_StreamPlayer1080p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegProgramNullDecode1080p(benchmark::State& state) {
    std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-v", "error", "-i", bed().clip, "-f", "null", "-"};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    double perSecond = 0;
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start ffmpeg");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        perSecond = cpuSeconds(usage) / kClipSeconds;
    }
    state.counters["cpu_per_video_second"] = perSecond;
}
BENCHMARK(BM_FfmpegProgramNullDecode1080p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace korvi::stream

BENCHMARK_MAIN();
