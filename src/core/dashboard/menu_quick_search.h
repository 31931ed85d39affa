#pragma once

#include "core/form/field_quick_search.h"

#include <QString>

// The quick search of the running app: the top-level menu paths whose address, module, label,
// description or post address hold the typed words. Each result is one menu card: its "title",
// "label", "pathUrl", "moduleApi", "description", "menuPathId", and "instanceCode" when an
// instance serves it; no match gives the one card {"message": "No data found"}.
class MenuQuickSearch : public QuickSearchService {
public:
    QCoro::Task<std::vector<Value>> getSearchResult(QObject *context, Value query) override;

    // The typed text without the filler words ("open", "number", "search", "find", "name",
    // "for"); the words stay apart by single blanks.
    [[nodiscard]] static QString searchText(const QString &typed);
    // The LIKE pattern of a search text: every blank a wildcard, and one at each end.
    [[nodiscard]] static QString pattern(const QString &searchText);

    // Installs the process's one quick search.
    static void install();
};

inline const QString kQuickSearchNoData = QStringLiteral("No data found");
