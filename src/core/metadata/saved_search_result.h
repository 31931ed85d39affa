#pragma once

#include "core/metadata/config_record_fields.h"

#include <memory>

class EntityDefinition;
class MenuPath;

// A saved query: the full address of a search, the page of rows it returned, its paging and view
// settings and the menu path it searched.
class SavedSearchResult : public GenericEntity {
public:
    static constexpr const char *kClassName = "SavedSearchResult";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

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

    // Never stored: how the result is shown, filled by the notification look-up.
    std::shared_ptr<EntityDefinition> entityDefinition;
    std::shared_ptr<MenuPath> menuPath;

    // The fields a search screen sets when it saves a result; sequence, appInstanceId and
    // showInNotification stay absent.
    struct Params {
        std::optional<qint64> id;
        std::optional<QString> savedResultName;
        std::optional<QString> savedResultCode;
        std::optional<QString> description;
        std::optional<QString> icon;
        std::optional<QString> searchUrl;
        std::optional<qint64> queryLimit;
        std::optional<qint64> queryOffset;
        std::optional<QString> defaultViewType;
        std::optional<qint64> menuPathId;
        std::optional<QString> resultItems;
        std::shared_ptr<EntityDefinition> entityDefinition;
    };
    SavedSearchResult() = default;
    explicit SavedSearchResult(Params params);

    [[nodiscard]] static SavedSearchResult fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static constexpr const char *kTableName = "saved_search_result";
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }
    static const std::vector<config_record::ConfigField<SavedSearchResult>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const SavedSearchResult &, const SavedSearchResult &) = default;
};

// The row as a form loads it: when it names a menu path ("menu_path_id"/"menuPathId") that is
// stored, that path's entity definition is added under "entity_definition".
[[nodiscard]] Value savedSearchResultObjectMap(const Value &row);
