#include "core/generation/post_generation_rules.h"

#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/generation/generation_tables.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QHash>
#include <QLoggingCategory>

#include <unordered_map>

Q_LOGGING_CATEGORY(lcPostRules, "pontum.generation.rules")

namespace {

using FieldPtr = std::shared_ptr<MenuFormField>;

QString likePrefix(const QString &prefix)
{
    QString escaped;
    for (const QChar c : prefix) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped + QLatin1Char('%');
}

const QStringList *keyFieldsOf(const QString &pathUrl)
{
    for (const auto &[url, keys] : generation_tables::pathKeyFields()) {
        if (url == pathUrl)
            return &keys;
    }
    return nullptr;
}

bool savedWell(const std::optional<Value> &answer)
{
    return answer && !(answer->is_object() && answer->contains("error"));
}

bool saveField(const MenuFormField &field)
{
    const bool saved = savedWell(LocalDataRepository::save(field, false));
    if (!saved)
        qCWarning(lcPostRules) << "field" << field.name.value_or(QString()) << "could not be saved";
    return saved;
}

bool savePath(const MenuPath &path)
{
    const bool saved = savedWell(LocalDataRepository::save(path, false));
    if (!saved)
        qCWarning(lcPostRules) << "menu path" << path.pathCode.value_or(QString()) << "could not be saved";
    return saved;
}

QString lastCodePart(const QString &code)
{
    const qsizetype at = code.lastIndexOf(QLatin1Char('_'));
    return at < 0 ? code : code.mid(at + 1);
}

bool containsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.cbegin(), words.cend(), [&](const QString &w) { return text.contains(w); });
}

} // namespace

PostGenerationRules::PostGenerationRules(QString applicationCode, std::optional<QString> pathPrefix)
    : m_applicationCode(std::move(applicationCode)), m_pathPrefix(std::move(pathPrefix))
{
}

void PostGenerationRules::takeWrittenFields(const MetadataStatements::Written &written)
{
    if (!written.firstFieldId) {
        m_written.reset();
        return;
    }
    // In place: the copies are the run's own, and a new object per field cost more than its reading.
    qint64 id = *written.firstFieldId;
    for (const auto &field : written.writtenFields)
        *field = MetadataStatements::storedForm(*field, id++);
    m_written = written.writtenFields;
    m_storedBefore = written.fieldIdsBefore;
}

MenuPath::PathList PostGenerationRules::readWorkingList() const
{
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    MenuPathQuery query{Condition::equals(Column::applicationCode, value::fromQString(m_applicationCode))};
    if (m_pathPrefix)
        query.where(Condition::likeEscaped(Column::pathUrl, value::fromQString(likePrefix(*m_pathPrefix))));
    query.orderBy(Column::id);
    MenuPath::PathList paths;
    for (MenuPath &path : MenuPathRepository::find(query))
        paths.append(std::make_shared<MenuPath>(std::move(path)));

    // In id order: the fields stored before a run's own, then (when handed in) the run's own,
    // whose ids all lie above those.
    std::unordered_map<qint64, MenuPath::FieldList> fieldsOf;
    bool readWell = true;
    try {
        MenuPathRepository::eachApplicationFieldRow(
            DbConnection::instance().database(), m_applicationCode,
            [&fieldsOf](const Value &row) {
                auto field = std::make_shared<MenuFormField>(MenuFormField::fromMap(row));
                if (field->menuPathId)
                    fieldsOf[*field->menuPathId].append(std::move(field));
            },
            m_written ? std::optional<qint64>(m_storedBefore) : std::nullopt);
    } catch (const std::exception &e) {
        qCWarning(lcPostRules) << "the stored fields could not be read:" << e.what();
        readWell = false;
    }
    // A read that broke off leaves out every row after the one it failed on, the run's own included.
    if (m_written && readWell) {
        for (const auto &field : *m_written) {
            if (field->menuPathId)
                fieldsOf[*field->menuPathId].append(field);
        }
    }
    for (const auto &path : paths) {
        MenuPath::FieldList fields;
        if (path->id) {
            if (auto it = fieldsOf.find(*path->id); it != fieldsOf.end())
                fields = it->second;
        }
        path->formFields = fields;
        if (!path->entityDefinition)
            path->entityDefinition = std::make_shared<EntityDefinition>();
        path->entityDefinition->formFields = std::make_shared<EntityDefinition::FieldList>(fields);
    }
    return paths;
}

PostGenerationRules::Outcome
PostGenerationRules::completePostMenuPathActions(const std::function<void(const QString &step)> &progress)
{
    if (progress)
        progress(QStringLiteral("Reading the stored paths"));
    Outcome outcome;
    const MenuPath::PathList paths = readWorkingList();
    for (const Step &step : steps(paths, outcome, progress))
        step();
    return outcome;
}

