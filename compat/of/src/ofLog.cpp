/*
 * Keeps one global log level and one shared output channel, each created on first use. An ofLog
 * object decides at construction whether its level passes, gathers text in stream_, and hands it
 * once to the current channel when destroyed. The console channel sends warnings and above to
 * stderr and the rest to stdout. It escapes control bytes and invalid UTF-8 so that one message
 * stays readable as one entry.
 */
#include "ofLog.h"

#include <cstdio>

#include "ofUtils.h"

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
    // OF_LOG_SILENT as either the message level or the threshold lets nothing through; otherwise a
    // level passes when it is not below the threshold in the enum's order.
    return level != OF_LOG_SILENT && currentLevel() != OF_LOG_SILENT && level >= currentLevel();
}

}  // namespace

void ofSetLogLevel(ofLogLevel level) { currentLevel() = level; }
ofLogLevel ofGetLogLevel() { return currentLevel(); }

std::string ofGetLogLevelName(ofLogLevel level, bool pad) {
    const char* name = "";
    switch (level) {
        case OF_LOG_VERBOSE: name = "verbose"; break;
        // Padded names are all seven characters wide, so console messages line up after the
        // bracket.
        case OF_LOG_NOTICE: name = pad ? "notice " : "notice"; break;
        case OF_LOG_WARNING: name = "warning"; break;
        case OF_LOG_ERROR: name = pad ? " error " : "error"; break;
        case OF_LOG_FATAL_ERROR: name = pad ? "fatal  " : "fatal"; break;
        case OF_LOG_SILENT: name = pad ? "silent " : "silent"; break;
    }
    return name;
}

std::string ofLogPrintable(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = byte(i);
        // A length of 0 from ofUTF8SequenceLength marks a byte that starts no valid sequence; it
        // is escaped alone below.
        const std::size_t n = b < 0x80 ? 1 : ofUTF8SequenceLength(text, i);
        const bool control =
            (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F || (n == 2 && b == 0xC2 && byte(i + 1) < 0xA0);
        if (n > 0 && !control) {
            out.append(text, i, n);
            i += n;
            // Indents each continuation line by two spaces; a final newline gets none.
            if (b == '\n' && i < text.size()) out += "  ";
            continue;
        }
        // A stray byte alone, a control character whole.
        for (const std::size_t end = i + (n > 0 ? n : 1); i < end; ++i) {
            // ESC becomes "\x1B"; U+0085 becomes "\xC2\x85".
            out += "\\x";
            out += kHex[byte(i) >> 4];
            out += kHex[byte(i) & 15];
        }
    }
    return out;
}

void ofConsoleLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
    FILE* out = level >= OF_LOG_WARNING ? stderr : stdout;
    std::string line = "[" + ofGetLogLevelName(level, true) + "] ";
    if (!module.empty()) line += ofLogPrintable(module) + ": ";
    line += ofLogPrintable(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    // Flushed at once so each message is out even if the process ends right after.
    std::fflush(out);
}

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel) {
    // A null channel brings back the console, so currentChannel never holds null.
    currentChannel() = channel ? std::move(channel) : std::make_shared<ofConsoleLoggerChannel>();
}

std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel() { return currentChannel(); }

ofLog::ofLog() : ofLog(OF_LOG_NOTICE, std::string(), nullptr) {}
ofLog::ofLog(ofLogLevel level) : ofLog(level, std::string(), nullptr) {}
ofLog::ofLog(ofLogLevel level, const std::string& message) : ofLog(level, std::string(), &message) {}

ofLog::ofLog(ofLogLevel level, const std::string& module, const std::string* message)
    : level_(level), module_(module), enabled_(passes(level)) {
    // The message is copied only when it will be sent.
    if (message && enabled_) stream_ << *message;
}

ofLog::~ofLog() {
    // sent_ makes sure the channel gets this message at most once.
    if (!enabled_ || sent_) return;
    sent_ = true;
    // Keep a reference: a listener of the channel may replace it while logging.
    std::shared_ptr<ofBaseLoggerChannel> channel = currentChannel();
    channel->log(level_, module_, stream_.str());
}
