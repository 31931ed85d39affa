#pragma once

#include "core/foundation/value.h"
#include "core/metadata/menu_path.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Writes the REST interface of the Brelix ERP as OpenAPI 3.0.1 documents, one JSON file per
// module, from the local menu paths of application "Brelix" and their form fields. Made per run.
class NewRestDoc {
public:
    struct Options {
        QString outputFolder;  // receives brelix_<module>.json
        QString docsAddress;   // the documentation site the documents point at
        QString sampleServer;  // the sample server's base address
    };
    // A path with its stored form fields in sequence order.
    struct PathWithFields {
        MenuPath path;
        std::vector<MenuFormField> fields;
    };

    explicit NewRestDoc(Options options);

    // Module key -> title, in the order the documents are written.
    [[nodiscard]] static const std::vector<std::pair<QString, QString>> &moduleTitles();

    // The document of one module. Throws GenerationError for a path whose REST table name has no
    // "_" (its tag cannot be formed).
    [[nodiscard]] Value buildDocument(const QString &title, const std::vector<PathWithFields> &paths) const;

    // The paths of module `key`: application "Brelix", address starting with the key in any
    // letter case, in stored order, each with its fields.
    [[nodiscard]] static std::vector<PathWithFields> modulePaths(const QString &key);

    // One document per module, in table order; answers the files written. Throws on the first
    // module that fails (the documents before it stay written). `progress` hears each module.
    QStringList createFiles(const std::function<void(const QString &module, int done, int total)> &progress = {}) const;

    // The file of module `key` in the output folder.
    [[nodiscard]] QString filePath(const QString &key) const;

    static inline const QString kApplicationCode = QStringLiteral("Brelix");

private:
    Options m_options;
};
