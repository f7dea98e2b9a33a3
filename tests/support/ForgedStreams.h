// Video files whose video never comes, made without the disk they describe,
// for the tests and benchmarks of a player that must give up on them: the
// header of an MPEG transport stream whose tables announce an H.264 and an
// AAC stream, or of an FLV file that announces audio and video, followed by
// nothing, by zeros up to any size (a sparse file: the zeros take no disk),
// or by other bytes of the caller's. A demuxer reads the zeros of a
// transport stream as lost sync, those of an FLV file as empty tags of 15
// bytes, one read each; either reads on to the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace forged {

// MPEG-2's CRC of a table section: polynomial 0x04C11DB7, most significant
// bit first, from all ones, not inverted at the end.
inline std::uint32_t mpegCrc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= std::uint32_t(std::uint8_t(c)) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

// The six packets of 188 bytes that open the stream: three times the
// program association table (program 1, its map on PID 0x1000) and the
// program map (H.264 on PID 0x100, which carries the clock, AAC on 0x101).
// No packet of either stream follows.
inline std::string transportStreamHeader() {
    auto section = [](std::string body) {
        const std::uint32_t crc = mpegCrc(body);
        return body + std::string{char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    };
    // Table id, section length (the bytes after it, CRC included), then the
    // stream or program number, version 0 and current, section 0 of 0.
    const std::string pat = section({0x00, char(0xB0), 13, 0, 1, char(0xC1), 0, 0,
                                     // program 1 -> PID 0x1000
                                     0, 1, char(0xF0), 0x00});
    const std::string pmt =
        section({0x02, char(0xB0), 23, 0, 1, char(0xC1), 0, 0,
                 // clock on PID 0x100, no program descriptors
                 char(0xE1), 0x00, char(0xF0), 0x00,
                 // H.264 (type 0x1B) on 0x100, AAC (0x0F) on 0x101
                 0x1B, char(0xE1), 0x00, char(0xF0), 0x00, 0x0F, char(0xE1), 0x01, char(0xF0), 0x00});
    auto packet = [](int pid, int counter, const std::string& table) {
        // Sync byte, start of a section, the PID; payload only; pointer 0.
        std::string p{0x47, char(0x40 | (pid >> 8)), char(pid & 0xFF), char(0x10 | counter), 0};
        p += table;
        return p + std::string(188 - p.size(), char(0xFF));
    };
    std::string stream;
    for (int i = 0; i < 3; ++i) stream += packet(0x0000, i, pat) + packet(0x1000, i, pmt);
    return stream;
}

// The FLV header (version 1, audio and video announced) and the size of the
// tag before the first, 0.
inline std::string flvHeader() {
    return std::string("FLV\x01\x05\x00\x00\x00\x09", 9) + std::string(4, '\0');
}

// `header`, then `tail`, then zeros up to `size` bytes in all (none when
// size is no more than what was written): the zeros are a hole in the file,
// so that a file of hundreds of gigabytes takes a few kilobytes of disk.
inline bool writeSparse(const std::filesystem::path& path, const std::string& header, std::uintmax_t size,
                        const std::string& tail = {}) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << header << tail;
        if (!out.flush()) return false;
    }
    std::error_code failed;
    if (size > std::filesystem::file_size(path, failed) && !failed)
        std::filesystem::resize_file(path, size, failed);
    return !failed;
}

}  // namespace forged
