#pragma once

#include "core/metadata/config_record_fields.h"

// The definition of a message tile: where its data comes from, how its text is built, its size
// and on which dashboards and navigators it is shown.
class MessageBox : public GenericEntity {
public:
    static constexpr const char *kClassName = "MessageBox";
    [[nodiscard]] QString className() const override { return QString::fromLatin1(kClassName); }

    std::optional<qint64> id;
    std::optional<QString> messageName;
    std::optional<QString> messageLabel;  // title of the tile
    std::optional<QString> messageCode;   // tab lines name the box by this
    std::optional<QString> messageType;
    std::optional<QString> messageData;   // a field formula over the fetched rows, or plain text
    std::optional<QString> defaultQueryCode;
    std::optional<QString> pathUrl;       // "http..." without pathCode: an outside REST address
    std::optional<QString> pathCode;
    std::optional<QString> description;
    std::optional<QString> icon;
    std::optional<QString> applicationCode;
    std::optional<QString> moduleCode;
    std::optional<QString> moduleApi;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> showInDashboard;
    std::optional<qint64> showInNavigator;
    std::optional<qint64> sequence;       // dashboards list boxes in descending sequence
    std::optional<qint64> multiLineMessage; // 1: one line per data row (at most five)
    std::optional<QString> restDataKey;
    std::optional<QString> type;
    std::optional<qint64> showInAllDashboards;
    std::optional<qint64> showInAllNavigators;

    [[nodiscard]] static MessageBox fromMap(const Value &map);
    [[nodiscard]] Value toMapFromEntity() const override;
    static constexpr const char *kTableName = "message_box";
    [[nodiscard]] std::optional<QString> entityTableName() const override { return QString::fromLatin1(kTableName); }
    static const std::vector<config_record::ConfigField<MessageBox>> &fields();
    static const RecordMetadata &metadata();
    friend bool operator==(const MessageBox &, const MessageBox &) = default;
};
