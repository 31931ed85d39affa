/*
 * Creates child menu paths between top-level paths that are linked by a key name. It loads the
 * top-level paths of one application and type with their fields, groups them by primary key name,
 * and keeps the names that at least two paths share. Each path having a field of such a name then
 * gets a child for every other path in that group, stored at once together with copies of its
 * fields. The work runs as a coroutine that regularly gives control back to the event loop.
 */
#include "core/generation/shared_key_children.h"

#include "core/db/local_data_repository.h"
#include "core/foundation/enum_text.h"
#include "core/foundation/ordered_map.h"
#include "core/generation/generation_tables.h"
#include "core/metadata/menu_path_query.h"
#include "core/metadata/menu_path_repository.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QSet>

#include <chrono>

Q_LOGGING_CATEGORY(lcSharedKeys, "pontum.generation.sharedkeys")

namespace {

// Pairs looked at between two visits of the event loop.
constexpr int kPairsPerSlice = 25;

// Reads the new id from a save's answer and returns false for a missing answer, one with an
// "error" member, or an id that is not a positive whole number. The id goes through text, so it
// may arrive as a number or a string. The output is meaningful only when the result is true.
bool savedId(const std::optional<Value> &answer, qint64 &id)
{
    if (!answer || !answer->is_object() || answer->contains("error"))
        return false;
    const Value *v = value::find(*answer, "id");
    if (!v)
        return false;
    const QString text = value::toQString(*v);
    bool ok = false;
    id = text.toLongLong(&ok);
    return ok && id > 0;
}

// Built on first use and then kept. The begin and end come from separate calls, so the table
// function must return the same container each time.
const QSet<QString> &nonLinking()
{
    static const QSet<QString> names(generation_tables::nonLinkingKeyNames().cbegin(),
                                     generation_tables::nonLinkingKeyNames().cend());
    return names;
}

} // namespace

// Builds the key part of a child's URL from the primary key fields. Keys orderId and lineId give
// "(orderId={{orderId}},lineId={{lineId}})", and a path without primary keys gives "()".
QString EbsImport::keyFilter(const MenuPath::FieldList &fields)
{
    QStringList pieces;
    for (const auto &field : fields) {
        if (field && field->isPrimaryKey.value_or(false)) {
            const QString name = field->name.value_or(QString());
            pieces << name + QStringLiteral("={{") + name + QStringLiteral("}}");
        }
    }
    return QLatin1Char('(') + pieces.join(QLatin1Char(',')) + QLatin1Char(')');
}

