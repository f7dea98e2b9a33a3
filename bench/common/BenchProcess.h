// What the benchmarks read about their own process: fields of
// /proc/self/status, and a way to keep the model's chatter on standard
// output out of the figures they print.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>

namespace bench {

// A field of /proc/self/status ("VmRSS:", "VmHWM:" in kB, "Threads:"); -1
// when there is none.
inline long procStatus(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string name = field;
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
    return -1;
}

// Meshes report their destruction on standard output; while one of these
// is in scope, that goes nowhere.
class QuietStdout {
public:
    QuietStdout() : saved_(std::cout.rdbuf(&null_)) {}
    ~QuietStdout() { std::cout.rdbuf(saved_); }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    struct Null : std::streambuf {
        int overflow(int c) override { return c; }
    } null_;
    std::streambuf* saved_;
};

}  // namespace bench
