#include "core/metadata/tab_content.h"

#include "core/metadata/config_record_fields.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcTabContent, "pontum.metadata.tabcontent")

namespace {

// A position is the whole number written in the text form of its value ("10", 10); "10.5" is not one.
qint64 position(const Value &v)
{
    bool ok = false;
    const qint64 number = value::toQString(v).trimmed().toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument("position is not a whole number: " + v.dump());
    return number;
}

QString printedEntries(const std::optional<EnabledEntries> &entries)
{
    if (!entries)
        return QStringLiteral("null");
    QStringList parts;
    for (const auto &[code, pos] : *entries)
        parts.append(code + QStringLiteral(": ") + QString::number(pos));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

TabContentList::TabContentList(QString className, QString enabledKey)
    : tabName(className), m_className(std::move(className)), m_enabledKey(std::move(enabledKey))
{
}

void TabContentList::readStored(const Value &stored)
{
    if (!stored.is_string() || stored.get_ref<const std::string &>().empty())
        return;
    const std::optional<Value> decoded = value::parse(value::toQString(stored));
    if (!decoded)
        return;
    try {
        if (!decoded->is_object())
            throw std::invalid_argument("the stored content is not an object");
        const Value *inner = value::find(*decoded, m_className.toStdString());
        if (!inner || inner->is_null())
            return;
        if (!inner->is_object())
            throw std::invalid_argument("the content of " + m_className.toStdString() + " is not an object");
        std::optional<QString> readName = tabName;
        std::optional<EnabledEntries> readEntries;
        const std::string key = m_enabledKey.toStdString();
        for (const auto &[member, entry] : inner->items()) {
            if (member == "tabName") {
                readName = record::textOrNull(entry, member);
            } else if (member == key && !entry.is_null()) {
                if (!entry.is_object())
                    throw std::invalid_argument(key + " is not an object");
                readEntries.emplace();
                for (const auto &[code, pos] : entry.items())
                    readEntries->emplace_back(QString::fromStdString(code), position(pos));
            }
        }
        tabName = std::move(readName);
        enabled = std::move(readEntries);
    } catch (const std::exception &e) {
        qCWarning(lcTabContent) << "unreadable" << m_className << "content, using the default:" << e.what();
    }
}

Value TabContentList::toMapForDb() const
{
    Value map = Value::object();
    map["tabName"] = record::optionalValue(tabName);
    Value entries(nullptr);
    if (enabled) {
        entries = Value::object();
        for (const auto &[code, pos] : *enabled)
            entries[code.toStdString()] = pos;
    }
    map[m_enabledKey.toStdString()] = std::move(entries);
    return map;
}

QString TabContentList::toStringForDb() const
{
    Value outer = Value::object();
    outer[m_className.toStdString()] = toMapForDb();
    return value::dump(outer);
}

QString TabContentList::toString() const
{
    // All three kinds print their map under the label "enabledButtons".
    return m_className + QStringLiteral("{tabName: ") + record::printed(tabName)
        + QStringLiteral(", enabledButtons: ") + printedEntries(enabled) + QStringLiteral(", name: ")
        + record::printed(name) + QStringLiteral(", sequence: ") + record::printed(sequence)
        + QStringLiteral(", enableFlag: ")
        + (enableFlag ? (*enableFlag ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null"))
        + QLatin1Char('}');
}

NavigationList::NavigationList() : TabContentList(QStringLiteral("NavigationList"), QStringLiteral("enabledButtons")) {}

NavigationList NavigationList::fromString(const Value &stored)
{
    NavigationList list;
    list.readStored(stored);
    return list;
}

SavedSearchResultList::SavedSearchResultList()
    : TabContentList(QStringLiteral("SavedSearchResultList"), QStringLiteral("enabledQueries"))
{
}

SavedSearchResultList SavedSearchResultList::fromString(const Value &stored)
{
    SavedSearchResultList list;
    list.readStored(stored);
    return list;
}

ChartList::ChartList() : TabContentList(QStringLiteral("ChartList"), QStringLiteral("enabledCharts")) {}

ChartList ChartList::fromString(const Value &stored)
{
    ChartList list;
    list.readStored(stored);
    return list;
}

const NavigationButtons &allButtonsInNavigationList()
{
    static const NavigationButtons buttons = [] {
        struct Row {
            const char *key, *code, *label, *icon;
        };
        // "SCCV" is the one key without the "-Oracle" suffix.
        const Row rows[] = {
            {"INV-Oracle", "INV", "Inv", "dashboard"},
            {"OM-Oracle", "OM", "OM", "business_center"},
            {"MFG-Oracle", "MFG", "Mfg", "rv_hookup"},
            {"SCCV", "SCCV", "SCCV", "collections_bookmark"},
            {"PLM-Oracle", "PLM", "PLM", "blur_on"},
            {"SCMC-Oracle", "SCMC", "Common", "view_comfortable"},
            {"SCM-Oracle", "SCM", "SCM", "call_to_action"},
            {"EAM-Oracle", "EAM", "Maint.", "build"},
            {"SCP-Oracle", "SCP", "SCP", "calendar_view_day"},
            {"SLOG-Oracle", "SLOG", "Logistics", "local_taxi"},
        };
        NavigationButtons all;
        for (const Row &row : rows)
            all.emplace_back(QString::fromLatin1(row.key),
                             ButtonDetails(QString::fromLatin1(row.icon), QString::fromLatin1(row.code),
                                           QString::fromLatin1(row.label), EntityType::modulePath));
        return all;
    }();
    return buttons;
}

CloudLinks CloudLinks::fromMap(const Value &link)
{
    const auto text = [&link](const char *key) -> std::optional<QString> {
        const Value *found = value::find(link, key);
        return found ? value::toOptionalQString(*found) : std::nullopt;
    };
    return CloudLinks{text("rel"), text("href"), text("name"), text("kind"), text("actionType")};
}

QString CloudLinks::toString() const
{
    using record::printed;
    return QStringLiteral("CloudLinks{_rel: ") + printed(rel) + QStringLiteral(", _href: ") + printed(href)
        + QStringLiteral(", _name: ") + printed(name) + QStringLiteral(", _kind: ") + printed(kind)
        + QLatin1Char('}');
}