std::vector<PostGenerationRules::Step>
PostGenerationRules::steps(const MenuPath::PathList &paths, Outcome &outcome,
                           const std::function<void(const QString &step)> &progress) const
{
    std::vector<Step> out;
    const auto tell = [&out, progress](const char *step) {
        if (progress)
            out.push_back([progress, step] { progress(QString::fromLatin1(step)); });
    };
    // A rule that looks at one path at a time runs over a few paths per step.
    const auto perPaths = [&](void (PostGenerationRules::*rule)(const MenuPath::PathList &, Outcome &) const) {
        for (qsizetype start = 0; start < paths.size(); start += kPathsPerStep) {
            out.push_back([this, rule, &paths, &outcome, start] {
                (this->*rule)(paths.mid(start, kPathsPerStep), outcome);
            });
        }
    };
    out.push_back([&paths, &outcome] { outcome.paths = static_cast<int>(paths.size()); });
    tell("Linking lists of values");
    perPaths(&PostGenerationRules::updateMenuPathsFromLovList);
    tell("Linking select lists");
    perPaths(&PostGenerationRules::updateMenuPathsFromSelectList);
    if (m_localSchema && m_localSchema->postPaths) {
        tell("Adding post paths");
        out.push_back([&paths, &outcome] {
            const PostProgramPaths::Outcome added = PostProgramPaths::createPostPaths(paths);
            outcome.addedPaths += added.paths;
            outcome.addedFields += added.fields;
        });
    }
    tell("Detaching children of view objects");
    // Looks for each view object's children among all paths: one step.
    out.push_back([this, &paths, &outcome] { deleteChildForViewObjects(paths, outcome); });
    tell("Withdrawing posts");
    perPaths(&PostGenerationRules::updatePathsDoesNotAllowPost);
    if (m_localSchema && m_localSchema->programs) {
        tell("Adding program paths");
        out.push_back([this, &outcome] {
            const PostProgramPaths::Outcome added = PostProgramPaths::writeProgramPaths(*m_localSchema->programs);
            outcome.addedPaths += added.paths;
            outcome.addedFields += added.fields;
        });
    }
    return out;
}

void PostGenerationRules::updateMenuPathsFromLovList(const MenuPath::PathList &paths, Outcome &outcome) const
{
    const LovTable &table = localKind() ? LovTable::local() : LovTable::business();
    const bool copyApplicationCode = m_localSchema.has_value();
    for (const auto &path : paths) {
        const QStringList *keys = keyFieldsOf(path->pathUrl.value_or(QString()));
        const QStringList keyFieldNames = keys ? *keys : QStringList();
        if (!path->entityDefinition || !path->entityDefinition->formFields)
            continue;
        const EntityDefinition::FieldList fields = *path->entityDefinition->formFields;
        for (const FieldPtr &field : fields) {
            if (!field)
                continue;
            switch (FieldReview::reviewAndUpdateField(*field, keyFieldNames, table, path->pathUrl.value_or(QString()),
                                                      copyApplicationCode)) {
            case FieldReview::Outcome::linked:
                if (saveField(*field))
                    ++outcome.linkedFields;
                break;
            case FieldReview::Outcome::skippedShortName:
                ++outcome.skippedFields;
                break;
            case FieldReview::Outcome::unchanged:
                break;
            }
        }
    }
}

void PostGenerationRules::updateMenuPathsFromSelectList(const MenuPath::PathList &paths, Outcome &outcome) const
{
    const auto &entries = localKind() ? generation_tables::localSelectEntries() : generation_tables::businessSelectEntries();
    QStringList names;
    for (const auto &entry : entries)
        names << entry.fieldName;
    for (const auto &path : paths) {
        for (const FieldPtr &field : path->formFields) {
            if (!field || !names.contains(field->name.value_or(QString())))
                continue;
            for (const auto &entry : entries) {
                if (entry.pathUrl != path->pathUrl)
                    continue;
                auto map = std::make_shared<Value>(Value::object());
                for (const auto &[key, shown] : entry.values)
                    (*map)[key.toStdString()] = shown.toStdString();
                field->selectList = map;
                if (m_localSchema) {
                    field->originalSelectList.reset();
                    field->inputType = InputType::select;
                }
                if (saveField(*field))
                    ++outcome.selectFields;
            }
        }
    }
}

void PostGenerationRules::deleteChildForViewObjects(const MenuPath::PathList &paths, Outcome &outcome) const
{
    const MenuPath::PathList pool = paths;
    const QStringList &neverDetached = generation_tables::neverDetachedChildren();
    QHash<QString, const QStringList *> stemsOf;
    for (const auto &[url, stems] : generation_tables::viewObjectChildStems())
        stemsOf.insert(url, &stems);
    for (const auto &path : paths) {
        const auto stems = stemsOf.constFind(path->pathUrl.value_or(QString()));
        if (!path->pathUrl || stems == stemsOf.constEnd())
            continue;
        MenuPath::PathList detached;
        for (const auto &child : pool) {
            if (child->parentPathUrl != path->pathUrl)
                continue;
            const QString code = child->pathCode.value_or(QString());
            const bool stays = (*stems)->contains(lastCodePart(code)) || child->pathUrl.value_or(QString()).contains(QLatin1Char('?'))
                || containsAny(code, neverDetached);
            if (!stays)
                detached.append(child);
        }
        for (const auto &child : detached) {
            if (containsAny(child->parentPathCode.value_or(QString()), neverDetached))
                continue;
            child->parentPathUrl = QStringLiteral("XX_") + child->parentPathUrl.value_or(QString());
            child->parentPathCode = QStringLiteral("XX_") + child->parentPathCode.value_or(QString());
            child->sequence = 9999;
            if (savePath(*child))
                ++outcome.detachedChildren;
        }
    }
}

void PostGenerationRules::updatePathsDoesNotAllowPost(const MenuPath::PathList &paths, Outcome &outcome) const
{
    const QStringList &notPosted = generation_tables::pathsNotPosted();
    for (const auto &path : paths) {
        if (!path->pathUrl || !notPosted.contains(*path->pathUrl))
            continue;
        path->allowPost = 0;
        if (path->entityDefinition)
            path->entityDefinition->allowPost = 0;
        if (savePath(*path))
            ++outcome.withdrawnPosts;
    }
}
