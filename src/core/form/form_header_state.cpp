/*
 * Compares, names, prints and hashes form states, choosing the branch at compile time from the
 * variant alternative std::visit hands in. Equality and hash read the same parts, the document
 * and, for Loaded and Updated, the time; they must stay in step so that equal states hash alike.
 * The printed text wraps a payload in braces behind the state's name.
 */
#include "core/form/form_header_state.h"

#include "core/document/form_header.h"

#include <QHash>

#include <type_traits>

namespace {

// The chain ends in a plain else, so a type without a branch of its own is named
// FormHeaderAccessDenied. An alternative added to the variant needs its branch here, or it
// compiles and carries that name.
template <typename T>
constexpr const char *stateNameOf()
{
    if constexpr (std::is_same_v<T, FormHeaderInitial>)
        return "FormHeaderInitial";
    else if constexpr (std::is_same_v<T, FormHeaderLoading>)
        return "FormHeaderLoading";
    else if constexpr (std::is_same_v<T, FormHeaderLoaded>)
        return "FormHeaderLoaded";
    else if constexpr (std::is_same_v<T, FormHeaderRefreshed>)
        return "FormHeaderRefreshed";
    else if constexpr (std::is_same_v<T, FormHeaderUpdated>)
        return "FormHeaderUpdated";
    else if constexpr (std::is_same_v<T, FormHeaderPrinted>)
        return "FormHeaderPrinted";
    else if constexpr (std::is_same_v<T, FormHeaderExported>)
        return "FormHeaderExported";
    else if constexpr (std::is_same_v<T, FormHeaderEntityDefinitionUpdated>)
        return "FormHeaderEntityDefinitionUpdated";
    else if constexpr (std::is_same_v<T, FormHeaderActionInProgress>)
        return "FormHeaderActionInProgress";
    else if constexpr (std::is_same_v<T, FormHeaderError>)
        return "FormHeaderError";
    else
        return "FormHeaderAccessDenied";
}

// A state may carry no document; it then counts as 0, which leaves the time's hash alone in the
// XOR of hashOf.
std::size_t hashDocument(const std::shared_ptr<FormHeader> &document)
{
    return document ? document->hashCode() : 0;
}

// Only the entity path stands for the document, so a missing document and one without a path both
// read "null".
QString documentText(const std::shared_ptr<FormHeader> &document)
{
    if (!document)
        return QStringLiteral("null");
    return document->entityPath.value_or(QStringLiteral("null"));
}

} // namespace

bool operator==(const FormHeaderLoaded &a, const FormHeaderLoaded &b)
{
    return sameDocument(a.formHeader, b.formHeader) && a.loadedAt == b.loadedAt;
}

bool operator==(const FormHeaderRefreshed &a, const FormHeaderRefreshed &b)
{
    // With no time to compare, two refreshes of an equal document are equal, so the controller
    // does not emit the second one.
    return sameDocument(a.formHeader, b.formHeader);
}

bool operator==(const FormHeaderUpdated &a, const FormHeaderUpdated &b)
{
    return sameDocument(a.formHeader, b.formHeader) && a.updatedAt == b.updatedAt;
}

QString stateName(const FormHeaderState &state)
{
    return std::visit([](const auto &s) { return QString::fromLatin1(stateNameOf<std::decay_t<decltype(s)>>()); }, state);
}

QString toText(const FormHeaderState &state)
{
    // The lambda declares QString because std::visit needs one return type from every alternative.
    // States without a branch give an empty payload: Loading reads "FormHeaderLoading{}", while an
    // Updated without a document starts "FormHeaderUpdated{formHeader: null, updatedAt: " and ends
    // with the time in microseconds.
    const QString payload = std::visit(
        [](const auto &s) -> QString {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, FormHeaderLoaded>)
                return QStringLiteral("formHeader: ") + documentText(s.formHeader) + QStringLiteral(", loadedAt: ")
                    + QString::number(s.loadedAt.microsecondsSinceEpoch());
            else if constexpr (std::is_same_v<T, FormHeaderUpdated>)
                return QStringLiteral("formHeader: ") + documentText(s.formHeader) + QStringLiteral(", updatedAt: ")
                    + QString::number(s.updatedAt.microsecondsSinceEpoch());
            else if constexpr (std::is_same_v<T, FormHeaderRefreshed>)
                return QStringLiteral("formHeader: ") + documentText(s.formHeader);
            else if constexpr (std::is_same_v<T, FormHeaderPrinted> || std::is_same_v<T, FormHeaderExported>
                               || std::is_same_v<T, FormHeaderError>)
                return QStringLiteral("message: ") + s.message;
            else if constexpr (std::is_same_v<T, FormHeaderEntityDefinitionUpdated>)
                return QStringLiteral("updated: ") + (s.updated ? QStringLiteral("true") : QStringLiteral("false"));
            else
                return QString();
        },
        state);
    return stateName(state) + QLatin1Char('{') + payload + QLatin1Char('}');
}

std::size_t hashOf(const FormHeaderState &state)
{
    // Which alternative is held is not mixed in: a Printed and an Error with the same message
    // share a hash. That is allowed, since equality still tells them apart; only equal states with
    // different hashes would break a lookup.
    return std::visit(
        [](const auto &s) -> std::size_t {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, FormHeaderLoaded>)
                return hashDocument(s.formHeader) ^ s.loadedAt.hash();
            else if constexpr (std::is_same_v<T, FormHeaderUpdated>)
                return hashDocument(s.formHeader) ^ s.updatedAt.hash();
            else if constexpr (std::is_same_v<T, FormHeaderPrinted> || std::is_same_v<T, FormHeaderExported>
                               || std::is_same_v<T, FormHeaderError>)
                return qHash(s.message);
            else if constexpr (std::is_same_v<T, FormHeaderEntityDefinitionUpdated>)
                return qHash(s.updated);
            else if constexpr (std::is_same_v<T, FormHeaderAccessDenied>)
                return s.identity.hash();
            else
                return 0;
        },
        state);
}
