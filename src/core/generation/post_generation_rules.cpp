/*
 * Applies fixed rules to an application's stored menu paths and saves the paths and fields that
 * change. Reading gathers the working list in short pieces through repeated calls of next(), so a
 * caller can pause between them; steps() then cuts the rules into small closures to be run in
 * order. The rules work on shared objects in memory and save as they go, so a later rule sees what
 * an earlier one changed. A failed save is logged and left out of the counts in Outcome, and the
 * run goes on. completePostMenuPathActions does the reading and the steps in one go.
 */
#include "core/generation/post_generation_rules.h"

#include "core/db/db_connection.h"
#include "core/db/local_data_repository.h"
#include "core/db/row_pages.h"
#include "core/generation/generation_tables.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QHash>
#include <QLoggingCategory>

#include <unordered_map>

Q_LOGGING_CATEGORY(lcPostRules, "pontum.generation.rules")

namespace {

using FieldPtr = std::shared_ptr<MenuFormField>;

// Escapes the LIKE wildcards so that the prefix is taken literally: "gl_" becomes "gl\_%", where a
// bare "_" would match any one character. It has to be used with likeEscaped, which knows the
// backslash as escape.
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

// Returns a pointer into the table, or null when the address has no entry, which its caller reads
// as an empty list.
const QStringList *keyFieldsOf(const QString &pathUrl)
{
    for (const auto &[url, keys] : generation_tables::pathKeyFields()) {
        if (url == pathUrl)
            return &keys;
    }
    return nullptr;
}

// No answer at all and an object holding "error" both mean failure; any other answer counts as
// saved.
bool savedWell(const std::optional<Value> &answer)
{
    return answer && !(answer->is_object() && answer->contains("error"));
}

// Failure is logged and reported by the return value, and the field keeps its changes in memory
// either way.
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

// "Header_Line" gives "Line", and a code without "_" comes back whole.
QString lastCodePart(const QString &code)
{
    const qsizetype at = code.lastIndexOf(QLatin1Char('_'));
    return at < 0 ? code : code.mid(at + 1);
}

// Matches words anywhere inside the text, not just as whole parts; an empty word list matches
// nothing.
bool containsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.cbegin(), words.cend(), [&](const QString &w) { return text.contains(w); });
}

// The select list an entry gives, made once per entry. The icon lists hold every icon name: made
// by naming each key (which looks for it among the ones before it) one took tens of
// milliseconds, and it was made anew for every field. Here each key is looked up in a hash; a
// repeated key keeps its first place and takes the later text, as naming it again would. The
// entries are tables that live as long as the process.
const Value &selectListOf(const generation_tables::SelectEntry &entry)
{
    // The key is the address of the entry, so the same entry has to be passed each time.
    // References handed out stay valid when more lists are added, because an unordered_map does
    // not move its elements.
    static std::unordered_map<const generation_tables::SelectEntry *, Value> made;
    const auto [at, fresh] = made.try_emplace(&entry);
    if (fresh) {
        Value map = Value::object();
        // Writes straight to the object's member sequence, going round the key lookup. The hash
        // below must therefore be the one to keep keys unique.
        auto &members = map.get_ref<Value::object_t &>();
        std::unordered_map<QString, size_t> placeOf;
        for (const auto &[key, shown] : entry.values) {
            // The stored place is the index the key will get when it is new. Members are only
            // appended, so the index stays right: a=1, b=2, a=3 gives a=3, b=2.
            const auto [place, added] = placeOf.try_emplace(key, members.size());
            if (added)
                members.emplace_back(key.toStdString(), Value(shown.toStdString()));
            else
                (members.begin() + static_cast<std::ptrdiff_t>(place->second))->second = shown.toStdString();
        }
        at->second = std::move(map);
    }
    return at->second;
}

// How long a piece of the working list's reading runs before it lets its caller pause: well below
// a slice, since one stored field with an icon list alone takes several milliseconds to read.
constexpr std::chrono::milliseconds kReadingPiece{5};
// Stored field rows read from the database at a time (the rows, not yet made fields).
constexpr int kRowsPerPage = 256;

} // namespace

PostGenerationRules::PostGenerationRules(QString applicationCode, std::optional<QString> pathPrefix)
    : m_applicationCode(std::move(applicationCode)), m_pathPrefix(std::move(pathPrefix))
{
}

