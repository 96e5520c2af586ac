/*
 * Turns the bytes of a RIFF WAVE file into 16-bit samples, and tells the audio server when a clip
 * dies. LoadKey and LoadFile only fetch bytes and a name; both end in FromWav, which does the
 * checking and conversion. It first walks the chunks to collect the format and the place of the
 * data, and judges them afterwards, so the two chunks may come in either order.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/assets/Catalogue.h"
#include "engine/audio/Audio.h"
#include "engine/core/Files.h"

namespace tt {

namespace {
// Starts at 1, which leaves 0 for a clip that has not been given a serial.
uint64_t g_nextSerial = 1;

// Reads little-endian bytes one at a time, so neither the machine's byte order nor alignment
// matters. Bytes 44 AC 00 00 (hex) give 68 + 172 * 256 = 44100. The top byte is widened to
// unsigned first, since shifting it as an int could reach the sign bit.
uint32_t U32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
uint16_t U16(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
}  // namespace

AudioClip::~AudioClip() { Audio::ForgetClip(serial_); }

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::string bytes, std::string name, std::string& error) {
  auto fail = [&](const char* why) {
    error = "audio clip \"" + name + "\": " + why;
    return nullptr;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");

  int format = 0, channels = 0, rate = 0, bits = 0;
  const char* data = nullptr;
  size_t dataSize = 0;
  bool truncated = false;
  size_t pos = 12;
  // Chunks are word aligned; a truncated last chunk is read as far as it goes.
  while (pos + 8 <= bytes.size()) {
    const char* head = bytes.data() + pos;
    size_t size = U32(head + 4);
    // Cannot wrap below zero, because the loop condition guarantees the 8 header bytes.
    size_t avail = bytes.size() - pos - 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return fail("short fmt chunk");
      format = U16(head + 8);
      channels = U16(head + 10);
      rate = static_cast<int>(U32(head + 12));
      bits = U16(head + 22);
      // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the GUID.
      if (format == 0xFFFE && size >= 40 && avail >= 40) format = U16(head + 32);
    } else if (std::memcmp(head, "data", 4) == 0) {
      data = head + 8;
      // If the header declares 1000 bytes and 600 remain, 600 are used and the clip is marked
      // truncated.
      dataSize = size < avail ? size : avail;
      truncated = size > avail;
    }
    if (size > avail) break;
    // Odd sizes carry a pad byte: a 5-byte chunk moves pos by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  // Zero is the starting value, so it stands for a format chunk that was never met.
  if (format == 0) return fail("no fmt chunk");
  if (format != 1) return fail("not PCM");
  if (channels < 1 || channels > 2) return fail("only mono and stereo are supported");
  if (rate < 4000 || rate > 192000) return fail("unsupported sample rate");
  if (bits != 8 && bits != 16) return fail("only 8 and 16 bit samples are supported");
  if (!data) return fail("no data chunk");

  auto clip = std::shared_ptr<AudioClip>(new AudioClip());  // filled here, shared as const
  clip->name_ = std::move(name);
  clip->sampleRate_ = rate;
  clip->channels_ = channels;
  clip->truncated_ = truncated;
  size_t bytesPerFrame = static_cast<size_t>(channels) * (bits / 8);
  // Division drops an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames of 4 bytes,
  // and the last 2 bytes are ignored.
  size_t frames = dataSize / bytesPerFrame;
  clip->samples_.resize(frames * channels);
  // 8-bit samples are unsigned with silence at 128, so they are centred and then scaled up: 0
  // becomes -32768, 128 becomes 0 and 255 becomes 32512.
  for (size_t i = 0; i < frames * channels; ++i) {
    if (bits == 16)
      clip->samples_[i] = static_cast<int16_t>(U16(data + 2 * i));
    else
      clip->samples_[i] = static_cast<int16_t>((static_cast<unsigned char>(data[i]) - 128) << 8);
  }
  clip->serial_ = g_nextSerial++;
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::LoadKey(std::string_view key, std::string& error) {
  auto bytes = AssetCatalogue::Read(key, error);
  if (!bytes) return nullptr;
  return FromWav(std::move(*bytes), AssetCatalogue::BaseName(key), error);
}

std::shared_ptr<const AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
  auto bytes = Files::ReadFile(path);
  if (!bytes) {
    error = "audio clip file \"" + path + "\" cannot be read";
    return nullptr;
  }
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Cuts only the last extension, and leaves a name such as ".wav" whole because its only dot
  // comes first.
  if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return FromWav(std::move(*bytes), std::move(name), error);
}

}  // namespace tt
