#include "core/session/stored_settings.h"

#include "core/foundation/common_utils_values.h"
#include "core/session/page_size.h"
#include "core/session/settings_state.h"

#include <QLoggingCategory>

#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcSettings, "pontum.settings")

namespace StoredSettings {

std::optional<qint64> integerOf(const QVariant &stored)
{
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return stored.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = stored.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    case QMetaType::Double: {
        // A whole number written by a store that keeps every number as a real.
        const double real = stored.toDouble();
        if (real == std::trunc(real) && std::abs(real) < 9.0e15)
            return static_cast<qint64>(real);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool boolOf(const QVariant &stored)
{
    switch (stored.typeId()) {
    case QMetaType::Bool:
        return stored.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return stored.toLongLong() == 1;
    case QMetaType::QString: {
        const QString text = stored.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
    }
    default:
        return false;
    }
}

std::optional<QString> textOf(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return std::nullopt;
}

QVariant storedValue(std::optional<InputType> kind, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (kind == InputType::switchField || kind == InputType::checkBox)
        return boolOf(QVariant(trimmed));
    if (kind == InputType::number) {
        bool ok = false;
        if (const qint64 whole = trimmed.toLongLong(&ok); ok)
            return whole;
        if (const double real = trimmed.toDouble(&ok); ok)
            return real;
    }
    return text;
}

void write(QSettings &prefs, const QList<TypedText> &texts)
{
    // A number setting holding anything but a number is refused before anything is written: the
    // app would read it back as no setting at all.
    for (const TypedText &typed : texts) {
        if (typed.kind != InputType::number)
            continue;
        const QString trimmed = typed.text.value_or(QString()).trimmed();
        bool ok = trimmed.isEmpty();
        if (!ok)
            (void)trimmed.toDouble(&ok);
        if (!ok)
            throw std::invalid_argument(QStringLiteral("%1 takes a number, not \"%2\". Nothing was saved.")
                                            .arg(typed.key, trimmed)
                                            .toStdString());
    }
    for (const TypedText &typed : texts) {
        const QVariant value = storedValue(typed.kind, typed.text.value_or(QString()));
        if (!value.isValid())
            prefs.remove(typed.key);
        else
            prefs.setValue(typed.key, value);
    }
    prefs.sync();
    if (prefs.status() != QSettings::NoError)
        throw std::runtime_error("the settings could not be written to " + prefs.fileName().toStdString());
}

} // namespace StoredSettings

namespace session {
namespace {

template <typename Apply>
void readKey(const QSettings &prefs, const char *key, Apply apply)
{
    const QString name = QString::fromLatin1(key);
    if (!prefs.contains(name))
        return;
    try {
        apply(prefs.value(name));
    } catch (const std::exception &e) {
        qCDebug(lcSettings) << "skipped stored setting" << name << e.what();
    }
}

void readText(const QSettings &prefs, const char *key, std::optional<QString> &target)
{
    readKey(prefs, key, [&](const QVariant &v) {
        if (auto text = StoredSettings::textOf(v))
            target = *text;
    });
}

} // namespace

bool getSetPreferences(const QSettings &prefs)
{
    using namespace StoredSettings;
    SettingsState &s = SettingsState::instance();

    readKey(prefs, "PathSyncStatus", [&](const QVariant &v) {
        if (!s.dataSyncStatus)
            s.dataSyncStatus = boolOf(v);
    });
    const bool answer = s.dataSyncStatus;

    // A page size that is not an integer is ignored rather than thrown into the event loop.
    // A page size that is not an integer is ignored rather than thrown into the event loop; one
    // above the bound of every page is cut to it, and the next search form says so.
    readKey(prefs, "SearchResultLimit", [&](const QVariant &v) {
        const std::optional<qint64> n = integerOf(v);
        const std::optional<int> size = n ? PageSize::bounded(*n) : std::nullopt;
        if (!size)
            return;
        s.perPage = *size;
        s.perPageCutFrom = *size < *n ? n : std::nullopt;
    });
    readKey(prefs, "NoOfElementsOnTitle", [&](const QVariant &v) {
        if (auto n = integerOf(v); n && *n > 3 && *n <= std::numeric_limits<int>::max())
            s.noOfElementsOnTitle = static_cast<int>(*n);
    });
    // Any terminal row id is a valid choice, not only those above 3.
    readKey(prefs, "PosTerminalId", [&](const QVariant &v) {
        if (auto n = integerOf(v); n && *n > 0 && *n <= std::numeric_limits<int>::max())
            s.posTerminalId = static_cast<int>(*n);
    });
    readKey(prefs, "ShowExpansionTileForMenus", [&](const QVariant &v) { s.showExpansionTileForMenus = boolOf(v); });
    readKey(prefs, "UseMultiColorTheme", [&](const QVariant &v) { s.useMultiColorTheme = boolOf(v); });
    readKey(prefs, "ShowBackGroundImage", [&](const QVariant &v) { s.showBackGroundImage = boolOf(v); });
    readKey(prefs, "ShowOnlyDefinedTabsOracle", [&](const QVariant &v) { s.showOnlyDefinedTabsForOracle = boolOf(v); });
    readKey(prefs, "ShowOnlyDefinedTabsEbs", [&](const QVariant &v) { s.showOnlyDefinedTabsForEbs = boolOf(v); });
    readKey(prefs, "SearchResultDisplayType", [&](const QVariant &v) {
        if (auto text = textOf(v))
            s.searchResultDisplayType = CommonUtils::getSearchResultDisplayType(*text);
    });
    readText(prefs, "D365bcCompanyName", s.d365bcCompanyName);
    readText(prefs, "D365bcCompanyId", s.d365bcCompanyId);
    readText(prefs, "DefaultMainDashboard", s.defaultMainDashboard);
    readText(prefs, "DefaultEmployeeName", s.defaultEmployeeName);
    readText(prefs, "DefaultEmployeeId", s.defaultEmployeeId);

    std::optional<QString> scheme;
    readText(prefs, "SelectedColorSchemeName", scheme);
    s.selectedColorSchemeName = scheme.value_or(QStringLiteral("DarkBlue"));
    return answer;
}

void setGlobalStateValues(const QString &key, const QString &value)
{
    SettingsState &s = SettingsState::instance();
    if (key == QStringLiteral("searchResultDisplayType")) {
        s.searchResultDisplayType = CommonUtils::getSearchResultDisplayType(value);
    } else if (key == QStringLiteral("PerPage")) {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        // A size of none or fewer rows would page nothing: it is refused as a text that is no
        // number. A larger one than a page holds is cut to the bound (the form says so).
        const std::optional<int> size = ok ? PageSize::bounded(n) : std::nullopt;
        if (!size)
            throw std::invalid_argument("not a page size: \"" + value.toStdString() + "\"");
        s.perPage = *size;
    }
}

} // namespace session