// Drives the pieces to the end without pausing, for callers that can wait.
MenuPath::PathList PostGenerationRules::readWorkingList() const
{
    Reading reading(*this);
    while (reading.next()) {
    }
    return reading.take();
}

PostGenerationRules::Reading::Reading(const PostGenerationRules &rules, const MetadataStatements::Written *written)
    : m_rules(rules)
{
    // Without a first field id, the run's own fields are not taken from memory, and the database
    // read then covers all fields of the application.
    if (written && written->firstFieldId) {
        m_written = written->writtenFields;
        m_firstWrittenId = *written->firstFieldId;
        m_storedBefore = written->fieldIdsBefore;
    }
}

// Defaulted here, where row_pages.h is included, because deleting the object behind m_pages needs
// the complete RowPages type.
PostGenerationRules::Reading::~Reading() = default;

// The steady clock does not jump when the system time is set, so a piece can neither end early nor
// hang on for that reason.
bool PostGenerationRules::Reading::pieceIsOver() const
{
    return std::chrono::steady_clock::now() - m_pieceStart >= kReadingPiece;
}

// Does one piece of work and returns true while more remains. It has to be called until it returns
// false; before that the paths have no fields and take() would give an unfinished list.
bool PostGenerationRules::Reading::next()
{
    m_pieceStart = std::chrono::steady_clock::now();
    switch (m_stage) {
    case Stage::paths: {
        using Column = MenuPathQuery::Column;
        using Condition = MenuPathQuery::Condition;
        MenuPathQuery query{Condition::equals(Column::applicationCode, value::fromQString(m_rules.m_applicationCode))};
        // Without a prefix, the whole application is read.
        if (m_rules.m_pathPrefix)
            query.where(Condition::likeEscaped(Column::pathUrl, value::fromQString(likePrefix(*m_rules.m_pathPrefix))));
        query.orderBy(Column::id);
        for (MenuPath &path : MenuPathRepository::find(query))
            m_paths.append(std::make_shared<MenuPath>(std::move(path)));
        m_stage = Stage::written;
        return true;
    }
    case Stage::written:
        // In place: the copies are the run's own, and a new object per field cost more than its reading.
        while (m_written && m_converted < m_written->size() && !pieceIsOver()) {
            // The id follows from the position: with a first id of 500, the field at index 2 gets
            // 502. This holds only while the list keeps the order in which the fields were
            // written.
            auto &field = (*m_written)[m_converted];
            *field = MetadataStatements::storedForm(*field, m_firstWrittenId + m_converted);
            ++m_converted;
        }
        // Time ran out before the list did. The stage stays, and the next call goes on from
        // m_converted.
        if (m_written && m_converted < m_written->size())
            return true;
        m_stage = Stage::stored;
        return true;
    case Stage::stored:
        readStored();
        // Both conditions count: after the last page, rows may still be waiting to be made into
        // fields.
        if (!(m_pagesDone && m_rows.empty()))
            return true;
        m_stage = Stage::together;
        return true;
    case Stage::together:
        putTogether();
        m_stage = Stage::done;
        // The list is put together in the same call that returns false, so take() may follow at
        // once.
        return false;
    case Stage::done:
        return false;
    }
    return false;
}

