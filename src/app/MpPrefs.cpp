#include "app/MpPrefs.h"

#include <filesystem>
#include <system_error>

#include "ofLog.h"
#include "ofxXmlSettings.h"
#include "platform/platform.h"

std::string MpPrefs::path() {
    const std::filesystem::path folder = getAppDataFolder();
    if (folder.empty()) return "prefs.xml";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) ofLogWarning() << "Cannot create the settings folder " << folder.string() << ": " << error.message();
    }
    return (folder / "prefs.xml").string();
}

bool MpPrefs::load() {
    const std::string file = path();
    std::string text;
    if (!readWholeFile(text, file)) {
        ofLogWarning() << "Cannot load prefs1:" << file;
        return false;
    }
    if (!fromText(text)) {
        ofLogWarning() << "Cannot load prefs2:" << file;
        return false;
    }
    return true;
}

bool MpPrefs::fromText(const std::string& text) {
    ofxXmlSettings xml;
    // A path may hold any spaces; this program wrote the text, with nothing
    // around the values but the lines between elements.
    if (!xml.loadFromBuffer(text, ofxXmlSettings::WhiteSpace::Kept)) return false;
    // A document without "prefs" is well-formed: the defaults then stand
    // (pushTag logs that the element is missing).
    if (!xml.pushTag("prefs")) {
        currentSettingFilePath.clear();
        fullScreenOnStartUp = false;
        return true;
    }
    currentSettingFilePath = xml.getValue("currentSettingFilePath", std::string());
    fullScreenOnStartUp = xml.getValue("fullScreenOnStartUp", 0) != 0;
    return true;
}

std::string MpPrefs::toText() const {
    ofxXmlSettings xml;
    xml.loadFromBuffer("<prefs></prefs>");
    xml.pushTag("prefs");
    xml.setValue("currentSettingFilePath", currentSettingFilePath);
    xml.setValue("fullScreenOnStartUp", fullScreenOnStartUp ? 1 : 0);
    xml.popTag();
    std::string text;
    xml.copyXmlToString(text);
    return text;
}

bool MpPrefs::save(std::error_code* error) const { return writeWholeFile(toText(), path(), error); }
