// The CRC-32 of PNG chunks: known check values, and agreement with the
// definition worked bit by bit.

#include "export/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The definition: the reflected polynomial applied one bit at a time.
std::uint32_t BitwiseCrc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= std::uint8_t(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

TEST(Crc32, GivesTheKnownCheckValues) {
  struct TRow {
    const char* Name;
    std::string Bytes;
    std::uint32_t Crc;
  };
  const TRow rows[] = {
      {"nothing", "", 0x00000000u},
      {"one letter", "a", 0xE8B7BE43u},
      {"three letters", "abc", 0x352441C2u},
      {"the standard check string", "123456789", 0xCBF43926u},
      {"a sentence", "The quick brown fox jumps over the lazy dog", 0x414FA339u},
      // Every PNG ends with this chunk and this CRC.
      {"the type of the last PNG chunk", "IEND", 0xAE426082u},
      {"all ones", std::string(4, '\xFF'), 0xFFFFFFFFu},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(figure_export::Crc32(row.Bytes), row.Crc);
  }
}

TEST(Crc32, AgreesWithTheBitwiseDefinition) {
  std::mt19937 random(20080401);
  std::string all;
  for (int value = 0; value < 256; ++value) all += char(value);
  EXPECT_EQ(figure_export::Crc32(all), BitwiseCrc32(all));
  for (int round = 0; round < 200; ++round) {
    std::string bytes(std::size_t(random() % 300), '\0');
    for (char& byte : bytes) byte = char(random());
    SCOPED_TRACE(round);
    EXPECT_EQ(figure_export::Crc32(bytes), BitwiseCrc32(bytes));
  }
}

}  // namespace
