#pragma once

#include "core/foundation/value.h"
#include "core/shell/metadata_generators.h"
#include "core/generation/post_generation_rules.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/zandoro_application.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The local-schema generator's two optional passes (post paths, program paths), off unless
// switched on; they run at their places among the rules, inside the run's transaction.
struct LocalSchemaPasses {
    bool postPaths = false;
    bool programPaths = false;
};

// Generates the menu metadata of one installed application from the column descriptors that a
// back-end instance of it serves at <base path>/DbInfo: a menu path per REST table, a form field
// per column, the child paths between them, stored as menu_path and menu_form_field rows, then
// the post-generation rules over what was stored.
//
// Made per run and dropped. Its coroutines own a copy of it (no coroutine runs on `this`).
// The writes of a run are one transaction: a refused batch or a failing rule leaves the tables
// as they were. The descriptors are turned into paths in slices, yielding to the event loop in
// between, so the window keeps answering; the writes run in slices too, inside a long write that
// refuses every other write until the run ends, so none can slip into the run's transaction.
class CreateRestApi {
public:
    // The prefix that selects the generated paths for the post-generation rules.
    static inline const QString kPathPrefix = QStringLiteral("Am");

    explicit CreateRestApi(std::optional<ZandoroApplication> application, GenerationProgress::Sink progress = {},
                           std::function<int(int bound)> randomIndex = {});

    struct Outcome {
        int descriptors = 0;
        int paths = 0;
        int fields = 0;
        PostGenerationRules::Outcome rules;
        // "N menu paths and M form fields created for <application>".
        [[nodiscard]] QString summary(const QString &applicationName) const;
    };

    // The whole run against <base path>/DbInfo.
    [[nodiscard]] QCoro::Task<Outcome> createAllMenuPaths() const;
    // The run over descriptor rows given instead of fetched: the local database's own tables,
    // with the local-schema rules and the application's kind `localSchemaKind`. The rules run over
    // all of the application's stored paths afterwards.
    [[nodiscard]] QCoro::Task<Outcome> createMenusFrom(std::vector<Value> rows, EntityType localSchemaKind,
                                                       LocalSchemaPasses passes = {}) const;
    // The descriptors served at `url` (the application's DbInfo when not given). Only a 2xx reply
    // whose body holds a non-empty list counts, and only that is kept in the data cache; anything
    // else fails with GenerationError naming why.
    [[nodiscard]] QCoro::Task<std::vector<Value>> getMenuDataFromServer(QString url) const;

    // The in-memory part of a run: one path per REST table (fields sorted by sequence), in the
    // order the tables first appear. Throws GenerationError for a descriptor without a text table
    // or column name.
    [[nodiscard]] MenuPath::PathList buildMenuPaths(const std::vector<Value> &descriptors) const;
    // The passes over built paths: view-object rules, shared-key children, defined children.
    [[nodiscard]] MenuPath::PathList linkPaths(MenuPath::PathList paths) const;
    // Writes the paths and runs the rules, in one transaction written in slices (a long write,
    // core/db/long_write.h): the event loop turns in between, and writes from elsewhere are
    // refused until it ends. Throws on a refused write; nothing is kept then.
    // `programs`: what the program-path pass writes, read before (local schema only).
    [[nodiscard]] QCoro::Task<Outcome> store(MenuPath::PathList paths,
                                             std::optional<std::vector<PostProgramPaths::Program>> programs = std::nullopt) const;

    [[nodiscard]] const std::optional<ZandoroApplication> &application() const { return m_application; }

private:
    static QCoro::Task<Outcome> runCreate(CreateRestApi self, QString url);
    static QCoro::Task<Outcome> runRows(CreateRestApi self, std::vector<Value> descriptors);
    static QCoro::Task<Outcome> runStore(CreateRestApi self, MenuPath::PathList paths,
                                         std::optional<std::vector<PostProgramPaths::Program>> programs);
    static QCoro::Task<std::vector<Value>> fetch(CreateRestApi self, QString url);
    void tell(const QString &step, int done = 0, int total = 0) const;
    [[nodiscard]] QString dbInfoUrl() const;

    std::optional<ZandoroApplication> m_application;
    GenerationProgress::Sink m_progress;
    std::function<int(int)> m_randomIndex;
    std::optional<EntityType> m_localSchemaKind;
    LocalSchemaPasses m_localPasses;
};
