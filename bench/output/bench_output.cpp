// How fast an output window draws its shapes, against the floor: a bare loop
// that draws the same textured quads with raw GL.
//
//   bench_output [seconds=0.5] [rounds=9] [samples=4] [quads=1,16,128]
//
// One 1920x1080 window (with `samples` multisampling and the 24-bit depth
// buffer the editor gives its output windows; vertical sync off) shows each
// number of `quads` (a comma-separated list) of the test pattern tiled over
// the window, each slightly in perspective, with and without soft edge:
//   ours    videoApp in the main loop, one loopOnce per frame (update; draw
//           through MpMediaPool::drawShape; swap; poll)
//   floor   in the same window, with the same texture and matrices: one
//           colour clear, one draw call per quad from a static vertex
//           buffer (the data-folder soft-edge shader, or a plain textured
//           one), swap, poll
// Figures: frames per second, process CPU time per frame (all threads: Mesa's
// software rasteriser has its own) and main-thread CPU time per frame. Each
// round runs every side for `seconds` in turn, so that a change in the
// machine's load hits all of them; medians over the rounds are printed, with
// the median of the per-round ratios. The two pictures are compared once
// ("diff", the largest channel difference), so that the floor is known to
// draw the same. Ours must reach 0.9 of the floor at 16 and 128 quads.
//
// A second table, at 128 quads (when the list has 128), gives the floor one by one what our layers
// do by design (GL state put back around every draw; vertices uploaded per
// draw), so that the gap can be told apart from the cost of our own code.
// Prints figures; it is not a test.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofGLUtils.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "output/videoApp.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
using Clock = std::chrono::steady_clock;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Figures {
    double fps = 0;
    double cpuMs = 0;         // process, per frame
    double mainThreadMs = 0;  // this thread, per frame
};

Figures measure(const std::function<void()>& frame, double seconds) {
    for (int i = 0; i < 3; ++i) frame();  // caches, shader compiles, buffer growth
    const auto start = Clock::now();
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    long frames = 0;
    double elapsed = 0;
    do {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    Figures f;
    f.fps = frames / elapsed;
    f.cpuMs = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 1e3 / frames;
    f.mainThreadMs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0) * 1e3 / frames;
    return f;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each figure's median over the slices.
Figures median(const std::vector<Figures>& slices) {
    std::vector<double> fps, cpu, main;
    for (const Figures& f : slices) {
        fps.push_back(f.fps);
        cpu.push_back(f.cpuMs);
        main.push_back(f.mainThreadMs);
    }
    return {medianOf(fps), medianOf(cpu), medianOf(main)};
}

struct Row {
    Figures figures;  // medians over the rounds
    double ratio;     // median over the rounds of fps / the first frame function's fps
};

// Every round runs each frame function for `seconds`, in turn, so that a
// change in the machine's load hits them all alike.
std::vector<Row> measureRows(const std::vector<std::function<void()>>& frames, double seconds, int rounds) {
    std::vector<std::vector<Figures>> slices(frames.size());
    std::vector<std::vector<double>> ratios(frames.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < frames.size(); ++i) slices[i].push_back(measure(frames[i], seconds));
        for (size_t i = 0; i < frames.size(); ++i) ratios[i].push_back(slices[i].back().fps / slices[0].back().fps);
    }
    std::vector<Row> rows;
    for (size_t i = 0; i < frames.size(); ++i) rows.push_back({median(slices[i]), medianOf(ratios[i])});
    return rows;
}

