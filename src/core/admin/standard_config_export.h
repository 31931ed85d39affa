#pragma once

#include "core/foundation/value.h"
#include "core/shell/metadata_generators.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class Database;

namespace ConfigTransfer {
class ExportFiles;
struct Options;
} // namespace ConfigTransfer

// Writes the standard configuration files of every application that is not local: its menu paths
// as files "pontum_<code>_<n>.txt" and their form fields as "pontum_<code>_mff_<n>.txt", the
// tuples the standard configuration loader reads. Values are written as stored: texts keep their
// parentheses, backslashes and line breaks (a quote inside is doubled), a missing value is NULL,
// and each tuple is built by column name, so the loader stores back exactly what was read.
namespace StandardConfigExport {

inline const QString kPathsExported = QStringLiteral("\nPontum Documents are successfully  exported to ");

// Tuples per file: the first file of an application holds `limit`, every further one limit + 1.
inline constexpr int kPathLimit = 10000;
inline constexpr int kFieldLimit = 100000;
struct Limits {
    int paths = kPathLimit;
    int fields = kFieldLimit;
};

// How many tuples each file of a group of `count` tuples holds, in file order.
[[nodiscard]] std::vector<int> fileSizes(int count, int limit);

// Writes every file, menu paths first; answers their paths in the order written.
QStringList writeAll(Database &db, ConfigTransfer::ExportFiles &files, Limits limits = {},
                     const GenerationProgress::Sink &progress = {});

// The action: writes every file and answers the success text listing them. Throws
// ConfigTransfer::TransferError with the whole message when it fails (files already written stay).
[[nodiscard]] QCoro::Task<QString> exportAll(ConfigTransfer::Options options, GenerationProgress::Sink progress);

} // namespace StandardConfigExport
