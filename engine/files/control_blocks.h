#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::files {

// Field types of the data file's field descriptors.
namespace field_type {
inline constexpr std::uint8_t kString = 3;
inline constexpr std::uint8_t kPictured = 4;
inline constexpr std::uint8_t kDecimal = 8;
}  // namespace field_type

// File attribute bits (header offset 2 and the control block's first word).
namespace attribute {
inline constexpr std::uint16_t kLocked = 0x0001;
inline constexpr std::uint16_t kOwner = 0x0002;
inline constexpr std::uint16_t kScrambled = 0x0004;
inline constexpr std::uint16_t kMemo = 0x0008;
inline constexpr std::uint16_t kForeign = 0x0010;
inline constexpr std::uint16_t kReuseDeleted = 0x0020;
inline constexpr std::uint16_t kCreate = 0x0080;
}  // namespace attribute

// Key flag bits of a key descriptor and key control block.
namespace key_flag {
inline constexpr std::uint8_t kIndex = 0x01;
inline constexpr std::uint8_t kDuplicates = 0x10;
inline constexpr std::uint8_t kUpperCase = 0x20;
inline constexpr std::uint8_t kIndexBlanks = 0x40;
}  // namespace key_flag

// Status byte bits of a record slot.
namespace slot_bit {
inline constexpr std::uint8_t kAdded = 0x01;
inline constexpr std::uint8_t kRewritten = 0x04;
inline constexpr std::uint8_t kDeleted = 0x10;
}  // namespace slot_bit

// Position flags of a record file (control block, run-time part).
namespace position {
inline constexpr std::uint8_t kAtStart = 0x01;
inline constexpr std::uint8_t kAtEnd = 0x02;
inline constexpr std::uint8_t kCurrentValid = 0x04;
inline constexpr std::uint8_t kStartPending = 0x08;
inline constexpr std::uint8_t kNextHere = 0x20;
inline constexpr std::uint8_t kPreviousHere = 0x40;
inline constexpr std::uint8_t kFlushAfterChange = 0x80;
}  // namespace position

// The open state (control block, run-time part): open, and opened read-only.
namespace open_state {
inline constexpr std::uint8_t kExclusive = 0x01;
inline constexpr std::uint8_t kReadOnly = 0x80;
}  // namespace open_state

// SET's mode (control block, run-time part).
namespace set_mode {
inline constexpr std::uint8_t kRecordOrder = 1;
inline constexpr std::uint8_t kKeyOrder = 2;
}  // namespace set_mode

inline constexpr std::uint32_t kHeaderBytes = 85;
inline constexpr std::uint32_t kFieldDescriptorBytes = 27;
inline constexpr std::uint32_t kKeyDescriptorBytes = 19;
inline constexpr std::uint32_t kKeyComponentBytes = 6;
inline constexpr std::uint32_t kRecordPrefixBytes = 5;

// The bytes of a key descriptor with its components.
inline std::uint32_t key_descriptor_size(const std::uint8_t* d) { return kKeyDescriptorBytes + kKeyComponentBytes * d[0]; }

// Offsets of the file control block's fields.
namespace fcb {
inline constexpr int kAttributes = 0;         // 2
inline constexpr int kDescriptorBytes = 2;    // 4
inline constexpr int kDataOffset = 6;         // 4
inline constexpr int kFieldCount = 10;        // 2
inline constexpr int kPictureCount = 12;      // 2
inline constexpr int kArrayCount = 14;        // 2
inline constexpr int kRecordLength = 16;      // 2
inline constexpr int kKeyCount = 18;          // 1
inline constexpr int kRecordName = 19;        // 12
inline constexpr int kSecondName = 31;        // 12
inline constexpr int kPrefix = 43;            // 3
inline constexpr int kSecondPrefix = 46;      // 3
inline constexpr int kMemoInfo = 49;          // 2
inline constexpr int kMemoLength = 51;        // 2
inline constexpr int kHandle = 53;            // 2
inline constexpr int kScrambleKey = 55;       // 2
inline constexpr int kOpenState = 57;         // 1
inline constexpr int kPositionFlags = 58;     // 1
inline constexpr int kSecondFlags = 59;       // 1, then 2 spare
inline constexpr int kLastOperation = 62;     // 1
inline constexpr int kPrefixBuffer = 63;      // 5
inline constexpr int kCurrentRecord = 68;     // 4
inline constexpr int kSequencePosition = 72;  // 4
inline constexpr int kRecordCount = 76;       // 4
inline constexpr int kDeletedCount = 80;      // 4
inline constexpr int kDeletedHead = 84;       // 4
inline constexpr int kLastLive = 88;          // 4
inline constexpr int kFirstLive = 92;         // 4
inline constexpr int kSetMode = 96;           // 1
inline constexpr int kSetSymbol = 97;         // 2
inline constexpr int kChangeTime = 99;        // 4
inline constexpr int kChangeDate = 103;       // 4
inline constexpr int kHoldTimeout = 107;      // 4
inline constexpr int kHeaderLock = 111;       // 4
inline constexpr int kStampAtSet = 115;       // 4
inline constexpr int kNodeBuffer = 119;       // 4
inline constexpr int kKeyEntryIndex = 123;    // 1
inline constexpr int kKeyNode = 124;          // 4
inline constexpr int kRecordBuffer = 128;     // 16
inline constexpr int kRecordCache = 144;      // 16
inline constexpr int kDescriptorTables = 160;  // variable
}  // namespace fcb

