// One 1920x1080 sender at full speed into one receiver's texture: frames per
// second and the latency from send to texture. In the same run, the floor:
// one plain copy of a frame into shared memory followed by one upload of it
// into a texture, the least any memory transport must do.
//
// Needs an X server (DISPLAY). The sender runs on its own thread; every frame
// carries its send time and number in its first pixels, which the receiver
// reads back through a framebuffer (two pixels, which also waits for the
// upload to finish).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SpoutReceiver.h"
#include "SpoutSender.h"

namespace {

constexpr unsigned kWidth = 1920, kHeight = 1080;
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 4;
constexpr double kSeconds = 3.0;

uint64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// The first 16 bytes of the texture's row 0: send time and frame number.
struct Stamp {
    uint64_t sentNs, frame;
};
Stamp readStamp(GLuint fbo) {
    Stamp s{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE, &s);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return s;
}

double ms(uint64_t ns) { return double(ns) / 1e6; }

}  // namespace

int main() {
    if (!std::getenv("DISPLAY") || !glfwInit()) {
        std::fprintf(stderr, "bench_spout_receive: needs an X server (set DISPLAY)\n");
        return 1;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (!window) {
        std::fprintf(stderr, "bench_spout_receive: no GL 3.2 context\n");
        return 1;
    }
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return 1;
    glGetError();
    std::printf("GL: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    std::vector<uint8_t> source(kFrameBytes);
    for (std::size_t i = 0; i < kFrameBytes; ++i) source[i] = uint8_t(i * 2654435761u >> 24);

    // ---- ours: a sender at full speed, the receiver as fast as it can ----
    const std::string name = "zb-bench " + std::to_string(getpid());
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::atomic<uint64_t> sent{0};
    std::thread senderThread([&] {
        SpoutSender sender;
        if (!sender.CreateSender(name.c_str(), kWidth, kHeight)) std::exit(1);
        std::vector<uint8_t> frame = source;
        ready = true;
        for (uint64_t n = 1; !stop; ++n) {
            const Stamp s{nowNs(), n};
            std::memcpy(frame.data(), &s, sizeof s);
            sender.SendImage(frame.data(), kWidth, kHeight);
            sent = n;
        }
    });
    while (!ready) std::this_thread::yield();

    SpoutReceiver receiver;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    unsigned w = 0, h = 0;
    if (!receiver.CreateReceiver(buffer, w, h)) return 1;
    std::vector<uint64_t> latencies;
    uint64_t lastFrame = 0;
    const uint64_t start = nowNs();
    uint64_t end = start;
    while ((end = nowNs()) - start < uint64_t(kSeconds * 1e9)) {
        if (!receiver.ReceiveTexture(buffer, w, h, tex, GL_TEXTURE_2D)) return 1;
        const Stamp s = readStamp(fbo);
        const uint64_t arrived = nowNs();
        if (s.frame != lastFrame && s.frame != 0) {
            latencies.push_back(arrived - s.sentNs);
            lastFrame = s.frame;
        }
    }
    stop = true;
    senderThread.join();
    const uint64_t sentFrames = sent;
    std::sort(latencies.begin(), latencies.end());
    const double fps = double(latencies.size()) / (double(end - start) / 1e9);
    const double oursMs = 1000.0 / fps;
    uint64_t sum = 0;
    for (uint64_t l : latencies) sum += l;

    // ---- the floor: copy into shared memory, then into the texture -------
    const std::string object = "/zb-spout-bench." + std::to_string(getpid());
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ftruncate(fd, off_t(kFrameBytes)) != 0) return 1;
    shm_unlink(object.c_str());
    auto* shared = static_cast<uint8_t*>(mmap(nullptr, kFrameBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    if (shared == MAP_FAILED) return 1;
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int floorFrames = 0;
    const uint64_t floorStart = nowNs();
    uint64_t floorEnd = floorStart;
    while ((floorEnd = nowNs()) - floorStart < uint64_t(kSeconds * 1e9)) {
        const Stamp s{nowNs(), uint64_t(floorFrames + 1)};
        std::memcpy(source.data(), &s, sizeof s);
        std::memcpy(shared, source.data(), kFrameBytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, shared);
        readStamp(fbo);  // the same wait for the upload as above
        ++floorFrames;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    munmap(shared, kFrameBytes);
    const double floorMs = ms(floorEnd - floorStart) / floorFrames;

    std::printf("spout %ux%u, %.0f s: sender sent %llu frames, receiver got %zu (%.1f fps, %.2f ms per frame)\n",
                kWidth, kHeight, kSeconds, static_cast<unsigned long long>(sentFrames), latencies.size(), fps,
                oursMs);
    if (!latencies.empty())
        std::printf("send-to-texture latency: mean %.2f ms, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    ms(sum / latencies.size()), ms(latencies[latencies.size() / 2]),
                    ms(latencies[latencies.size() * 99 / 100]), ms(latencies.back()));
    std::printf("floor (memcpy into shared memory + glTexSubImage2D): %d frames, %.2f ms per frame (%.1f fps)\n",
                floorFrames, floorMs, 1000.0 / floorMs);
    std::printf("ours per frame / floor per frame: %.2f\n", oursMs / floorMs);

    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
