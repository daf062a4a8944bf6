#pragma once
// The M640 logger screen renderer: draws a saved 712-byte screen record into a 320 x 240 frame buffer, as the
// logger showed it, and writes the frame buffer out as the 38,518-byte screen picture.
//
// Usage: one M640ScreenRenderer per conversion; per saved screen DrawScreen, then ScreenToBmp into a buffer
// that the caller owns.

#include <array>
#include <cstdint>
#include <span>

#include "Graphics.h"
#include "M640Resources.h"
#include "ScreenPicture.h"

namespace lumetra {

inline constexpr std::size_t kM640ScreenRecordBytes = 712;
inline constexpr std::uint32_t kM640PicturePixelsPerMetre = 11811;
inline constexpr int kScreenToBmpNoBuffer = 205;

// The frame buffer and graphics state of the renderer.
class M640ScreenRenderer {
public:
    explicit M640ScreenRenderer(const M640Resources& resources = M640DefaultResources());
    M640ScreenRenderer(const M640ScreenRenderer&) = delete;
    M640ScreenRenderer& operator=(const M640ScreenRenderer&) = delete;

    GrContext& graphics() { return gc_; }
    const GrContext& graphics() const { return gc_; }
    const M640Resources& resources() const { return resources_; }
    std::span<const std::uint8_t, kFrameBufferBytes> frameBuffer() const { return frame_; }

private:
    std::array<std::uint8_t, kFrameBufferBytes> frame_{};
    M640Resources resources_;
    GrContext gc_;
};

// Draws the screen of a whole M640ScreenRecord (offsets count from its first byte; the screen state begins at
// offset 4). A record shorter than 712 bytes reads as if padded with zeros; nothing past it is read.
void DrawScreen(M640ScreenRenderer& renderer, std::span<const std::uint8_t> record);

// Writes the screen picture of the frame buffer into buffer; returns 0, or 205 (nothing written) when the
// buffer is null or shorter than kScreenBmpBytes.
int ScreenToBmp(const M640ScreenRenderer& renderer, std::span<std::uint8_t> buffer);

}  // namespace lumetra
