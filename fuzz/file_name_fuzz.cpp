// File names from outside: whatever name a reply or a user gives, the file the app writes is one
// plain name inside the folder it chose: no separator, never "." or "..", no control character.
#include "fuzz_support.h"

#include "core/foundation/file_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Both slashes count as separators on every platform, so a backslash fails here even where the
// file system would allow it in a name.
bool isOneSafeComponent(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !FileUtils::isRefusedName(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    // The reads below consume the input in order, so reordering them changes what a saved input
    // means.
    fuzzing::Input input(data, size);
    const std::uint8_t choice = input.byte();
    // Remainders 0 to 10 become a purpose and 11 means none: 143 gives 11, and its high bit also
    // leaves out the name below.
    const std::optional<FilePurpose> purpose =
        choice % 12 == 11 ? std::nullopt : std::optional(static_cast<FilePurpose>(choice % 12));
    // The mask clears the sign bit, so the stamp is never negative.
    const qint64 stamp = input.i64() & 0x7fffffffffffLL;
    const std::optional<QString> given = choice & 0x80 ? std::nullopt : std::optional(input.text());

    if (given) {
        const std::optional<QString> base = FileUtils::baseName(*given);
        if (base) {
            // With separators unified, "a\b.txt" must yield "b.txt"; a base that starts
            // mid-component fails.
            QString separated = *given;
            separated.replace(QLatin1Char('\\'), QLatin1Char('/'));
            FUZZ_CHECK(separated.endsWith(QLatin1Char('/') + *base) || separated == *base, *given);
            FUZZ_CHECK(!base->contains(QLatin1Char('/')) && !base->contains(QLatin1Char('\\')) && *base != QLatin1String(".")
                           && *base != QLatin1String(".."),
                       *base);
        }
    }

    const QString name = FileUtils::fileNameFor(purpose, given, stamp);
    if (!FileUtils::isRefusedName(given))
        FUZZ_CHECK(isOneSafeComponent(name), name);

    FileLocations locations;
    locations.downloads = [] { return std::optional(folder.path()); };
    // Only the downloads location yields a folder, so a path for any purpose has to lie there.
    locations.temporary = [] { return std::optional<QString>(); };
    locations.documents = [] { return std::optional<QString>(); };
    locations.appSupport = [] { return std::optional<QString>(); };
    locations.clockMs = [stamp] { return stamp; };
    FileUtils files(locations);
    const std::optional<QString> path = files.getFileName(purpose, given);
    // A path must be missing exactly when the given name is refused.
    FUZZ_CHECK(path.has_value() == !FileUtils::isRefusedName(given));
    if (path) {
        const QFileInfo info(*path);
        FUZZ_CHECK(isOneSafeComponent(info.fileName()), *path);
        // A name that smuggled in a subfolder or ".." would change the cleaned parent path.
        FUZZ_CHECK(QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(folder.path()), *path);
    }
    return 0;
}
