#pragma once

#include "core/shell/dialog_service.h"

#include <QPointer>

class DialogOverlay;
class QWidget;

// The modal dialogs of the whole system, opened over the window that holds `context`. Each
// operation completes when its dialog closes; none waits in a nested event loop.
namespace ZanDialog {

// Modal: only the green "Ok" (or the back action) closes it. `child`, when given, is shown in
// place of the message; the dialog takes ownership of it.
QCoro::Task<> showDialogMessage(QObject *context, QString message, std::optional<QString> titleMessage = std::nullopt,
                                QWidget *child = nullptr);

// Modal, on the nearest navigator. Yes answers Yes; No, the back action or a torn-down dialog No.
QCoro::Task<UserAction> confirmAction(QObject *context, QString title, QString question,
                                      std::optional<QString> yesLabel = std::nullopt,
                                      std::optional<QString> noLabel = std::nullopt);

// Returns at once; a click outside closes it. Callers keep the pointer and close exactly this
// pop-up with closeProgressPopUp, which does nothing once it is gone.
QPointer<DialogOverlay> showProgressPopUp(QObject *context, std::optional<QString> message,
                                          std::optional<QString> labelText = std::nullopt, QWidget *child = nullptr);
void closeProgressPopUp(const QPointer<DialogOverlay> &popUp);
// A handle that closes exactly that pop-up (when still open), at close() or when it goes.
[[nodiscard]] std::unique_ptr<ProgressHandle> progressHandle(QPointer<DialogOverlay> popUp);

QCoro::Task<> showListMessage(QObject *context, Value map);
QCoro::Task<LovPick> showRestMessage(QObject *context, LovRequest request);
QCoro::Task<> showLineForm(QObject *context, LineFormRequest request);
QCoro::Task<> showDelete(QObject *context, ConfirmedDelete deletion);
QCoro::Task<> showForm(QObject *context, FormDialogRequest request);
// Throws std::invalid_argument without an entity definition.
QCoro::Task<> showSearchScreen(QObject *context, SearchDialogRequest request);

// The message, or the child when given, with 8 of space on every side.
[[nodiscard]] QWidget *childWidget(const QString &message, QWidget *child);

} // namespace ZanDialog

// The window's DialogService: every operation through ZanDialog.
class ZanDialogService : public DialogService {
public:
    QCoro::Task<> showDialogMessage(QObject *context, QString message, std::optional<QString> titleMessage) override;
    QCoro::Task<UserAction> confirmAction(QObject *context, QString title, QString question,
                                          std::optional<QString> yesLabel, std::optional<QString> noLabel) override;
    [[nodiscard]] std::unique_ptr<ProgressHandle> showProgressPopUp(QObject *context, std::optional<QString> message,
                                                                    std::optional<QString> labelText) override;
    QCoro::Task<> showListMessage(QObject *context, Value map) override;
    QCoro::Task<LovPick> showRestMessage(QObject *context, LovRequest request) override;
    QCoro::Task<> showLineForm(QObject *context, LineFormRequest request) override;
    QCoro::Task<> showDelete(QObject *context, ConfirmedDelete deletion) override;
    QCoro::Task<> showForm(QObject *context, FormDialogRequest request) override;
    QCoro::Task<> showSearchScreen(QObject *context, SearchDialogRequest request) override;
};

// The desktop barcode reader: a text box in a dialog.
class TextEntryScanner : public BarcodeScanner {
public:
    QCoro::Task<std::optional<QString>> scan(QObject *context) override;
};
