// The cost of a very large mapping, phase by phase, as the editor meets it:
//
//   bench_large_mapping [shapes=200000] [file]
//
// Builds a model of that many quad shapes (every third with soft edges, ids
// as the editor makes them) and writes it to a temporary file (or to
// `file`, which is then kept), both in a child process. Then it times, in
// this process:
//   load   MpMappingFile::load into a fresh model (what opening does);
//   mark   SavedMappingText::mark (done after every load and save);
//   close  SavedMappingText::differs (the question before a close, New or
//          Open), twice: unchanged, and with one corner moved;
//   save   MpMappingFile::save.
// For each phase it prints the wall and CPU time and the peak of the
// resident memory during the phase above what was resident before it (the
// peak is reset between phases through /proc/self/clear_refs). Run it at a
// few sizes to see how each phase grows. Prints figures; it is not a test.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "BenchProcess.h"
#include "app/MappingCommands.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpSource.h"
#include "ofLog.h"

namespace fs = std::filesystem;

namespace {

// From now on VmHWM counts from the resident size of now.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out.flush());
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void phase(const char* name, const std::function<void()>& run) {
    const bool peakReset = resetPeak();
    const long before = bench::procStatus("VmRSS:");
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    const long peak = bench::procStatus("VmHWM:");
    std::printf("%-8s %9.2f %9.2f %12.1f %12.1f%s\n", name, wall, cpu, (peak - before) / 1024.0,
                bench::procStatus("VmRSS:") / 1024.0, peakReset ? "" : "  (peak not reset)");
    std::fflush(stdout);
}

void fill(MpMapping& mapping, MpSourceList& sources, int shapes) {
    sources.addTestPatternSource();
    sources.add(new MpSourceVideo(generateUuid(), "/shows/loop.mp4"));
    for (int i = 0; i < 4; ++i) {
        auto* display = new MpDisplay(i * 1920, 0, 1920, 1080, generateUuid());
        display->label = "PROJ" + std::to_string(i + 1);
        mapping.addDisplay(display);
    }
    for (int i = 0; i < shapes; ++i) {
        auto* shape = new MpShape();
        shape->type = "quad";
        shape->id = generateUuid();
        shape->label = "QUAD" + std::to_string(i + 1);
        shape->source = sources.sources[i % 2];
        shape->softEdge = i % 3 == 0;
        shape->leftWidth = 0.2;
        shape->leftValue = 0.5;
        auto in = std::make_shared<MpRect>();
        in->id = generateUuid();
        shape->setInput(in);
        auto out = std::make_shared<MpQuad>();
        out->id = generateUuid();
        const float x = static_cast<float>(i % 40) * 100.0f, y = static_cast<float>(i / 40 % 40) * 100.0f;
        out->setVertices({{x, y}, {x + 90, y + 5}, {x + 95, y + 80}, {x - 3, y + 85}});
        shape->setOutput(out);
        shape->updateHomography();
        mapping.addShape(shape);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int shapes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    const bool keep = argc > 2;
    const fs::path file =
        keep ? fs::path(argv[2]) : fs::temp_directory_path() / ("zb-large-" + std::to_string(getpid()) + ".zbm");
    ofSetLogLevel(OF_LOG_WARNING);
    bench::QuietStdout quiet;

    // Made in a child, so that the figures start from a heap that never held
    // the model.
    const pid_t child = fork();
    if (child == 0) {
        MpMapping mapping;
        MpSourceList sources;
        fill(mapping, sources, shapes);
        _exit(MpMappingFile().save(file.string(), mapping, sources) ? 0 : 1);
    }
    int status = 1;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("bench_large_mapping: %d quad shapes, %.1f MB file\n", shapes,
                static_cast<double>(fs::file_size(file)) / 1e6);
    std::printf("%-8s %9s %9s %12s %12s\n", "phase", "wall s", "CPU s", "peak +MB", "RSS after MB");

    MpMapping mapping;
    MpSourceList sources;
    sources.addTestPatternSource();
    bool loaded = false;
    phase("load", [&] { loaded = MpMappingFile().load(file.string(), mapping, sources); });
    if (!loaded || mapping.shapes.size() != static_cast<std::size_t>(shapes)) {
        std::fprintf(stderr, "the file did not load whole\n");
        return 1;
    }
    SavedMappingText saved;
    phase("mark", [&] { saved.mark(mapping, sources); });
    bool differs = true;
    phase("close", [&] { differs = saved.differs(mapping, sources); });
    if (differs) std::fprintf(stderr, "an unchanged mapping counts as changed\n");
    auto& corner = static_cast<MpQuad&>(*mapping.shapes.back()->output).vertices[2];
    corner.x += 1;
    phase("close*", [&] { differs = saved.differs(mapping, sources); });
    if (!differs) std::fprintf(stderr, "a moved corner is not told\n");
    const fs::path again = file.string() + ".again";
    phase("save", [&] { MpMappingFile().save(again.string(), mapping, sources); });
    fs::remove(again);
    if (!keep) fs::remove(file);
    std::printf("(close* has one corner moved; peak +MB is the peak resident memory during the phase above "
                "the resident memory before it)\n");
    return 0;
}
