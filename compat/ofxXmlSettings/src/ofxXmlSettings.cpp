#include "ofxXmlSettings.h"

#include <tinyxml.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "XmlNesting.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {

// TinyXML trusts the length that a UTF-8 lead byte announces and can step up
// to three bytes past the terminator of a text that ends inside a sequence
// (it switches to UTF-8 on a byte-order mark, and we always ask for UTF-8).
// These extra NULs give it something harmless to read there.
constexpr std::size_t kParsePadding = 4;

const char* const kModule = "ofxXmlSettings";

// TinyXML parses one level of elements per level of C stack. Text that nests
// deeper than this is refused before it is parsed; the files this program
// reads nest six levels.
constexpr std::size_t kMaxNesting = 256;

// White space as the C locale knows it; isspace would follow the process
// locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where from_chars should start: after leading white space and a '+' that
// signs the number ("+-3" stays unreadable, as it would for strtol).
const char* numberStart(const char* p, const char* end) {
    while (p != end && isSpace(*p)) ++p;
    if (p != end && *p == '+' && end - p > 1 && p[1] != '-') ++p;
    return p;
}

// from_chars never consults the locale, unlike strtol, strtod and streams.
int readInt(const std::string* text, int defaultValue) {
    if (!text) return defaultValue;
    const char* end = text->data() + text->size();
    int value = 0;
    const std::from_chars_result r = std::from_chars(numberStart(text->data(), end), end, value);
    return r.ec == std::errc() ? value : defaultValue;
}

double readDouble(const std::string* text, double defaultValue) {
    if (!text) return defaultValue;
    const char* end = text->data() + text->size();
    double value = 0;
    const std::from_chars_result r = std::from_chars(numberStart(text->data(), end), end, value);
    // Out of range is reported for overflow and for underflow alike.
    if (r.ec != std::errc() || !std::isfinite(value)) return defaultValue;
    return value;
}

std::string writeInt(int value) {
    char buffer[16];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string writeDouble(double value) {
    // The largest double has 309 integer digits; add sign, point and decimals.
    char buffer[352];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 9);
    return std::string(buffer, r.ptr);
}

// TinyXML steps through UTF-8 by the length a lead byte announces, so a byte
// that belongs to no well-formed sequence takes the bytes after it along,
// unread: a quote or the '&' of an entity, and the text reads back changed
// ("x\xe9&quot;q" instead of "x\xe9\"q"). Before parsing, each such byte b
// (0x80 to 0xFF) is therefore replaced by the three bytes of U+DC00 + b,
// ED B2 80 to ED B3 BF, which TinyXML steps over whole and which well-formed
// text never holds (there ED is followed by 80 to 9F only); after parsing
// they are turned back into their bytes in every name and value. A byte
// reads back as it stood in the file, and the printer writes it so again.
constexpr unsigned char kEscapeLead = 0xED;

// True when something was replaced.
bool escapeStrayBytes(std::string& text) {
    if (ofIsValidUTF8(text)) return false;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = ofUTF8SequenceLength(text, i);
        if (n > 0) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        const unsigned b = static_cast<unsigned char>(text[i++]);
        out.push_back(static_cast<char>(kEscapeLead));
        out.push_back(static_cast<char>(0xB2 + ((b >> 6) & 1)));
        out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
    text.swap(out);
    return true;
}

bool isEscape(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    return i + 2 < s.size() && at(i) == kEscapeLead && (at(i + 1) == 0xB2 || at(i + 1) == 0xB3) &&
           (at(i + 2) & 0xC0) == 0x80;
}

// Nothing when the text holds no escape.
std::optional<std::string> unescaped(const std::string& s) {
    std::size_t i = s.find(static_cast<char>(kEscapeLead));
    while (i != std::string::npos && !isEscape(s, i)) i = s.find(static_cast<char>(kEscapeLead), i + 1);
    if (i == std::string::npos) return std::nullopt;
    std::optional<std::string> out(std::in_place, s, 0, i);
    while (i < s.size()) {
        if (isEscape(s, i)) {
            const unsigned b = 0x80 + ((static_cast<unsigned char>(s[i + 1]) - 0xB2u) << 6) +
                               (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            out->push_back(static_cast<char>(b));
            i += 3;
        } else {
            out->push_back(s[i++]);
        }
    }
    return out;
}

// Every element name, text, comment, attribute name and attribute value
// below `node`. The tree is at most kMaxNesting deep.
void unescapeTree(TiXmlNode* node) {
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (auto value = unescaped(child->ValueStr())) child->SetValue(*value);
        if (TiXmlElement* element = child->ToElement()) {
            for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
                if (auto name = unescaped(a->NameTStr())) a->SetName(*name);
                if (auto value = unescaped(a->ValueStr())) a->SetValue(*value);
            }
        }
        unescapeTree(child);
    }
}