// In id order: the fields stored before a run's own, then (when handed in) the run's own, whose
// ids all lie above those. A page is read when the rows read before are all made fields.
void PostGenerationRules::Reading::readStored()
{
    try {
        // The next page waits for an empty buffer, which keeps the number of waiting rows to one
        // page.
        if (m_rows.empty() && !m_pagesDone) {
            if (!m_pages) {
                QString where = QStringLiteral("p.application_code = ?1");
                SqlParams params{value::fromQString(m_rules.m_applicationCode)};
                // The run's own fields are already in memory; the limit keeps the query from
                // bringing them a second time.
                if (m_written) {
                    where += QStringLiteral(" AND f.id <= ?2");
                    // Must be pushed second, since the position in the list matches ?2.
                    params.push_back(Value(m_storedBefore));
                }
                m_pages = std::make_unique<RowPages>(QStringLiteral("f.*"),
                                                     QStringLiteral("menu_form_field AS f JOIN menu_path AS p ON p.id = f.menu_path_id"),
                                                     where, QStringLiteral("f.id"), std::move(params));
            }
            m_pagesDone = !m_pages->readNext(DbConnection::instance().database(), kRowsPerPage,
                                             [this](Value &&row) { m_rows.push_back(std::move(row)); });
        }
    } catch (const std::exception &e) {
        // Rows that reached the buffer before the failure are still made into fields below, and
        // the list is completed with what there is.
        qCWarning(lcPostRules) << "the stored fields could not be read:" << e.what();
        // A read that broke off leaves out every row after the one it failed on, the run's own
        // included; the rows before it are kept.
        m_readWell = false;
        m_pagesDone = true;
    }
    // Tests the time after the work, so at least one waiting row is handled per call. Otherwise a
    // slow page read could use up the whole piece and the reading would make no headway.
    do {
        if (m_rows.empty())
            return;
        auto field = std::make_shared<MenuFormField>(MenuFormField::fromMap(m_rows.front()));
        m_rows.pop_front();
        // A field without a path id belongs to no path and is dropped.
        if (field->menuPathId)
            m_fieldsOf[*field->menuPathId].append(std::move(field));
    } while (!pieceIsOver());
}

void PostGenerationRules::Reading::putTogether()
{
    // Appended after the stored fields, which keeps each path's fields in id order. After a broken
    // read they are left out, so the list does not skip over a gap.
    if (m_written && m_readWell) {
        for (const auto &field : *m_written) {
            if (field->menuPathId)
                m_fieldsOf[*field->menuPathId].append(field);
        }
    }
    // A path without an id or without fields gets an empty list.
    for (const auto &path : m_paths) {
        MenuPath::FieldList fields;
        if (path->id) {
            if (auto it = m_fieldsOf.find(*path->id); it != m_fieldsOf.end())
                fields = it->second;
        }
        path->formFields = fields;
        // From here on each path has a definition.
        if (!path->entityDefinition)
            path->entityDefinition = std::make_shared<EntityDefinition>();
        // Holds the same field objects as path->formFields, so a rule may go through either list
        // and its changes show in both.
        path->entityDefinition->formFields = std::make_shared<EntityDefinition::FieldList>(fields);
    }
}

// Moves the list out, so it can be taken once.
MenuPath::PathList PostGenerationRules::Reading::take()
{
    return std::move(m_paths);
}

PostGenerationRules::Outcome
PostGenerationRules::completePostMenuPathActions(const std::function<void(const QString &step)> &progress)
{
    if (progress)
        progress(QStringLiteral("Reading the stored paths"));
    Outcome outcome;
    const MenuPath::PathList paths = readWorkingList();
    // `paths` and `outcome` must outlive this loop, because the steps hold references to them.
    for (const Step &step : steps(paths, outcome, progress))
        step();
    return outcome;
}

