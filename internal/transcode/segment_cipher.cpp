/*
 * Encrypts and decrypts HLS segments with AES-128-CBC and PKCS#7-style padding. An IV comes either
 * from a segment's key line or from its playlist position (positionIV). EncryptFMP4 encrypts every
 * fMP4 segment of a folder in place on up to eight threads. It then returns the playlist with a
 * key line added after the init map. Decryption checks the length and the final padding byte,
 * while decryptHead decrypts a prefix and leaves any padding in place.
 */
#include "internal/transcode/segment_cipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/platform/base/file_io.h"
#include "internal/transcode/playlist.h"

namespace tavo::transcode {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One CBC pass over whole blocks, in place, without OpenSSL's own padding: padding is added and
// checked here.
Error cbcInPlace(std::string& data, std::string_view key, const IV& iv, bool encrypt) {
  // AES-128 takes exactly 16 key bytes.
  if (key.size() != 16) return Error("密钥长度不对");
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                        reinterpret_cast<const unsigned char*>(key.data()), iv.data(),
                        encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
    return Error("AES 初始化失败");
  auto* p = reinterpret_cast<unsigned char*>(data.data());
  // 1 GiB is a multiple of 16, so every chunk stays block-aligned and CBC chaining carries across
  // the updates on the same context.
  constexpr std::size_t kChunk = std::size_t{1} << 30;  // EVP takes an int length
  for (std::size_t done = 0; done < data.size(); done += kChunk) {
    const int len = static_cast<int>(std::min(kChunk, data.size() - done));
    int n = 0;
    // With padding off and whole blocks, the output length equals the input length, so n needs no
    // check; the caller must supply whole blocks.
    if (EVP_CipherUpdate(ctx.get(), p + done, &n, p + done, len) != 1) return Error("AES 运算失败");
  }
  return {};
}

}  // namespace

Error encryptInPlace(std::string& data, std::string_view key, const IV& iv) {
  // Always 1 to 16 bytes: 100 bytes get 12 bytes of value 12, and 32 bytes get a full block of
  // 16s.
  const std::size_t pad = 16 - data.size() % 16;
  data.append(pad, static_cast<char>(pad));
  return cbcInPlace(data, key, iv, true);
}

IV positionIV(uint64_t position) {
  IV iv{};
  // The position fills the last eight bytes big-endian and the first eight stay zero; position 1
  // sets only iv[15] to 1.
  for (int i = 0; i < 8; ++i) iv[15 - i] = static_cast<unsigned char>(position >> (8 * i));
  return iv;
}

Result<std::string> encryptSegment(std::string_view clear, std::string_view key, const IV& iv) {
  std::string data;
  // Room for up to 16 padding bytes, so the append needs no regrowth.
  data.reserve(clear.size() + 16);
  data.append(clear);
  if (Error err = encryptInPlace(data, key, iv)) return err;
  return data;
}

Result<std::string> decryptWithIV(std::string_view data, std::string_view key, const IV& iv) {
  // Empty data and data that is not whole blocks are refused before any decryption.
  if (data.empty() || data.size() % 16) return Error("分片长度不对");
  std::string clear(data);
  if (Error err = cbcInPlace(clear, key, iv, false)) return err;
  const auto pad = static_cast<unsigned char>(clear.back());
  // Only the final byte is read; any value from 1 to 16 is stripped without looking at the bytes
  // before it.
  if (pad < 1 || pad > 16) return Error("填充不对，可能密钥错误");
  clear.resize(clear.size() - pad);
  return clear;
}

Result<std::string> decryptHead(std::string_view head, std::string_view key, const IV& iv) {
  // A trailing partial block is dropped (100 bytes decrypt as 96), and no padding is removed since
  // the real end may lie beyond the head.
  std::string clear(head.substr(0, head.size() - head.size() % 16));
  if (Error err = cbcInPlace(clear, key, iv, false)) return err;
  return clear;
}

Result<std::string> DecryptSegment(std::string_view data, std::string_view key, uint64_t position) {
  return decryptWithIV(data, key, positionIV(position));
}

Result<std::string> withKeyLine(std::string_view playlist) {
  std::string out;
  bool inserted = false;
  std::string_view rest = playlist;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    const auto line = rest.substr(0, nl);
    out.append(line);
    out += '\n';
    // The key line goes after the first map, so it covers the media segments that follow and not
    // the init section.
    if (!inserted && line.substr(0, 11) == "#EXT-X-MAP:") {
      out += "#EXT-X-KEY:METHOD=AES-128,URI=\"key\"\n";
      inserted = true;
    }
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  if (!inserted) return Error("fMP4 播放列表里没有 EXT-X-MAP");
  while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

Result<std::string> EncryptFMP4(const std::string& folder, std::string_view key) {
  auto playlist = readFile(folder + "/index.m3u8");
  if (!playlist) return playlist.error();
  // Checked before any thread starts, so no worker sees a bad key.
  if (key.size() != 16) return Error("密钥长度不对");
  const auto names = Segments(*playlist);
  std::atomic<std::size_t> next{0};
  std::mutex mu;
  Error first;
  std::atomic<bool> failed{false};
  auto worker = [&] {
    // The atomic counter hands each index to one worker; after any failure, no new index is taken.
    for (std::size_t i; !failed && (i = next++) < names.size();) {
      const std::string path = folder + "/" + names[i];
      Error err;
      auto data = readFile(path, 16);
      if (!data) err = data.error();
      // The segment's index in the playlist, counted from 0, becomes its IV.
      if (err.ok()) err = encryptInPlace(*data, key, positionIV(i));
      if (err.ok()) err = writeFile(path, *data, 0644);
      if (err) {
        std::lock_guard lock(mu);
        if (first.ok()) first = err;
        failed = true;
      }
    }
  };
  // Segment count, hardware threads (at least 1) and 8 bound the pool; the calling thread runs as
  // one worker, and with no segments no thread starts.
  const std::size_t threads =
      std::min<std::size_t>({names.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
  {
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
  }
  // Only the first error is returned; segments already written stay encrypted.
  if (first) return first;
  return withKeyLine(*playlist);
}

Result<std::string> decryptTS(const std::string& path, std::string_view key, const IV& iv) {
  auto data = readFile(path);
  if (!data) return data.error();
  auto clear = decryptWithIV(*data, key, iv);
  if (!clear) return clear.error();
  // The clear copy is written beside the source, readable by its owner only.
  const std::string out = path + ".plain.ts";
  if (Error err = writeFile(out, *clear, 0600)) return err;
  return out;
}

}  // namespace tavo::transcode
