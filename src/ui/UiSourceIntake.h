// Where new sources come from, apart from the source pane's widgets: files
// dropped on the main window, and live senders that other programs start.
#pragma once

#include <functional>
#include <string>
#include <vector>

class MpSource;
class MpSourceList;

enum class UiMediaKind { unknown, image, video };

// The text after the last "." of the whole path (the whole path when it holds
// none), ASCII letters lower-cased; a "." in a folder name counts like any.
std::string fileExtensionOf(const std::string& path);

// image: bmp gif jpeg jpg png svg tif tiff; video: 3g2 3gp avi flv h264 m4v
// mkv mov mp4 mpg mpeg rm swf vob wmv; anything else unknown.
UiMediaKind mediaKindOf(const std::string& path);

// Makes a source of every dropped path, in order: an image or video source
// with a new id and the path byte for byte as dropped, validated by loading
// it once, and appended unless an equal source (same type and path) is
// listed. A path that is not well-formed UTF-8 tells the user "File name is
// not valid UTF-8:<path>" (each stray byte shown as \xHH), an unknown
// extension "File type is unknown:<path>", a file that does not load "Failed
// to load image:<path>" (videos too); nothing is added for any of them and
// the next path follows. `tell` shows one
// message and returns when the user has read it (the program passes alert).
// `load`, when given, validates in place of MpSource::isValid, so that a
// caller that keeps what it loaded (the source pane keeps each picture it
// shows) loads each file once.
void addDroppedFiles(MpSourceList& sources, const std::vector<std::string>& paths,
                     const std::function<void(const std::string&)>& tell,
                     const std::function<bool(const MpSource&)>& load = nullptr);

// True when a live sender is registered for which `sources` holds no Spout
// source. Names that vanish between the count and the read are skipped.
bool hasUnlistedSpoutSender(const MpSourceList& sources);

// Appends a Spout source with a new id for every registered sender that has
// none, in the senders' order, logging "new spout source:<name>:<id>".
void addNewSpoutSources(MpSourceList& sources);
