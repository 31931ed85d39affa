#include "core/generation/create_rest_api.h"

#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/db/long_write.h"
#include "core/foundation/string_extension.h"
#include "core/generation/connector_fetch.h"
#include "core/generation/descriptor_reading.h"
#include "core/generation/field_derivation.h"
#include "core/generation/menu_path_derivation.h"
#include "core/generation/metadata_statements.h"
#include "core/generation/path_passes.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/cache_state.h"
#include "core/metadata/navigation_group.h"
#include "core/session/host_address.h"

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcCreateRestApi, "pontum.generation.restapi")

namespace {

// How long descriptors are turned into paths between two visits of the event loop: a count of
// them said nothing of the time, since a descriptor of the local schema takes far longer than
// one of a business system.
constexpr std::chrono::milliseconds kBuildingSlice{30};

// Form fields a store step frees between two checks of its slice's time.
constexpr qsizetype kFieldsFreedAtOnce = 8192;

QCoro::Task<void> yieldToEventLoop() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

const QString kGenerationWork = QStringLiteral("the metadata generation");

// Groups descriptors into one path per REST table, in the order the tables first appear.
class PathBuilder {
public:
    explicit PathBuilder(PathDerivationContext context) : m_context(std::move(context)) {}

    void add(const Value &d)
    {
        if (!d.is_object())
            return; // an item that is no descriptor is skipped
        const Value *table = value::find(d, "restTableName");
        const Value *column = value::find(d, "columnName");
        if (!table || !table->is_string())
            throw GenerationError(QStringLiteral("A column descriptor has no text \"restTableName\": %1").arg(value::dump(d)));
        if (!column || !column->is_string())
            throw GenerationError(QStringLiteral("A column descriptor has no text \"columnName\": %1").arg(value::dump(d)));
        const QString tableName = value::toQString(*table);
        std::optional<QString> moduleShort;
        if (const qsizetype cut = tableName.indexOf(QLatin1Char('_')); cut >= 0)
            moduleShort = tableName.left(cut);
        auto known = m_byTable.constFind(tableName);
        if (known == m_byTable.constEnd()) {
            m_counter += 10;
            auto path = MenuPathDerivation::createNewMenuPath(d, m_counter, moduleShort, m_context);
            path->entityDefinition->restTableName = tableName;
            m_byTable.insert(tableName, static_cast<int>(m_paths.size()));
            m_paths.append(path);
            return;
        }
        EntityDefinition &definition = *m_paths[*known]->entityDefinition;
        if (!definition.formFields)
            definition.formFields = std::make_shared<EntityDefinition::FieldList>();
        EntityDefinition::FieldList &fields = *definition.formFields;
        auto field = FieldDerivation::getFormField(d, 10 * static_cast<int>(fields.size()), moduleShort,
                                                   m_context.applicationCode,
                                                   m_context.localSchema ? std::optional<EntityType>(m_context.kind)
                                                                         : std::nullopt);
        if (!field)
            return;
        // The list is kept sorted by sequence; a new field goes after those of equal sequence.
        auto made = std::make_shared<MenuFormField>(std::move(*field));
        const int sequence = made->sequence.value_or(0);
        auto at = std::upper_bound(fields.begin(), fields.end(), sequence, [](int s, const auto &f) {
            return s < (f ? f->sequence.value_or(0) : 0);
        });
        fields.insert(at, made);
    }

    [[nodiscard]] MenuPath::PathList paths() const { return m_paths; }

private:
    PathDerivationContext m_context;
    QHash<QString, int> m_byTable;
    MenuPath::PathList m_paths;
    int m_counter = 10;
};

PathDerivationContext contextOf(const ZandoroApplication &application, const std::function<int(int)> &randomIndex,
                                const std::optional<EntityType> &localSchemaKind)
{
    CacheState &cache = CacheState::instance();
    if (cache.allNavGroups.isEmpty()) {
        for (auto &group : LocalDataRepository::getAllRecordsAsObjects<NavigationGroup>())
            cache.allNavGroups.append(std::make_shared<NavigationGroup>(std::move(group)));
    }
    PathDerivationContext context;
    context.applicationCode = application.code.value_or(QString());
    context.applicationName = application.name.value_or(QString());
    context.basePath = application.basePath.value_or(QString());
    context.kind = localSchemaKind.value_or(EntityType::oracleCloudSimilar);
    context.localSchema = localSchemaKind.has_value();
    context.navGroups = cache.allNavGroups;
    context.randomIndex = randomIndex;
    return context;
}

void logRepeatedCodes(const MenuPath::PathList &paths)
{
    QHash<QString, int> counts;
    QStringList order;
    for (const auto &path : paths) {
        const QString code = path->pathCode.value_or(QString());
        if (!counts.contains(code))
            order << code;
        ++counts[code];
    }
    for (const QString &code : order) {
        if (counts.value(code) > 1)
            qCInfo(lcCreateRestApi) << "More than 1:" << counts.value(code) << code;
    }
}

} // namespace

