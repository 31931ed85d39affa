#pragma once

#include "core/metadata/config_record_fields.h"

// A saved query: the full address of a search, the page of rows it returned, its paging and view
// settings and the menu path it searched.
struct SavedSearchResult {
    std::optional<qint64> id;
    std::optional<QString> savedResultName;
    std::optional<QString> savedResultCode; // tab lines, tab contents and report sources name it by this
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> searchUrl;       // exactly as fetched, query and paging included
    std::optional<qint64> queryLimit;
    std::optional<qint64> queryOffset;
    std::optional<qint64> sequence;
    std::optional<QString> defaultViewType; // a SearchResultDisplayType name
    std::optional<qint64> menuPathId;
    std::optional<QString> resultItems;     // JSON text of the saved page's rows
    std::optional<qint64> appInstanceId;
    std::optional<qint64> showInNotification; // 1: feeds the notification badge

    [[nodiscard]] static SavedSearchResult fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const;
    static QString entityTableName() { return QStringLiteral("saved_search_result"); }
    static const std::vector<config_record::ConfigField<SavedSearchResult>> &fields();
    static const config_record::RecordMetadata &metadata();
    friend bool operator==(const SavedSearchResult &, const SavedSearchResult &) = default;
};
