// Load and save of a mapping with 1,000 quad shapes, and one homography
// update (it runs on every mouse-drag step of a corner).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "BenchProcess.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpSource.h"
#include "ofLog.h"

namespace {

using bench::QuietStdout;

// Every third shape (i = 0, 3, 6, …) gets soft edges, and shapes alternate between the first two
// sources in the list. Outputs repeat every 40 shapes along x: shape 41 sits at x = 100, the same
// as shape 1.
void fill(MpMapping& mapping, MpSourceList& sources, int shapes) {
    sources.addTestPatternSource();
    sources.add(new MpSourceVideo("video", "/shows/loop.mp4"));
    for (int i = 0; i < 4; ++i) mapping.addDisplay(new MpDisplay(i * 1920, 0, 1920, 1080));
    for (int i = 0; i < shapes; ++i) {
        auto* shape = new MpShape();
        shape->type = "quad";
        shape->id = "shape-" + std::to_string(i);
        shape->label = "Quad " + std::to_string(i);
        shape->source = sources.sources[i % 2];
        shape->softEdge = i % 3 == 0;
        shape->leftWidth = 0.2;
        shape->leftValue = 0.5;
        shape->setInput(std::make_shared<MpRect>());
        auto out = std::make_shared<MpQuad>();
        float x = static_cast<float>(i % 40) * 100.0f;
        out->setVertices({{x, 0}, {x + 90, 5}, {x + 95, 80}, {x - 3, 85}});
        shape->setOutput(out);
        // Run after the output vertices are set, so the stored homography matches the corners
        // being saved.
        shape->updateHomography();
        mapping.addShape(shape);
    }
}

std::string tempPath() {
    // The process id in the name keeps runs started at the same time from writing one file.
    return (std::filesystem::temp_directory_path() / ("zb-bench-" + std::to_string(::getpid()) + ".zbm")).string();
}

void BM_Save1000Quads(benchmark::State& state) {
    QuietStdout quiet;
    MpMapping mapping;
    MpSourceList sources;
    fill(mapping, sources, 1000);
    std::string path = tempPath();
    // Each iteration overwrites the same file; DoNotOptimize keeps the result of save alive.
    for (auto _ : state) benchmark::DoNotOptimize(MpMappingFile().save(path, mapping, sources));
    std::filesystem::remove(path);
}

void BM_Load1000Quads(benchmark::State& state) {
    QuietStdout quiet;
    std::string path = tempPath();
    {
        MpMapping mapping;
        MpSourceList sources;
        fill(mapping, sources, 1000);
        MpMappingFile().save(path, mapping, sources);
    }
    for (auto _ : state) {
        MpMapping mapping;
        MpSourceList sources;
        // As before a load in the editor, the source list already holds the test pattern when the
        // file is read.
        sources.addTestPatternSource();
        benchmark::DoNotOptimize(MpMappingFile().load(path, mapping, sources));
        state.PauseTiming();  // the model's destruction is not part of a load
        // The shapes are let go while timing is paused, so only the load itself is counted.
        mapping.clear();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}

void BM_UpdateHomography(benchmark::State& state) {
    QuietStdout quiet;
    MpShape shape;
    shape.type = "quad";
    shape.setInput(std::make_shared<MpRect>());
    auto out = std::make_shared<MpQuad>();
    shape.setOutput(out);
    float t = 0;
    for (auto _ : state) {
        // Each iteration moves corner 2 by 0.25 on both axes: after four steps it is at (831,
        // 509).
        t += 0.25f;
        out->vertices[2] = {830 + t, 510 - t};  // a drag step
        shape.updateHomography();
        benchmark::DoNotOptimize(shape.homography);
    }
}

}  // namespace

BENCHMARK(BM_Save1000Quads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load1000Quads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateHomography)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Set before any benchmark runs, so library logging below warnings does not mix with the
    // figures.
    ofSetLogLevel(OF_LOG_WARNING);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
