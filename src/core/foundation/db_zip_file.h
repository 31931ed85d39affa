#pragma once

#include <QString>

namespace CommonUtils {

// Developer tool: packs the database file <folder>/<name>.db into <folder>/<name>.txt as a gzip
// stream, the form in which the initial database ships. The name is reduced to its base name; an
// existing packed file is replaced as a whole (never left half written). Throws std::runtime_error
// when the name is unusable, the database cannot be read or the packed file cannot be written.
void createDbZipFile(const QString &name, const QString &folder);

} // namespace CommonUtils