std::vector<unsigned char> readFrame() {
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// ---- the mapping: count quads tiled over the window --------------------

struct Grid {
    int columns, rows;
};
Grid gridFor(int count) {
    int columns = 1;
    while (columns * columns < count) columns *= 2;
    return {columns, count / columns};
}

const char* const kDisplayId = "bench-display";

void buildMapping(MpMapping& mapping, const std::shared_ptr<MpSource>& pattern, int count) {
    mapping.clear();
    mapping.addDisplay(new MpDisplay(0, 0, kWidth, kHeight, kDisplayId));
    const Grid g = gridFor(count);
    const float cw = static_cast<float>(kWidth) / g.columns, ch = static_cast<float>(kHeight) / g.rows;
    for (int i = 0; i < count; ++i) {
        const float x = (i % g.columns) * cw, y = (i / g.columns) * ch;
        // Right edge a little shorter than the left: a real homography.
        const float inset = 0.08f * ch;
        auto* shape = new MpShape();
        shape->type = "quad";
        shape->id = "quad-" + std::to_string(i);
        shape->source = pattern;
        shape->topWidth = shape->bottomWidth = shape->leftWidth = shape->rightWidth = 0.1;
        shape->topValue = shape->bottomValue = shape->leftValue = shape->rightValue = 0.5;
        auto rect = std::make_shared<MpRect>();
        rect->setRect(0, 0, kWidth, kHeight);
        auto quad = std::make_shared<MpQuad>();
        quad->setVertices({{x, y}, {x + cw, y + inset}, {x + cw, y + ch - inset}, {x, y + ch}});
        shape->setInput(rect);
        shape->setOutput(quad);
        shape->updateHomography();
        mapping.addShape(shape);
    }
}

// ---- the floor -------------------------------------------------------------

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "floor shader: %s\n", log);
        std::exit(1);
    }
    return shader;
}

GLuint link(const std::string& vertex, const std::string& fragment) {
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 3, "texcoord");
    glBindFragDataLocation(program, 0, "outputColor");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::fprintf(stderr, "floor program does not link\n");
        std::exit(1);
    }
    return program;
}

const char* const kPlainVertex = R"(#version 150
uniform mat4 modelViewProjectionMatrix;
in vec4 position;
in vec2 texcoord;
out vec2 texCoordVarying;
void main() {
    texCoordVarying = texcoord;
    gl_Position = modelViewProjectionMatrix * position;
}
)";
const char* const kPlainFragment = R"(#version 150
uniform sampler2D src_tex_unit0;
in vec2 texCoordVarying;
out vec4 outputColor;
void main() { outputColor = texture(src_tex_unit0, texCoordVarying); }
)";

// What the floor does beyond the bare minimum, to show where a difference
// goes. Each option adds one thing that our layers do by design.
struct FloorOptions {
    bool restoreState = false;    // program, vertex array and texture bound and put back around each quad
    bool streamVertices = false;  // each quad's vertices uploaded at its draw
};

class Floor {
public:
    Floor(GLFWwindow* window, GLuint texture, const std::string& dataDir)
        : window_(window), texture_(texture) {
        plain_ = makeProgram(kPlainVertex, kPlainFragment);
        soft_ = makeProgram(readText(dataDir + "softedge.vert").c_str(), readText(dataDir + "softedge.frag").c_str());
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof kRect, kRect, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~Floor() {
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(plain_.id);
        glDeleteProgram(soft_.id);
    }

    void setQuads(const MpMapping& mapping) {
        const glm::mat4 projection = glm::ortho(0.0f, float(kWidth), float(kHeight), 0.0f, -1.0f, 1.0f);
        mvp_.clear();
        for (const auto& shape : mapping.shapes) mvp_.push_back(projection * shape->getHomography());
    }

    void draw(bool softEdge, const FloorOptions& o = {}) {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        auto bindAll = [&](const Program& p) {
            glUseProgram(p.id);
            glBindVertexArray(vao_);
            glBindTexture(GL_TEXTURE_2D, texture_);
        };
        auto unbindAll = [] {
            glBindVertexArray(0);
            glBindTexture(GL_TEXTURE_2D, 0);
            glUseProgram(0);
        };
        const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const Program& p = softEdge ? soft_ : plain_;
        if (!o.restoreState) bindAll(p);
        for (size_t i = 0; i < mvp_.size(); ++i) {
            if (o.restoreState) bindAll(p);
            glUniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(mvp_[i]));
            if (softEdge) {
                // Set per quad, as each shape has its own values.
                for (int e = 0; e < 8; ++e) glUniform1f(p.edges[e], e % 2 ? 0.5f : 0.1f);
                glUniform2fv(p.uvCorners, 4, corners);
            }
            if (o.streamVertices) {
                glBindBuffer(GL_ARRAY_BUFFER, vbo_);
                glBufferData(GL_ARRAY_BUFFER, sizeof kRect, kRect, GL_STREAM_DRAW);
                glBindBuffer(GL_ARRAY_BUFFER, 0);
            }
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            if (o.restoreState) unbindAll();
        }
        unbindAll();
    }

