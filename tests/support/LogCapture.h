// Captures every log message while in scope, so tests can check what the
// program told the user. Restores the previous channel and level afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofLog.h"

class LogCapture {
public:
    struct Entry {
        ofLogLevel level;
        std::string module;
        std::string message;
    };

    explicit LogCapture(ofLogLevel level = OF_LOG_VERBOSE)
        : previous_(ofGetLoggerChannel()), previousLevel_(ofGetLogLevel()), channel_(std::make_shared<Channel>()) {
        ofSetLoggerChannel(channel_);
        ofSetLogLevel(level);
    }
    ~LogCapture() {
        ofSetLoggerChannel(previous_);
        ofSetLogLevel(previousLevel_);
    }

    const std::vector<Entry>& entries() const { return channel_->entries; }
    void clear() { channel_->entries.clear(); }

    // Messages at exactly this level, in order.
    std::vector<std::string> messages(ofLogLevel level) const {
        std::vector<std::string> out;
        for (const Entry& e : channel_->entries)
            if (e.level == level) out.push_back(e.message);
        return out;
    }
    // Messages at exactly this level logged under this module ("" for none).
    std::vector<std::string> messages(ofLogLevel level, const std::string& module) const {
        std::vector<std::string> out;
        for (const Entry& e : channel_->entries)
            if (e.level == level && e.module == module) out.push_back(e.message);
        return out;
    }
    bool contains(ofLogLevel level, const std::string& message) const {
        for (const Entry& e : channel_->entries)
            if (e.level == level && e.message == message) return true;
        return false;
    }

private:
    struct Channel : ofBaseLoggerChannel {
        std::vector<Entry> entries;
        void log(ofLogLevel level, const std::string& module, const std::string& message) override {
            entries.push_back({level, module, message});
        }
    };
    std::shared_ptr<ofBaseLoggerChannel> previous_;
    ofLogLevel previousLevel_;
    std::shared_ptr<Channel> channel_;
};
