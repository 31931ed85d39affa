/*
 * Turns typed words into menu cards. The text loses its filler words in searchText, becomes a LIKE
 * pattern in pattern, and findCards runs that against the stored menu paths and builds a card from
 * each row. getSearchResult is the service entry that flattens those cards into plain values.
 * startRule stands apart from this path: it judges the raw text and starts no search itself.
 * install must run before the service can be reached through QuickSearchServices.
 */
#include "core/dashboard/menu_quick_search.h"

#include "core/dashboard/module_menus.h"
#include "core/foundation/capital_words.h"
#include "core/foundation/user_text.h"
#include "core/metadata/app_instance.h"
#include "core/metadata/entity_definition.h"
#include "core/metadata/menu_path.h"
#include "core/metadata/menu_path_repository.h"
#include "core/session/session_state.h"

#include <QLoggingCategory>

#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcQuickSearch, "pontum.quicksearch")

const QStringList &fillerWords()
{
    static const QStringList words{QStringLiteral("open"), QStringLiteral("number"), QStringLiteral("search"),
                                   QStringLiteral("find"), QStringLiteral("name"),   QStringLiteral("for")};
    return words;
}

QString textOrNull(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("null"));
}

// The instance a card opens its menu with: the last loaded instance of the row's application,
// else the signed-in instance of its kind (and instance name).
std::shared_ptr<AppInstance> cardInstance(const MenuPath &row)
{
    const auto &loaded = SessionState::instance().loadedAppInstanceList;
    if (!loaded)
        throw std::runtime_error("the instances are not loaded yet");
    std::shared_ptr<AppInstance> found;
    // The loop has no early exit, so a later instance of the same application replaces an earlier
    // one.
    for (const std::shared_ptr<AppInstance> &instance : *loaded)
        if (instance && instance->instanceName && row.applicationCode && instance->applicationCode == row.applicationCode)
            found = instance;
    if (found)
        return found;
    try {
        // The definition can be dereferenced because cardOf has already thrown for a row without
        // one. A failed look-up costs the card only its instance; the card itself is still
        // offered.
        return SessionState::getAppInstance(row.entityDefinition->entityType, row.instanceName);
    } catch (const std::exception &e) {
        qCWarning(lcQuickSearch) << "no instance for the menu" << textOrNull(row.pathUrl) << ":" << e.what();
        return nullptr;
    }
}

// The card's title: the menu's label, address, group, module and id that it has, one " - " between
// them; an absent value is left out rather than shown as "null".
QString cardTitle(const QStringList &pieces)
{
    QStringList present;
    for (const QString &piece : pieces)
        if (!UserText::isEmptyDetail(piece))
            present << piece.trimmed();
    return present.join(QStringLiteral(" - "));
}

// Takes the row by value because prepareDefinition works on it and the card then owns it. The row
// is moved only in the return statement, after the label, instance and title have been read from
// it.
MenuSearchCard cardOf(MenuPath row)
{
    if (!row.entityDefinition)
        throw std::runtime_error("the menu " + textOrNull(row.pathUrl).toStdString() + " has no stored entity definition");
    MainDashBoardService::prepareDefinition(row);
    QString label = row.label.value_or(QString());
    // Rows with this generic label would look alike in the results, so the menu's address is used
    // to tell them apart.
    if (label.trimmed() == QLatin1String("List of Values"))
        label = QStringLiteral("LOV : ") + foundation::getCapitalWords(row.pathUrl.value_or(QString()));
    std::shared_ptr<AppInstance> instance = cardInstance(row);
    if (instance)
        label += QStringLiteral(" - ") + textOrNull(instance->applicationCode) + QStringLiteral("  ");
    // The pieces are trimmed on joining, so the blanks that end the label do not reach the title.
    // Label "Invoices", application "AP", address "invoices", module "AP" and id 12, with no
    // group, give "Invoices - AP - invoices - AP - 12".
    const QString title = cardTitle({label, row.pathUrl.value_or(QString()), row.navigationGroup.value_or(QString()),
                                     row.moduleName.value_or(QString()), row.id ? QString::number(*row.id) : QString()});
    return MenuSearchCard{std::make_shared<MenuPath>(std::move(row)), label, title, std::move(instance)};
}

