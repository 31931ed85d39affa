#pragma once

#include "core/form/field_quick_search.h"

#include <QString>

#include <memory>

class AppInstance;
class MenuPath;

// One found menu: the row as read (its definition prepared for the menu dispatch), the caption
// the card shows, its full title and the instance it opens with (null: none serves it).
struct MenuSearchCard {
    std::shared_ptr<MenuPath> menuPath;
    QString label;
    QString title;
    std::shared_ptr<AppInstance> instance;
};

// What the quick-search field does with the text typed so far.
enum class QuickSearchStart {
    wait,   // fewer than 4 characters
    clear,  // a word that means "start over": the field is emptied, nothing is searched
    search, // the text is searched
};

// The quick search of the running app: the top-level menu paths whose address, module, label,
// description or post address hold the typed words. Each result is one menu card: its "title",
// "label", "pathUrl", "moduleApi", "description", "menuPathId", and "instanceCode" when an
// instance serves it; no match gives the one card {"message": "No data found"}.
class MenuQuickSearch : public QuickSearchService {
public:
    QCoro::Task<std::vector<Value>> getSearchResult(QObject *context, Value query) override;

    // The top-level menu paths matching the typed words, ordered by description; each with its
    // card's caption and instance. Throws when a matching row has no stored definition or the
    // instances are not loaded yet.
    [[nodiscard]] static std::vector<MenuSearchCard> findCards(const QString &typed);
    // The start rule of the field: 4 characters at least, and no text holding "cancel" or "new"
    // (as parts of words too), or both "close" and "search".
    [[nodiscard]] static QuickSearchStart startRule(const QString &typed);

    // The typed text without the filler words ("open", "number", "search", "find", "name",
    // "for"); the words stay apart by single blanks.
    [[nodiscard]] static QString searchText(const QString &typed);
    // The LIKE pattern of a search text: every blank a wildcard, and one at each end.
    [[nodiscard]] static QString pattern(const QString &searchText);

    // Installs the process's one quick search.
    static void install();
};

inline const QString kQuickSearchNoData = QStringLiteral("No data found");
