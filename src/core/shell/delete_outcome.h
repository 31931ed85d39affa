#pragma once

#include <QString>

// What a delete whose answer was cut off after it was sent tells the user, on every road that
// deletes. The server may have deleted the record or not: it is never told as failed (a second
// try could meet a record that is gone) nor as done.
namespace DeleteOutcomeTexts {

inline const QString kUnknownHeading = QStringLiteral("Delete outcome unknown");
inline const QString kUnknownMessage =
    QStringLiteral("The answer was cut off after the delete was sent: the server may have deleted the record. "
                   "Refresh or reopen it to see before deleting again.");

} // namespace DeleteOutcomeTexts
