/*
 * Checks AES-128 segment sealing with position IVs and padding, key generation and hex helpers. It
 * also checks sealing an fMP4 folder in place together with the key line added to its playlist,
 * and the playlist readers for segment names, bandwidth, total duration and the first key's IV.
 */
#include "internal/transcode/segment_cipher.h"

#include <gtest/gtest.h>

#include "internal/platform/base/hex.h"
#include "internal/transcode/content_key.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/tests/media.h"

namespace tavo::transcode {
namespace {

const std::string kKey = "0123456789abcdef";

TEST(CipherTest, SegmentsRoundTripWithPadding) {
  const std::string clear(32, 'v');
  auto sealed = encryptSegment(clear, kKey, positionIV(3));
  ASSERT_TRUE(sealed.ok());
  // 32 clear bytes are two whole blocks, and the padding adds a third full block.
  EXPECT_EQ(sealed->size(), 48u);
  EXPECT_EQ(*DecryptSegment(*sealed, kKey, 3), clear);
  // Decrypting with another position's IV may fail on the padding or give other bytes, and either
  // outcome must differ from the clear text.
  EXPECT_NE(DecryptSegment(*sealed, kKey, 4).ok() ? *DecryptSegment(*sealed, kKey, 4) : "", clear);
  EXPECT_EQ(DecryptSegment("", kKey, 0).error().message(), "分片长度不对");
  // Sealed data that is empty, or not a whole number of 16-byte blocks, is refused before
  // decryption.
  EXPECT_EQ(DecryptSegment(std::string(17, 'x'), kKey, 0).error().message(), "分片长度不对");
  // Even empty input seals to one block of padding.
  EXPECT_EQ(encryptSegment("", kKey, positionIV(0))->size(), 16u);

  auto key = NewKey();
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key->Bytes.size(), 16u);
  EXPECT_EQ(key->Hex, lowerHex(key->Bytes));
  EXPECT_EQ(*hexDecode("0A0b"), std::string("\x0a\x0b"));
  EXPECT_FALSE(hexDecode("0g").ok());
  // 258 is 0x0102, so the position sits big-endian in the IV's last bytes.
  EXPECT_EQ(positionIV(258)[14], 1);
  EXPECT_EQ(positionIV(258)[15], 2);
}

TEST(CipherTest, FMP4FolderAndKeyLine) {
  test::Scratch dir;
  test::writeText(dir / "index.m3u8",
                  "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:1,\n00000.m4s\n#EXTINF:1,\n00001.m4s\n\n\n");
  test::writeText(dir / "00000.m4s", std::string(32, 'a'));
  test::writeText(dir / "00001.m4s", std::string(5, 'b'));
  auto text = EncryptFMP4(dir.path(), kKey);
  ASSERT_TRUE(text.ok()) << text.error().message();
  EXPECT_EQ(
      *text,
      "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-KEY:METHOD=AES-128,URI=\"key\"\n#EXTINF:1,\n00000.m4s\n"
      "#EXTINF:1,\n00001.m4s\n");
  // The 5-byte segment sealed to one block and opens with the IV of its position, 1.
  EXPECT_EQ(*DecryptSegment(test::readText(dir / "00001.m4s"), kKey, 1), std::string(5, 'b'));
  EXPECT_EQ(test::readText(dir / "00000.m4s").size(), 48u);
  EXPECT_EQ(withKeyLine("#EXTM3U\n00000.m4s\n").error().message(), "fMP4 播放列表里没有 EXT-X-MAP");
}

TEST(CipherTest, PlaylistReaders) {
  test::Scratch dir;
  test::writeText(dir / "a.ts", std::string(1000, 'x'));
  test::writeText(dir / "b.ts", std::string(3000, 'x'));
  const std::string m3u8 =
      "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"key\",IV=0x0000000000000000000000000000000a\n"
      "#EXTINF:2.0,\na.ts\n#EXTINF:0.5,\n  b.ts  \n#EXTINF:x,\nmissing.ts\n";
  // Names are trimmed, and they are listed even when the file is missing or the duration cannot be
  // read.
  EXPECT_EQ(Segments(m3u8), (std::vector<std::string>{"a.ts", "b.ts", "missing.ts"}));
  const Rates r = Bandwidth(dir.path(), m3u8);
  EXPECT_EQ(r.Bytes, 4000);
  EXPECT_EQ(r.Average, 12800);  // 32000 bits over 2.5 s
  EXPECT_EQ(r.Peak, 12800);     // the 0.5 s segment is too short to count; a.ts gives 4000
  // The unreadable duration of missing.ts adds nothing, so the total is 2.0 plus 0.5.
  EXPECT_DOUBLE_EQ(playlistSeconds(m3u8), 2.5);
  // The IV attribute ends in 0x0a.
  EXPECT_EQ((*firstKeyIV(m3u8))[15], 10);
  // A key line without an IV attribute gives nothing.
  EXPECT_FALSE(firstKeyIV("#EXT-X-KEY:METHOD=AES-128,URI=\"key\"\n"));
}

}  // namespace
}  // namespace tavo::transcode
