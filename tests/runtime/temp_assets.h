#pragma once
// A private asset directory for a test: files written into a fresh scratch folder that the
// runtime loads from while the fixture lives. Every instance has its own folder, so the runtime's
// per-path caches never mix two tests' files.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/assets.h"
#include "runtime/scratch_dir.h"

class TempAssets {
  public:
    TempAssets() : previous_(rt::assetDir()) { rt::setAssetDir(dir_.path().string()); }
    ~TempAssets() { rt::setAssetDir(previous_); }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    void write(const std::string& relative, const std::string& content) {
        const auto path = dir_.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // An SVG of one filled rectangle covering the whole picture.
    void picture(const std::string& relative, double w, double h, const std::string& fill) {
        write(relative, rectSvg(w, h, fill));
    }
    static std::string rectSvg(double w, double h, const std::string& fill) {
        const std::string ws = std::to_string(w), hs = std::to_string(h);
        return "<svg xmlns='http://www.w3.org/2000/svg' width='" + ws + "' height='" + hs +
               "'><rect width='" + ws + "' height='" + hs + "' fill='" + fill + "'/></svg>";
    }
    // A 16-bit mono PCM WAV of `samples` silent samples.
    void wav(const std::string& relative, int rate, int samples) {
        std::string out;
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
        };
        auto u16 = [&](std::uint16_t v) {
            out += char(v & 0xFF);
            out += char(v >> 8);
        };
        const std::uint32_t data = std::uint32_t(samples) * 2;
        out += "RIFF";
        u32(36 + data);
        out += "WAVEfmt ";
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(std::uint32_t(rate));
        u32(std::uint32_t(rate) * 2);
        u16(2);
        u16(16);
        out += "data";
        u32(data);
        out += std::string(data, '\0');
        write(relative, out);
    }
    std::string path(const std::string& relative) const {
        return (dir_.path() / relative).string();
    }

  private:
    std::string previous_;
    ScratchDir dir_;
};
