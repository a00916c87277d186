#pragma once
// CRC-32 as PNG chunks (and zlib, gzip, zip) carry it: the reflected
// polynomial 0xEDB88320, the register started at and finally xored with all
// ones. A PNG chunk's CRC is that of its type and data, not of its length.

#include <cstdint>
#include <string_view>

namespace figure_export {

std::uint32_t Crc32(std::string_view bytes);

}  // namespace figure_export