    void frame(bool softEdge, const FloorOptions& o = {}) {
        glfwMakeContextCurrent(window_);
        draw(softEdge, o);
        glfwSwapBuffers(window_);
        glfwPollEvents();
    }

private:
    struct Program {
        GLuint id = 0;
        GLint mvp = -1, edges[8] = {}, uvCorners = -1;
    };
    // The input rectangle: the whole test pattern, fanned as the pool fans it.
    static constexpr float kRect[] = {0, 0, 0, 0, 0, kWidth, 0, 0, 1, 0, kWidth, kHeight, 0, 1, 1, 0, kHeight, 0, 0, 1};

    static Program makeProgram(const char* vertex, const char* fragment) {
        Program p;
        p.id = link(vertex, fragment);
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "src_tex_unit0"), 0);
        glUseProgram(0);
        p.mvp = glGetUniformLocation(p.id, "modelViewProjectionMatrix");
        const char* names[] = {"topWidth",   "topValue",   "bottomWidth", "bottomValue",
                               "rightWidth", "rightValue", "leftWidth",   "leftValue"};
        for (int e = 0; e < 8; ++e) p.edges[e] = glGetUniformLocation(p.id, names[e]);
        p.uvCorners = glGetUniformLocation(p.id, "uvCorners");
        return p;
    }

    GLFWwindow* window_;
    GLuint texture_;
    Program plain_;
    Program soft_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<glm::mat4> mvp_;
};

