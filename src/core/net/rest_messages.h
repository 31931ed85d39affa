#pragma once

#include <QString>

#include <utility>

// The short title and one-sentence explanation of an HTTP status, for telling the user what a
// server answered. Statuses outside the known set are "Unknown Error".
namespace RestMessages {

struct StatusMeaning {
    QString title;
    QString explanation;
    friend bool operator==(const StatusMeaning &, const StatusMeaning &) = default;
};

[[nodiscard]] StatusMeaning findStatusMeaning(int statusCode);

} // namespace RestMessages
