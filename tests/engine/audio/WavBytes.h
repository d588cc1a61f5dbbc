// Builds PCM 16-bit WAV files byte by byte, so clip reading is tested against the format itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

// Lowest byte first, as WAV requires: 22050 is 0x5622 and is written as 22 56 00 00.
inline void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Samples of several channels must already be interleaved. The first size leaves out the eight
// bytes before "WAVE": two samples take 4 data bytes, so it is 40 and the whole string has 48
// bytes.
inline std::string Wav(int rate, int channels, const std::vector<std::int16_t>& samples) {
    std::string out = "RIFF";
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

} // namespace audio_test
