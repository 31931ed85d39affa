#pragma once

#include <QString>

#include <memory>
#include <optional>

class ActionHeader;

// One action offered for a loaded record (an Oracle "links" element with "rel" "action"), listed
// in the form's "Actions" tab. Names are unique per document, compared trimmed and without regard
// to letter case; an action without actionType is run as a GET.
class FormEntityAction {
public:
    std::optional<QString> name;
    std::optional<QString> link; // the address of the action
    std::optional<QString> kind;
    std::optional<QString> actionType;
    // The configured action it stands for, when it stands for one: the form's link list then
    // carries that action's link too.
    std::shared_ptr<const ActionHeader> actionHeader;

    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("FormEntityAction{name: ") + name.value_or(QStringLiteral("null")) +
            QStringLiteral(", link: ") + link.value_or(QStringLiteral("null")) + QStringLiteral(", kind: ") +
            kind.value_or(QStringLiteral("null")) + QLatin1Char('}');
    }
};
