#pragma once

// The system's own lossless form of audio channels. One channel becomes a compressed sample
// stream: a flag byte, then per sample a second-order prediction residual coded as an adaptive
// width delta and the residual's magnitude bits, packed least-significant bit first. A stereo
// sample becomes a compressed sample block: frame count, the two stream sizes (all unsigned
// 32-bit little-endian) and the left and right streams. Stored content depends on every bit.
//
// Decoders take the size of what they read and never read or write outside it: damaged data is
// rejected, not guessed at.

#include <cstddef>
#include <cstdint>

namespace Core {

// Flag bit 0 of a stream: 3-byte little-endian samples (coded as their upper 20 bits and 4 raw
// low bits) instead of 16-bit samples.
constexpr uint8_t kSampleStream24Bit = 1;
constexpr size_t kSampleBlockHeaderBytes = 12;

// The most bytes that count samples can take as a stream, flag byte and last byte included.
size_t maxSampleStreamBytes(uint32_t count, uint8_t flags);

// Writes the flag byte and the codes of count samples (signed 16-bit, or 3-byte little-endian in
// 24-bit mode); the last byte is completed with one-bits. The bytes written, or 0 when they
// would not fit into capacity bytes.
size_t encodeSampleStream(uint8_t* destination, size_t capacity, const void* samples, uint32_t count, uint8_t flags);

// Decodes count samples (2 or 3 bytes each, as the stream's flag byte says) from a stream of
// streamBytes bytes. False when the codes run past the end or cannot come from the encoder; the
// destination may then hold a part of the samples.
bool decodeSampleStream(void* destination, uint32_t count, const uint8_t* stream, size_t streamBytes);

// Converts both float channels to 16-bit and stores them as a block. True when the block fits
// the capacity, which then becomes its size; false, with destination and capacity untouched,
// when it does not, when frames is 0 or when a pointer is missing.
bool encodeSampleBlock(float* const* channels, uint32_t frames, uint8_t* destination, uint32_t* capacity);

// The frame count of a block whose header fits its size and whose two 16-bit streams can hold
// that many samples; 0 for anything else. Readers size their buffers by it.
uint32_t getSampleBlockFrames(const uint8_t* block, size_t blockBytes);

// Decodes a block of blockBytes bytes into the two float channels (sample / 32767). The frame
// count, or 0 with nothing written when the block is damaged, holds 24-bit streams or holds more
// frames than capacityFrames.
uint32_t decodeSampleBlock(const uint8_t* block, size_t blockBytes, float* const* channels, uint32_t capacityFrames);

}  // namespace Core
