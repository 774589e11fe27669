#pragma once
// The byte scramble shared by the legacy password record and the encoded firmware files,
// and the reader of the legacy password record.
#include <string>
#include <string_view>

namespace admin {

// Output byte n (from 1) = input byte n XOR key byte ((n-1) mod K)+1 XOR low 8 bits of 2n,
// of n>>7 and of n>>15. Its own inverse. The key should hold at least one byte; an empty
// key leaves only the position terms.
std::string XorScramble(std::string_view bytes, std::string_view key);

// The password held in a legacy stored value (Base64 text in the ANSI code page of a
// record: header, key, scrambled UTF-16LE text, checksum); empty when it is unreadable.
std::u16string DecodePassword(std::string_view text);

}  // namespace admin
