// ofxXmlSettings: an XML document with a cursor, on Debian's TinyXML 2.6.2.
//
// Provides:
//   loadFromBuffer, copyXmlToString, clear
//   pushTag, popTag, getPushLevel
//   getNumTags, tagExists
//   getValue / setValue / addValue for int, double and text
//   getAttribute / setAttribute for int, double and text
//   addTag
// Leaves out: loading and saving files (callers read and write the text
//   themselves), "a:b:c" tag paths (a colon is an ordinary name character
//   here), removing tags or attributes, and access to the TinyXML document.
//
// The object owns one document and a cursor, the current element. Every call
// except loadFromBuffer, clear and copyXmlToString works on the children of
// the current element; "which" counts, from 0 in document order, only the
// children of the given name. Names are compared exactly. pushTag enters such
// a child, popTag returns to its parent; at push level 0 the current element
// is the document itself, so the root element is one of its children.
//
// The text of an element is its first text child. An element that holds no
// text, or only empty text, reads as missing and gives the caller's default.
//
// Numbers are written in the C locale, whatever the process locale: integers
// in decimal, reals in fixed-point with exactly nine decimals (0.2f widened to
// double is "0.200000003"). They are read leniently, also in the C locale:
// leading white space and one '+' are skipped and the longest prefix that
// forms a number is taken, so "12.7" read as an integer is 12. Text that does
// not begin with a number, an integer outside 32 bits and a real that is not
// finite or outside the range of double ("nan", "inf", "1e999", "1e-999") read
// as missing.
//
// Text values (names, texts, attribute values) are bytes, meant to be UTF-8,
// and pass through unchanged, a byte that is not part of well-formed UTF-8
// included: the printer writes it as it stands and loadFromBuffer reads it
// back as it stood (TinyXML alone would take the bytes after it along and
// read "x\xe9&quot;q" for "x\xe9\"q"). The one text that cannot come back so
// is a character reference to a surrogate (&#xDC80; to &#xDCFF;, which is
// not XML) in a text that also holds such a byte: it reads as that byte.
//
// copyXmlToString prints with TinyXML's printer, four spaces a level and "\n"
// line breaks, no declaration. addTag gives each new element an empty text
// child, so a childless element prints as "<a></a>" and an element with
// children prints a line holding only indentation before its first child.
//
// Text is refused when its elements nest deeper than 256 levels.
//
// Not thread-safe; an object belongs to one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

class ofxXmlSettings {
public:
    ofxXmlSettings();  // an empty document, push level 0
    ~ofxXmlSettings();
    ofxXmlSettings(const ofxXmlSettings&) = delete;
    ofxXmlSettings& operator=(const ofxXmlSettings&) = delete;

    // Replaces the document with the parsed text and returns to push level 0.
    // False, leaving the document empty, for text that is empty, not
    // well-formed, holds no element, or nests elements more than 256 levels
    // deep (TinyXML would need a level of stack for each; such text is
    // refused before it is parsed, with a warning that names its depth). A
    // leading UTF-8 byte-order mark is skipped.
    // Element text is read condensed by default, as TinyXML reads it: runs of
    // white space become one space, and white space at either end is dropped.
    // Kept reads it as it stands, for text where every space counts (a
    // path); text of white space alone still reads as missing.
    enum class WhiteSpace { Condensed, Kept };
    bool loadFromBuffer(std::string buffer, WhiteSpace spaces = WhiteSpace::Condensed);
    // The whole document, whatever the push level.
    void copyXmlToString(std::string& str);
    // Empties the document and returns to push level 0.
    void clear();

    // Enters the which-th child named tag. False, with an error logged, when
    // there is none; the current element stays.
    bool pushTag(const std::string& tag, int which = 0);
    // Returns to the parent and gives the new push level; at level 0 it stays.
    int popTag();
    int getPushLevel();

    int getNumTags(const std::string& tag);
    bool tagExists(const std::string& tag, int which = 0);

    // The text of the which-th child named tag, or defaultValue when that
    // child is missing, holds no text or (numbers) its text is no number.
    int getValue(const std::string& tag, int defaultValue, int which = 0);
    double getValue(const std::string& tag, double defaultValue, int which = 0);
    std::string getValue(const std::string& tag, const std::string& defaultValue, int which = 0);
    std::string getValue(const std::string& tag, const char* defaultValue, int which = 0);

    // Sets the text of the which-th child named tag; when there is no such
    // child, appends a new one. Returns the index of the element written.
    int setValue(const std::string& tag, int value, int which = 0);
    int setValue(const std::string& tag, double value, int which = 0);
    int setValue(const std::string& tag, const std::string& value, int which = 0);

    // Appends a child named tag holding the value as its text; returns its
    // index among the children of that name.
    int addValue(const std::string& tag, int value);
    int addValue(const std::string& tag, double value);
    int addValue(const std::string& tag, const std::string& value);

    // Appends an element named tag with an empty text child; returns its
    // index among the children of that name.
    int addTag(const std::string& tag);

    // An attribute of the which-th child named tag, or defaultValue when the
    // child or the attribute is missing or (numbers) the text is no number.
    // An attribute that is present but empty reads as "" for text.
    int getAttribute(const std::string& tag, const std::string& attribute, int defaultValue, int which = 0);
    double getAttribute(const std::string& tag, const std::string& attribute, double defaultValue,
                        int which = 0);
    std::string getAttribute(const std::string& tag, const std::string& attribute,
                             const std::string& defaultValue, int which = 0);
    std::string getAttribute(const std::string& tag, const std::string& attribute, const char* defaultValue,
                             int which = 0);

    // Sets an attribute of the which-th child named tag; when there is no such
    // child, appends one as addTag does. A new attribute goes after the
    // existing ones, an existing one keeps its place. Returns the index of the
    // element written.
    int setAttribute(const std::string& tag, const std::string& attribute, int value, int which = 0);
    int setAttribute(const std::string& tag, const std::string& attribute, double value, int which = 0);
    int setAttribute(const std::string& tag, const std::string& attribute, const std::string& value,
                     int which = 0);

private:
    TiXmlNode* current() const;
    TiXmlElement* child(const std::string& tag, int which) const;
    const std::string* text(const std::string& tag, int which) const;
    const std::string* attributeText(const std::string& tag, const std::string& attribute, int which) const;
    int writeText(const std::string& tag, const std::string& text, int which);
    int appendText(const std::string& tag, const std::string& text);
    int writeAttribute(const std::string& tag, const std::string& attribute, const std::string& text,
                       int which);
    int indexAmongNamesakes(TiXmlElement* element) const;

    // The child found or appended last, one per push level. Reading or
    // writing the shapes of a large mapping walks the same long run of
    // namesakes with a rising index (entering each on the way), so each
    // lookup resumes here instead of at the first child. Elements are only
    // ever appended, never removed, until the document is replaced, so a
    // hint stays true until clear().
    struct Hint {
        const TiXmlNode* parent = nullptr;
        std::string tag;
        int which = 0;
        TiXmlElement* element = nullptr;
    };
    Hint& hint() const;
    mutable std::vector<Hint> hints_;

    std::unique_ptr<TiXmlDocument> doc_;
    // The entered elements, innermost last; empty at push level 0. The nodes
    // belong to doc_.
    std::vector<TiXmlElement*> stack_;
};
