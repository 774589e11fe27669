#pragma once
// Reads a firmware file into the 128 KiB image that the upload writes into the display.
// Two kinds: Intel HEX text (name ends in ".hex", any case) and the encoded kind (any
// other name): Base64 of the HEX text passed through XorScramble with the firmware key.
// The first fault ends the reading with its message; nothing is written outside the image.
#include <cstddef>
#include <string>
#include <string_view>

namespace admin::firmware {

inline constexpr std::size_t kImageSize = 0x20000;
inline constexpr std::size_t kFileKeySize = 22;

inline constexpr char kMessageAccepted[] = "Файл успешно загружен: ";
inline constexpr char kMessageBadStructure[] = "Ошибка в структуре файла прошивки.";
inline constexpr char kMessageDamaged[] = "Файл поврежден. ";
inline constexpr char kMessageChecksum[] = "Файл поврежден. Ошибка подчсета контрольной суммы: ";
inline constexpr char kMessageAddressing[] = "Файл поврежден. Ошибка адресации памяти: ";
inline constexpr char kMessageRecordStructure[] = "Ошибка структуры файла: ";

enum class ImageReadOutcome {
  Accepted,    // read to its end-of-file record; the image is complete
  Refused,     // a fault in the content; the image is partly filled and must not be used
  Unreadable,  // the file could not be read; the message is the system's
};

struct ImageReadResult {
  ImageReadOutcome outcome = ImageReadOutcome::Refused;
  std::string message;  // UTF-8: the success text with the path, or the fault
  std::string image;    // kImageSize bytes, 0xFF where no record wrote

  bool Accepted() const { return outcome == ImageReadOutcome::Accepted; }
};

// Whether the name is read as plain Intel HEX: its last four characters are ".hex" in any case.
bool IsPlainHexName(std::string_view path);

// Reads file content already in memory. `path` (UTF-8) chooses the kind and goes into
// the success message as it stands.
ImageReadResult ReadImage(std::string_view path, std::string_view fileBytes, std::string_view fileKey);

// The largest file read: far above any real firmware file (an 8 KiB image is some 23 KB of
// Intel HEX, a full 128 KiB one some 370 KB), far below what could exhaust the memory.
inline constexpr std::size_t kMaxFirmwareFileSize = 16 * 1024 * 1024;

// Reads the file from disk first. A file that is no regular file (a FIFO, a device) or is
// larger than kMaxFirmwareFileSize is not read at all: Unreadable, with the reason.
ImageReadResult ReadImageFile(const std::string& path, std::string_view fileKey);

}  // namespace admin::firmware
