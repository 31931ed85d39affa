#pragma once

#include <QByteArray>
#include <QString>

#include <map>

class Database;

// Writes an application's standard configuration files: its menu paths and their form fields as
// the tuples the standard configuration loader reads (one file of menu paths, one of form fields).
namespace StandardConfigWriter {

struct Files {
    QByteArray menuPaths;   // {"MenuPath": [tuple, ...]}
    QByteArray formFields;  // {"MenuFormField": [tuple, ...]}
};

// The menu paths whose application code is `applicationCode`, with their form fields, as read
// from `db` (in id order). Throws DbError when the tables cannot be read.
[[nodiscard]] Files write(Database &db, const QString &applicationCode);

// The sample application's standard set by asset path, written from the sample configuration.
[[nodiscard]] std::map<QString, QByteArray> sampleApplicationFiles();

} // namespace StandardConfigWriter
