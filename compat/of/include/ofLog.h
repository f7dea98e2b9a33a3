// ofLog: leveled logging to one process-wide channel.
//
// Provides:
//   ofLogLevel, ofSetLogLevel, ofGetLogLevel
//   ofLog(level) << ...;  ofLog(level, message)
//   ofLogVerbose / ofLogNotice / ofLogWarning / ofLogError / ofLogFatalError,
//     each as ofLogX() << ..., ofLogX(module) << ..., ofLogX(module, message)
//   ofBaseLoggerChannel, ofConsoleLoggerChannel, ofSetLoggerChannel, ofGetLoggerChannel
//   ofLogPrintable (this program's own: openFrameworks prints messages as
//   they are)
// Leaves out: per-module log levels, printf-style formatting, file channels.
//
// A message is assembled by the stream operators and handed to the channel
// when the ofLog object is destroyed, i.e. at the end of the statement.
// Messages below the current level are dropped without formatting cost beyond
// the stream operators. The default channel writes to standard output
// ("[notice ] module: message"); tests install their own channel to capture.
// Messages carry names from outside (dropped files, labels and paths read
// from a mapping file) as they are; only the console channel makes them
// printable, so the data and what a captured channel sees keep their bytes.
#pragma once

#include <memory>
#include <sstream>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT  // set as the level, it drops every message
};

void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();
std::string ofGetLogLevelName(ofLogLevel level, bool pad = false);

// Receives every message at or above the current level.
class ofBaseLoggerChannel {
public:
    virtual ~ofBaseLoggerChannel() = default;
    virtual void log(ofLogLevel level, const std::string& module, const std::string& message) = 0;
};

// The text as the console channel prints it. Each control character (C0
// but tab and line feed, DEL, and C1 U+0080 to U+009F) and each byte that
// belongs to no well-formed UTF-8 sequence becomes \xHH, one per byte, so
// that no message can drive the terminal (clear it, retitle it, return the
// cursor over a line). Well-formed UTF-8 and backslashes stay as they are. A
// line feed stays a line break (shader logs and alerts with a reason span
// lines), but the line after it is indented by two spaces: every line that
// starts at the margin is one the channel began.
std::string ofLogPrintable(const std::string& text);

// Writes "[level] module: message" lines, module and message through
// ofLogPrintable; warnings and errors to stderr.
class ofConsoleLoggerChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) override;
};

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel);
std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel();

class ofLog {
public:
    ofLog();  // notice level, no module
    explicit ofLog(ofLogLevel level);
    ofLog(ofLogLevel level, const std::string& message);
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    virtual ~ofLog();

    template <class T>
    ofLog& operator<<(const T& value) {
        if (enabled_) stream_ << value;
        return *this;
    }
    // Stream manipulators such as std::endl.
    ofLog& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        if (enabled_) stream_ << manipulator;
        return *this;
    }

protected:
    ofLog(ofLogLevel level, const std::string& module, const std::string* message);

private:
    ofLogLevel level_;
    std::string module_;
    bool enabled_;
    bool sent_ = false;
    std::ostringstream stream_;
};

// The level classes take the module name first: ofLogWarning("x") logs an
// empty message under module "x"; ofLogWarning() << "x" logs "x".
#define OF_DECLARE_LOG_LEVEL(Name, Level)                                                  \
    class Name : public ofLog {                                                            \
    public:                                                                                \
        explicit Name(const std::string& module = "") : ofLog(Level, module, nullptr) {}   \
        Name(const std::string& module, const std::string& message)                        \
            : ofLog(Level, module, &message) {}                                            \
    };
OF_DECLARE_LOG_LEVEL(ofLogVerbose, OF_LOG_VERBOSE)
OF_DECLARE_LOG_LEVEL(ofLogNotice, OF_LOG_NOTICE)
OF_DECLARE_LOG_LEVEL(ofLogWarning, OF_LOG_WARNING)
OF_DECLARE_LOG_LEVEL(ofLogError, OF_LOG_ERROR)
OF_DECLARE_LOG_LEVEL(ofLogFatalError, OF_LOG_FATAL_ERROR)
#undef OF_DECLARE_LOG_LEVEL
