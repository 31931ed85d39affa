#include "core/metadata/tab_header.h"

#include "core/db/record_registry.h"

#include "core/foundation/string_extension.h"

using namespace config_record;

PONTUM_REGISTER_RECORD(TabHeader)
PONTUM_REGISTER_RECORD(TabLine)

TabHeader TabHeader::fromMap(const Value &map) { return build<TabHeader>(map); }

Value TabHeader::toMapFromEntity() const { return writeRow(*this, fields()); }

const std::vector<ConfigField<TabHeader>> &TabHeader::fields()
{
    static const std::vector<ConfigField<TabHeader>> list{
        intField("id", "id", &TabHeader::id),
        textField("tab_name", "tabName", &TabHeader::tabName),
        textField("tab_code", "tabCode", &TabHeader::tabCode),
        textField("content_type", "contentType", &TabHeader::contentType),
        intField("sequence", "sequence", &TabHeader::sequence),
        textField("tab_content", "tabContent", &TabHeader::tabContent),
        textField("description", "description", &TabHeader::description),
        textField("icon", "icon", &TabHeader::icon),
        textField("instance_code", "instanceCode", &TabHeader::instanceCode),
        textField("application_code", "applicationCode", &TabHeader::applicationCode),
    };
    return list;
}

const RecordMetadata &TabHeader::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .requiredColumnNames = QStringList{"id", "tab_name", "tab_code", "content_type", "sequence"},
    };
    return meta;
}

TabLine TabLine::fromMap(const Value &map) { return build<TabLine>(map); }

Value TabLine::toMapFromEntity() const { return writeRow(*this, fields()); }

std::optional<std::pair<TabLine::Content, QString>> TabLine::shownContent() const
{
    const auto holds = [](const std::optional<QString> &code) { return code && StringExtension::isNotNull(*code); };
    const std::pair<Content, const std::optional<QString> *> order[] = {
        {Content::moduleGroup, &groupCode}, {Content::chart, &chartCode}, {Content::messageBox, &messageCode},
        {Content::savedQuery, &queryCode},  {Content::report, &reportCode},
    };
    for (const auto &[content, code] : order)
        if (holds(*code))
            return std::pair{content, **code};
    return std::nullopt;
}

const std::vector<ConfigField<TabLine>> &TabLine::fields()
{
    static const std::vector<ConfigField<TabLine>> list{
        intField("id", "id", &TabLine::id),
        intField("tab_header_id", "tabHeaderId", &TabLine::tabHeaderId),
        intField("sequence", "sequence", &TabLine::sequence),
        textField("description", "description", &TabLine::description),
        textField("icon", "icon", &TabLine::icon),
        textField("line_code", "lineCode", &TabLine::lineCode),
        textField("line_type", "lineType", &TabLine::lineType),
        textField("display_region", "displayRegion", &TabLine::displayRegion),
        textField("chart_code", "chartCode", &TabLine::chartCode),
        textField("message_code", "messageCode", &TabLine::messageCode),
        textField("group_code", "groupCode", &TabLine::groupCode),
        textField("report_code", "reportCode", &TabLine::reportCode),
        textField("query_code", "queryCode", &TabLine::queryCode),
        textField("instance_code", "instanceCode", &TabLine::instanceCode),
        textField("application_code", "applicationCode", &TabLine::applicationCode),
    };
    return list;
}

const RecordMetadata &TabLine::metadata()
{
    static const RecordMetadata meta{
        .entityColumnNames = columnNames(fields()),
        .requiredColumnNames = QStringList{"id", "tab_header_id", "sequence", "line_code"},
    };
    return meta;
}