// Largest difference of any channel over a grid of pixels.
int maxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (int y = 3; y < kHeight; y += 7)
        for (int x = 5; x < kWidth; x += 11)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * kWidth + x) * 4 + c;
                worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
            }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const int samples = argc > 3 ? std::atoi(argv[3]) : 4;
    std::vector<int> counts;
    {
        std::istringstream list(argc > 4 ? argv[4] : "1,16,128");
        for (std::string item; std::getline(list, item, ',');)
            if (const int count = std::atoi(item.c_str()); count > 0) counts.push_back(count);
    }
    if (!std::getenv("DISPLAY")) {
        std::puts("bench_output: needs an X server (DISPLAY); nothing measured");
        return 0;
    }
    const std::string dataDir = ZB_DATA_DIR;
    ofSetDataPathRoot(dataDir);

    ofGLFWWindowSettings settings;
    settings.setSize(kWidth, kHeight);
    settings.setPosition({0, 0});
    settings.decorated = false;
    settings.numSamples = samples;
    settings.title = "bench_output";
    auto window = ofCreateWindow(settings);
    if (!window || window->getWidth() != kWidth || window->getHeight() != kHeight) {
        std::puts("bench_output: no 1920x1080 window on this display");
        return 1;
    }
    window->setVerticalSync(false);
    GLFWwindow* glfw = static_cast<ofAppGLFWWindow&>(*window).getGLFWWindow();

    MpSourceList sources;
    sources.addTestPatternSource();
    MpMapping mapping;
    MpMediaPool pool(&mapping);
    buildMapping(mapping, sources.findById(kTestPatternId), 1);
    pool.load();
    auto pattern = pool.imagesById.at(kTestPatternId);
    if (pattern->getWidth() != kWidth) {
        std::printf("bench_output: the test pattern did not load from %s\n", dataDir.c_str());
        return 1;
    }

    auto app = std::make_shared<videoApp>();
    app->setMapping(&mapping);
    app->mediaPool = &pool;
    app->displayId = kDisplayId;
    ofRunApp(window, app);
    ofSetLogLevel(OF_LOG_WARNING);  // keep the figures readable

    auto floor = std::make_unique<Floor>(glfw, pattern->getTexture().getTextureData().textureID, dataDir);

    std::printf("%s, %s, %dx%d, %d samples, %.2f s x %d paired slices, medians\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)), kWidth, kHeight, samples, seconds, rounds);
    std::printf("%6s %5s | %9s %8s %8s | %9s %8s %8s | %6s %5s\n", "quads", "soft", "ours fps", "cpu ms", "main ms",
                "floor fps", "cpu ms", "main ms", "ratio", "diff");

    auto oursFrame = [] { ofGetMainLoop()->loopOnce(); };
    auto setUp = [&](int count, bool soft) {
        buildMapping(mapping, sources.findById(kTestPatternId), count);
        for (const auto& shape : mapping.shapes) shape->softEdge = soft;
        floor->setQuads(mapping);
        oursFrame();  // compiles the shapes' soft-edge shaders
    };

    bool fast = true;
    for (int count : counts) {
        for (bool soft : {false, true}) {
            setUp(count, soft);
            // The same picture from both, or the comparison means nothing.
            std::vector<unsigned char> ours;
            {
                auto grab = window->events().draw.newListener([&](ofEventArgs&) { ours = readFrame(); }, 1000);
                oursFrame();
            }
            glfwMakeContextCurrent(glfw);
            floor->draw(soft);
            const int diff = maxDifference(ours, readFrame());
            glfwSwapBuffers(glfw);

            const std::vector<Row> rows = measureRows({[&] { floor->frame(soft); }, oursFrame}, seconds, rounds);
            const double ratio = rows[1].ratio;
            if (count >= 16 && ratio < 0.9) fast = false;
            const Figures& f = rows[0].figures;
            const Figures& o = rows[1].figures;
            std::printf("%6d %5s | %9.1f %8.2f %8.3f | %9.1f %8.2f %8.3f | %6.3f %5d\n", count, soft ? "on" : "off",
                        o.fps, o.cpuMs, o.mainThreadMs, f.fps, f.cpuMs, f.mainThreadMs, ratio, diff);
            std::fflush(stdout);
        }
    }
    std::printf("ours %s 0.9 of the floor from 16 quads on\n\n", fast ? "reaches" : "does NOT reach");
    if (std::find(counts.begin(), counts.end(), 128) != counts.end()) {
        // Where the difference goes at 128 quads: the floor given, one by one,
        // what our layers do by design.
        std::printf("128 quads: the floor plus what the layers do (ratio to the bare floor of the same rounds)\n");
        std::printf("%5s %-44s | %9s %8s %8s | %6s\n", "soft", "", "fps", "cpu ms", "main ms", "ratio");
        for (bool soft : {false, true}) {
            setUp(128, soft);
            FloorOptions state, stream;
            state.restoreState = true;
            stream = state;
            stream.streamVertices = true;
            std::vector<std::pair<const char*, std::function<void()>>> variants = {
                {"floor", [&] { floor->frame(soft); }},
                {"+ program, vertex array, texture put back", [&] { floor->frame(soft, state); }},
                {"+ vertices uploaded per quad", [&] { floor->frame(soft, stream); }},
                {"ours", oursFrame},
            };
            std::vector<std::function<void()>> frames;
            for (const auto& v : variants) frames.push_back(v.second);
            const std::vector<Row> rows = measureRows(frames, seconds, rounds);
            for (size_t i = 0; i < rows.size(); ++i)
                std::printf("%5s %-44s | %9.1f %8.2f %8.3f | %6.3f\n", soft ? "on" : "off", variants[i].first,
                            rows[i].figures.fps, rows[i].figures.cpuMs, rows[i].figures.mainThreadMs, rows[i].ratio);
            std::fflush(stdout);
        }
    }

    // GL objects go while their context is current.
    glfwMakeContextCurrent(glfw);
    floor.reset();
    pattern.reset();
    mapping.clear();
    pool.reload();
    pool.shaders.clear();
    pool.shadersByShapeId.clear();
    window->setWindowShouldClose();
    ofGetMainLoop()->loopOnce();
    return 0;
}
