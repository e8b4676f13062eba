#pragma once
// Who and where: user and computer names, and the file check code shown in the About box.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// GBK, cut to 15 bytes.
std::string userName();
std::string computerName();  // host name up to the first dot

// CRC-16 (polynomial 0x1021, initial 0, no reflection, no final XOR) of each 512-byte block,
// summed mod 65536; 0 when the file does not open.
std::uint16_t fileCrc16(const std::string& path);
std::uint16_t crc16Block(std::string_view block);

// PBKDF2-HMAC-SHA256 for stored credentials (an iteration count of 0 counts as 1).
std::string sha256(std::string_view data);  // 32 raw bytes
std::string pbkdf2Sha256(std::string_view password, std::string_view salt, unsigned iterations,
                         std::size_t length);
// n bytes from the kernel's random source (getrandom); throws std::system_error if it fails.
std::string randomBytes(std::size_t n);
// Compares in time that depends only on the lengths.
bool constantTimeEqual(std::string_view a, std::string_view b);

// A stored password: "KVH1", the iteration count (uint32, little-endian), a random 16-byte salt
// and the 32-byte PBKDF2-HMAC-SHA256 of the password's bytes. Throws as randomBytes does.
std::string hashPassword(std::string_view password, unsigned iterations = 60000);
// Whether `stored` has the form of such a record (size, marker, a sound iteration count).
bool isPasswordRecord(std::string_view stored);
// Whether `password` is the one `stored` was made from, compared in constant time; nullopt
// when `stored` is no such record.
std::optional<bool> passwordMatches(std::string_view password, std::string_view stored);

}  // namespace plat
