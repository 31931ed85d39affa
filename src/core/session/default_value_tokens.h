#pragma once

#include "core/foundation/value.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// What default-value tokens read from the running application: the clock, the locale of the date
// and time texts, unique ids and the user details that logins brought back. Tests pass a fixed one.
class DefaultValueSource {
public:
    virtual ~DefaultValueSource() = default;
    // Local time.
    [[nodiscard]] virtual QDateTime now() const;
    [[nodiscard]] virtual qint64 microsecondsSinceEpoch() const;
    // Date and time texts follow en_US unless an app sets another locale here.
    [[nodiscard]] virtual QLocale locale() const;
    virtual qint64 nextUniqueId() = 0;
    // The user details a login of that instance read from its server: an object, or null.
    [[nodiscard]] virtual Value userDetails(const QString &instanceCode) const = 0;
};

// The source backed by the process-wide state (unique ids and login user details).
class AppDefaultValueSource : public DefaultValueSource {
public:
    qint64 nextUniqueId() override;
    [[nodiscard]] Value userDetails(const QString &instanceCode) const override;
};

namespace session {

[[nodiscard]] DefaultValueSource &appDefaultValueSource();

// The value a default-value token ("QV_...") stands for now; the "_ALWAYS" forms give the same value
// (when to re-apply is the caller's decision). A field placeholder ("{{name}}") gives the empty text;
// an absent token or any other text gives absent, so the caller keeps its own default.
[[nodiscard]] std::optional<QString> getDefaultValueOverride(const std::optional<QString> &token,
                                                             const std::optional<QString> &instanceCode = {},
                                                             const std::optional<QString> &fieldName = {},
                                                             DefaultValueSource &source = appDefaultValueSource());

// The text of fieldName in the user details of that instance's login; empty when anything is missing.
[[nodiscard]] QString getUserDetailsFromServerData(const std::optional<QString> &fieldName,
                                                   const std::optional<QString> &instanceCode,
                                                   const DefaultValueSource &source = appDefaultValueSource());

} // namespace session