QCoro::Task<EbsImport::Outcome> EbsImport::createMenuPathsWithParentPathForAll(QString applicationCode, EntityType kind,
                                                                            GenerationProgress::Sink progress)
{
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    const QString kindText = toValue(kind);
    Outcome outcome;

    // A path is top-level when its URL equals its parent URL, which also keeps children made by
    // earlier runs out of the list.
    MenuPathQuery topLevelQuery{Condition::equals(Column::type, value::fromQString(kindText)),
                                Condition::equals(Column::applicationCode, value::fromQString(applicationCode)),
                                Condition::sameAs(Column::pathUrl, Column::parentPathUrl)};
    MenuPath::PathList paths;
    for (MenuPath &path : MenuPathRepository::find(topLevelQuery))
        paths.append(std::make_shared<MenuPath>(std::move(path)));
    outcome.topLevelPaths = static_cast<int>(paths.size());

    std::vector<qint64> ids;
    for (const auto &path : paths) {
        if (path->id)
            ids.push_back(*path->id);
    }
    // The fields of all paths are fetched in one call and then handed out by id. A path without
    // stored fields keeps an empty list and is passed over later.
    const auto storedFields = MenuPathRepository::getMenuFieldsOf(ids);
    for (const auto &path : paths) {
        if (!path->id)
            continue;
        if (const auto it = storedFields.find(*path->id); it != storedFields.end()) {
            for (const MenuFormField &field : it->second)
                path->formFields.append(std::make_shared<MenuFormField>(MenuFormField::withCopy(field)));
            // withCopy drops the id; the copies are stored later as new rows anyway.
        }
    }

    // Key name -> the top-level paths having it as primary key, in the order met.
    OrderedMap<QString, MenuPath::PathList> shared;
    for (const auto &path : paths) {
        for (const auto &field : path->formFields) {
            // Names in the non-linking table are left out even when they are primary keys, so
            // sharing one of them creates no children.
            if (!field->isPrimaryKey.value_or(false) || !field->name || nonLinking().contains(*field->name))
                continue;
            shared[*field->name].append(path);
        }
    }
    OrderedMap<QString, MenuPath::PathList> linking;
    for (auto it = shared.cbegin(); it != shared.cend(); ++it) {
        // A key held by a single path has no partner to link to.
        if (it.value().size() >= 2)
            linking.insert(it.key(), it.value());
    }

    int pairs = 0;
    const int total = static_cast<int>(paths.size());
    int done = 0;
    for (const auto &p : paths) {
        ++done;
        if (p->formFields.isEmpty())
            continue;
        // Any field of the parent counts here, not just its primary keys. An invoice with an
        // ordinary customerId field is thus linked to the paths keyed by customerId, provided at
        // least two of them exist.
        for (const auto &f : p->formFields) {
            const QString keyName = f->name.value_or(QString());
            if (!linking.contains(keyName))
                continue;
            const MenuPath::PathList entry = linking.value(keyName);
            for (const auto &c : entry) {
                const QString filter = keyFilter(c->formFields);
                // A path that has the key itself is also in the group and must not become its own
                // child.
                if (c->id == p->id)
                    continue;
                // Every pair looked at counts towards a slice, found children included.
                if (++pairs % kPairsPerSlice == 0) {
                    if (progress)
                        progress(GenerationProgress{QStringLiteral("Creating child paths"), done, total});
                    // A sleep of zero suspends the coroutine so that pending events are handled
                    // before the next pair. It happens at pairs 25, 50 and so on.
                    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                }
                // Parent code first, so "Orders" and "Lines" give "Orders_Lines" in one direction
                // and "Lines_Orders" in the other, as two separate children.
                const QString childCode = p->pathCode.value_or(QString()) + QLatin1Char('_') + c->pathCode.value_or(QString());
                MenuPathQuery existing{Condition::equals(Column::type, value::fromQString(kindText)),
                                       Condition::equals(Column::parentPathUrl, value::fromQString(p->pathUrl.value_or(QString()))),
                                       Condition::equals(Column::parentPathCode, value::fromQString(p->pathCode.value_or(QString()))),
                                       Condition::equals(Column::pathCode, value::fromQString(childCode))};
                // Makes the run repeatable. It also covers two paths that share several keys: the
                // child stored for the first key is found when the second one is reached.
                if (!MenuPathRepository::find(existing).empty())
                    continue;
                MenuPath child = MenuPath::withCopy(*c);
                child.pathCode = childCode;
                // The child opens the partner's URL narrowed by the partner's own keys, for
                // example "Lines(lineId={{lineId}})", with the placeholders left unfilled in the
                // stored text.
                child.pathUrl = c->pathUrl.value_or(QString()) + filter;
                child.parentPathCode = p->pathCode;
                child.parentPathUrl = p->pathUrl;
                ++outcome.created;
                qCInfo(lcSharedKeys).noquote() << "Child To Be Created :" << outcome.created << " :"
                                               << child.parentPathUrl.value_or(QString()) << ":" << child.pathUrl.value_or(QString());
                qint64 childId = 0;
                // The child is stored before its fields because each copy needs the new id as its
                // menuPathId. Without a usable id the whole run stops with an exception.
                if (!savedId(LocalDataRepository::save(child, true), childId))
                    throw std::runtime_error("the child path " + childCode.toStdString() + " could not be stored");
                for (const auto &field : c->formFields) {
                    MenuFormField copy = MenuFormField::withCopy(*field);
                    copy.menuPathId = childId;
                    LocalDataRepository::save(copy, true);
                }
                qCInfo(lcSharedKeys).noquote() << "Create new menu" << child.parentPathUrl.value_or(QString());
            }
        }
    }
    qCDebug(lcSharedKeys) << "Total Child created" << outcome.created;
    co_return outcome;
}
