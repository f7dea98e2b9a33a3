// Sources: where the media of a shape comes from (an image or video file, a
// live frame shared by another program, a Syphon server). They describe the
// media, never hold it: the media pool loads, plays and binds it by source id.
//
// MpSourceList is the application's one ordered list; shapes point at its
// entries through shared pointers (several shapes may share one).
#pragma once

#include <memory>
#include <string>
#include <vector>

class ofxXmlSettings;

class MpSource {
public:
    MpSource(std::string id, std::string type);
    virtual ~MpSource() = default;

    // Appends a "source" element to the current element (the "sources").
    virtual void toXml(ofxXmlSettings& xml) const = 0;
    // Same type and same locator; ids and flags are not compared.
    virtual bool equals(const MpSource& other) const = 0;
    // The name shown in the editor.
    virtual std::string getName() const { return std::string(); }

    // Whether the media can be opened: images and videos are loaded once and
    // dropped; live sources are always valid.
    bool isValid() const;

    bool builtIn = false;
    std::string type;
    std::string id;
};

class MpSourceImage : public MpSource {
public:
    MpSourceImage(std::string id, std::string path);
    void toXml(ofxXmlSettings& xml) const override;
    bool equals(const MpSource& other) const override;
    std::string getName() const override;

    // True only for the test pattern, whose path is relative to the data folder.
    bool internal = false;
    std::string path;
};

class MpSourceVideo : public MpSource {
public:
    MpSourceVideo(std::string id, std::string path);
    void toXml(ofxXmlSettings& xml) const override;
    bool equals(const MpSource& other) const override;
    std::string getName() const override;

    std::string path;
};

class MpSourceSpout : public MpSource {
public:
    MpSourceSpout(std::string id, std::string name);
    void toXml(ofxXmlSettings& xml) const override;
    bool equals(const MpSource& other) const override;
    std::string getName() const override { return name; }

    std::string name;  // the sender's name
};

// Kept in the list and in mapping files; never received on this platform.
class MpSourceSyphon : public MpSource {
public:
    MpSourceSyphon(std::string id, std::string server, std::string app);
    void toXml(ofxXmlSettings& xml) const override;
    bool equals(const MpSource& other) const override;
    std::string getName() const override { return server + ":" + app; }

    std::string server;
    std::string app;
};

// The built-in test pattern's id, path (in the data folder) and source.
extern const char* const kTestPatternId;
extern const char* const kTestPatternPath;

class MpSourceList {
public:
    // Takes ownership and appends; no test for duplicates (see findEqual).
    void add(MpSource* source);
    void clear();

    std::shared_ptr<MpSource> findEqual(const MpSource& source) const;
    std::shared_ptr<MpSource> findById(const std::string& id) const;
    std::vector<std::shared_ptr<MpSource>> getSources() const { return sources; }
    std::vector<std::shared_ptr<MpSource>> filterByType(const std::string& type) const;

    void addTestPatternSource();
    // Removes every entry with that id.
    void removeById(const std::string& id);

    std::vector<std::shared_ptr<MpSource>> sources;
};

// Readers of the index-th "source" element of the current element (the
// "sources"). createSourceFromXml picks one by the element's type and gives
// null for an unknown type. The caller owns the result.
MpSource* createSourceFromXml(ofxXmlSettings& xml, int index);
MpSourceImage* readImageSource(ofxXmlSettings& xml, int index);
MpSourceVideo* readVideoSource(ofxXmlSettings& xml, int index);
MpSourceSpout* readSpoutSource(ofxXmlSettings& xml, int index);
MpSourceSyphon* readSyphonSource(ofxXmlSettings& xml, int index);