// Offsets of the key control block's fields.
namespace kcb {
inline constexpr int kHandle = 0;           // 2
inline constexpr int kDeclaredFlags = 2;    // 1
inline constexpr int kOpen = 3;             // 1
inline constexpr int kFileFlags = 4;        // 1
inline constexpr int kNodeCapacity = 5;     // 1
inline constexpr int kDepth = 6;            // 2
inline constexpr int kRoot = 8;             // 4
inline constexpr int kEntryCount = 12;      // 4
inline constexpr int kNodeCount = 16;       // 4
inline constexpr int kCached = 20;          // 4
inline constexpr int kLastEntryRecord = 24;  // 4
inline constexpr int kFirstEntryRecord = 28;  // 4
inline constexpr int kLastLeaf = 32;        // 4
inline constexpr int kInsertionHint = 36;   // 4
inline constexpr int kRootBuffer = 40;      // 4
inline constexpr int kNodeCache = 44;       // 4
inline constexpr int kSavedKey = 48;        // 4
inline constexpr int kEntryBuffer = 52;     // 4
inline constexpr int kSize = 56;
}  // namespace kcb

// A FILE declaration as the dictionary states it.
struct FieldDeclaration {
    std::string name;  // with prefix, "INV:DATE_PURCH"
    std::uint8_t type = field_type::kString;
    std::uint16_t offset = 0;
    std::uint16_t length = 0;
    std::uint8_t digits = 0;
    std::uint8_t places = 0;
    std::uint16_t picture = 0;  // 1-based picture descriptor number, 0 none
};

struct KeyComponentDeclaration {
    std::uint8_t type = field_type::kString;
    std::uint16_t field_number = 0;  // 1-based
    std::uint16_t offset = 0;
    std::uint8_t length = 0;
};

struct KeyDeclaration {
    std::string name;  // "INV:INVEN_KEY"
    std::uint8_t flags = key_flag::kDuplicates | key_flag::kUpperCase;
    std::vector<KeyComponentDeclaration> components;
    std::uint8_t length() const;
};

struct FileDeclaration {
    std::string label;       // "INVENTOR"
    std::string disk_name;   // "INVENTOR.DAT"
    std::string prefix;      // "INV"
    std::string record_name = "RECORD";
    std::uint16_t attributes = attribute::kCreate | attribute::kReuseDeleted;
    std::uint16_t data_length = 0;
    std::vector<FieldDeclaration> fields;
    std::vector<KeyDeclaration> keys;
    std::vector<std::string> pictures;  // picture texts with their delimiters, "P##/##P"
};

// The 27-byte field descriptor, the key descriptor with its components, and
// the picture descriptor as the data file holds it (2-byte L + 1, text, 0).
std::vector<std::uint8_t> field_descriptor(const FieldDeclaration& field);
std::vector<std::uint8_t> key_descriptor(const KeyDeclaration& key);
std::vector<std::uint8_t> file_picture_descriptor(const std::string& picture);

// The file control block as the declaration provides it: the header image,
// zeroed run-time fields and the descriptor tables (pictures one byte shorter).
std::vector<std::uint8_t> build_file_control_block(const FileDeclaration& file);
// The key control block, zero-filled but for the declared flags.
std::vector<std::uint8_t> build_key_control_block(const KeyDeclaration& key);

}  // namespace velmora::files