// Only builds the steps; nothing is changed or counted until they are run. The caller must keep
// this object, `paths` and `outcome` alive until the last step has run, and run the steps in the
// order given.
std::vector<PostGenerationRules::Step>
PostGenerationRules::steps(const MenuPath::PathList &paths, Outcome &outcome,
                           const std::function<void(const QString &step)> &progress) const
{
    std::vector<Step> out;
    // Takes a copy of `progress`, so the caller's function object may go once steps() has
    // returned. The text is kept as a pointer and must be a string literal.
    const auto tell = [&out, progress](const char *step) {
        if (progress)
            out.push_back([progress, step] { progress(QString::fromLatin1(step)); });
    };
    // A rule that looks at one path at a time runs over a few paths per step.
    const auto perPaths = [&](void (PostGenerationRules::*rule)(const MenuPath::PathList &, Outcome &) const,
                              qsizetype perStep = kPathsPerStep) {
        // mid() cuts the last group short by itself: 10 paths at 4 per step start at 0, 4 and 8,
        // and the last step has 2. The group holds the same path objects, so the rule's changes
        // reach `paths`.
        for (qsizetype start = 0; start < paths.size(); start += perStep) {
            out.push_back([this, rule, &paths, &outcome, start, perStep] {
                (this->*rule)(paths.mid(start, perStep), outcome);
            });
        }
    };
    out.push_back([&paths, &outcome] { outcome.paths = static_cast<int>(paths.size()); });
    tell("Linking lists of values");
    perPaths(&PostGenerationRules::updateMenuPathsFromLovList);
    tell("Linking select lists");
    // One path per step, because a select list can hold every icon name and saving such fields
    // takes long.
    perPaths(&PostGenerationRules::updateMenuPathsFromSelectList, 1);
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
    // The local kind and the business kind have separate tables of lists of values.
    const LovTable &table = localKind() ? LovTable::local() : LovTable::business();
    const bool copyApplicationCode = m_localSchema.has_value();
    for (const auto &path : paths) {
        // A path without key fields in the table is still reviewed, just with no key names.
        const QStringList *keys = keyFieldsOf(path->pathUrl.value_or(QString()));
        const QStringList keyFieldNames = keys ? *keys : QStringList();
        if (!path->entityDefinition || !path->entityDefinition->formFields)
            continue;
        const EntityDefinition::FieldList fields = *path->entityDefinition->formFields;
        for (const FieldPtr &field : fields) {
            if (!field)
                continue;
            // The review changes the field in place and reports what it did. Only a linked field
            // is saved, and it is counted only when the save succeeds; one skipped for its short
            // name is counted without a save.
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
    // As with the lists of values, the kind decides which table is used.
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
                // Each field gets its own copy, so a later change to one field's list cannot reach
                // the cached list or another field.
                field->selectList = std::make_shared<Value>(selectListOf(entry));
                // With a local schema the earlier list is cleared and the field becomes a select,
                // whatever input type it had.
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

// Nothing is removed from the database. A child that should not hang under its view gets a parent
// address and code marked with "XX_", which no longer match the view, and is saved that way.
void PostGenerationRules::deleteChildForViewObjects(const MenuPath::PathList &paths, Outcome &outcome) const
{
    const MenuPath::PathList pool = paths;
    const QStringList &neverDetached = generation_tables::neverDetachedChildren();
    QHash<QString, const QStringList *> stemsOf;
    for (const auto &[url, stems] : generation_tables::viewObjectChildStems())
        stemsOf.insert(url, &stems);
    for (const auto &path : paths) {
        const auto stems = stemsOf.constFind(path->pathUrl.value_or(QString()));
        // The test for an unset address matters: two unset optionals compare equal, so such a path
        // would take every path without a parent as its child.
        if (!path->pathUrl || stems == stemsOf.constEnd())
            continue;
        MenuPath::PathList detached;
        for (const auto &child : pool) {
            if (child->parentPathUrl != path->pathUrl)
                continue;
            const QString code = child->pathCode.value_or(QString());
            // A child stays if one of three holds: its last code part is among the view's stems,
            // its address carries a query, or its code contains one of the protected words. With
            // stem "Line", the child "HeaderV_Line" stays.
            const bool stays = (*stems)->contains(lastCodePart(code)) || child->pathUrl.value_or(QString()).contains(QLatin1Char('?'))
                || containsAny(code, neverDetached);
            if (!stays)
                detached.append(child);
        }
        for (const auto &child : detached) {
            // The protected words count in the parent's code too, which keeps all children of such
            // a parent.
            if (containsAny(child->parentPathCode.value_or(QString()), neverDetached))
                continue;
            // The mark is set in memory as well as stored, so another path of the same address
            // does not pick up the child again and "XX_" is not put on twice.
            child->parentPathUrl = QStringLiteral("XX_") + child->parentPathUrl.value_or(QString());
            child->parentPathCode = QStringLiteral("XX_") + child->parentPathCode.value_or(QString());
            child->sequence = 9999;
            if (savePath(*child))
                ++outcome.detachedChildren;
        }
    }
}

// Closes posting for the paths named in the table, compared by exact address. A path without an
// address is passed over.
void PostGenerationRules::updatePathsDoesNotAllowPost(const MenuPath::PathList &paths, Outcome &outcome) const
{
    const QStringList &notPosted = generation_tables::pathsNotPosted();
    for (const auto &path : paths) {
        if (!path->pathUrl || !notPosted.contains(*path->pathUrl))
            continue;
        path->allowPost = 0;
        // The definition carries a flag of its own, which is kept equal to the path's.
        if (path->entityDefinition)
            path->entityDefinition->allowPost = 0;
        // Counts successful saves, so a path that was already closed is saved and counted as well.
        if (savePath(*path))
            ++outcome.withdrawnPosts;
    }
}
