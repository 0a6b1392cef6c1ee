// The library's version record, kept in an ELF note section (.note.orb.version) where
// `readelf -p .note.orb.version` shows it. It is no symbol, so the library still exports
// only its four entry points. The note is named "ORB", type 1; its text is a list of
// NUL-terminated entries: the file and product version as written and as numbers, and the
// mark of a library that registers itself.

#include <cstddef>
#include <cstdint>

namespace {

constexpr char kVersionText[] = "FileVersion=" ORB_VERSION_TEXT
                                "\0"
                                "ProductVersion=" ORB_VERSION_TEXT
                                "\0"
                                "FileVersionNumber=" ORB_VERSION_NUMBER
                                "\0"
                                "ProductVersionNumber=" ORB_VERSION_NUMBER
                                "\0"
                                "OLESelfRegister";

constexpr uint32_t kVersionNoteType = 1;

// An ELF note: name and description sizes, type, then name and description, each padded
// to four bytes.
struct VersionNote {
    uint32_t nameSize;
    uint32_t descriptionSize;
    uint32_t type;
    char name[4];
    char description[(sizeof(kVersionText) + 3) / 4 * 4];
};

constexpr VersionNote makeVersionNote() {
    VersionNote note{
        sizeof("ORB"), sizeof(kVersionText), kVersionNoteType, {'O', 'R', 'B', '\0'}, {}};
    for (std::size_t i = 0; i < sizeof(kVersionText); ++i) {
        note.description[i] = kVersionText[i];
    }
    return note;
}

[[gnu::used, gnu::section(".note.orb.version"),
  gnu::aligned(4)]] constinit const VersionNote kVersionNote = makeVersionNote();

}  // namespace
