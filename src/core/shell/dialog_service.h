#pragma once

#include "core/foundation/enums.h"
#include "core/foundation/value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppInstance;
class EntityDefinition;
class FormHeader;
class FormHeaderBloc;
class FormTabTitle;
class MenuFormField;
class MenuPath;

// One row of a list of values and the text the user sees for it.
struct LovChoice {
    Value row;
    QString text;
    friend bool operator==(const LovChoice &, const LovChoice &) = default;
};
// Rows found for a field and their display texts, in row order. Owned by the field and kept
// between openings of its picker; the picker empties and refills it in place.
using LovValueMap = std::vector<LovChoice>;

// What the list-of-values picker closes with: a chosen row, the user's Cancel, or neither (closed
// by the back action).
struct LovPick {
    std::optional<LovChoice> chosen;
    bool cancelled = false;
    // The text a Cancel answers with where a text is expected.
    static QString cancelText() { return QStringLiteral("NoUserActionIsSelected"); }
};

struct LovRequest {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<MenuFormField> field;
    std::optional<EntityType> entityType;
    QString lovPath; // a full address beginning with "http", or a table or entity name
    std::shared_ptr<LovValueMap> valueMap;
    QList<std::pair<QString, QString>> columns; // field name -> label, in order
    QString title;
};

struct LineFormRequest {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<FormHeader> formHeader;
    std::shared_ptr<FormTabTitle> formTabTitle;
    std::optional<QString> title; // absent: the header's name, else its entity path
    Value lines = Value::array();
    std::shared_ptr<MenuPath> menuPath;
    std::shared_ptr<FormHeader> secondFormHeader;
};

struct FormDialogRequest {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<FormHeaderBloc> bloc; // the create or fetch event is already added
    std::shared_ptr<MenuPath> menuPath;
    QString name;
};

struct SearchDialogRequest {
    std::shared_ptr<AppInstance> instance;
    std::shared_ptr<EntityDefinition> entityDefinition; // required
    std::shared_ptr<MenuPath> menuPath;
};

// An open progress pop-up. It closes when close() is called or the handle goes, whichever comes
// first, and only ever itself: a pop-up the user already dismissed leaves the dialog beneath alone.
class ProgressHandle {
public:
    virtual ~ProgressHandle() = default;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
};

// What the delete dialog shows once a confirmed delete has ended: a heading and what the server said.
struct DeleteReport {
    QString heading;
    QString serverMessage;
};
// The delete behind the delete dialog's "Yes". Empty: there is nothing to delete with.
using ConfirmedDelete = std::function<QCoro::Task<DeleteReport>()>;

// The modal dialogs every part of the system opens. Each operation shows one dialog over the
// window that holds `context` and completes when that dialog closes. The UI implements it; tests
// install a scripted one.
class DialogService {
public:
    virtual ~DialogService() = default;

    // A message with a green "Ok"; only that button (or the back action) closes it. Title
    // "Action Message" unless given.
    virtual QCoro::Task<> showDialogMessage(QObject *context, QString message,
                                            std::optional<QString> titleMessage = std::nullopt) = 0;
    // A confirmation closed without an answer counts as No.
    virtual QCoro::Task<UserAction> confirmAction(QObject *context, QString title, QString question,
                                                  std::optional<QString> yesLabel = std::nullopt,
                                                  std::optional<QString> noLabel = std::nullopt) = 0;
    // Returns at once; the caller closes the pop-up through the handle when its work is done.
    [[nodiscard]] virtual std::unique_ptr<ProgressHandle>
    showProgressPopUp(QObject *context, std::optional<QString> message,
                      std::optional<QString> labelText = std::nullopt) = 0;
    // The entries of a server's answer, key beside value.
    virtual QCoro::Task<> showListMessage(QObject *context, Value map) = 0;
    virtual QCoro::Task<LovPick> showRestMessage(QObject *context, LovRequest request) = 0;
    virtual QCoro::Task<> showLineForm(QObject *context, LineFormRequest request) = 0;
    // Asks whether the record is to be deleted; on Yes runs `deletion` and shows what it reported.
    // The dialog sends nothing itself: the caller's deletion knows the record and its entity tag.
    virtual QCoro::Task<> showDelete(QObject *context, ConfirmedDelete deletion) = 0;
    virtual QCoro::Task<> showForm(QObject *context, FormDialogRequest request) = 0;
    virtual QCoro::Task<> showSearchScreen(QObject *context, SearchDialogRequest request) = 0;
};

// Reads a barcode into a text: the camera page on phones, a text box on desktops. Absent when the
// user closes it without a text.
class BarcodeScanner {
public:
    virtual ~BarcodeScanner() = default;
    virtual QCoro::Task<std::optional<QString>> scan(QObject *context) = 0;
};

namespace DialogServices {

// Installs the implementations (not owned; null uninstalls). Answers the previous one.
DialogService *setDialogs(DialogService *dialogs);
BarcodeScanner *setScanner(BarcodeScanner *scanner);
// The installed dialogs; throws std::logic_error when none is installed.
[[nodiscard]] DialogService &dialogs();
[[nodiscard]] BarcodeScanner *scanner();

} // namespace DialogServices
