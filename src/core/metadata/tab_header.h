#pragma once

#include "core/metadata/config_record_fields.h"

// A configured tab page; its content lines are TabLine rows pointing at its id.
class TabHeader : public GenericEntity {
public:
    static constexpr const char *kClassName = "TabHeader";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> tabName;
    std::optional<QString> tabCode;     // user dashboards name the tab by this code
    std::optional<QString> contentType;
    std::optional<qint64> sequence;
    std::optional<QString> tabContent;
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> instanceCode;
    std::optional<QString> applicationCode;

    [[nodiscard]] static TabHeader fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<TabHeader>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const TabHeader &, const TabHeader &) = default;
};

// One line of a tab page: what it shows and where on the page.
class TabLine : public GenericEntity {
public:
    static constexpr const char *kClassName = "TabLine";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    // What a line shows: the first of its codes that holds a value, in this order.
    enum class Content { moduleGroup, chart, messageBox, savedQuery, report };

    std::optional<qint64> id;
    std::optional<qint64> tabHeaderId;
    std::optional<qint64> sequence;
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> lineCode;
    std::optional<QString> lineType;
    std::optional<QString> displayRegion; // a DisplayArea name, bare or qualified
    std::optional<QString> chartCode;
    std::optional<QString> messageCode;
    std::optional<QString> groupCode;
    std::optional<QString> reportCode;
    std::optional<QString> queryCode;
    std::optional<QString> instanceCode;
    std::optional<QString> applicationCode;

    [[nodiscard]] static TabLine fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    // The kind and code of what the line shows; absent for a line that names nothing (it shows
    // a "No data found" card).
    [[nodiscard]] std::optional<std::pair<Content, QString>> shownContent() const;
    static const std::vector<config_record::ConfigField<TabLine>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const TabLine &, const TabLine &) = default;
};
