#pragma once
// One tile of the pyramid encoded into the bytes of its file: 256 × 256
// pixels, of which the map's part is given and the rest padded (transparent
// in PNG, white in JPEG), so every tile has the size a web map viewer draws
// it at. PNG tiles with no see-through pixel are written as RGB. JPEG has no
// alpha: pixels are laid over white. Each encoding thread keeps one encoder,
// which reuses its buffers.

#include "export/tilelevels.h"
#include "export/tilesarguments.h"

#include <cstdint>
#include <vector>

class TileEncoder {
public:
    TileEncoder(TileFormat format, int quality) : format_(format), quality_(quality) {}

    // pixels: 0xAARRGGBB, lines stride pixels apart; width × height of them
    // (1 to 256 each) are the map's. False when the encoder failed (no memory).
    bool Encode(const uint32_t* pixels, size_t stride, int width, int height, std::vector<uint8_t>& out);

    static const char* Extension(TileFormat format) { return format == TileFormat::Png ? "png" : "jpg"; }

private:
    bool EncodePng(const uint32_t* pixels, size_t stride, bool opaque, std::vector<uint8_t>& out);
    bool EncodeJpeg(const uint32_t* pixels, size_t stride, std::vector<uint8_t>& out);

    TileFormat format_;
    int quality_;
    std::vector<uint32_t> padded_;  // an edge tile, or a JPEG tile laid over white
};
