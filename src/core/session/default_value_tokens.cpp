/*
 * Turns the token stored as a field's default into the text to put there. getDefaultValueOverride
 * looks the token up through tokenOf, then builds the text from the clock, locale, ids or login
 * details of the DefaultValueSource it is given. Callers that pass no source share the one from
 * appDefaultValueSource, which reads ids and user details from SessionState. An absent result
 * differs from an empty one: absent leaves the caller's own default in place, empty replaces it.
 */
#include "core/session/default_value_tokens.h"

#include "core/session/session_state.h"

#include <QRegularExpression>

#include <chrono>

QDateTime DefaultValueSource::now() const { return QDateTime::currentDateTime(); }

qint64 DefaultValueSource::microsecondsSinceEpoch() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QLocale DefaultValueSource::locale() const { return QLocale(QLocale::English, QLocale::UnitedStates); }

qint64 AppDefaultValueSource::nextUniqueId() { return SessionState::getNextUniqueId(); }

Value AppDefaultValueSource::userDetails(const QString &instanceCode) const
{
    // Looked up with find, not operator[], so asking for an instance that never logged in adds no
    // entry to the shared map.
    const auto &details = SessionState::instance().userDetailsFormServer;
    const auto it = details.find(instanceCode);
    return it == details.end() ? Value(nullptr) : it->second;
}

namespace session {

namespace {

enum class Token { dayBeforeMidnight, ebsUserName, userId, userDetails, numericDate, clockTime, timestamp, uniqueId };

std::optional<Token> tokenOf(const QString &text)
{
    struct Entry {
        const char *name;
        Token token;
    };
    // Matching is exact and case-sensitive, so a name missing here, such as
    // QV_USER_DETAILS_FROM_SERVER with "_ALWAYS" added, is no token.
    static const Entry entries[] = {
        {"QV_CURRENT_DATE_TIME", Token::dayBeforeMidnight},
        {"QV_CURRENT_DATE_TIME_ALWAYS", Token::dayBeforeMidnight},
        {"QV_CURRENT_DATE_TIME_EBS", Token::dayBeforeMidnight},
        {"QV_CURRENT_DATE_TIME_EBS_ALWAYS", Token::dayBeforeMidnight},
        {"QV_EBS_USERNAME", Token::ebsUserName},
        {"QV_EBS_USERNAME_ALWAYS", Token::ebsUserName},
        {"QV_USER_ID", Token::userId},
        {"QV_USER_ID_ALWAYS", Token::userId},
        {"QV_USER_DETAILS_FROM_SERVER", Token::userDetails},
        {"QV_CURRENT_TIME", Token::numericDate},
        {"QV_CURRENT_TIME_ALWAYS", Token::numericDate},
        {"QV_CURRENT_DATE", Token::clockTime},
        {"QV_CURRENT_DATE_ALWAYS", Token::clockTime},
        {"QV_TIMESTAMP", Token::timestamp},
        {"QV_TIMESTAMP_ALWAYS", Token::timestamp},
        {"QV_UNIQUE_ID", Token::uniqueId},
        {"QV_UNIQUE_ID_ALWAYS", Token::uniqueId},
    };
    for (const Entry &entry : entries) {
        if (text == QLatin1String(entry.name))
            return entry.token;
    }
    return std::nullopt;
}

// The locale's numeric date (month, day and year in its order) with the full year: the en_US
// short form "M/d/yy" becomes "M/d/yyyy".
QString numericDate(const QLocale &locale, QDate date)
{
    // The pattern takes the whole run of y's as one match; matching a single "y" would turn "yy"
    // into eight letters.
    static const QRegularExpression yearRun(QStringLiteral("y+"));
    QString format = locale.dateFormat(QLocale::ShortFormat);
    format.replace(yearRun, QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

} // namespace

DefaultValueSource &appDefaultValueSource()
{
    static AppDefaultValueSource source;
    return source;
}

std::optional<QString> getDefaultValueOverride(const std::optional<QString> &token,
                                                const std::optional<QString> &instanceCode,
                                                const std::optional<QString> &fieldName, DefaultValueSource &source)
{
    if (!token)
        return std::nullopt;
    const auto known = tokenOf(*token);
    if (!known) {
        // Both brace pairs may stand anywhere in the text. The result is a present but empty
        // string, unlike the absent one below.
        if (token->contains(QLatin1String("{{")) && token->contains(QLatin1String("}}")))
            return QString();
        return std::nullopt;
    }
    // The texts below are what stored records and back ends already hold for these tokens, including
    // the day before for the date-time token and the date/time swap of the two clock tokens.
    switch (*known) {
    case Token::dayBeforeMidnight:
        // At 15:30 on 1 March 2024 this gives "2024-02-29 00:00:00"; the time of day is dropped
        // and addDays crosses month ends.
        return source.now().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case Token::ebsUserName:
        return QStringLiteral("OPERATIONS");
    case Token::userId:
        return QStringLiteral("1");
    case Token::userDetails:
        return getUserDetailsFromServerData(fieldName, instanceCode, source);
    case Token::numericDate:
        return numericDate(source.locale(), source.now().date());
    case Token::clockTime:
        // HH is the 24-hour clock with leading zeros, so five past nine in the morning reads
        // "09:05:00".
        return source.locale().toString(source.now().time(), QStringLiteral("HH:mm:ss"));
    case Token::timestamp:
        return QString::number(source.microsecondsSinceEpoch());
    case Token::uniqueId:
        // Resolving this token uses up an id, so each call gives a different text; this is why
        // source is not const.
        return QString::number(source.nextUniqueId());
    }
    return std::nullopt;
}

QString getUserDetailsFromServerData(const std::optional<QString> &fieldName, const std::optional<QString> &instanceCode,
                                     const DefaultValueSource &source)
{
    if (!fieldName || !instanceCode)
        return {};
    // Held in a local because found points into it and must stay valid until the text is made.
    const Value details = source.userDetails(*instanceCode);
    const Value *found = value::find(details, toStd(*fieldName));
    if (!found || found->is_null())
        return {};
    return value::toQString(*found);
}

} // namespace session
