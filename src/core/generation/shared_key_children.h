#pragma once

#include "core/foundation/enums.h"
#include "core/metadata/menu_path.h"
#include "core/shell/metadata_generators.h"

#include <QCoro/QCoroTask>
#include <QString>

// Links the top-level paths of one application and back-end kind: every pair that has a primary
// key of the same name (not one of nonLinkingKeyNames) gets a child under each of the two,
// filtered by the linked entity's keys, with copies of its stored fields. A child that already
// exists is not made again, so a second run adds nothing. Keeps no state.
class EbsImport {
public:
    struct Outcome {
        int topLevelPaths = 0;
        int created = 0;
    };

    // Completes when every pair is done; fails with the first error (children stored before it
    // stay). Yields to the event loop between pairs so the window keeps answering.
    [[nodiscard]] static QCoro::Task<Outcome> createMenuPathsWithParentPathForAll(QString applicationCode, EntityType kind,
                                                                                GenerationProgress::Sink progress = {});

    // "(a={{a}},b={{b}})": one piece per primary-key field, in field order.
    [[nodiscard]] static QString keyFilter(const MenuPath::FieldList &fields);
};
