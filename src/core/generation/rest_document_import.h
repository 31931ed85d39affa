#pragma once

#include "core/foundation/value.h"
#include "core/generation/developer_log.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/navigation_group.h"
#include "core/shell/metadata_generators.h"

#include <QCoro/QCoroTask>
#include <QString>

// Turns the Swagger 2.0 document of the Visma eAccounting API into menu paths, entity definitions
// and form fields of application "VismaAccounting": a top-level path per collection address that
// answers GET (fields from its GET response's schema), and a child path per array property of
// such a schema, coded "<parent>_<property>" so that two schemas with a member of the same name
// give two paths. The paths are built whole before the first is written, and written in one
// transaction.
class VismaEAccountImport {
public:
    struct [[gnu::abi_tag("cxx11")]] Outcome {
        int paths = 0;
        int childPaths = 0;
        int fields = 0;
        [[nodiscard]] QString summary() const;
    };

    static inline const QString kApplicationCode = QStringLiteral("VismaAccounting");

    // Reads the document at `address` (https, or http on a loopback address only; kept in the data
    // cache once read), builds the paths and writes them. Fails with the reason: a failed request,
    // a body that is no Swagger document, a schema it cannot read.
    [[nodiscard]] static QCoro::Task<Outcome> createMenus(QString address, GenerationProgress::Sink progress = {},
                                                          DeveloperLogSink log = {});

    // The paths of a document, top-level ones first, then the children; throws GenerationError.
    [[nodiscard]] static MenuPath::PathList buildPaths(const Value &document,
                                                       const QList<std::shared_ptr<NavigationGroup>> &groups,
                                                       int *childCount = nullptr);
    // The field of property `name` with schema `property`.
    [[nodiscard]] static MenuFormField getFormField(const QString &name, const Value &property, const QStringList &required);
};