TiXmlText* firstText(TiXmlElement* element) {
    for (TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling())
        if (TiXmlText* t = node->ToText()) return t;
    return nullptr;
}

}  // namespace

ofxXmlSettings::ofxXmlSettings() : doc_(std::make_unique<TiXmlDocument>()) {}

ofxXmlSettings::~ofxXmlSettings() = default;

bool ofxXmlSettings::loadFromBuffer(std::string buffer, WhiteSpace spaces) {
    clear();
    const bool escaped = escapeStrayBytes(buffer);
    buffer.append(kParsePadding, '\0');
    const std::size_t depth = xmlnesting::maxDepth(buffer.c_str());
    if (depth > kMaxNesting) {
        ofLogWarning(kModule) << "loadFromBuffer(): elements nest " << depth << " levels deep, more than the "
                              << kMaxNesting << " levels this reader accepts";
        return false;
    }
    // TinyXML keeps this one setting for every document of the process.
    const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(spaces == WhiteSpace::Condensed);
    doc_->Parse(buffer.c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    if (doc_->Error()) {
        ofLogWarning(kModule) << "loadFromBuffer(): " << doc_->ErrorDesc() << " (line " << doc_->ErrorRow()
                              << ", column " << doc_->ErrorCol() << ")";
        clear();
        return false;
    }
    // TinyXML accepts a lone "<" or a comment as a document; XML needs an element.
    if (!doc_->RootElement()) {
        ofLogWarning(kModule) << "loadFromBuffer(): the text holds no element";
        clear();
        return false;
    }
    if (escaped) unescapeTree(doc_.get());
    return true;
}

void ofxXmlSettings::copyXmlToString(std::string& str) {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    doc_->Accept(&printer);
    str = printer.Str();
}

void ofxXmlSettings::clear() {
    hints_.clear();
    stack_.clear();
    doc_ = std::make_unique<TiXmlDocument>();
}

bool ofxXmlSettings::pushTag(const std::string& tag, int which) {
    TiXmlElement* element = child(tag, which);
    if (!element) {
        ofLogError(kModule) << "pushTag(): tag \"" << tag << "\" #" << which << " not found";
        return false;
    }
    stack_.push_back(element);
    return true;
}

int ofxXmlSettings::popTag() {
    if (!stack_.empty()) stack_.pop_back();
    return getPushLevel();
}

int ofxXmlSettings::getPushLevel() {
    return static_cast<int>(stack_.size());
}

int ofxXmlSettings::getNumTags(const std::string& tag) {
    int count = 0;
    for (const TiXmlElement* e = current()->FirstChildElement(tag); e; e = e->NextSiblingElement(tag))
        ++count;
    return count;
}

bool ofxXmlSettings::tagExists(const std::string& tag, int which) {
    return child(tag, which) != nullptr;
}

int ofxXmlSettings::getValue(const std::string& tag, int defaultValue, int which) {
    return readInt(text(tag, which), defaultValue);
}

double ofxXmlSettings::getValue(const std::string& tag, double defaultValue, int which) {
    return readDouble(text(tag, which), defaultValue);
}

std::string ofxXmlSettings::getValue(const std::string& tag, const std::string& defaultValue, int which) {
    const std::string* t = text(tag, which);
    return t ? *t : defaultValue;
}

std::string ofxXmlSettings::getValue(const std::string& tag, const char* defaultValue, int which) {
    return getValue(tag, std::string(defaultValue ? defaultValue : ""), which);
}

int ofxXmlSettings::setValue(const std::string& tag, int value, int which) {
    return writeText(tag, writeInt(value), which);
}

int ofxXmlSettings::setValue(const std::string& tag, double value, int which) {
    return writeText(tag, writeDouble(value), which);
}

int ofxXmlSettings::setValue(const std::string& tag, const std::string& value, int which) {
    return writeText(tag, value, which);
}

int ofxXmlSettings::addValue(const std::string& tag, int value) {
    return appendText(tag, writeInt(value));
}

int ofxXmlSettings::addValue(const std::string& tag, double value) {
    return appendText(tag, writeDouble(value));
}

int ofxXmlSettings::addValue(const std::string& tag, const std::string& value) {
    return appendText(tag, value);
}

int ofxXmlSettings::addTag(const std::string& tag) {
    return appendText(tag, std::string());
}

int ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute, int defaultValue,
                                 int which) {
    return readInt(attributeText(tag, attribute, which), defaultValue);
}

double ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute, double defaultValue,
                                    int which) {
    return readDouble(attributeText(tag, attribute, which), defaultValue);
}

std::string ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute,
                                         const std::string& defaultValue, int which) {
    const std::string* t = attributeText(tag, attribute, which);
    return t ? *t : defaultValue;
}

std::string ofxXmlSettings::getAttribute(const std::string& tag, const std::string& attribute,
                                         const char* defaultValue, int which) {
    return getAttribute(tag, attribute, std::string(defaultValue ? defaultValue : ""), which);
}

int ofxXmlSettings::setAttribute(const std::string& tag, const std::string& attribute, int value, int which) {
    return writeAttribute(tag, attribute, writeInt(value), which);
}

int ofxXmlSettings::setAttribute(const std::string& tag, const std::string& attribute, double value,
                                 int which) {
    return writeAttribute(tag, attribute, writeDouble(value), which);
}

int ofxXmlSettings::setAttribute(const std::string& tag, const std::string& attribute,
                                 const std::string& value, int which) {
    return writeAttribute(tag, attribute, value, which);
}

TiXmlNode* ofxXmlSettings::current() const {
    if (stack_.empty()) return doc_.get();
    return stack_.back();
}

TiXmlElement* ofxXmlSettings::child(const std::string& tag, int which) const {
    if (which < 0) return nullptr;
    TiXmlNode* parent = current();
    Hint& h = hint();
    TiXmlElement* e = nullptr;
    int at = 0;
    if (h.element && h.parent == parent && which >= h.which && h.tag == tag) {
        e = h.element;
        at = h.which;
    } else {
        e = parent->FirstChildElement(tag);
    }
    for (; e && at < which; ++at) e = e->NextSiblingElement(tag);
    if (e) h = Hint{parent, tag, which, e};
    return e;
}

ofxXmlSettings::Hint& ofxXmlSettings::hint() const {
    if (hints_.size() <= stack_.size()) hints_.resize(stack_.size() + 1);
    return hints_[stack_.size()];
}


// Position of element among the children of its parent that share its name.
int ofxXmlSettings::indexAmongNamesakes(TiXmlElement* element) const {
    TiXmlNode* parent = element->Parent();
    const std::string& tag = element->ValueStr();
    Hint& hint = this->hint();
    if (hint.element && hint.parent == parent && hint.tag == tag) {
        // The hint may lie before or after the element; try from it first.
        TiXmlElement* h = hint.element;
        int at = hint.which;
        for (; h && h != element; h = h->NextSiblingElement(tag)) ++at;
        if (h) {
            hint.which = at;
            hint.element = element;
            return at;
        }
    }
    int index = 0;
    for (TiXmlElement* e = parent->FirstChildElement(tag); e && e != element; e = e->NextSiblingElement(tag))
        ++index;
    hint = Hint{parent, tag, index, element};
    return index;
}

const std::string* ofxXmlSettings::text(const std::string& tag, int which) const {
    TiXmlElement* element = child(tag, which);
    if (!element) return nullptr;
    // addTag leaves an empty text child that a parsed "<a></a>" lacks; both
    // must read alike.
    const TiXmlText* t = firstText(element);
    if (!t || t->ValueStr().empty()) return nullptr;
    return &t->ValueStr();
}

const std::string* ofxXmlSettings::attributeText(const std::string& tag, const std::string& attribute,
                                                 int which) const {
    const TiXmlElement* element = child(tag, which);
    return element ? element->Attribute(attribute) : nullptr;
}

int ofxXmlSettings::writeText(const std::string& tag, const std::string& text, int which) {
    TiXmlElement* element = child(tag, which);
    if (!element) return appendText(tag, text);
    if (TiXmlText* t = firstText(element))
        t->SetValue(text);
    else if (element->FirstChild())
        element->InsertBeforeChild(element->FirstChild(), TiXmlText(text));
    else
        element->LinkEndChild(new TiXmlText(text));
    return indexAmongNamesakes(element);
}

int ofxXmlSettings::appendText(const std::string& tag, const std::string& text) {
    auto* element = new TiXmlElement(tag);
    element->LinkEndChild(new TiXmlText(text));
    current()->LinkEndChild(element);
    return indexAmongNamesakes(element);
}

int ofxXmlSettings::writeAttribute(const std::string& tag, const std::string& attribute,
                                   const std::string& text, int which) {
    TiXmlElement* element = child(tag, which);
    if (!element) element = child(tag, addTag(tag));
    // Always as text: TinyXML's numeric setters format with the process locale.
    element->SetAttribute(attribute, text);
    return indexAmongNamesakes(element);
}