CreateRestApi::CreateRestApi(std::optional<ZandoroApplication> application, GenerationProgress::Sink progress,
                             std::function<int(int bound)> randomIndex)
    : m_application(std::move(application)), m_progress(std::move(progress)), m_randomIndex(std::move(randomIndex))
{
}

QString CreateRestApi::Outcome::summary(const QString &applicationName) const
{
    return QStringLiteral("%1 menu paths and %2 form fields created for %3").arg(paths).arg(fields).arg(applicationName);
}

void CreateRestApi::tell(const QString &step, int done, int total) const
{
    if (m_progress)
        m_progress(GenerationProgress{step, done, total});
}

QString CreateRestApi::dbInfoUrl() const
{
    return m_application->basePath.value_or(QString()) + QStringLiteral("/DbInfo");
}

QCoro::Task<CreateRestApi::Outcome> CreateRestApi::createAllMenuPaths() const
{
    return runCreate(*this, m_application ? dbInfoUrl() : QString());
}

QCoro::Task<std::vector<Value>> CreateRestApi::getMenuDataFromServer(QString url) const
{
    return fetch(*this, std::move(url));
}

QCoro::Task<std::vector<Value>> CreateRestApi::fetch(CreateRestApi self, QString url)
{
    if (!self.m_application)
        throw GenerationError(QStringLiteral("No application is given to generate menus for"));
    const ZandoroApplication &application = *self.m_application;
    if (!StringExtension::isNotNull(url))
        url = self.dbInfoUrl();
    const QString name = application.name.value_or(application.code.value_or(QString()));
    const std::vector<AppInstance> instances = LocalDataRepository::searchRecordsAsObjects<AppInstance>(
        Value{{"application_code", application.code.value_or(QString()).toStdString()}}, QStringLiteral("app_instance"),
        Value::object(), true);
    if (instances.empty())
        throw GenerationError(QStringLiteral("No instance of %1 is configured: add one to read its column descriptors").arg(name));
    auto instance = std::make_shared<AppInstance>(instances.front());
    // The one host rule: a port the instance keeps apart from its host name is part of the address.
    const QString address =
        session::getHostDetails(instance->type.value_or(EntityType::Others), instance.get()).value_or(QString()) +
        QLatin1Char('/') + url;

    CacheState &cache = CacheState::instance();
    if (const auto kept = cache.genericDataCacheWithUrl.constFind(address);
        kept != cache.genericDataCacheWithUrl.constEnd() && kept->is_array() && !kept->empty()) {
        std::vector<Value> cached(kept->begin(), kept->end());
        co_return cached;
    }

    self.tell(QStringLiteral("Reading the column descriptors"));
    auto fetching = ConnectorFetch::fetchOrSayWhy(instance, address, QStringLiteral("The column descriptors"));
    const std::optional<Value> body = co_await std::move(fetching);
    if (!body)
        throw GenerationError(QStringLiteral("The reply of %1 is not JSON").arg(address));
    const Value *list = body->is_object() ? value::find(*body, "result") : &*body;
    if (!list || !list->is_array())
        throw GenerationError(QStringLiteral("The reply of %1 holds no list of column descriptors").arg(address));
    if (list->empty())
        throw GenerationError(QStringLiteral("The reply of %1 holds no column descriptors").arg(address));
    // Only a list worth generating from is kept: a failed or empty reply is asked again next time.
    CacheState::instance().genericDataCacheWithUrl.insert(address, *list);
    std::vector<Value> descriptors(list->begin(), list->end());
    co_return descriptors;
}

