/*
 * Encodes a surface as a PNG in memory and writes it out in one go. WritePng lays the pixels out
 * as filtered rows, wraps them in a zlib stream of stored blocks, and lets Chunk frame the header,
 * data and end parts with length and checksum. The file is opened only after the whole image has
 * been built.
 */
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "headless/snapshot.h"
#include "platform/utf8_path.h"

namespace korvex::headless {

namespace {

// No image library on Windows: the PNG is written here, its pixels in stored
// (uncompressed) deflate blocks, which every reader takes.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    // Built once, on the first call: entry n is the remainder of byte n after eight steps of the
    // reflected CRC-32 polynomial.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverted on entry and again on return, so an earlier result can be passed as crc to continue
    // over more data.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// PNG numbers are big-endian: 807 is written as 00 00 03 27.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& png, std::string_view type,
           const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum covers type and data. That is why start
    // is taken after the length has been written.
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

bool WritePng(const PixelSurface& surface, const std::string& path, std::string& error) {
    const int width = surface.Width(), height = surface.Height();
    if (width <= 0 || height <= 0) {
        error = "the client area is empty";
        return false;
    }
    // Filter byte 0, then R, G, B of each 0xFFRRGGBB word.
    std::vector<std::uint8_t> raw;
    // One filter byte and three colour bytes per pixel: a row of 807 pixels takes 2422 bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    const std::uint32_t* pixels = surface.Data();
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    // Adler-32 of the uncompressed bytes. Reducing at every step keeps both sums below 65521, so
    // they cannot overflow and each fits in 16 bits.
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        // A stored block has a 16-bit length, so 65535 bytes is the most it can carry; 150000
        // bytes become blocks of 65535, 65535 and 18930.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length is followed by its complement, low byte first in both: 18930 (0x49F2) gives
        // F2 49 0D B6.
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) break;
    }
    // Unlike the block lengths, the zlib checksum is stored high byte first.
    PutBig32(z, (b << 16) | a);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});

    std::ofstream file(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    // A failed open, write or close each leaves the stream in a failed state, so one test after
    // the close covers all three.
    if (!file) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

}  // namespace korvex::headless
