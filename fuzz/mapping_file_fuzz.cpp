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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (ofSetLogLevel(OF_LOG_SILENT), true);
    (void)quiet;
    MpMapping mapping;
    MpSourceList sources;
    sources.addTestPatternSource();
    std::string text(reinterpret_cast<const char*>(data), size);
    if (MpMappingFile::fromText(text, mapping, sources)) {
        // Whatever was read must write out and read back to the same text.
        std::string written = MpMappingFile::toText(mapping, sources);
        MpMapping again;
        MpSourceList againSources;
        againSources.addTestPatternSource();
        if (!MpMappingFile::fromText(written, again, againSources)) __builtin_trap();
        if (MpMappingFile::toText(again, againSources) != written) __builtin_trap();
    }
    return 0;
}
