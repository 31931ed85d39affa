/*
 * Answers questions about a queued form event from the kind the variant holds: its name, its text,
 * its hash and the load it stands for. The text is built on the name, and the name comes from a
 * compile-time chain of type tests. The functions keep no state and can be called in any order.
 */
#include "core/form/form_header_event.h"

#include <QHash>

#include <type_traits>

namespace {

// Picks the name by type while compiling, so the result is a literal and nothing is looked up at
// run time. The last branch takes whatever type is left, so a kind added to the variant needs its
// own branch here or it is named ReadFormHeaderEvent.
template <typename T>
constexpr const char *eventNameOf()
{
    if constexpr (std::is_same_v<T, RefreshFormHeaderEvent>)
        return "RefreshFormHeaderEvent";
    else if constexpr (std::is_same_v<T, ResetEntityDefinitionFormHeaderEvent>)
        return "ResetEntityDefinitionFormHeaderEvent";
    else if constexpr (std::is_same_v<T, UpdateEntityDefinitionFormHeaderEvent>)
        return "UpdateEntityDefinitionFormHeaderEvent";
    else if constexpr (std::is_same_v<T, UpdateFormHeaderEvent>)
        return "UpdateFormHeaderEvent";
    else if constexpr (std::is_same_v<T, CopyToNewFormHeaderEvent>)
        return "CopyToNewFormHeaderEvent";
    else if constexpr (std::is_same_v<T, ExportFormHeaderEvent>)
        return "ExportFormHeaderEvent";
    else if constexpr (std::is_same_v<T, ShareFormHeaderEvent>)
        return "ShareFormHeaderEvent";
    else if constexpr (std::is_same_v<T, PrintFormHeaderEvent>)
        return "PrintFormHeaderEvent";
    else if constexpr (std::is_same_v<T, CopyFormHeaderEvent>)
        return "CopyFormHeaderEvent";
    else if constexpr (std::is_same_v<T, CreateFormHeaderEvent>)
        return "CreateFormHeaderEvent";
    else if constexpr (std::is_same_v<T, FetchFormHeaderEvent>)
        return "FetchFormHeaderEvent";
    else if constexpr (std::is_same_v<T, GetFormHeaderEvent>)
        return "GetFormHeaderEvent";
    else
        return "ReadFormHeaderEvent";
}

} // namespace

QString eventName(const FormHeaderEvent &event)
{
    // decltype(e) is a const reference; without the decay no is_same test would match and each
    // event would get the name of the last branch.
    return std::visit([](const auto &e) { return QString::fromLatin1(eventNameOf<std::decay_t<decltype(e)>>()); }, event);
}

QString toText(const FormHeaderEvent &event)
{
    // A copy event gives "CopyFormHeaderEvent{}", while a print event gives "Instance of
    // 'PrintFormHeaderEvent'".
    const bool hasOwnText = std::holds_alternative<ReadFormHeaderEvent>(event)
        || std::holds_alternative<GetFormHeaderEvent>(event) || std::holds_alternative<FetchFormHeaderEvent>(event)
        || std::holds_alternative<CopyFormHeaderEvent>(event)
        || std::holds_alternative<CopyToNewFormHeaderEvent>(event);
    if (hasOwnText)
        return eventName(event) + QStringLiteral("{}");
    return QStringLiteral("Instance of '") + eventName(event) + QLatin1Char('\'');
}

// Agrees with operator==: equal events hash alike. The reverse does not hold: two saves with the
// same stamp but different roads share a hash and are still unequal.
std::size_t hashOf(const FormHeaderEvent &event)
{
    return std::visit(
        [](const auto &e) -> std::size_t {
            using T = std::decay_t<decltype(e)>;
            // These kinds carry no data. A kind that reaches the final branch must have an
            // identity member, or this does not compile.
            if constexpr (std::is_same_v<T, FetchFormHeaderEvent> || std::is_same_v<T, GetFormHeaderEvent>
                          || std::is_same_v<T, ReadFormHeaderEvent>)
                return 0;
            else if constexpr (std::is_same_v<T, UpdateFormHeaderEvent>)
                return e.updateRequestedAt ? qHash(*e.updateRequestedAt) : 0;
            else
                return e.identity.hash();
        },
        event);
}

RecordLoadKind recordLoadKind(const std::optional<FormHeaderEvent> &event)
{
    if (!event)
        return RecordLoadKind::read;
    if (std::holds_alternative<CreateFormHeaderEvent>(*event))
        return RecordLoadKind::create;
    if (std::holds_alternative<CopyFormHeaderEvent>(*event))
        return RecordLoadKind::copy;
    if (std::holds_alternative<CopyToNewFormHeaderEvent>(*event))
        return RecordLoadKind::copyToNew;
    // Refresh, save, print and the other kinds not tested above end here.
    return RecordLoadKind::read;
}
