/*
 * Works out a playing time by dividing the size of the sample data by the byte rate, without
 * reading the samples. On a miss in a process-wide map, wavDuration calls readDuration, which
 * checks the RIFF/WAVE tags and then walks the chunks. A short read or a wrong tag ends the walk
 * with 0.
 */
#include "runtime/wav_duration.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>

namespace rt {

namespace {

std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

Ticks readDuration(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12)) return 0;
    if (std::string(riff, riff + 4) != "RIFF" || std::string(riff + 8, riff + 12) != "WAVE")
        return 0;
    std::uint32_t byteRate = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the length; others are skipped.
    for (;;) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) return 0;
        const std::string id(head, head + 4);
        const std::uint32_t size = le32(head + 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
            byteRate = le32(fmt + 8);
            // Chunks are padded to an even length: a size of 18 skips 2 more bytes, 19 skips 4.
            in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
        } else if (id == "data") {
            if (byteRate == 0) return 0;
            // 44100 bytes at 88200 per second give 500 ms; adding 0.5 rounds to the nearest tick.
            return Ticks((double(size) / byteRate) * 1000 * kTicksPerMs + 0.5);
        } else {
            in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
        }
        if (!in) return 0;
    }
}

}  // namespace

Ticks wavDuration(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, Ticks> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(path);
    // A 0 is cached too, so a file that appears later still reads as 0.
    if (it == cache.end()) it = cache.emplace(path, readDuration(path)).first;
    return it->second;
}

}  // namespace rt
