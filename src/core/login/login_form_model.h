#pragma once

#include "core/foundation/text_controller.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppInstance;

// One entry of the instance drop-down.
struct InstanceListEntry {
    QString label;
    std::optional<qint64> id;
    QString key; // "Instance_" + label + "_" + id: how tests and tools find the entry
    bool secretsLocked = false; // its stored secrets could not be opened
    friend bool operator==(const InstanceListEntry &, const InstanceListEntry &) = default;
};

namespace InstanceList {
// The shown name of an instance: "Zandoro Web" for "ZANDORO_WEB", else its name.
[[nodiscard]] QString label(const AppInstance &instance);
// One entry per loaded instance, in list order; none while the list is absent or empty.
[[nodiscard]] QList<InstanceListEntry> entries();
} // namespace InstanceList

// What the instance login form holds and decides, without its widgets: the chosen instance, the
// two credential fields, which of them are shown, their checks, and whether the password may be
// shown in the clear.
//
// A password filled in from the chosen instance's stored record is never shown: the reveal
// toggle works only on what the user typed in this form. Once the user starts typing over a
// stored password, the stored one is dropped from the field first.
class LoginFormModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kEnterUserName = QStringLiteral("Enter your username");
    static inline const QString kEnterPassword = QStringLiteral("Enter your password");

    explicit LoginFormModel(QObject *parent = nullptr);

    [[nodiscard]] TextController &userName() { return m_userName; }
    [[nodiscard]] TextController &password() { return m_password; }
    [[nodiscard]] std::optional<qint64> selectedId() const { return m_selectedId; }
    [[nodiscard]] const std::shared_ptr<AppInstance> &selectedInstance() const { return m_selectedInstance; }
    // What the form tells about stored secrets: why the key that protects them is missing, else
    // that the chosen instance's secrets could not be opened (its password must be typed);
    // absent when they are usable.
    [[nodiscard]] std::optional<QString> secretsNotice() const;

    // A choice in the drop-down: empties both fields, then fills them from the chosen instance.
    void setInstanceValue(std::optional<qint64> id);
    // Whether the credential fields are hidden for the current choice.
    [[nodiscard]] bool userNamePasswordNotRequired() const;

    // The checks of the two fields: a message, or nothing when the text passes.
    [[nodiscard]] static std::optional<QString> validateUserName(const QString &text);
    [[nodiscard]] static std::optional<QString> validatePassword(const QString &text);

    [[nodiscard]] bool passwordHidden() const { return m_passwordHidden; }
    // Whether the reveal toggle may show the field: not while it holds a stored password.
    [[nodiscard]] bool canRevealPassword() const { return !m_passwordFromStore; }
    // The reveal toggle; does nothing while the field holds a stored password.
    void togglePasswordHidden();
    // The user starts changing the password field. A stored password is emptied first, so what
    // the field then holds is only what the user typed. Answers whether it was emptied.
    bool beginPasswordEdit();

Q_SIGNALS:
    // The choice or the shown fields changed: the form is built again.
    void changed();
    void passwordHiddenChanged(bool hidden);

private:
    void setPasswordHidden(bool hidden);

    TextController m_userName;
    TextController m_password;
    std::optional<qint64> m_selectedId;
    std::shared_ptr<AppInstance> m_selectedInstance;
    bool m_passwordHidden = true;
    bool m_passwordFromStore = false;
};
