// Feeds arbitrary bytes to the mapping-file reader and writes back what it
// read. Built as a libFuzzer target with -DZB_FUZZ=ON (clang), and as a
// plain program that replays the corpus in the tests.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpSource.h"
#include "ofLog.h"

namespace {

// TinyXML reads a UTF-8 lead byte as the start of a whole character, so text
// that is not UTF-8 can swallow the entity that follows it; the round trip
// below is only promised for UTF-8 text.
bool isUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (ofSetLogLevel(OF_LOG_SILENT), true);
    (void)quiet;
    MpMapping mapping;
    MpSourceList sources;
    sources.addTestPatternSource();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!MpMappingFile::fromText(text, mapping, sources) || !isUtf8(text)) return 0;

    // Whatever was read must be written out and read back. The text settles
    // after one cycle rather than at once: a shape without a source is
    // written without "src", which reads back as the id "", and so binds to a
    // source that has no id if the file holds one.
    std::string written = MpMappingFile::toText(mapping, sources);
    std::string settled;
    for (int round = 0; round < 2; ++round) {
        MpMapping again;
        MpSourceList againSources;
        againSources.addTestPatternSource();
        if (!MpMappingFile::fromText(written, again, againSources)) __builtin_trap();
        settled = MpMappingFile::toText(again, againSources);
        if (round == 1 && settled != written) __builtin_trap();
        written = settled;
    }
    return 0;
}
