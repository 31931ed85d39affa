#pragma once

#include "core/metadata/config_record_fields.h"

// A tab whose content is one list stored as JSON: module buttons, saved queries or charts,
// chosen by contentType ("NAV_MENU", "SAVED_QUERY", "CHART"; see tab_content.h).
class DashboardTab : public GenericEntity {
public:
    static constexpr const char *kClassName = "DashboardTab";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> tabName;
    std::optional<QString> tabCode;
    std::optional<QString> description;
    std::optional<qint64> sequence;
    std::optional<QString> contentType;
    std::optional<QString> icon;
    std::optional<QString> tabContent;

    [[nodiscard]] static DashboardTab fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static const std::vector<config_record::ConfigField<DashboardTab>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const DashboardTab &, const DashboardTab &) = default;
};

// The row as a form loads it: "tab_content" holds the stored descriptor of the row's content
// type as a JSON object ({"NavigationList": {...}}, {"SavedSearchResultList": {...}} or
// {"ChartList": {...}}). A null content, another content type or an unreadable text gives the
// default NavigationList, so a damaged descriptor never fails the load of its row.
[[nodiscard]] Value dashboardTabObjectMap(const Value &row);

// A named dashboard of up to eight tab pages, named by their tab codes; an instance picks its
// dashboard by name.
class UserDashboard : public GenericEntity {
public:
    static constexpr const char *kClassName = "UserDashboard";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> dashboardName;
    std::optional<QString> description;
    std::optional<qint64> sequence;
    std::optional<QString> icon; // absent or "null" shows "dashboard"
    std::optional<QString> applicationCode;
    std::optional<QString> instanceCode;
    std::optional<qint64> showNameFlag;
    std::optional<qint64> showDescriptionFlag;
    std::optional<qint64> showSearchFlag;
    std::optional<qint64> showDefaultAfterLogin;
    std::optional<QString> tab1;
    std::optional<QString> tab2;
    std::optional<QString> tab3;
    std::optional<QString> tab4;
    std::optional<QString> tab5;
    std::optional<QString> tab6;
    std::optional<QString> tab7;
    std::optional<QString> tab8;

    [[nodiscard]] static UserDashboard fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    // The tab codes of the slots that hold one, in slot order.
    [[nodiscard]] QStringList tabCodes() const;
    static const std::vector<config_record::ConfigField<UserDashboard>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const UserDashboard &, const UserDashboard &) = default;
};