MenuPath::PathList CreateRestApi::buildMenuPaths(const std::vector<Value> &descriptors) const
{
    if (!m_application)
        throw GenerationError(QStringLiteral("No application is given to generate menus for"));
    PathBuilder builder(contextOf(*m_application, m_randomIndex, m_localSchemaKind));
    for (const Value &d : descriptors)
        builder.add(d);
    return builder.paths();
}

MenuPath::PathList CreateRestApi::linkPaths(MenuPath::PathList paths) const
{
    PathPasses::updateEntityViewObjects(paths);
    std::optional<PathPasses::LocalSchemaLinks> localLinks;
    if (m_localSchemaKind)
        localLinks = PathPasses::LocalSchemaLinks{*m_localSchemaKind == EntityType::local};
    paths = PathPasses::updateWithParentMenu(paths, localLinks);
    PathPasses::DefinedChildren defined(m_application ? m_application->code.value_or(QString()) : QString());
    paths = defined.addDefinedParentMenu(paths);
    logRepeatedCodes(paths);
    return paths;
}

QCoro::Task<CreateRestApi::Outcome> CreateRestApi::store(MenuPath::PathList paths,
                                                         std::optional<std::vector<PostProgramPaths::Program>> programs) const
{
    return runStore(*this, std::move(paths), std::move(programs));
}

QCoro::Task<CreateRestApi::Outcome> CreateRestApi::runStore(CreateRestApi self, MenuPath::PathList paths,
                                                            std::optional<std::vector<PostProgramPaths::Program>> programs)
{
    const QString code = self.m_application->code.value_or(QString());
    Outcome outcome;
    // One transaction, written in slices: the window answers in between, and writes from
    // elsewhere are refused until the run ends.
    LongWrite write(kGenerationWork);
    {
        auto pathWrite = std::make_unique<MetadataStatements::MenuPathWrite>(
            write.database(), paths, code,
            [&self](int done, int total) { self.tell(QStringLiteral("Writing menu paths and form fields"), done, total); });
        while (pathWrite->next()) {
            auto turn = write.pauseWhenDue();
            co_await std::move(turn);
        }
        MetadataStatements::Written written = pathWrite->take();
        outcome.paths = written.paths;
        outcome.fields = written.fields;
        // The local schema's run reviews every stored path of the application, not only generated ones.
        PostGenerationRules rules(code, self.m_localSchemaKind ? std::nullopt : std::optional<QString>(kPathPrefix));
        if (self.m_localSchemaKind)
            rules.setLocalSchema({*self.m_localSchemaKind == EntityType::local, self.m_localPasses.postPaths, std::move(programs)});
        {
            auto turn = write.pauseWhenDue();
            co_await std::move(turn);
        }
        self.tell(QStringLiteral("Reading the stored paths"));
        // The rules take the fields just written as they are instead of reading them back; stored
        // paths and the fields stored before this run are still read and reviewed. In pieces: with
        // 100,000 fields, or icon lists among the stored ones, one read froze the window.
        auto reading = std::make_unique<PostGenerationRules::Reading>(rules, &written);
        while (reading->next()) {
            auto turn = write.pauseWhenDue();
            co_await std::move(turn);
        }
        MenuPath::PathList working = reading->take();
        {
            const std::function<void(const QString &)> tellStep = [&self](const QString &step) { self.tell(step); };
            const std::vector<PostGenerationRules::Step> steps = rules.steps(working, outcome.rules, tellStep);
            for (const PostGenerationRules::Step &step : steps) {
                step();
                auto turn = write.pauseWhenDue();
                co_await std::move(turn);
            }
        }
        outcome.paths += outcome.rules.addedPaths;
        outcome.fields += outcome.rules.addedFields;

        // What the run held goes in slices of its own before the commit's: freed at once, 100,000
        // fields took about as long as the commit. Every holder of the fields but one goes first,
        // then the fields a share at a time.
        {
            auto turn = write.pause();
            co_await std::move(turn);
        }
        working.clear();
        reading.reset();
        {
            auto turn = write.pauseWhenDue();
            co_await std::move(turn);
        }
        pathWrite.reset();
        paths.clear();
        while (!written.writtenFields.isEmpty()) {
            const qsizetype kept = std::max<qsizetype>(0, written.writtenFields.size() - kFieldsFreedAtOnce);
            written.writtenFields.resize(kept);
            auto turn = write.pauseWhenDue();
            co_await std::move(turn);
        }
    }
    // The commit writes the pages out and waits for the disk: off the window's thread.
    auto committing = write.commitOffThread();
    co_await std::move(committing);
    co_return outcome;
}