Value valueOf(const MenuSearchCard &card)
{
    const MenuPath &row = *card.menuPath;
    Value result{{"title", toStd(card.title)},
                 {"label", toStd(card.label)},
                 {"pathUrl", toStd(row.pathUrl.value_or(QString()))},
                 {"moduleApi", toStd(row.moduleApi.value_or(QString()))},
                 {"description", toStd(row.description.value_or(QString()))},
                 {"menuPathId", row.id ? Value(*row.id) : Value(nullptr)}};
    if (card.instance && card.instance->instanceCode)
        result["instanceCode"] = toStd(*card.instance->instanceCode);
    return result;
}

} // namespace

QString MenuQuickSearch::searchText(const QString &typed)
{
    QString text;
    bool first = true;
    for (const QString &piece : typed.split(QLatin1Char(' '))) {
        const QString trimmed = piece.trimmed();
        // Whole words are compared, without regard to case: "Find open invoices for Acme" becomes
        // "invoices Acme", while "reopen" would stay.
        if (fillerWords().contains(trimmed.toLower()))
            continue;
        // The flag marks the first kept piece, so a filler word at the start leaves no leading
        // blank behind.
        text += first ? trimmed : QLatin1Char(' ') + trimmed;
        first = false;
    }
    return text;
}

QString MenuQuickSearch::pattern(const QString &searchText)
{
    // Works on a copy because replace changes the string in place. "invoices acme" becomes
    // "%invoices%acme%", so the words must occur in that order. Text made of filler words alone
    // arrives empty and gives "%%", which matches every value that is not null.
    QString spaced = searchText;
    return QLatin1Char('%') + spaced.replace(QLatin1Char(' '), QLatin1Char('%')) + QLatin1Char('%');
}

std::vector<MenuSearchCard> MenuQuickSearch::findCards(const QString &typed)
{
    // Only top-level menus are offered; the pattern is bound, never spliced into the statement.
    using Column = MenuPathQuery::Column;
    using Condition = MenuPathQuery::Condition;
    // The one pattern is tried on each of five columns separately, so all the words must be found
    // within a single column; one word in the label and another in the description is no match.
    const Value like = value::fromQString(pattern(searchText(typed)));
    // A menu counts as top-level when it names itself as its parent or has no parent.
    MenuPathQuery topLevelMatches{
        Condition::anyOf({Condition::sameAs(Column::pathUrl, Column::parentPathUrl), Condition::isNull(Column::parentPathUrl)}),
        Condition::anyOf({Condition::like(Column::pathUrl, like), Condition::like(Column::moduleName, like),
                          Condition::like(Column::label, like), Condition::like(Column::description, like),
                          Condition::like(Column::postUrl, like)})};
    std::vector<MenuPath> rows = MenuPathRepository::find(topLevelMatches.orderBy(Column::description));
    std::vector<MenuSearchCard> cards;
    cards.reserve(rows.size());
    for (MenuPath &row : rows)
        cards.push_back(cardOf(std::move(row)));
    return cards;
}

QuickSearchStart MenuQuickSearch::startRule(const QString &typed)
{
    // The length is tested first and on the raw text, blanks included: "new" still waits, while
    // "news" clears the field.
    if (typed.size() < 4)
        return QuickSearchStart::wait;
    const QString text = typed.toLower();
    if (text.contains(QLatin1String("cancel")) || text.contains(QLatin1String("new"))
        || (text.contains(QLatin1String("close")) && text.contains(QLatin1String("search"))))
        return QuickSearchStart::clear;
    return QuickSearchStart::search;
}

QCoro::Task<std::vector<Value>> MenuQuickSearch::getSearchResult(QObject *, Value query)
{
    const Value *typed = value::find(query, "quickSearchValue");
    // Thrown inside a coroutine, this error reaches the caller when the task is awaited.
    if (!typed || !typed->is_string())
        throw std::invalid_argument("the quick search needs the text to look for under \"quickSearchValue\"");
    std::vector<Value> cards;
    for (const MenuSearchCard &card : findCards(value::toQString(*typed)))
        cards.push_back(valueOf(card));
    // The list is never empty on return: the message stands in as its only entry.
    if (cards.empty())
        cards.push_back(Value{{"message", toStd(kQuickSearchNoData)}});
    co_return cards;
}

void MenuQuickSearch::install()
{
    // The registered pointer needs an object that lives as long as the process; a repeated call
    // registers the same one again.
    static MenuQuickSearch search;
    QuickSearchServices::set(&search);
}
