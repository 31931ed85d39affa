#pragma once

#include <QString>

#include <stdexcept>

// A failure whose text is written for the user: what went wrong and what to do about it. Notices
// show it as it is, without the technical lead ("Error in getting form data : ") that other
// failures carry in front of their reason.
class UserFacingError : public std::runtime_error {
public:
    explicit UserFacingError(const QString &message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

namespace UserText {

// A fixed lead followed by a detail, joined as a user reads it: a detail that says nothing (empty,
// blank or "null") leaves the lead alone, without the blanks and the colon that would have
// introduced it; otherwise the lead's trailing blanks meet the detail as one " : " after a word,
// one blank after a colon or a full stop, nothing after a line break.
[[nodiscard]] QString withDetail(const QString &lead, const QString &detail);

// True for a detail that tells the user nothing: empty, only blanks, or "null" in any case.
[[nodiscard]] bool isEmptyDetail(const QString &detail);

} // namespace UserText