QCoro::Task<CreateRestApi::Outcome> CreateRestApi::runCreate(CreateRestApi self, QString url)
{
    if (!self.m_application)
        throw GenerationError(QStringLiteral("No application is given to generate menus for"));
    auto fetching = fetch(self, url);
    std::vector<Value> descriptors = co_await std::move(fetching);
    auto run = runRows(std::move(self), std::move(descriptors));
    Outcome outcome = co_await std::move(run);
    co_return outcome;
}

QCoro::Task<CreateRestApi::Outcome> CreateRestApi::createMenusFrom(std::vector<Value> rows, EntityType localSchemaKind,
                                                                  LocalSchemaPasses passes) const
{
    CreateRestApi self = *this;
    self.m_localSchemaKind = localSchemaKind;
    self.m_localPasses = passes;
    return runRows(std::move(self), std::move(rows));
}

namespace {

// The records of a resource of the business system, or nothing when it answers none.
QCoro::Task<std::optional<std::vector<Value>>> readRecords(CreateRestApi generator, QString resource)
{
    std::optional<std::vector<Value>> out;
    try {
        auto fetching = generator.getMenuDataFromServer(std::move(resource));
        out = co_await std::move(fetching);
    } catch (const GenerationError &e) {
        qCInfo(lcCreateRestApi) << "no records:" << e.what();
    }
    co_return out;
}

PostProgramPaths::RecordsReader programReader(const CreateRestApi &generator)
{
    return [generator](QString resource) { return readRecords(generator, std::move(resource)); };
}

} // namespace

QCoro::Task<CreateRestApi::Outcome> CreateRestApi::runRows(CreateRestApi self, std::vector<Value> descriptors)
{
    if (!self.m_application)
        throw GenerationError(QStringLiteral("No application is given to generate menus for"));
    const int total = static_cast<int>(descriptors.size());
    MenuPath::PathList built;
    {
        PathBuilder builder(contextOf(*self.m_application, self.m_randomIndex, self.m_localSchemaKind));
        auto sliceStart = std::chrono::steady_clock::now();
        for (int i = 0; i < total; ++i) {
            builder.add(descriptors[static_cast<size_t>(i)]);
            if (i + 1 < total && std::chrono::steady_clock::now() - sliceStart >= kBuildingSlice) {
                self.tell(QStringLiteral("Building menu paths"), i + 1, total);
                co_await yieldToEventLoop();
                sliceStart = std::chrono::steady_clock::now();
            }
        }
        built = builder.paths();
    }
    // The descriptors are not needed any more: let go here rather than with the rest of the run,
    // right after its commit.
    std::vector<Value>().swap(descriptors);
    self.tell(QStringLiteral("Building menu paths"), total, total);
    self.tell(QStringLiteral("Linking parent and child paths"));
    co_await yieldToEventLoop();
    MenuPath::PathList paths = self.linkPaths(std::move(built));
    co_await yieldToEventLoop();

    // The programs are read from the business system before the run's transaction: its writes
    // then run without a break, the program paths among them.
    std::optional<std::vector<PostProgramPaths::Program>> programs;
    if (self.m_localSchemaKind && self.m_localPasses.programPaths) {
        self.tell(QStringLiteral("Reading the programs"));
        auto reading = PostProgramPaths::readPrograms(self.m_application->basePath.value_or(QString()), programReader(self));
        programs = co_await std::move(reading);
    }
    // Handed over: the store step lets the paths go before its commit.
    auto store = runStore(self, std::move(paths), std::move(programs));
    Outcome outcome = co_await std::move(store);
    outcome.descriptors = total;
    co_return outcome;
}
