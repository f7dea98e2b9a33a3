#include "ofLog.h"

#include <cstdio>

namespace {

ofLogLevel& currentLevel() {
    static ofLogLevel level = OF_LOG_NOTICE;
    return level;
}

std::shared_ptr<ofBaseLoggerChannel>& currentChannel() {
    static std::shared_ptr<ofBaseLoggerChannel> channel = std::make_shared<ofConsoleLoggerChannel>();
    return channel;
}

bool passes(ofLogLevel level) {
    return level != OF_LOG_SILENT && currentLevel() != OF_LOG_SILENT && level >= currentLevel();
}

}  // namespace

void ofSetLogLevel(ofLogLevel level) { currentLevel() = level; }
ofLogLevel ofGetLogLevel() { return currentLevel(); }

std::string ofGetLogLevelName(ofLogLevel level, bool pad) {
    const char* name = "";
    switch (level) {
        case OF_LOG_VERBOSE: name = "verbose"; break;
        case OF_LOG_NOTICE: name = pad ? "notice " : "notice"; break;
        case OF_LOG_WARNING: name = "warning"; break;
        case OF_LOG_ERROR: name = pad ? " error " : "error"; break;
        case OF_LOG_FATAL_ERROR: name = pad ? "fatal  " : "fatal"; break;
        case OF_LOG_SILENT: name = pad ? "silent " : "silent"; break;
    }
    return name;
}

void ofConsoleLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
    FILE* out = level >= OF_LOG_WARNING ? stderr : stdout;
    std::string line = "[" + ofGetLogLevelName(level, true) + "] ";
    if (!module.empty()) line += module + ": ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel) {
    currentChannel() = channel ? std::move(channel) : std::make_shared<ofConsoleLoggerChannel>();
}

std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel() { return currentChannel(); }

ofLog::ofLog() : ofLog(OF_LOG_NOTICE, std::string(), nullptr) {}
ofLog::ofLog(ofLogLevel level) : ofLog(level, std::string(), nullptr) {}
ofLog::ofLog(ofLogLevel level, const std::string& message) : ofLog(level, std::string(), &message) {}

ofLog::ofLog(ofLogLevel level, const std::string& module, const std::string* message)
    : level_(level), module_(module), enabled_(passes(level)) {
    if (message && enabled_) stream_ << *message;
}

ofLog::~ofLog() {
    if (!enabled_ || sent_) return;
    sent_ = true;
    // Keep a reference: a listener of the channel may replace it while logging.
    std::shared_ptr<ofBaseLoggerChannel> channel = currentChannel();
    channel->log(level_, module_, stream_.str());
}
